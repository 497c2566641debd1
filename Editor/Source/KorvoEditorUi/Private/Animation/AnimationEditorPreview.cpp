// The animation editor's 3D preview: the image the main loop rendered, the camera that orbits the
// model in its unit sphere, node picking, the gizmo that keys the selected node, and the bones,
// dots and names drawn over the image.

#include "KorvoEditorUi/Animation/AnimationEditor.h"

#include "KorvoCore/Components.h"
#include "KorvoEditorUi/Animation/SkeletonPreview.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Shell/ImguiCompat.h"
#include "KorvoEditorUi/Viewport/GizmoDrawing.h"
#include "KorvoEditorUi/Viewport/GizmoKeys.h"
#include "KorvoEditorUi/Viewport/LocalKey.h"
#include "KorvoEditorUi/Viewport/OrbitPreview.h"

#include <GLFW/glfw3.h>

#include <cmath>

namespace
{
// Left button travel, in points, before a press turns the camera, so a click with a slight shake
// still only picks. The right button has no such threshold.
constexpr float OrbitDragPoints = 3.0f;

constexpr ImU32 BoneColour = IM_COL32(120, 190, 255, 140);
constexpr ImU32 SelectedColour = IM_COL32(255, 160, 40, 255);
constexpr ImU32 HoveredColour = IM_COL32(255, 255, 255, 255);
constexpr ImU32 AnimatedColour = IM_COL32(240, 210, 90, 230);
constexpr ImU32 StillColour = IM_COL32(150, 160, 175, 200);
constexpr ImU32 NameColour = IM_COL32(255, 255, 255, 230);
constexpr ImU32 HelpColour = IM_COL32(255, 255, 255, 120);

// One NaN or infinite coordinate is enough to reject a projected point. The drawing passes below
// skip such nodes instead of handing the value to the draw list.
bool IsFinite(const glm::vec2& Point)
{
	return std::isfinite(Point.x) && std::isfinite(Point.y);
}

// Projected points are relative to the image's top left corner, while a draw list takes screen
// positions: origin (200, 100) and point (30, 40) give (230, 140).
ImVec2 ToScreen(const ImVec2& Origin, const glm::vec2& Point)
{
	return ImVec2(Origin.x + Point.x, Origin.y + Point.y);
}
} // namespace

