// The animation editor's skeleton pane: the node filter, the node tree or the filtered list, and
// the key rows of the selected node, plus the framing and animated-node caches both panes read.

#include "KorvoEditorUi/Animation/AnimationEditor.h"

#include "KorvoCore/Components.h"
#include "KorvoEditorUi/Animation/AnimationIcons.h"
#include "KorvoEditorUi/Animation/SkeletonPreview.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Viewport/EulerAngles.h"
#include "KorvoRHI/ModelRenderer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cfloat>

namespace
{
constexpr ImU32 KeyColour = IM_COL32(240, 190, 70, 255);
constexpr ImU32 NoChannelColour = IM_COL32(120, 120, 120, 255);
// Height kept below the tree for the key rows.
constexpr float KeyRowsHeight = 215.0f;

// The square key marker at the cursor: filled with a key at the playhead, else outlined.
void DrawKeyMarker(bool bKeyHere, bool bChannel)
{
	const float Size = ImGui::GetFrameHeight();
	const ImVec2 Corner = ImGui::GetCursorScreenPos();
	// Draw list calls do not move the layout cursor, so the Dummy reserves the square that the
	// next SameLine continues from.
	ImGui::Dummy(ImVec2(Size, Size));
	const ImVec2 Centre(Corner.x + Size * 0.5f, Corner.y + Size * 0.5f);
	// Distance from centre to corner: a frame height of 20 gives 5.6 points, so the marker is 11.2
	// points across.
	const float Half = 0.28f * Size;
	const ImVec2 Top(Centre.x, Centre.y - Half);
	const ImVec2 Right(Centre.x + Half, Centre.y);
	const ImVec2 Bottom(Centre.x, Centre.y + Half);
	const ImVec2 Left(Centre.x - Half, Centre.y);
	ImDrawList* DrawList = ImGui::GetWindowDrawList();
	if (bKeyHere)
	{
		DrawList->AddQuadFilled(Top, Right, Bottom, Left, KeyColour);
	}
	else
	{
		// The outline's colour tells two cases apart: a channel without a key here, or no channel
		// at all.
		DrawList->AddQuad(Top, Right, Bottom, Left, bChannel ? KeyColour : NoChannelColour, 1.5f);
	}
}
} // namespace

// Used by the preview, the filtered list and the tree. The scroll request stays set until
// DrawSkeleton has drawn, so a pick in the preview also brings the node into view in the tree. A
// negative index clears the selection and requests no scroll.
void FAnimationEditor::SelectNode(int Index)
{
	SelectedNode = Index;
	bScrollToSelection = Index >= 0;
}

// Collects the set again only when the clip or the model's revision differs from the last call.
// The tree and the preview's dots read the result, so an edit shows there only once it has changed
// Revision.
void FAnimationEditor::RefreshAnimatedNodes(int Clip)
{
	if (Clip == AnimatedNodesClip && EditModel.Revision == AnimatedNodesRevision)
	{
		return;
	}
	AnimatedNodesClip = Clip;
	AnimatedNodesRevision = EditModel.Revision;
	AnimatedNodes.clear();
	if (bModelReady)
	{
		AnimatedNodes = CollectAnimatedNodes(EditModel, Clip);
	}
}

// Sets the matrix that fits the model to the unit sphere, then aims the camera at that sphere, so
// the framing does not depend on the model's size. Without bounds, MakePreviewModelMatrix is told
// so through bHasBounds and gets zero corners.
void FAnimationEditor::FrameModel(FModelRenderer& Renderer, std::uint32_t InModelIndex)
{
	glm::vec3 Min(0.0f);
	glm::vec3 Max(0.0f);
	const bool bHasBounds = Renderer.GetModelBounds(InModelIndex, Min, Max);
	ModelMatrix = MakePreviewModelMatrix(bHasBounds, Min, Max);
	OrbitCamera.FocusOn(glm::vec3(0.0f), 1.0f, PreviewFieldOfView);
	FramedModel = static_cast<std::int32_t>(InModelIndex);
}

