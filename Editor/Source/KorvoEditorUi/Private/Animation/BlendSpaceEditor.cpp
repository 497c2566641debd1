// The animation editor's blend spaces: the list tab, choosing one for the target, and the editor
// shown in place of the timeline with its graph, samples and properties columns. Every change is
// a changed copy handed to the edit model, which validates it and records the undo step.

#include "KorvoEditorUi/Animation/AnimationEditor.h"

#include "KorvoAssets/BlendSpace.h"
#include "KorvoCore/Components.h"
#include "KorvoEditorUi/Animation/AnimationIcons.h"
#include "KorvoEditorUi/Animation/BlendSpaceGraph.h"
#include "KorvoEditorUi/Session/EditorSession.h"

#include <fmt/format.h>

#include <algorithm>
#include <cfloat>
#include <cstring>

namespace
{
constexpr float PropertyFieldX = 84.0f;
constexpr float SampleNumberWidth = 20.0f;
constexpr float SampleValueWidth = 62.0f;
constexpr float AxisValueLimit = 100000.0f;

constexpr ImU32 GridColour = IM_COL32(255, 255, 255, 28);
constexpr ImU32 AxisLabelColour = IM_COL32(255, 255, 255, 150);
constexpr ImU32 CentreLineColour = IM_COL32(255, 255, 255, 70);
constexpr ImU32 BlendPointColour = IM_COL32(255, 160, 40, 255);
constexpr ImU32 OutlineColour = IM_COL32(0, 0, 0, 160);
constexpr ImU32 WhiteColour = IM_COL32(255, 255, 255, 255);
const ImVec4 MissingClipColour(1.0f, 0.5f, 0.45f, 1.0f);
// Fractions of an axis's range that get a grid line and a value. On an axis from 0 to 600 they
// mark 0, 150, 300, 450 and 600.
constexpr float GridSteps[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};

ImVec2 ToImVec(const glm::vec2& Point)
{
	return ImVec2(Point.x, Point.y);
}

// A property row: the label aligned with its field, which starts PropertyFieldX from the
// column's left edge and fills the width.
void BeginPropertyRow(const char* Label)
{
	ImGui::AlignTextToFramePadding();
	ImGui::TextUnformatted(Label);
	ImGui::SameLine(PropertyFieldX);
	// ImGui takes a negative width as a distance from the right edge, so the smallest negative
	// number reaches the edge itself. Zero would mean the default width.
	ImGui::SetNextItemWidth(-FLT_MIN);
}

// A text field on a copy of Text; true with the new text once the user confirms a different one.
bool EditName(const char* Id, const std::string& Text, std::string& OutText, bool& bOutActivated)
{
	// The buffer is refilled from Text each frame. ImGui keeps its own copy of the text while the
	// field is active, so typing is not lost before it is confirmed.
	char Buffer[128] = {};
	CopyNameBuffer(Buffer, Text);
	const bool bEntered = ImGui::InputText(Id, Buffer, sizeof(Buffer), ImGuiInputTextFlags_EnterReturnsTrue);
	if (ImGui::IsItemActivated())
	{
		// The flag is raised here and never lowered, so a caller can pass one flag to several
		// fields. ChangeBlendSpace lowers it once an edit is recorded.
		bOutActivated = true;
	}
	// Both Enter and leaving the field after typing confirm the edit. Comparing with Text drops an
	// edit that ended on the same name, and keeps one confirmation from being reported twice once
	// the caller has stored the new name.
	if ((bEntered || ImGui::IsItemDeactivatedAfterEdit()) && Text != Buffer)
	{
		OutText = Buffer;
		return true;
	}
	return false;
}
} // namespace

// Hands a changed copy to the edit model and shows a refusal in the status. True means accepted,
// even if nothing was recorded. Together with bBlendEditActivated it makes one undo step per drag:
// activating a field raises the flag, the first change is sent with bMerge false and lowers it,
// and the following changes are sent with bMerge true.
bool FAnimationEditor::ChangeBlendSpace(std::int32_t Index, const FBlendSpace& Space, bool bMerge)
{
	// Revision tells a recorded change from an equal copy, which the returned status does not.
	const std::uint64_t Before = EditModel.Revision;
	const FStatus Changed = EditModel.SetBlendSpace(Index, Space, bMerge);
	if (!Changed.bOk)
	{
		SetStatus(Changed.Error, true);
		return false;
	}
	// An equal copy records nothing, so it must not let the rest of the gesture merge into the
	// step of an earlier one.
	if (EditModel.Revision != Before)
	{
		bBlendEditActivated = false;
	}
	return true;
}

