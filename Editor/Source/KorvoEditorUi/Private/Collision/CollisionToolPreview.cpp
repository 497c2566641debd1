/*
 * Draws the collision preview and turns mouse input over it into camera moves, selection changes
 * and shape edits. DrawPreview runs the frame in a fixed order: toolbar, camera basis, picture,
 * wireframe update, mouse handling, overlay, keys. UpdateMouse works out what is under the pointer
 * and keeps it in HoverPick and HoveredAxis, which the overlay then reads for highlighting. A drag
 * lasts over many frames through the DragStart and other Drag members, and each step rebuilds
 * Editor.Collision from the snapshot taken when the drag began. Shapes live in collision space,
 * and ModelTransform carries them into the space the camera sees.
 */
#include "KorvoEditorUi/Collision/CollisionTool.h"

#include "KorvoEditorUi/Session/GizmoTransform.h"
#include "KorvoEditorUi/Viewport/GizmoDrawing.h"
#include "KorvoEditorUi/Viewport/OrbitPreview.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace
{
// The same length goes to the handle hit test and to the handle drawing, so the grabbable area
// matches what is on screen.
constexpr float HandlePixels = 96.0f;
constexpr float HandleRadius = 10.0f;
constexpr float CornerRadius = 10.0f;
constexpr float EdgeRadius = 7.0f;
constexpr float ShapeRadius = 9.0f;
constexpr float OrbitStartPoints = 4.0f;
constexpr float SnapRadius = 14.0f;

// The glm constructor takes w first, so this is the quaternion for no rotation.
const glm::quat IdentityTurn(1.0f, 0.0f, 0.0f, 0.0f);

// With w set to 1 the matrix translation applies. There is no divide by the resulting w, so M has
// to be affine and not a projection.
glm::vec3 Place(const glm::mat4& M, const glm::vec3& P)
{
	return glm::vec3(M * glm::vec4(P, 1.0f));
}

bool HoldsIndex(const std::vector<std::int32_t>& List, std::int32_t Value)
{
	return std::find(List.begin(), List.end(), Value) != List.end();
}
} // namespace

void FCollisionTool::DrawPreview(ImTextureID PreviewTexture, bool bPreviewRendered)
{
	DrawToolbar();
	const ImVec2 Size = ImGui::GetContentRegionAvail();
	const ImVec2 Origin = ImGui::GetCursorScreenPos();
	if (!SizeOrbitPreview(Size, PreviewWidth, PreviewHeight))
	{
		return;
	}

	const FViewBasis Basis = AimOrbitPreview(OrbitCamera, {Size.x, Size.y}, PreviewCamera, PreviewFieldOfView);
	PreviewBasis = Basis;
	PreviewOrigin = Origin;
	DrawOrbitPreviewImage("##CollisionPreview", PreviewTexture, bPreviewRendered, Origin, Size);
	// Both queries refer to the last submitted ImGui item, so no other widget may be placed
	// between the picture and these lines.
	const bool bHovered = ImGui::IsItemHovered();
	const bool bActive = ImGui::IsItemActive();
	if (Basis.bValid)
	{
		// Has to run before UpdateMouse, which picks shapes against this wireframe. Basis was also
		// fixed earlier, so a camera move made in UpdateMouse shows in the next frame.
		Wireframe.Update(Editor.Collision);
		UpdateMouse(Basis, Origin, bHovered, bActive);
		ImDrawList& DrawList = *ImGui::GetWindowDrawList();
		DrawList.PushClipRect(Origin, ImVec2(Origin.x + Size.x, Origin.y + Size.y), true);
		DrawOverlay(DrawList, Basis, Origin);
		const char* Hint = IsVertexMode()
		                       ? "LMB corner/edge: select and drag   Shift add   Ctrl toggle   Del delete   "
		                         "V done   RMB: turn   wheel: zoom"
		                       : "LMB select / drag handles   RMB or LMB on empty: turn   MMB: slide   wheel: "
		                         "zoom   F: focus   V: corners";
		// Wrapped to the picture, so a narrow preview shows the whole hint on more lines.
		const float WrapWidth = std::max(Size.x - 20.0f, 1.0f);
		// The wrapped height lifts the text so that its last line ends 8 pixels above the bottom
		// edge. The minimum width of 1 matters because ImGui treats a wrap width of zero or less
		// as no wrapping.
		const float HintHeight = ImGui::CalcTextSize(Hint, nullptr, false, WrapWidth).y;
		DrawList.AddText(ImGui::GetFont(), ImGui::GetFontSize(),
		                 ImVec2(Origin.x + 10.0f, Origin.y + Size.y - HintHeight - 8.0f), IM_COL32(255, 255, 255, 120),
		                 Hint, nullptr, WrapWidth);
		DrawList.PopClipRect();
	}
	// Outside the basis check, so keys still work when the camera basis is invalid.
	HandleKeys(bHovered);
}