// Input is settled in a fixed order: the gizmo first, then node picking, then the camera. The
// overlay comes last so that it lies over the image.
void FAnimationEditor::DrawPreview(FEditorSession& Session, const FNodeView& View, ImTextureID PreviewTexture,
                                   bool bPreviewTextureReady)
{
	const ImVec2 Size = ImGui::GetContentRegionAvail();
	const ImVec2 Origin = ImGui::GetCursorScreenPos();
	if (!SizeOrbitPreview(Size, PreviewWidth, PreviewHeight))
	{
		return;
	}
	ImGuiIO& Io = ImGui::GetIO();

	const FViewBasis Basis = AimOrbitPreview(OrbitCamera, {Size.x, Size.y}, PreviewCamera, PreviewFieldOfView);
	DrawOrbitPreviewImage("##AnimationPreview", PreviewTexture, bPreviewTextureReady, Origin, Size);
	// Both queries refer to the item submitted last, so no other widget may come between them and
	// the image.
	const bool bHovered = ImGui::IsItemHovered();
	const bool bActive = ImGui::IsItemActive();
	if (!Basis.bValid)
	{
		return;
	}

	const std::vector<glm::vec2> Points = ProjectSkeleton(Basis, ModelMatrix, View.Nodes);
	const glm::vec2 Mouse(Io.MousePos.x - Origin.x, Io.MousePos.y - Origin.y);
	// An active image keeps picking while the pointer is held outside it. Without a hit the index
	// is -1, which matches no node in the drawing loop.
	const std::int32_t HoveredNode = bHovered || bActive ? PickNearestNode(Points, Mouse, SkeletonPickRadius) : -1;

	// The gizmo keys the selected node only in a clip the target plays.
	const std::int32_t Clip = GetCurrentClip(Session);
	const FAnimationComponent* Animation =
	    Target.IsNull() ? nullptr : Session.Registry.TryGet<FAnimationComponent>(Target);
	FGizmoTransform Placement;
	glm::mat4 ParentMatrix(1.0f);
	// GetNodePlacement is tested last, so Placement and ParentMatrix are filled only when the
	// other conditions hold. Code that reads them has to stay behind bKeyable.
	const bool bKeyable = bModelReady && Clip >= 0 && Animation != nullptr &&
	                      GetNodePlacement(ModelMatrix, View.Nodes, SelectedNode, Placement, ParentMatrix);
	const bool bLeftClick = bHovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left, false);
	bool bDragBegan = false;
	int HighlightAxis = -1;
	if (!bKeyable)
	{
		Gizmo.EndDrag();
	}
	else
	{
		// A drag belongs to the node and clip it began on. If either changes, or the button is up,
		// it ends before UpdateDrag can write another key.
		if (Gizmo.ActiveAxis != -1 &&
		    (DragNode != SelectedNode || DragClip != Clip || !ImGui::IsMouseDown(ImGuiMouseButton_Left)))
		{
			Gizmo.EndDrag();
		}
		if (Gizmo.ActiveAxis != -1)
		{
			// The held axis stays highlighted even when the pointer has slid off its handle.
			HighlightAxis = Gizmo.ActiveAxis;
		}
		else if (bHovered && !ImGui::IsMouseDown(ImGuiMouseButton_Right) &&
		         !ImGui::IsMouseDown(ImGuiMouseButton_Middle))
		{
			const float HandleLength = FGizmo::GetHandleLength(Basis, Placement.Position, SkeletonGizmoPixels);
			HighlightAxis = Gizmo.HitTest(Basis, Placement, HandleLength, Mouse, SkeletonGizmoHitRadius);
		}
		// BeginDrag is evaluated last, so it runs only for a fresh click on a handle. If it
		// refuses, bDragBegan stays false and the click goes on to node picking.
		if (bLeftClick && HighlightAxis >= 0 && Gizmo.ActiveAxis == -1 &&
		    Gizmo.BeginDrag(HighlightAxis, Placement, MakeViewRay(Basis, Mouse)))
		{
			bDragBegan = true;
			// Counts the handle as a node press, or the same left drag would also turn the camera.
			bPressOnNode = true;
			DragNode = SelectedNode;
			DragClip = Clip;
			// Path and key time are fixed for the whole drag, so later updates go to the same key
			// even if the playhead or the gizmo mode changes.
			DragPath = GetGizmoKeyPath(Gizmo.Mode);
			DragKeyTime = ChooseKeyTime(EditModel, Clip, DragNode, DragPath, Animation->Time, Timeline.FramesPerSecond,
			                            Timeline.SnapTime(Animation->Time));
			bDragStarted = true;
			Timeline.PausePreview(Session);
		}
		FGizmoTransform Dragged;
		if (Gizmo.ActiveAxis != -1 && Gizmo.UpdateDrag(MakeViewRay(Basis, Mouse), Dragged))
		{
			// Pausing may put the time back, so the component is read after it.
			Timeline.PausePreview(Session);
			const float Time = Session.Registry.Get<FAnimationComponent>(Target).Time;
			const FDecomposedTransform Local = EditModel.EvaluateNode(Clip, DragNode, Time);
			const glm::vec4 Key = ComputeLocalKey(DragPath, ParentMatrix, Dragged, Local.Rotation);
			const FStatus Keyed = SetGestureKey(EditModel, Clip, DragNode, DragPath, DragKeyTime, Key, bDragStarted);
			if (!Keyed.bOk)
			{
				SetStatus(Keyed.Error, true);
			}
		}
	}
	// A click that began a drag must not also select the node behind the handle. A click on empty
	// space keeps the selection but clears bPressOnNode, which lets the drag turn the camera.
	if (bLeftClick && !bDragBegan)
	{
		bPressOnNode = HoveredNode >= 0;
		if (HoveredNode >= 0)
		{
			SelectNode(HoveredNode);
		}
	}

	// Active rather than hovered, so a camera drag goes on after the pointer leaves the image.
	if (bActive)
	{
		const bool bMoved = Io.MouseDelta.x != 0.0f || Io.MouseDelta.y != 0.0f;
		if (ImGui::IsMouseDown(ImGuiMouseButton_Right))
		{
			if (bMoved)
			{
				OrbitCamera.Orbit(Io.MouseDelta.x, Io.MouseDelta.y);
			}
		}
		else if (ImGui::IsMouseDragging(ImGuiMouseButton_Left, OrbitDragPoints) && !bPressOnNode)
		{
			OrbitCamera.Orbit(Io.MouseDelta.x, Io.MouseDelta.y);
		}
		else if (ImGui::IsMouseDown(ImGuiMouseButton_Middle) && bMoved)
		{
			// The view's height at the orbit distance is 2 * d * tan(fov / 2); divided by the
			// image height it gives world units per point. Distance 2, 90 degrees and 400 points
			// give 4 / 400 = 0.01, so the model keeps pace with the pointer.
			const float WorldPerPoint =
			    2.0f * OrbitCamera.Distance * std::tan(PreviewFieldOfView / 2.0f) / (Size.y >= 1.0f ? Size.y : 1.0f);
			OrbitCamera.Pan(Io.MouseDelta.x, Io.MouseDelta.y, WorldPerPoint);
		}
	}
	if (bHovered)
	{
		if (Io.MouseWheel != 0.0f)
		{
			OrbitCamera.Zoom(Io.MouseWheel);
		}
		if (!Io.WantTextInput)
		{
			if (ImguiCompat::IsPlainLetterPressed('F'))
			{
				// The model matrix fits the model to the unit sphere, so the origin and radius 1
				// frame a model of any size, as in FrameModel.
				OrbitCamera.FocusOn(glm::vec3(0.0f), 1.0f, PreviewFieldOfView);
			}
			// Chords with Ctrl or Super are left alone, so a shortcut on the same letter does not
			// switch the gizmo mode.
			if (!Io.KeyCtrl && !Io.KeySuper)
			{
				ApplyGizmoModeKeys(Gizmo);
			}
		}
	}

	ImDrawList* DrawList = ImGui::GetWindowDrawList();
	DrawList->PushClipRect(Origin, ImVec2(Origin.x + Size.x, Origin.y + Size.y), true);
	const std::size_t Count = View.Nodes.size();
	if (bShowBones)
	{
		// Each line runs from a node to its parent. A root has a negative parent and gets none,
		// and the upper bound check keeps a bad parent index from reading past Points.
		for (std::size_t Node = 0; Node < Count; ++Node)
		{
			const std::int32_t Parent = View.Parents[Node];
			if (Parent < 0 || static_cast<std::size_t>(Parent) >= Count || !IsFinite(Points[Node]) ||
			    !IsFinite(Points[static_cast<std::size_t>(Parent)]))
			{
				continue;
			}
			DrawList->AddLine(ToScreen(Origin, Points[Node]),
			                  ToScreen(Origin, Points[static_cast<std::size_t>(Parent)]), BoneColour, 1.5f);
		}
	}
	// A second pass, so dots and names lie over the bone lines. The selected and hovered nodes are
	// drawn even while bones are hidden.
	for (std::size_t Node = 0; Node < Count; ++Node)
	{
		const std::int32_t Index = static_cast<std::int32_t>(Node);
		const bool bSelected = Index == SelectedNode;
		const bool bNodeHovered = Index == HoveredNode;
		if (!IsFinite(Points[Node]) || !(bShowBones || bSelected || bNodeHovered))
		{
			continue;
		}
		const ImVec2 At = ToScreen(Origin, Points[Node]);
		if (bSelected)
		{
			DrawList->AddCircleFilled(At, 6.0f, SelectedColour);
			DrawList->AddCircle(At, 9.0f, SelectedColour, 0, 1.5f);
		}
		else if (bNodeHovered)
		{
			DrawList->AddCircleFilled(At, 5.5f, HoveredColour);
		}
		else
		{
			DrawList->AddCircleFilled(At, 3.5f, AnimatedNodes.contains(Index) ? AnimatedColour : StillColour);
		}
		if (bShowNames || bSelected || bNodeHovered)
		{
			DrawList->AddText(ImVec2(At.x + 8.0f, At.y - 7.0f), NameColour, View.Nodes[Node].Name.c_str());
		}
	}
	if (bKeyable)
	{
		// Uses the same pixel size as the hit test above; if the two differed, handles would not
		// respond where they are drawn.
		DrawGizmoHandles(DrawList, Gizmo, Basis, Origin, Placement, HighlightAxis, SkeletonGizmoPixels);
	}
	DrawList->AddText(ImVec2(Origin.x + 10.0f, Origin.y + Size.y - ImGui::GetTextLineHeight() - 8.0f), HelpColour,
	                  "LMB: node or handle   LMB/RMB drag: turn   MMB: slide   wheel: zoom   F: frame   W E R: move "
	                  "turn scale");
	DrawList->PopClipRect();
}