void FAnimationEditor::DrawBlendSpaceList(FEditorSession& Session)
{
	if (!bModelReady)
	{
		ImGui::TextWrapped("This model has no skeleton.");
		return;
	}
	// Stays -1 when there is no target, no Animation component, no blend space named, or a name
	// the model does not have. The duplicate and delete buttons are enabled by Current >= 0, which
	// is what permits the indexing in their branches.
	std::int32_t Current = -1;
	if (const FAnimationComponent* Animation =
	        Target.IsNull() ? nullptr : Session.Registry.TryGet<FAnimationComponent>(Target))
	{
		if (!Animation->BlendSpace.empty())
		{
			Current = EditModel.FindBlendSpace(Animation->BlendSpace);
		}
	}
	if (AnimationIconButton("newblend", EAnimationIcon::Plus, "New blend space", false))
	{
		AskForName(EAnimationEditorDialog::NewBlendSpace, EditModel.MakeUniqueBlendSpaceName("Blend Space"));
		// Set on each opening, so the dialog starts at one axis whatever was chosen in it before.
		DialogDimensions = 1;
	}
	ImGui::SameLine();
	if (AnimationIconButton("copyblend", EAnimationIcon::Duplicate, "Duplicate the chosen blend space", Current >= 0,
	                        false, false))
	{
		const std::string& Name = EditModel.BlendSpaces[static_cast<std::size_t>(Current)].Name;
		AskForName(EAnimationEditorDialog::DuplicateBlendSpace, EditModel.MakeUniqueBlendSpaceName(Name + " Copy"));
	}
	ImGui::SameLine();
	if (AnimationIconButton("deleteblend", EAnimationIcon::Delete, "Delete the chosen blend space", Current >= 0, false,
	                        false))
	{
		const FStatus Deleted = EditModel.DeleteBlendSpace(Current);
		if (!Deleted.bOk)
		{
			SetStatus(Deleted.Error, true);
		}
	}
	ImGui::SameLine();
	ImGui::AlignTextToFramePadding();
	ImGui::TextDisabled("%d", static_cast<int>(EditModel.BlendSpaces.size()));

	ImGui::BeginChild("##blendspaces", ImVec2(0.0f, 0.0f), true);
	if (EditModel.BlendSpaces.empty())
	{
		ImGui::TextWrapped(
		    "A blend space mixes animations by a number, such as Idle, Walk and Run by speed. Make one with +.");
	}
	// The loop just notes the clicked name, and the choice is carried out after the child window
	// has ended. That way ChooseBlendSpace, which changes the session, does not run in the middle
	// of the walk over the list.
	std::string Chosen;
	for (std::size_t Index = 0; Index < EditModel.BlendSpaces.size(); ++Index)
	{
		const FBlendSpace& Space = EditModel.BlendSpaces[Index];
		const std::string Label = MakeBlendSpaceRowLabel(Space, static_cast<std::int32_t>(Index));
		if (ImGui::Selectable(Label.c_str(), static_cast<std::int32_t>(Index) == Current))
		{
			Chosen = Space.Name;
		}
	}
	ImGui::EndChild();
	if (!Chosen.empty())
	{
		ChooseBlendSpace(Session, Chosen);
	}
}

// Makes the target play the named blend space from time zero. The Animation component has to exist
// before its fields are set, so it is added first if absent. If adding fails, the fields stay
// untouched, but the preview has already been stopped.
void FAnimationEditor::ChooseBlendSpace(FEditorSession& Session, const std::string& Name)
{
	if (Target.IsNull())
	{
		return;
	}
	Timeline.StopPreview(Session);
	if (Session.Registry.TryGet<FAnimationComponent>(Target) == nullptr)
	{
		const FStatus Added = Session.AddComponent(Target, "Animation");
		if (!Added.bOk)
		{
			SetStatus("Could not add the Animation component: " + Added.Error, true);
			return;
		}
	}
	(void)Session.SetField(Target, "Animation", "BlendSpace", FFieldValue(Name), false);
	(void)Session.SetField(Target, "Animation", "Time", FFieldValue(0.0f), false);
	// A name the model does not have leaves BlendX and BlendY as they were, since there is no
	// range to take a starting point from.
	const std::int32_t Index = EditModel.FindBlendSpace(Name);
	if (Index >= 0)
	{
		const glm::vec2 Start = GetStartBlendPoint(EditModel.BlendSpaces[static_cast<std::size_t>(Index)]);
		(void)Session.SetField(Target, "Animation", "BlendX", FFieldValue(Start.x), false);
		(void)Session.SetField(Target, "Animation", "BlendY", FFieldValue(Start.y), false);
	}
	// The index belonged to the blend space shown before and would pick out an unrelated sample in
	// this one.
	SelectedSample = -1;
}