bool FCollisionTool::GetSelectedPlacement(FGizmoTransform& OutPlacement) const
{
	if (!IsCollisionShapeRefValid(Editor.Collision, Editor.Selection))
	{
		return false;
	}
	OutPlacement = FGizmoTransform();
	OutPlacement.Position =
	    Place(ComposeTransform(ModelTransform), GetCollisionShapeCenter(Editor.Collision, Editor.Selection));
	OutPlacement.Rotation = NormalizeCollisionRotation(GetCollisionShapeRotation(Editor.Collision, Editor.Selection));
	return true;
}

// Puts the handles at the centre of the selected corners and leaves the rotation at its default,
// as a set of corners has no orientation of its own. On false, OutPlacement is left untouched.
bool FCollisionTool::GetVertexPlacement(FGizmoTransform& OutPlacement) const
{
	if (!IsVertexMode() || !IsCollisionShapeRefValid(Editor.Collision, Editor.Selection) ||
	    Editor.SelectedVertices.empty())
	{
		return false;
	}
	OutPlacement = FGizmoTransform();
	OutPlacement.Position =
	    Place(ComposeTransform(ModelTransform),
	          GetVerticesCenter(Editor.Collision.Convexes[Editor.Selection.Index].Vertices, Editor.SelectedVertices));
	return true;
}