void FAnimationEditor::DrawSkeleton(FEditorSession& Session, const FNodeView& View)
{
	ImGui::SetNextItemWidth(-FLT_MIN);
	ImGui::InputTextWithHint("##nodefilter", "Filter nodes", NodeFilter, sizeof(NodeFilter));
	// A negative height leaves that much room below the child: with 600 points free, the tree gets
	// 385 and the key rows 215.
	ImGui::BeginChild("##nodetree", ImVec2(0.0f, -KeyRowsHeight), false);
	if (NodeFilter[0] != '\0')
	{
		const std::vector<std::int32_t> Found = FilterSkeletonNodes(View.Nodes, NodeFilter);
		// Only the rows in view are formatted and submitted, which keeps a long list cheap. The
		// clipper relies on rows of equal height.
		ImGuiListClipper Clipper;
		Clipper.Begin(static_cast<int>(Found.size()));
		while (Clipper.Step())
		{
			for (int Row = Clipper.DisplayStart; Row < Clipper.DisplayEnd; ++Row)
			{
				const std::int32_t Node = Found[static_cast<std::size_t>(Row)];
				// ImGui hides the text after ##, but it counts for the id. The node index there
				// keeps two nodes of the same name apart.
				const std::string Label =
				    fmt::format("{}##flat{}", View.Nodes[static_cast<std::size_t>(Node)].Name, Node);
				if (ImGui::Selectable(Label.c_str(), Node == SelectedNode))
				{
					SelectNode(Node);
				}
			}
		}
	}
	else
	{
		const FNodeHierarchy Hierarchy = BuildNodeHierarchy(View.Parents);
		for (const std::int32_t Root : Hierarchy.Roots)
		{
			DrawNodeTree(View, Hierarchy, Root);
		}
	}
	ImGui::EndChild();
	// Cleared once the list or tree is drawn. Left set, it would recentre the tree on every frame
	// and the user could not scroll away.
	bScrollToSelection = false;
	ImGui::Separator();
	DrawNodeTransform(Session, View);
}

// Draws one node and calls itself for the children while the node is open. Nodes under a closed
// parent are never submitted, so they can be neither clicked nor scrolled to.
void FAnimationEditor::DrawNodeTree(const FNodeView& View, const FNodeHierarchy& Hierarchy, int Node)
{
	const std::size_t Index = static_cast<std::size_t>(Node);
	// With OpenOnArrow a click on the name selects the node without folding it.
	ImGuiTreeNodeFlags Flags = ImGuiTreeNodeFlags_SpanAvailWidth | ImGuiTreeNodeFlags_OpenOnArrow;
	if (Hierarchy.Children[Index].empty())
	{
		Flags |= ImGuiTreeNodeFlags_Leaf;
	}
	if (View.Parents[Index] < 0)
	{
		Flags |= ImGuiTreeNodeFlags_DefaultOpen;
	}
	if (Node == SelectedNode)
	{
		Flags |= ImGuiTreeNodeFlags_Selected;
	}
	// Opens the ancestors of a newly selected node so that the recursion reaches it. The selected
	// node itself keeps its own open state.
	if (Node != SelectedNode && bScrollToSelection && SelectedNode >= 0 &&
	    IsNodeInSubtree(View.Parents, Node, SelectedNode))
	{
		ImGui::SetNextItemOpen(true);
	}
	const bool bAnimated = AnimatedNodes.contains(Node);
	if (!bAnimated)
	{
		ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
	}
	const std::string Label = fmt::format("{}##node{}", View.Nodes[Index].Name, Node);
	const bool bNodeOpen = ImGui::TreeNodeEx(Label.c_str(), Flags);
	// Popped before the children are drawn, so the dimmed text does not carry over to them.
	if (!bAnimated)
	{
		ImGui::PopStyleColor();
	}
	if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen())
	{
		SelectNode(Node);
	}
	// A node clicked just above passes this test too, so the tree centres on it in the same frame.
	if (Node == SelectedNode && bScrollToSelection)
	{
		ImGui::SetScrollHereY(0.5f);
	}
	if (bNodeOpen)
	{
		for (const std::int32_t Child : Hierarchy.Children[Index])
		{
			DrawNodeTree(View, Hierarchy, Child);
		}
		// TreeNodeEx pushes an id level whenever it returns true, also for a leaf, so the pop
		// belongs inside this branch.
		ImGui::TreePop();
	}
}