// Shows the preview controls and three columns for the blend space named by the target's
// component. It draws nothing if the model is not ready or if the target, the component or the
// named blend space is absent.
void FAnimationEditor::DrawBlendSpaceEditor(FEditorSession& Session, float DeltaSeconds)
{
	if (!bModelReady || Target.IsNull())
	{
		return;
	}
	const FAnimationComponent* Animation = Session.Registry.TryGet<FAnimationComponent>(Target);
	if (Animation == nullptr || Animation->BlendSpace.empty())
	{
		return;
	}
	// Looked up again each frame because the component holds a name, not an index. The columns
	// replace the entry at this index and do not add or remove blend spaces, so it holds for all
	// three of them.
	const std::int32_t Index = EditModel.FindBlendSpace(Animation->BlendSpace);
	if (Index < 0)
	{
		return;
	}
	// Returns by value, so each column works on its own snapshot. An edit replaces the entry in
	// EditModel while the column is still reading Space; a reference into the list would change
	// under it. Calling it again for the next column picks up that edit in the same frame.
	const auto Copy = [&]
	{
		return EditModel.BlendSpaces[static_cast<std::size_t>(Index)];
	};
	{
		const FBlendSpace Space = Copy();
		Timeline.DrawBlendPreview(Session, Target, Space.Name, Space.Length, DeltaSeconds);
	}
	ImGui::Separator();

	const ImVec2 Available = ImGui::GetContentRegionAvail();
	const FBlendColumns Columns = ComputeBlendColumns(Available.x, ImGui::GetStyle().ItemSpacing.x);
	ImGui::BeginChild("##blendgraphcolumn", ImVec2(Columns.Graph, Available.y), false, ImGuiWindowFlags_NoScrollbar);
	DrawBlendGraph(Session, Copy(), Index, ImGui::GetContentRegionAvail());
	ImGui::EndChild();
	ImGui::SameLine();
	ImGui::BeginChild("##blendsamplescolumn", ImVec2(Columns.Samples, Available.y), true);
	DrawBlendSamples(Session, Copy(), Index);
	ImGui::EndChild();
	ImGui::SameLine();
	// A width of 0 takes whatever the first two columns left over.
	ImGui::BeginChild("##blendpropertiescolumn", ImVec2(0.0f, Available.y), true);
	DrawBlendProperties(Session, Copy(), Index);
	ImGui::EndChild();
}