void FCollisionTool::UpdateMouse(const FViewBasis& Basis, const ImVec2& Origin, bool bHovered, bool bActive)
{
	const ImGuiIO& Io = ImGui::GetIO();
	// Cleared each frame before the early returns below, so no stale highlight survives while a
	// drag is running.
	HoverPick = FConvexPick();
	HoveredAxis = -1;
	const glm::vec2 Mouse(Io.MousePos.x - Origin.x, Io.MousePos.y - Origin.y);
	const glm::mat4 M = ComposeTransform(ModelTransform);

	// Tests active and not hovered, so a turn carries on when the pointer leaves the picture with
	// the button held.
	if (bActive && ImGui::IsMouseDown(ImGuiMouseButton_Right))
	{
		OrbitCamera.Orbit(Io.MouseDelta.x, Io.MouseDelta.y);
	}
	if (bActive && ImGui::IsMouseDown(ImGuiMouseButton_Middle))
	{
		// This is the height visible at the orbit distance, and dividing by the viewport height
		// gives units per pixel. With distance 10, a 90 degree field of view and 500 pixels, 20 /
		// 500 makes each pixel 0.04 units. The check below avoids dividing by a zero height.
		float WorldPerPixel = 2.0f * OrbitCamera.Distance * std::tan(PreviewFieldOfView / 2.0f);
		if (Basis.ViewportSize.y >= 1.0f)
		{
			WorldPerPixel /= Basis.ViewportSize.y;
		}
		OrbitCamera.Pan(Io.MouseDelta.x, Io.MouseDelta.y, WorldPerPixel);
	}
	if (bHovered && Io.MouseWheel != 0.0f)
	{
		OrbitCamera.Zoom(Io.MouseWheel);
	}

	const bool bLeftDown = ImGui::IsMouseDown(ImGuiMouseButton_Left);
	// A running drag owns the mouse and returns before any hover or click test. On release the
	// drag stops and control falls through, so hovering is up to date in that same frame.
	if (bVertexDragging)
	{
		if (bLeftDown)
		{
			UpdateVertexDrag(Basis, Mouse);
			return;
		}
		StopDrag();
	}
	else if (Gizmo.ActiveAxis != -1)
	{
		if (!bLeftDown)
		{
			StopDrag();
		}
		else
		{
			FGizmoTransform Dragged;
			if (Gizmo.UpdateDrag(MakeViewRay(Basis, Mouse), Dragged))
			{
				ApplyDrag(Dragged);
			}
			HoveredAxis = Gizmo.ActiveAxis;
			return;
		}
	}

	const bool bCornerMode = IsVertexMode();
	FGizmoTransform Placement;
	bool bPlacement = false;
	if (bCornerMode)
	{
		bPlacement = GetVertexPlacement(Placement);
		if (bHovered && bPlacement && !bOrbitDrag)
		{
			HoveredAxis =
			    Gizmo.HitTest(Basis, Placement, FGizmo::GetHandleLength(Basis, Placement.Position, HandlePixels), Mouse,
			                  HandleRadius);
		}
		// The pick below reads CachedCorners and CachedEdges, so they must be refreshed first.
		// Gizmo handles win over corners and edges, since the pick runs only when no axis is
		// hovered.
		RefreshVertexEdges();
		if (bHovered && !bOrbitDrag && !bEmptyPress && HoveredAxis == -1)
		{
			HoverPick = PickConvexElement(CachedCorners, CachedEdges, M, Basis, Mouse, CornerRadius, EdgeRadius);
		}
	}
	else
	{
		bPlacement = GetSelectedPlacement(Placement);
		if (bHovered && bPlacement && !bOrbitDrag)
		{
			HoveredAxis =
			    Gizmo.HitTest(Basis, Placement, FGizmo::GetHandleLength(Basis, Placement.Position, HandlePixels), Mouse,
			                  HandleRadius);
		}
	}

	if (bHovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left))
	{
		const bool bShift = Io.KeyShift;
		const bool bToggle = Io.KeyCtrl || Io.KeySuper;
		if (HoveredAxis != -1)
		{
			if (Gizmo.BeginDrag(HoveredAxis, Placement, MakeViewRay(Basis, Mouse)))
			{
				Editor.BeginEdit();
				// EditStart is read after BeginEdit, and ApplyDrag goes back to this snapshot on
				// every step.
				DragStartCollision = Editor.EditStart;
				DragStartTransform = Placement;
				DragShape = Editor.Selection;
				if (bCornerMode)
				{
					// ApplyDrag treats a filled DragVertices as a corner drag and an empty one as
					// a whole-shape drag, so the list must be empty when a shape drag begins.
					DragVertices = Editor.SelectedVertices;
					DragPivot = GetVerticesCenter(DragStartCollision.Convexes[DragShape.Index].Vertices, DragVertices);
				}
			}
		}
		else if (HoverPick.Vertex >= 0 || (HoverPick.EdgeA >= 0 && HoverPick.EdgeB >= 0))
		{
			const FConvexPick Pick = HoverPick;
			ClickVertexElement(Pick, bShift, bToggle);
			BeginVertexDrag(Basis, Mouse, Pick.Vertex >= 0 ? Pick.Vertex : Pick.EdgeA);
		}
		else
		{
			const FCollisionShapeRef Hit = PickCollisionShape(Wireframe, M, Basis, Mouse, ShapeRadius);
			// In corner mode a press on the convex being edited counts as a press on empty space.
			// It can then turn the camera or clear the corner selection without selecting the
			// shape again.
			const bool bOwnConvex = bCornerMode && Hit == Editor.Selection;
			if (Hit.Index >= 0 && !bOwnConvex)
			{
				Editor.Select(Hit);
			}
			else
			{
				bEmptyPress = true;
				PressPosition = glm::vec2(Io.MousePos.x, Io.MousePos.y);
			}
		}
	}

	if (bEmptyPress)
	{
		if (bLeftDown)
		{
			const glm::vec2 Now(Io.MousePos.x, Io.MousePos.y);
			// A press stays a click until the pointer is more than 4 away from where it went down.
			// Moving by (3, 2) is about 3.6 and still a click, while (4, 3) is 5 and starts a
			// turn. Once set, bOrbitDrag holds until release, even if the pointer comes back.
			if (bOrbitDrag || glm::length(Now - PressPosition) > OrbitStartPoints)
			{
				bOrbitDrag = true;
				OrbitCamera.Orbit(Io.MouseDelta.x, Io.MouseDelta.y);
			}
		}
		else
		{
			// Released without turning, so this was a plain click on empty space and it deselects.
			if (!bOrbitDrag)
			{
				if (bCornerMode)
				{
					Editor.ClearVertexSelection();
				}
				else
				{
					Editor.Select(FCollisionShapeRef());
				}
			}
			bEmptyPress = false;
			bOrbitDrag = false;
		}
	}
}