void FAnimationEditor::DrawNodeTransform(FEditorSession& Session, const FNodeView& View)
{
	if (!bModelReady)
	{
		ImGui::TextWrapped("This model has no skeleton, so there is nothing to animate.");
		return;
	}
	// The index may lie outside the nodes of this view, so the range is checked before Nodes is
	// indexed.
	if (SelectedNode < 0 || static_cast<std::size_t>(SelectedNode) >= View.Nodes.size())
	{
		ImGui::TextDisabled("Click a node in the preview or in the tree.");
		return;
	}
	ImGui::TextUnformatted(View.Nodes[static_cast<std::size_t>(SelectedNode)].Name.c_str());
	const std::int32_t Clip = GetCurrentClip(Session);
	const FAnimationComponent* Animation =
	    Target.IsNull() ? nullptr : Session.Registry.TryGet<FAnimationComponent>(Target);
	if (Clip < 0 || Animation == nullptr)
	{
		ImGui::TextWrapped("%s", Animation != nullptr && !Animation->BlendSpace.empty()
		                             ? "A blend space is playing. Choose an animation (on the right) to key this node."
		                             : "Choose or create an animation (on the right), then change the node to key it.");
		return;
	}
	// Time and pose are read once, so all three rows show the same moment even if one of them
	// pauses playback or writes a key.
	const float Time = Animation->Time;
	ImGui::SameLine();
	ImGui::TextDisabled("at %s", FormatClipTime(Time).c_str());
	const FDecomposedTransform Local = EditModel.EvaluateNode(Clip, SelectedNode, Time);
	DrawTransformProperty(Session, EAnimationPath::Translation, "Position", Local, Time);
	DrawTransformProperty(Session, EAnimationPath::Rotation, "Rotation", Local, Time);
	DrawTransformProperty(Session, EAnimationPath::Scale, "Scale", Local, Time);
}