void FAnimationEditor::DrawBlendProperties(FEditorSession& Session, const FBlendSpace& Space, std::int32_t Index)
{
	const bool bTwoAxes = Space.Dimensions >= 2;
	// Shared by the name fields below; its content counts only right after EditName has returned
	// true.
	std::string Text;
	// Activating any field makes its edit or drag a new undo step.
	const auto NoteActivation = [this]
	{
		// ImGui answers for the last item submitted, so this call must directly follow its widget.
		// It must also come before ChangeBlendSpace, whose merge argument reads the flag.
		if (ImGui::IsItemActivated())
		{
			bBlendEditActivated = true;
		}
	};

	BeginPropertyRow("Name");
	if (EditName("##blendname", Space.Name, Text, bBlendEditActivated))
	{
		FBlendSpace Renamed = Space;
		Renamed.Name = Text;
		// The component refers to the blend space by name. Without the field update, the lookup in
		// DrawBlendSpaceEditor would miss on the next frame and the editor would disappear. A
		// refused rename leaves the component alone.
		if (ChangeBlendSpace(Index, Renamed, false))
		{
			// The entity keeps playing the blend space under its new name.
			(void)Session.SetField(Target, "Animation", "BlendSpace", FFieldValue(Text), false);
		}
	}

	BeginPropertyRow("Dimensions");
	if (ImGui::BeginCombo("##dimensions", bTwoAxes ? "2: two axes" : "1: one axis"))
	{
		const struct
		{
			const char* Label;
			std::int32_t Dimensions;
		} Choices[] = {{"1: one axis", 1}, {"2: two axes", 2}};
		for (const auto& Choice : Choices)
		{
			if (ImGui::Selectable(Choice.Label, bTwoAxes == (Choice.Dimensions == 2)))
			{
				bBlendEditActivated = true;
				FBlendSpace Changed = Space;
				// Nothing but the count changes in the copy; the second axis's name and range and
				// the samples' second coordinates are handed over as they are.
				Changed.Dimensions = Choice.Dimensions;
				(void)ChangeBlendSpace(Index, Changed, false);
			}
		}
		ImGui::EndCombo();
	}

	for (int Axis = 0; Axis < (bTwoAxes ? 2 : 1); ++Axis)
	{
		ImGui::Separator();
		// Both axes use the same widget labels, so the axis number is what keeps their ImGui ids
		// apart.
		ImGui::PushID(Axis);
		ImGui::TextUnformatted(Axis == 0 ? "Axis 1" : "Axis 2");
		const std::string& AxisName = Axis == 0 ? Space.AxisXName : Space.AxisYName;
		BeginPropertyRow("Name");
		if (EditName("##axisname", AxisName, Text, bBlendEditActivated))
		{
			FBlendSpace Renamed = Space;
			(Axis == 0 ? Renamed.AxisXName : Renamed.AxisYName) = Text;
			(void)ChangeBlendSpace(Index, Renamed, false);
		}
		float Low = Space.Min[Axis];
		float High = Space.Max[Axis];
		// One pixel of dragging moves a hundredth of the range: 6 for an axis from 0 to 600. The
		// floor lets an axis with a tiny range still be widened.
		const float Step = std::max((High - Low) / 100.0f, 0.001f);
		BeginPropertyRow("Minimum");
		bool bChanged = ImGui::DragFloat("##min", &Low, Step, -AxisValueLimit, AxisValueLimit, "%.2f");
		NoteActivation();
		BeginPropertyRow("Maximum");
		bChanged |= ImGui::DragFloat("##max", &High, Step, -AxisValueLimit, AxisValueLimit, "%.2f");
		NoteActivation();
		if (bChanged)
		{
			// Both ends are written even if one moved, as the locals hold the current values.
			// Whether the pair is acceptable is left to the edit model.
			FBlendSpace Changed = Space;
			Changed.Min[Axis] = RoundToThousandths(Low);
			Changed.Max[Axis] = RoundToThousandths(High);
			(void)ChangeBlendSpace(Index, Changed, !bBlendEditActivated);
		}
		ImGui::PopID();
	}

	ImGui::Separator();
	float Length = Space.Length;
	BeginPropertyRow("Length");
	const bool bLengthChanged = ImGui::DragFloat("##length", &Length, 0.01f, 0.05f, 3600.0f, "%.2f s");
	NoteActivation();
	if (ImGui::IsItemHovered())
	{
		ImGui::SetTooltip("Seconds that one cycle of the blended motion takes. Every animation of the samples is "
		                  "played over it.");
	}
	if (bLengthChanged)
	{
		FBlendSpace Changed = Space;
		Changed.Length = Length;
		(void)ChangeBlendSpace(Index, Changed, !bBlendEditActivated);
	}
	if (ImGui::SmallButton("Match animations"))
	{
		// The button is an edit of its own, so a drag before it must not absorb it. On failure the
		// length stays and the reason goes to the status.
		bBlendEditActivated = true;
		const TResult<float> Matched = MatchBlendLength(Space, EditModel.Clips);
		if (Matched.bOk)
		{
			FBlendSpace Changed = Space;
			Changed.Length = Matched.Value;
			(void)ChangeBlendSpace(Index, Changed, false);
		}
		else
		{
			SetStatus(Matched.Error, true);
		}
	}
	if (ImGui::IsItemHovered())
	{
		ImGui::SetTooltip("Sets the length to the average length of the animations of the samples.");
	}
}