// A plain click on something already selected keeps the whole selection, so a group can be dragged
// by any of its members. With corners 1, 2 and 5 selected, clicking edge 1-2 keeps all three,
// while clicking edge 2-3 passes just 2 and 3 on as the new selection. Ctrl wins over Shift on a
// corner.
void FCollisionTool::ClickVertexElement(const FConvexPick& Pick, bool bShift, bool bToggle)
{
	if (Pick.Vertex >= 0)
	{
		if (bToggle)
		{
			Editor.SelectVertex(Pick.Vertex, EVertexSelectMode::Toggle);
		}
		else if (bShift)
		{
			Editor.SelectVertex(Pick.Vertex, EVertexSelectMode::Add);
		}
		else if (!HoldsIndex(Editor.SelectedVertices, Pick.Vertex))
		{
			Editor.SelectVertex(Pick.Vertex, EVertexSelectMode::Replace);
		}
		return;
	}
	if (Pick.EdgeA < 0 || Pick.EdgeB < 0)
	{
		return;
	}
	if (bShift || bToggle)
	{
		Editor.SelectVertex(Pick.EdgeA, EVertexSelectMode::Add);
		Editor.SelectVertex(Pick.EdgeB, EVertexSelectMode::Add);
	}
	else if (!HoldsIndex(Editor.SelectedVertices, Pick.EdgeA) || !HoldsIndex(Editor.SelectedVertices, Pick.EdgeB))
	{
		Editor.SelectVertices({Pick.EdgeA, Pick.EdgeB});
	}
}

void FCollisionTool::BeginVertexDrag(const FViewBasis& Basis, const glm::vec2& Mouse, std::int32_t Corner)
{
	(void)Mouse;
	// The last test also covers a Ctrl click that has just deselected the corner: it is no longer
	// in the list, so no drag starts.
	if (Editor.Selection.Kind != ECollisionShapeKind::Convex ||
	    !IsCollisionShapeRefValid(Editor.Collision, Editor.Selection) || !HoldsIndex(Editor.SelectedVertices, Corner))
	{
		return;
	}
	Editor.BeginEdit();
	DragStartCollision = Editor.EditStart;
	DragVertices = Editor.SelectedVertices;
	DragShape = Editor.Selection;
	DragVertex = Corner;
	DragVertexStart = DragStartCollision.Convexes[DragShape.Index].Vertices[Corner];
	// The drag plane passes through the grabbed corner and faces along the view direction. It
	// stays fixed for the whole drag, giving the 2D mouse position a single depth to move in.
	DragPlanePoint = Place(ComposeTransform(ModelTransform), DragVertexStart);
	DragPlaneNormal = Basis.Forward;
	bVertexDragging = true;
}