// Draws one property in two lines: marker, label and key buttons, then three number fields. The
// key lookup and the key time are settled before any widget runs, so both edits below use the
// playhead as it stood at the start of the row.
void FAnimationEditor::DrawTransformProperty(FEditorSession& Session, EAnimationPath Path, const char* Label,
                                             const FDecomposedTransform& Local, float PlayheadTime)
{
	const std::int32_t Clip = GetCurrentClip(Session);
	const std::int32_t Node = SelectedNode;
	const FAnimationChannel* Channel = EditModel.FindChannel(Clip, Node, Path);
	const std::int32_t Key =
	    EditModel.FindKeyAt(Clip, Node, Path, PlayheadTime, GetHalfFrameTolerance(Timeline.FramesPerSecond));
	const float KeyTime = ChooseKeyTime(EditModel, Clip, Node, Path, PlayheadTime, Timeline.FramesPerSecond,
	                                    Timeline.SnapTime(PlayheadTime));

	// The three rows reuse the same widget ids, so the path has to tell them apart.
	ImGui::PushID(static_cast<int>(Path));
	const float LineStart = ImGui::GetCursorPosX();
	const float LineWidth = ImGui::GetContentRegionAvail().x;
	const ImGuiStyle& Style = ImGui::GetStyle();
	DrawKeyMarker(Key >= 0, Channel != nullptr);
	ImGui::SameLine();
	ImGui::AlignTextToFramePadding();
	ImGui::TextUnformatted(Label);
	// Puts the two square buttons at the right edge: width 300, frame height 20 and spacing 8
	// start them 252 points into the line.
	ImGui::SameLine(LineStart + LineWidth - 2.0f * ImGui::GetFrameHeight() - Style.ItemSpacing.x);
	if (AnimationIconButton("key", EAnimationIcon::Key, "Set a key with the value that is shown, at the playhead",
	                        false))
	{
		Timeline.PausePreview(Session);
		(void)EditModel.SetKey(Clip, Node, Path, KeyTime, GetTransformProperty(Local, Path), false);
	}
	ImGui::SameLine();
	// The button is disabled without a key and then returns false, so RemoveKey does not get a
	// negative index.
	if (AnimationIconButton("unkey", EAnimationIcon::Unkey, "Remove the key at the playhead", Key >= 0, false, false))
	{
		(void)EditModel.RemoveKey(Clip, Node, Path, Key);
	}

	glm::vec3 Value(0.0f);
	float Speed = 0.01f;
	switch (Path)
	{
	case EAnimationPath::Rotation:
		// While a field is held, the angles come from the cache. Converting the stored quaternion
		// back can give other angles for the same turn, and the fields would jump under the
		// pointer.
		if (!bRotationEditing)
		{
			RotationEuler = QuaternionToEulerDegrees(Local.Rotation);
		}
		Value = RotationEuler;
		Speed = 0.5f;
		break;
	case EAnimationPath::Scale:
		Value = Local.Scale;
		break;
	case EAnimationPath::Translation:
		Value = Local.Translation;
		break;
	}

	static constexpr const char* Formats[3] = {"X %.3f", "Y %.3f", "Z %.3f"};
	// Three equal fields and two gaps: 316 points with spacing 8 give 100 each. The floor of 30
	// keeps them usable in a narrow pane.
	const float FieldWidth = std::max((ImGui::GetContentRegionAvail().x - 2.0f * Style.ItemSpacing.x) / 3.0f, 30.0f);
	bool bChanged = false;
	bool bActivated = false;
	bool bActive = false;
	ImGui::PushID("##value");
	for (int Axis = 0; Axis < 3; ++Axis)
	{
		ImGui::PushID(Axis);
		ImGui::SetNextItemWidth(FieldWidth);
		// Equal limits of zero mean no clamping in DragFloat. The |= operator does not
		// short-circuit, so a change in X still lets Y and Z be drawn.
		bChanged |= ImGui::DragFloat("##v", &Value[Axis], Speed, 0.0f, 0.0f, Formats[Axis]);
		bActivated |= ImGui::IsItemActivated();
		bActive |= ImGui::IsItemActive();
		ImGui::PopID();
		if (Axis < 2)
		{
			ImGui::SameLine();
		}
	}
	ImGui::PopID();
	if (Path == EAnimationPath::Rotation)
	{
		bRotationEditing = bActive;
	}
	// A field can become active frames before its value changes, so the start of the gesture is
	// kept in a member until a change is written.
	if (bActivated)
	{
		bEditActivated = true;
	}
	if (bChanged)
	{
		Timeline.PausePreview(Session);
		glm::vec4 Stored(Value, 0.0f);
		if (Path == EAnimationPath::Rotation)
		{
			RotationEuler = Value;
			// A rotation key is stored as a quaternion in x, y, z, w order; the other paths use x,
			// y, z and leave w at zero.
			const glm::quat Turn = EulerDegreesToQuaternion(Value);
			Stored = glm::vec4(Turn.x, Turn.y, Turn.z, Turn.w);
		}
		const FStatus Keyed = SetGestureKey(EditModel, Clip, Node, Path, KeyTime, Stored, bEditActivated);
		if (!Keyed.bOk)
		{
			SetStatus(Keyed.Error, true);
		}
	}
	ImGui::PopID();
}