// Draws one row per sample from the snapshot in Space. Rows after an edited one still show the old
// values until the next frame, but their indices stay in step with Space.Samples.
void FAnimationEditor::DrawBlendSamples(FEditorSession& Session, const FBlendSpace& Space, std::int32_t Index)
{
	(void)Session;
	const bool bTwoAxes = Space.Dimensions >= 2;
	const std::int32_t Count = static_cast<std::int32_t>(Space.Samples.size());
	ImGui::AlignTextToFramePadding();
	ImGui::TextDisabled("Samples (%d)", static_cast<int>(Count));
	ImGui::SameLine();
	// Disabled at the sample limit, and also without clips, since a sample needs one to name.
	if (AnimationIconButton("addsample", EAnimationIcon::Plus, "Add a sample (or double click the graph)",
	                        Count < MaxBlendSamples && !EditModel.Clips.empty(), false, false))
	{
		if (ChangeBlendSpace(Index, AddBlendSampleOnDiagonal(Space, PickNewSampleClip(Space, EditModel.Clips)), false))
		{
			// Count was taken before the addition, so it is the index of the appended sample: with
			// three samples, 0 to 2, the new one is 3.
			SelectedSample = Count;
		}
	}

	const ImGuiStyle& Style = ImGui::GetStyle();
	const float ClipWidth = ComputeSampleClipWidth(ImGui::GetContentRegionAvail().x, Style.ItemSpacing.x,
	                                               Space.Dimensions, ImGui::GetFrameHeight());
	const glm::vec2 Span = Space.Max - Space.Min;
	for (std::int32_t Sample = 0; Sample < Count; ++Sample)
	{
		const FBlendSample& Entry = Space.Samples[static_cast<std::size_t>(Sample)];
		// The rows repeat the same widget labels, so the sample index makes their ids unique.
		ImGui::PushID(Sample);
		const std::string Number = std::to_string(Sample + 1);
		if (ImGui::Selectable(Number.c_str(), Sample == SelectedSample, 0, ImVec2(SampleNumberWidth, 0.0f)))
		{
			SelectedSample = Sample;
		}
		ImGui::SameLine();

		// A sample refers to its clip by name, which the model may not have. The row is still
		// drawn, marked and tinted, so that another clip can be picked for it.
		const bool bMissing = EditModel.FindClip(Entry.Clip) < 0;
		const std::string Preview = bMissing ? "(missing) " + Entry.Clip : Entry.Clip;
		ImGui::SetNextItemWidth(ClipWidth);
		if (bMissing)
		{
			ImGui::PushStyleColor(ImGuiCol_Text, MissingClipColour);
		}
		const bool bComboOpen = ImGui::BeginCombo("##clip", Preview.c_str());
		// The colour is popped whether or not the combo opened, to balance the push. Doing it
		// before the entries are drawn keeps the tint on the preview text.
		if (bMissing)
		{
			ImGui::PopStyleColor();
		}
		if (bComboOpen)
		{
			for (std::size_t Clip = 0; Clip < EditModel.Clips.size(); ++Clip)
			{
				const std::string& Name = EditModel.Clips[Clip].Name;
				ImGui::PushID(static_cast<int>(Clip));
				if (ImGui::Selectable(Name.c_str(), Name == Entry.Clip))
				{
					FBlendSpace Changed = Space;
					Changed.Samples[static_cast<std::size_t>(Sample)].Clip = Name;
					(void)ChangeBlendSpace(Index, Changed, false);
				}
				ImGui::PopID();
			}
			ImGui::EndCombo();
		}

		for (int Axis = 0; Axis < (bTwoAxes ? 2 : 1); ++Axis)
		{
			ImGui::SameLine();
			ImGui::PushID(Axis);
			float Value = Entry.Point[Axis];
			ImGui::SetNextItemWidth(SampleValueWidth);
			// Dragging 200 pixels crosses the whole axis, so a range of 0 to 600 moves 3 per
			// pixel. The floor keeps the speed above zero when the range is empty.
			const bool bChanged = ImGui::DragFloat("##value", &Value, std::max(Span[Axis], 0.001f) / 200.0f,
			                                       Space.Min[Axis], Space.Max[Axis], "%.2f");
			if (ImGui::IsItemActivated())
			{
				bBlendEditActivated = true;
			}
			if (bChanged)
			{
				FBlendSpace Changed = Space;
				Changed.Samples[static_cast<std::size_t>(Sample)].Point[Axis] = RoundToThousandths(Value);
				(void)ChangeBlendSpace(Index, Changed, !bBlendEditActivated);
			}
			ImGui::PopID();
		}

		ImGui::SameLine();
		const bool bRemove = AnimationIconButton("remove", EAnimationIcon::Delete, "Remove this sample", false);
		ImGui::PopID();
		// Acted on after PopID, so leaving the loop does not unbalance the id stack. The loop ends
		// because the remaining rows would describe a list that has just changed.
		if (bRemove)
		{
			if (ChangeBlendSpace(Index, RemoveBlendSample(Space, Sample), false))
			{
				// The samples behind the removed one move down by one, so an old index could
				// select a neighbour.
				SelectedSample = -1;
			}
			break;
		}
	}
	if (Count == 0)
	{
		ImGui::TextWrapped("Add samples: each puts an animation at a point of the axes. Double click the graph to "
		                   "add one where you click.");
	}
}