void FCollisionTool::UpdateVertexDrag(const FViewBasis& Basis, const glm::vec2& Mouse)
{
	glm::vec3 Point;
	// When the ray misses the plane, the result of the previous step stays in place.
	if (!IntersectRayPlane(MakeViewRay(Basis, Mouse), DragPlanePoint, DragPlaneNormal, Point))
	{
		return;
	}
	// Takes the hit point back to collision space: a hit at 5 with offset 1 and scale 2 becomes 2.
	// This relies on ModelTransform having no rotation and on its scale matching
	// PreviewFrame.Scale.
	glm::vec3 Target = (Point - ModelTransform.Position) / PreviewFrame.Scale;
	glm::vec3 Snapped;
	// A snapped point replaces the target without conversion, as it is already in the space of the
	// convex corners.
	if (bSnapToModel && FindNearestPoint(Editor.Geometry.Positions, ComposeTransform(ModelTransform), Basis, Mouse,
	                                     SnapRadius, Snapped))
	{
		Target = Snapped;
	}
	// Starts from the snapshot because the offset is measured from the start of the drag; applying
	// it to the current shape would add it up every frame. All dragged corners get the grabbed
	// corner's offset, so the group keeps its form. The zero pivot has no effect with unit scale
	// and no turn.
	Editor.Collision = DragStartCollision;
	TransformConvexVertices(Editor.Collision, DragShape.Index, DragVertices, glm::vec3(0.0f), glm::vec3(1.0f),
	                        IdentityTurn, Target - DragVertexStart);
}

void FCollisionTool::ApplyDrag(const FGizmoTransform& Dragged)
{
	Editor.Collision = DragStartCollision;
	glm::vec3 Translation(0.0f);
	glm::quat Rotation = IdentityTurn;
	glm::vec3 Factors(1.0f);
	switch (Gizmo.Mode)
	{
	case EGizmoMode::Move:
		// Handle movement is divided by the preview scale to get collision units, so 6 at scale 2
		// moves the shape by 3.
		Translation = (Dragged.Position - DragStartTransform.Position) / PreviewFrame.Scale;
		break;
	case EGizmoMode::Rotate:
		// Gives the turn since the drag began, which applied on top of the start rotation yields
		// the dragged one. The order of the product matters.
		Rotation = Dragged.Rotation * glm::inverse(DragStartTransform.Rotation);
		break;
	case EGizmoMode::Scale:
		// Start scale 2 and dragged scale 3 give a factor of 1.5. The inner limit prevents
		// division by zero, and the outer one stops a handle pulled past the centre from
		// flattening or mirroring the shape: a ratio of -0.5 becomes 0.01.
		Factors = glm::max(glm::vec3(0.01f), Dragged.Scale / glm::max(glm::vec3(1e-6f), DragStartTransform.Scale));
		break;
	}
	if (DragVertices.empty())
	{
		if (Gizmo.Mode == EGizmoMode::Scale)
		{
			ScaleCollisionShape(Editor.Collision, DragShape, Factors);
		}
		else
		{
			MoveCollisionShape(Editor.Collision, DragShape, Translation, Rotation);
		}
		return;
	}
	TransformConvexVertices(Editor.Collision, DragShape.Index, DragVertices, DragPivot, Factors, Rotation, Translation);
}

void FCollisionTool::DrawOverlay(ImDrawList& DrawList, const FViewBasis& Basis, const ImVec2& Origin)
{
	const glm::mat4 M = ComposeTransform(ModelTransform);
	// The first pass draws the unselected shapes and the second the selected one, so its lines end
	// up on top.
	for (int Pass = 0; Pass < 2; ++Pass)
	{
		for (const FWireShapeRange& Range : Wireframe.ShapeRanges)
		{
			const bool bSelected = Range.Shape == Editor.Selection;
			if (bSelected != (Pass == 1))
			{
				continue;
			}
			const ImU32 Color = bSelected ? IM_COL32(255, 160, 40, 255) : IM_COL32(70, 205, 225, 220);
			const float Thickness = bSelected ? 2.2f : 1.4f;
			for (std::uint64_t I = Range.FirstSegment; I < Range.EndSegment; ++I)
			{
				glm::vec2 A;
				glm::vec2 B;
				// A segment is dropped whole if either end fails to project; it is not cut at the
				// view border.
				if (ProjectToViewport(Basis, Place(M, Wireframe.Segments[I].Start), A) &&
				    ProjectToViewport(Basis, Place(M, Wireframe.Segments[I].End), B))
				{
					DrawList.AddLine(ImVec2(Origin.x + A.x, Origin.y + A.y), ImVec2(Origin.x + B.x, Origin.y + B.y),
					                 Color, Thickness);
				}
			}
		}
	}
	FGizmoTransform Placement;
	bool bPlacement = false;
	if (IsVertexMode())
	{
		RefreshVertexEdges();
		DrawVertexOverlay(DrawList, Basis, Origin);
		bPlacement = GetVertexPlacement(Placement);
	}
	else
	{
		bPlacement = GetSelectedPlacement(Placement);
	}
	if (bPlacement)
	{
		DrawGizmoHandles(&DrawList, Gizmo, Basis, Origin, Placement, HoveredAxis, HandlePixels);
	}
}

