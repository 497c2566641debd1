// The "Animations" tab: the clip list, the chosen clip's name and length, and the choice of the
// clip the target plays.

#include "KorvoEditorUi/Animation/AnimationEditor.h"

#include "KorvoCore/Components.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Shell/FieldLabels.h"

#include <fmt/format.h>

#include <algorithm>
#include <string_view>

namespace
{
// The two leading spaces belong to the suffix, so an unchanged clip of the model file gets no
// trailing gap in its row.
const char* GetOriginSuffix(EAnimationClipOrigin Origin)
{
	switch (Origin)
	{
	case EAnimationClipOrigin::New:
		return "  new";
	case EAnimationClipOrigin::EditedModelFile:
		return "  edited";
	case EAnimationClipOrigin::ModelFile:
		break;
	}
	return "";
}
} // namespace

// Keys are counted per channel, so one moment keyed on two channels counts twice. Channels with 3
// and 2 times give "2 tracks, 5 keys", and a single channel with one time gives "1 track, 1 key".
std::string FormatClipCounts(const FAnimationClip& Clip)
{
	std::size_t Keys = 0;
	for (const FAnimationChannel& Channel : Clip.Channels)
	{
		Keys += Channel.Times.size();
	}
	const std::size_t Tracks = Clip.Channels.size();
	return fmt::format("{} track{}, {} key{}", Tracks, Tracks == 1 ? "" : "s", Keys, Keys == 1 ? "" : "s");
}

// The choice is stored by name in the target's Animation component, which is added if missing; an
// empty name means the rest pose. The timeline's preview is stopped before any field is written.
void FAnimationEditor::ChooseClip(FEditorSession& Session, const std::string& Name)
{
	if (Target.IsNull())
	{
		return;
	}
	Timeline.StopPreview(Session);
	if (!Session.Registry.Has<FAnimationComponent>(Target))
	{
		const FStatus Added = Session.AddComponent(Target, "Animation");
		if (!Added)
		{
			SetStatus("Could not add the Animation component: " + Added.Error, true);
			return;
		}
	}
	// Looked up only now, because the component may just have been added. A blend space is cleared
	// so that the clip takes its place, and an empty field is not written again.
	const FAnimationComponent* Animation = Session.Registry.TryGet<FAnimationComponent>(Target);
	if (Animation != nullptr && !Animation->BlendSpace.empty())
	{
		(void)Session.SetField(Target, "Animation", "BlendSpace", FFieldValue(std::string()), false);
	}
	(void)Session.SetField(Target, "Animation", "Clip", FFieldValue(Name), false);
	(void)Session.SetField(Target, "Animation", "Time", FFieldValue(0.0f), false);
	// No clip has index -1, so DrawClipList fills the rename field afresh for the chosen clip.
	RenameClipIndex = -1;
}

void FAnimationEditor::DrawClipList(FEditorSession& Session)
{
	if (!bModelReady)
	{
		ImGui::TextWrapped("This model has no skeleton.");
		return;
	}
	ImGui::TextDisabled("Animations");
	const int Current = GetCurrentClip(Session);

	// Leaves 150 pixels below the list for the name and length rows, but never makes the list
	// lower than 80. With 500 available it gets 350; with 200 the remaining 50 is raised to 80.
	const float ListHeight = std::max(ImGui::GetContentRegionAvail().y - 150.0f, 80.0f);
	ImGui::BeginChild("##clips", ImVec2(0.0f, ListHeight), true);
	if (ImGui::Selectable("(rest pose)", Current < 0 && !Target.IsNull()))
	{
		ChooseClip(Session, std::string());
	}
	// Choosing sets component fields only, so the clip list stays as it is while it is drawn.
	ImGuiListClipper Clipper;
	Clipper.Begin(static_cast<int>(EditModel.Clips.size()));
	while (Clipper.Step())
	{
		for (int Index = Clipper.DisplayStart; Index < Clipper.DisplayEnd; ++Index)
		{
			const FAnimationClip& Clip = EditModel.Clips[static_cast<std::size_t>(Index)];
			// The index after ## keeps the row IDs apart even if two clips show the same text.
			const std::string Label = fmt::format("{}  ({}){}##clip{}", Clip.Name, FormatClipTime(Clip.Duration),
			                                      GetOriginSuffix(EditModel.GetOrigin(Index)), Index);
			if (ImGui::Selectable(Label.c_str(), Index == Current))
			{
				ChooseClip(Session, Clip.Name);
			}
		}
	}
	ImGui::EndChild();

	ImGui::Separator();
	if (Current < 0)
	{
		ImGui::TextDisabled("Choose an animation, or make one with New Animation.");
		return;
	}
	const EAnimationClipOrigin Origin = EditModel.GetOrigin(Current);
	constexpr std::string_view Labels[] = {"Name", "Length"};
	const float LabelWidth = MeasureLabelColumn(Labels, ImGui::GetContentRegionAvail().x);
	// A copy, not a reference: renaming may change the clip list, and the old name is still needed
	// to restore the field after a failure.
	const std::string ClipName = EditModel.Clips[static_cast<std::size_t>(Current)].Name;
	if (Origin == EAnimationClipOrigin::New)
	{
		// The buffer is filled only when another clip is shown. Filling it every frame would
		// overwrite what the user is typing.
		if (RenameClipIndex != Current)
		{
			CopyNameBuffer(RenameBuffer, ClipName);
			RenameClipIndex = Current;
		}
		BeginLabelledRow("Name", LabelWidth);
		ImGui::InputText("##name", RenameBuffer, sizeof(RenameBuffer), ImGuiInputTextFlags_EnterReturnsTrue);
		// The name is committed when editing ends, by Enter or by leaving the field, not at each
		// keystroke. An unchanged name is skipped.
		if (ImGui::IsItemDeactivatedAfterEdit() && ClipName != RenameBuffer)
		{
			const std::string NewName = RenameBuffer;
			const FStatus Renamed = EditModel.RenameClip(Current, NewName);
			// The component refers to the clip by name, so it has to follow the rename or it would
			// still name the old clip.
			if (Renamed)
			{
				(void)Session.SetField(Target, "Animation", "Clip", FFieldValue(NewName), false);
			}
			else
			{
				SetStatus(Renamed.Error, true);
				CopyNameBuffer(RenameBuffer, ClipName);
			}
		}
	}
	else
	{
		ImGui::TextUnformatted(ClipName.c_str());
		ImGui::SameLine();
		ImGui::TextDisabled(Origin == EAnimationClipOrigin::EditedModelFile ? "From the model file, edited"
		                                                                    : "From the model file");
	}

	// The drag works on a local copy and reaches the clip only through SetClipDuration. If that
	// refuses, the next frame reads the stored duration again.
	float Length = EditModel.Clips[static_cast<std::size_t>(Current)].Duration;
	BeginLabelledRow("Length", LabelWidth);
	if (ImGui::DragFloat("##length", &Length, 0.01f, 0.05f, 3600.0f, "%.2f s"))
	{
		const FStatus Changed = EditModel.SetClipDuration(Current, Length);
		if (!Changed)
		{
			SetStatus(Changed.Error, true);
		}
	}
	// The edit may have replaced the clip list, so the clip is read again.
	if (EditModel.IsValidClip(Current))
	{
		ImGui::TextDisabled("%s", FormatClipCounts(EditModel.Clips[static_cast<std::size_t>(Current)]).c_str());
	}
}