// Draws the graph first and handles the mouse afterwards, both with the same Space, Rect and
// Points, so a click hits what is on screen. A change made by the mouse shows up in the drawing on
// the next frame.
void FAnimationEditor::DrawBlendGraph(FEditorSession& Session, const FBlendSpace& Space, std::int32_t Index,
                                      const ImVec2& Size)
{
	FAnimationComponent* Animation = Target.IsNull() ? nullptr : Session.Registry.TryGet<FAnimationComponent>(Target);
	if (Animation == nullptr || Size.x < BlendGraphMinimumSize.x || Size.y < BlendGraphMinimumSize.y)
	{
		return;
	}
	const ImVec2 Corner = ImGui::GetCursorScreenPos();
	// One invisible item covers the graph and takes both mouse buttons. It stays active while a
	// button is held, so a drag goes on when the mouse leaves the graph.
	ImGui::InvisibleButton("##blendgraph", Size, ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
	const bool bHovered = ImGui::IsItemHovered();
	const bool bActive = ImGui::IsItemActive();
	const bool bTwoAxes = Space.Dimensions >= 2;
	const glm::vec2 Position(Corner.x, Corner.y);
	const FBlendGraphRect Rect = MakeBlendGraphRect(Position, glm::vec2(Size.x, Size.y), Space.Dimensions);
	const glm::vec2 Span = Space.Max - Space.Min;
	const float LineHeight = ImGui::GetTextLineHeight();
	const glm::vec2 Mouse(ImGui::GetIO().MousePos.x, ImGui::GetIO().MousePos.y);

	ImDrawList* DrawList = ImGui::GetWindowDrawList();
	// Keeps labels and circles near the border inside the graph's area; the matching pop comes
	// before the mouse handling.
	DrawList->PushClipRect(Corner, ImVec2(Corner.x + Size.x, Corner.y + Size.y), true);
	DrawList->AddRectFilled(ToImVec(Rect.Min), ToImVec(Rect.Max), ImGui::GetColorU32(ImGuiCol_FrameBg));
	const auto AddCentredText = [&](float X, float Top, const std::string& Text, ImU32 Colour)
	{
		const float Width = ImGui::CalcTextSize(Text.c_str()).x;
		DrawList->AddText(ImVec2(X - Width * 0.5f, Top), Colour, Text.c_str());
	};
	for (const float T : GridSteps)
	{
		const float X = Rect.Min.x + T * (Rect.Max.x - Rect.Min.x);
		AddCentredText(X, Rect.Max.y + 4.0f, FormatBlendAxisValue(Space.Min.x + T * Span.x), AxisLabelColour);
		if (bTwoAxes)
		{
			// Screen Y grows downwards while the axis grows upwards, so T is measured from the
			// bottom edge.
			const float Y = Rect.Max.y - T * (Rect.Max.y - Rect.Min.y);
			DrawList->AddLine(ImVec2(X, Rect.Min.y), ImVec2(X, Rect.Max.y), GridColour, 1.0f);
			DrawList->AddLine(ImVec2(Rect.Min.x, Y), ImVec2(Rect.Max.x, Y), GridColour, 1.0f);
			const std::string Value = FormatBlendAxisValue(Space.Min.y + T * Span.y);
			const float Width = ImGui::CalcTextSize(Value.c_str()).x;
			DrawList->AddText(ImVec2(Rect.Min.x - 4.0f - Width, Y - 7.0f), AxisLabelColour, Value.c_str());
		}
		else
		{
			DrawList->AddLine(ImVec2(X, Rect.Max.y - 8.0f), ImVec2(X, Rect.Min.y + 8.0f), GridColour, 1.0f);
		}
	}
	if (!bTwoAxes)
	{
		const float Middle = (Rect.Min.y + Rect.Max.y) * 0.5f;
		DrawList->AddLine(ImVec2(Rect.Min.x, Middle), ImVec2(Rect.Max.x, Middle), CentreLineColour, 2.0f);
	}
	DrawList->AddText(ImVec2(Rect.Min.x, Rect.Max.y + 4.0f + LineHeight), AxisLabelColour, Space.AxisXName.c_str());
	if (bTwoAxes)
	{
		DrawList->AddText(ImVec2(Corner.x + 2.0f, Corner.y - 1.0f), AxisLabelColour, Space.AxisYName.c_str());
	}

	// The marker, the weights and the readout use this clamped copy. The component keeps its own
	// BlendX and BlendY, which drawing does not change.
	const glm::vec2 BlendPoint = ClampBlendParameters(Space, glm::vec2(Animation->BlendX, Animation->BlendY));
	// Read by sample index below, so it must hold one weight for each entry of Space.Samples.
	const std::vector<float> Weights = GetBlendSampleWeights(Space, BlendPoint);
	const glm::vec2 BlendAt = BlendPointToGraph(Space, Rect, BlendPoint);
	std::vector<glm::vec2> Points;
	Points.reserve(Space.Samples.size());
	for (const FBlendSample& Sample : Space.Samples)
	{
		Points.push_back(BlendPointToGraph(Space, Rect, Sample.Point));
	}
	// Also picked while active, so the highlight survives a drag beyond the edge. Points is in
	// sample order, which makes the result a sample index, or -1 for none.
	const std::int32_t Hovered = bHovered || bActive ? PickBlendSample(Points, Mouse, BlendSampleHoverRadius) : -1;
	if (bTwoAxes)
	{
		for (std::size_t Sample = 0; Sample < Points.size(); ++Sample)
		{
			const float Weight = Weights[Sample];
			if (Weight > 0.0f)
			{
				// Opacity and thickness follow the weight: 0.5 gives alpha 130 and 2 pixels, 1
				// gives alpha 220 and 3 pixels.
				DrawList->AddLine(ToImVec(BlendAt), ToImVec(Points[Sample]),
				                  IM_COL32(240, 190, 70, static_cast<int>(40.0f + 180.0f * Weight)),
				                  1.0f + 2.0f * Weight);
			}
		}
	}
	for (std::size_t Sample = 0; Sample < Points.size(); ++Sample)
	{
		const std::int32_t Number = static_cast<std::int32_t>(Sample);
		const float Weight = Weights[Sample];
		// Clamped because IM_COL32 shifts its channels together without masking, and a value
		// outside 0 to 255 would spill into another channel. Weight 0 gives 120, 130, 145 and
		// weight 1 gives 240, 210, 75.
		const float W = std::clamp(Weight, 0.0f, 1.0f);
		const float Radius = 6.0f + 3.0f * Weight;
		const ImVec2 At = ToImVec(Points[Sample]);
		DrawList->AddCircleFilled(At, Radius,
		                          IM_COL32(static_cast<int>(120.0f + 120.0f * W), static_cast<int>(130.0f + 80.0f * W),
		                                   static_cast<int>(145.0f - 70.0f * W), 255));
		if (Number == SelectedSample)
		{
			DrawList->AddCircle(At, Radius + 3.0f, WhiteColour, 0, 2.0f);
		}
		else
		{
			DrawList->AddCircle(At, Radius, Number == Hovered ? WhiteColour : OutlineColour, 0, 1.0f);
		}
		// On one axis the samples share a line, so every second label goes below it to lessen
		// overlap between neighbours.
		const bool bBelow = !bTwoAxes && Sample % 2 == 1;
		const float Top = bBelow ? At.y + Radius + 2.0f : At.y - Radius - LineHeight - 2.0f;
		AddCentredText(At.x, Top, MakeBlendSampleLabel(Space.Samples[Sample], Weight),
		               Weight > 0.0f ? IM_COL32(255, 255, 255, 240) : IM_COL32(255, 255, 255, 150));
	}
	DrawList->AddLine(ImVec2(BlendAt.x - 9.0f, BlendAt.y), ImVec2(BlendAt.x + 9.0f, BlendAt.y), BlendPointColour, 2.0f);
	DrawList->AddLine(ImVec2(BlendAt.x, BlendAt.y - 9.0f), ImVec2(BlendAt.x, BlendAt.y + 9.0f), BlendPointColour, 2.0f);
	DrawList->AddCircle(ToImVec(BlendAt), 6.0f, BlendPointColour, 0, 2.0f);
	const std::string Readout = MakeBlendPointReadout(Space, BlendPoint);
	const float ReadoutWidth = ImGui::CalcTextSize(Readout.c_str()).x;
	DrawList->AddText(ImVec2(Corner.x + Size.x - 6.0f - ReadoutWidth, Corner.y + 1.0f), BlendPointColour,
	                  Readout.c_str());
	DrawList->PopClipRect();

	if (bHovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left))
	{
		bBlendEditActivated = true;
		// The press decides what the drag moves, a sample or the blend point, and this holds until
		// release. Passing over another sample on the way does not switch to it.
		DraggedSample = Hovered;
		bDraggingBlendPoint = Hovered < 0;
		if (Hovered >= 0)
		{
			SelectedSample = Hovered;
		}
		else if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
		{
			const std::string Clip = PickNewSampleClip(Space, EditModel.Clips);
			// Read before the addition, as the index the appended sample will have.
			const std::int32_t Added = static_cast<std::int32_t>(Space.Samples.size());
			if (Clip.empty())
			{
				SetStatus("This model has no animation to put in a sample", true);
			}
			else if (ChangeBlendSpace(Index, AddBlendSample(Space, Clip, GraphToBlendPoint(Space, Rect, Mouse)), false))
			{
				SelectedSample = Added;
			}
		}
	}
	if (bActive && ImGui::IsMouseDown(ImGuiMouseButton_Left))
	{
		const glm::vec2 Point = GraphToBlendPoint(Space, Rect, Mouse);
		// Checked on each frame because the sample list can become shorter while the button is
		// held.
		if (DraggedSample >= 0 && static_cast<std::size_t>(DraggedSample) < Space.Samples.size())
		{
			// A refused drag (onto another sample, say) is silent: the sample waits where it was.
			const std::uint64_t Before = EditModel.Revision;
			// Calls the edit model directly, since ChangeBlendSpace would write an error to the
			// status on each refused frame. The merge flag is therefore lowered here too, after
			// the first recorded move.
			const FStatus Moved =
			    EditModel.SetBlendSpace(Index, MoveBlendSample(Space, DraggedSample, Point), !bBlendEditActivated);
			if (Moved.bOk && EditModel.Revision != Before)
			{
				bBlendEditActivated = false;
			}
		}
		else if (bDraggingBlendPoint)
		{
			Timeline.PausePreview(Session);
			// Fetched again after PausePreview, which is given the whole session, instead of
			// relying on the pointer taken at the top.
			Animation = &Session.Registry.Get<FAnimationComponent>(Target);
			Animation->BlendX = Point.x;
			Animation->BlendY = Point.y;
		}
	}
	// Outside the bActive test, so the drag state is cleared on release even when the graph is no
	// longer the active item.
	if (!ImGui::IsMouseDown(ImGuiMouseButton_Left))
	{
		DraggedSample = -1;
		bDraggingBlendPoint = false;
	}

	if (bHovered && Hovered >= 0 && ImGui::IsMouseClicked(ImGuiMouseButton_Right))
	{
		// Remembered because the popup stays open over many frames, during which Hovered follows
		// the mouse elsewhere.
		MenuSample = Hovered;
		SelectedSample = Hovered;
		ImGui::OpenPopup("##blendsamplemenu");
	}
	if (ImGui::BeginPopup("##blendsamplemenu"))
	{
		// The list may have shrunk since the menu was opened, so the stored index is tested before
		// use.
		if (MenuSample >= 0 && static_cast<std::size_t>(MenuSample) < Space.Samples.size())
		{
			if (ImGui::MenuItem("Preview here"))
			{
				const glm::vec2 Point = Space.Samples[static_cast<std::size_t>(MenuSample)].Point;
				FAnimationComponent& Playing = Session.Registry.Get<FAnimationComponent>(Target);
				Playing.BlendX = Point.x;
				Playing.BlendY = Point.y;
			}
			if (ImGui::MenuItem("Delete sample") &&
			    ChangeBlendSpace(Index, RemoveBlendSample(Space, MenuSample), false))
			{
				SelectedSample = -1;
			}
		}
		ImGui::EndPopup();
	}
	if (bHovered && Space.Samples.empty())
	{
		ImGui::SetTooltip("Double click to add a sample here");
	}
}