void FCollisionTool::DrawVertexOverlay(ImDrawList& DrawList, const FViewBasis& Basis, const ImVec2& Origin)
{
	const glm::mat4 M = ComposeTransform(ModelTransform);
	std::vector<bool> bHullCorner(CachedCorners.size(), false);
	std::vector<glm::vec2> Projected(CachedCorners.size());
	std::vector<bool> bProjected(CachedCorners.size(), false);
	for (std::size_t I = 0; I < CachedCorners.size(); ++I)
	{
		bProjected[I] = ProjectToViewport(Basis, Place(M, CachedCorners[I]), Projected[I]);
	}
	const auto At = [&](int I)
	{
		return ImVec2(Origin.x + Projected[I].x, Origin.y + Projected[I].y);
	};
	for (const auto& [A, B] : CachedEdges)
	{
		// Marked before the projection check, so a corner still counts as part of the hull when
		// its edge cannot be drawn.
		bHullCorner[A] = true;
		bHullCorner[B] = true;
		if (!bProjected[A] || !bProjected[B])
		{
			continue;
		}
		// The ends are compared in both orders, so the highlight does not depend on how the pick
		// orders them.
		const bool bHovered =
		    HoverPick.EdgeA >= 0 && HoverPick.EdgeB >= 0 &&
		    ((HoverPick.EdgeA == A && HoverPick.EdgeB == B) || (HoverPick.EdgeA == B && HoverPick.EdgeB == A));
		DrawList.AddLine(At(A), At(B), bHovered ? IM_COL32(255, 220, 60, 255) : IM_COL32(255, 160, 40, 255),
		                 bHovered ? 3.5f : 2.4f);
	}
	for (std::size_t I = 0; I < CachedCorners.size(); ++I)
	{
		if (!bProjected[I])
		{
			continue;
		}
		const ImVec2 P = At(static_cast<int>(I));
		const std::int32_t Corner = static_cast<std::int32_t>(I);
		// A corner that no cached edge uses gets a hollow grey ring, and this test comes first, so
		// it looks the same even when selected. After that, selected wins over hovered.
		if (!bHullCorner[I])
		{
			DrawList.AddCircle(P, 4.0f, IM_COL32(150, 150, 150, 220), 0, 1.5f);
		}
		else if (HoldsIndex(Editor.SelectedVertices, Corner))
		{
			DrawList.AddCircleFilled(P, 6.0f, IM_COL32(255, 160, 40, 255), 0);
			DrawList.AddCircle(P, 6.0f, IM_COL32(255, 255, 255, 255), 0, 1.5f);
		}
		else if (HoverPick.Vertex == Corner)
		{
			DrawList.AddCircleFilled(P, 6.5f, IM_COL32(255, 220, 60, 255), 0);
			DrawList.AddCircle(P, 6.5f, IM_COL32(20, 20, 20, 255), 0, 1.2f);
		}
		else
		{
			DrawList.AddCircleFilled(P, 4.5f, IM_COL32(255, 255, 255, 235), 0);
			DrawList.AddCircle(P, 4.5f, IM_COL32(20, 20, 20, 255), 0, 1.2f);
		}
	}
}
