/*
 * Draws the animation timeline: as a strip at the bottom of the viewport, or as a bare transport
 * row for blend spaces. Each frame ends a preview that no longer applies, picks the clip, draws
 * the transport, advances the preview and then draws ruler, rows, graph and playhead. With an edit
 * model set, rows come from its clip and can be edited; otherwise they come from tracks cached
 * from the renderer. A preview writes straight into the animation component, so its start and stop
 * must stay paired: the start saves time and playing state, the stop puts them back.
 */
#include "KorvoEditorUi/Animation/AnimationPanel.h"

#include "AnimationPanelShared.h"
#include "KorvoAssets/AnimationCurve.h"
#include "KorvoCore/Components.h"
#include "KorvoCore/Log.h"
#include "KorvoEditorUi/Animation/AnimationEditModel.h"
#include "KorvoEditorUi/Animation/AnimationIcons.h"
#include "KorvoEditorUi/Animation/AnimationTimeline.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Shell/DragMerge.h"
#include "KorvoEditorUi/Shell/FieldLabels.h"
#include "KorvoRHI/ModelRenderer.h"

#include <fmt/format.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// In pixels. The height is fixed, while the width follows the viewport.
constexpr float StripHeight = 300.0f;
constexpr float StripMargin = 12.0f;
constexpr float RulerHeight = 22.0f;
constexpr float MinTickSpacing = 70.0f;

// The graph's title line and the gaps round it.
float GetGraphChrome()
{
	// One framed text row with its spacing, plus one more gap. DrawTracks and GetWantedBodyHeight
	// both reserve this height, so the title row drawn by DrawCurveGraph has to fit in it.
	return ImGui::GetFrameHeightWithSpacing() + ImGui::GetStyle().ItemSpacing.y;
}

// Writes one field of the component through the session. A refusal is only logged, so callers
// carry on and must read the component again if they need the value that really holds. For drags,
// bMerge is false on the first write and true on the later ones.
void SetAnimationField(FEditorSession& Session, FEntity Entity, const char* Field, const FFieldValue& Value,
                       bool bMerge)
{
	if (const FStatus Set = Session.SetField(Entity, "Animation", Field, Value, bMerge); !Set)
	{
		FLog::Write(ELogVerbosity::Warning, "Editor", fmt::format("Could not set Animation {}: {}", Field, Set.Error));
	}
}

// Keys glyphs by row kind; white and larger for the selected key while editing.
void DrawRow(ImDrawList* DrawList, const FAnimationPanel& Panel, const FAnimationPanel::FRow& Row, float Left, float Y,
             float LabelX, float TimelineWidth, float Duration)
{
	// Stays null unless the panel is editing a valid clip. Without a clip no key is drawn as
	// selected and events get no names.
	const FAnimationClip* Clip = Panel.EditModel != nullptr && Panel.EditModel->IsValidClip(Panel.ClipIndex)
	                                 ? &Panel.EditModel->Clips[static_cast<std::size_t>(Panel.ClipIndex)]
	                                 : nullptr;
	// The highlight covers the label column, the timeline and 8 pixels more, which is the same
	// slack DrawTracks takes off when it works out the timeline's width.
	const float Right = Left + std::max(TimelineLabelWidth + TimelineWidth + 8.0f, 0.0f);
	if (Row.bHighlighted)
	{
		DrawList->AddRectFilled(ImVec2(Left, Y), ImVec2(Right, Y + TimelineRowHeight), IM_COL32(255, 160, 40, 50));
	}
	const ImU32 TextColour = ImGui::GetColorU32(ImGuiCol_Text);
	const ImU32 DisabledColour = ImGui::GetColorU32(ImGuiCol_TextDisabled);
	ImFont* Font = ImGui::GetFont();
	const float FontSize = ImGui::GetFontSize();
	const ImVec4 LabelClip(Left, Y, LabelX - 4.0f, Y + TimelineRowHeight);
	DrawList->AddText(Font, FontSize, ImVec2(Left + 2.0f, Y + 1.0f), TextColour, Row.Label.c_str(), nullptr, 0.0f,
	                  &LabelClip);
	const float Centre = Y + 9.0f;
	const bool bSelectedRow = Clip != nullptr && Row.Id == Panel.SelectedRow;
	for (std::size_t Index = 0; Index < Row.Times.size(); ++Index)
	{
		const float X = LabelX + TimeToTimelineX(Row.Times[Index], Duration, TimelineWidth);
		// A node can have several rows, one for each path, all with the node's index as their id,
		// so the path must match as well. Negative ids skip that test.
		const bool bSelected = bSelectedRow && static_cast<std::int32_t>(Index) == Panel.SelectedKey &&
		                       (Row.Id < 0 || Row.Path == Panel.SelectedPath);
		if (Row.Id == EventsRowId)
		{
			const ImU32 Colour = bSelected ? IM_COL32(255, 255, 255, 255) : IM_COL32(110, 200, 255, 255);
			DrawList->AddLine(ImVec2(X, Y + 2.0f), ImVec2(X, Y + 16.0f), Colour, 1.5f);
			DrawList->AddTriangleFilled(ImVec2(X, Y + 2.0f), ImVec2(X, Y + 10.0f), ImVec2(X + 8.0f, Y + 6.0f), Colour);
			// Key indices of the events row are indices into Notifies, so the name is looked up by
			// the same number, with a bounds check.
			if (Clip != nullptr && Index < Clip->Notifies.size())
			{
				const ImVec4 NameClip(LabelX, Y, LabelX + TimelineWidth + 8.0f, Y + TimelineRowHeight);
				DrawList->AddText(Font, FontSize, ImVec2(X + 11.0f, Y + 1.0f), bSelected ? TextColour : DisabledColour,
				                  Clip->Notifies[Index].Name.c_str(), nullptr, 0.0f, &NameClip);
			}
			continue;
		}
		const float Size = bSelected ? 5.5f : 4.0f;
		// Only curve rows replace this default. Channel keys keep the diamond whatever
		// interpolation their track has.
		ECurveInterpolation Shape = ECurveInterpolation::Linear;
		ImU32 Colour = IM_COL32(240, 190, 70, 255);
		if (Row.Id <= FirstCurveRowId)
		{
			Colour = IM_COL32(120, 220, 140, 255);
			// Curve ids count downwards from FirstCurveRowId: the id FirstCurveRowId - 2 is the
			// curve at index 2.
			const std::size_t Curve = static_cast<std::size_t>(FirstCurveRowId - Row.Id);
			if (Clip != nullptr && Curve < Clip->Curves.size() && Index < Clip->Curves[Curve].Keys.size())
			{
				Shape = Clip->Curves[Curve].Keys[Index].Interpolation;
			}
		}
		if (bSelected)
		{
			Colour = IM_COL32(255, 255, 255, 255);
		}
		if (Shape == ECurveInterpolation::Step)
		{
			// The square is one pixel smaller on each side than the other shapes' reach: with Size
			// 4 it spans 6 by 6 pixels.
			DrawList->AddRectFilled(ImVec2(X - Size + 1.0f, Centre - Size + 1.0f),
			                        ImVec2(X + Size - 1.0f, Centre + Size - 1.0f), Colour);
		}
		else if (Shape == ECurveInterpolation::Smooth)
		{
			DrawList->AddCircleFilled(ImVec2(X, Centre), Size, Colour);
		}
		else
		{
			DrawList->AddQuadFilled(ImVec2(X, Centre - Size), ImVec2(X + Size, Centre), ImVec2(X, Centre + Size),
			                        ImVec2(X - Size, Centre), Colour);
		}
	}
}

// Replaces NaN and both infinities, which would otherwise spread through the window's position and
// size.
float Finite(float Value, float Fallback)
{
	return std::isfinite(Value) ? Value : Fallback;
}
} // namespace

bool ContainsNoCase(const std::string& Text, const char* Pattern)
{
	// A null or empty pattern matches everything, so an empty filter box hides no row.
	if (Pattern == nullptr || Pattern[0] == '\0')
	{
		return true;
	}
	const auto Lower = [](char Character)
	{
		// Folds only the letters A to Z, independent of the locale; every other byte is compared
		// as it is. 'H' (72) becomes 72 - 65 + 97 = 104, which is 'h'.
		return Character >= 'A' && Character <= 'Z' ? static_cast<char>(Character - 'A' + 'a') : Character;
	};
	std::string Haystack = Text;
	std::string Needle = Pattern;
	std::transform(Haystack.begin(), Haystack.end(), Haystack.begin(), Lower);
	std::transform(Needle.begin(), Needle.end(), Needle.begin(), Lower);
	return Haystack.find(Needle) != std::string::npos;
}

void CopyText(char* Buffer, std::size_t Size, const std::string& Text)
{
	// Nothing fits in an empty buffer, not even the terminator, and Size - 1 below would wrap
	// round to a huge count.
	if (Size == 0)
	{
		return;
	}
	// Cuts the text to leave one byte for the terminator: a buffer of 8 takes 7 bytes of a 10 byte
	// text. The result is always terminated.
	const std::size_t Count = std::min(Text.size(), Size - 1);
	std::memcpy(Buffer, Text.data(), Count);
	Buffer[Count] = '\0';
}

// ---- Viewport strip and panel contents

void FAnimationPanel::Draw(FEditorSession& Session, FModelRenderer& Renderer, const ImVec2& Pos, const ImVec2& Size,
                           float DeltaSeconds)
{
	// Position and size are cleaned before any arithmetic, so the limits below work on real
	// numbers.
	const ImVec2 Corner(Finite(Pos.x, 0.0f), Finite(Pos.y, 0.0f));
	const ImVec2 Area(Finite(Size.x, 0.0f), Finite(Size.y, 0.0f));
	// Sits at the bottom of the area, but never above the top margin: a height of 900 gives an
	// offset of 900 - 300 - 12 = 588, a height of 200 would give -112 and gets 12 instead.
	ImGui::SetNextWindowPos(
	    ImVec2(Corner.x + StripMargin, Corner.y + std::max(Area.y - StripHeight - StripMargin, StripMargin)),
	    ImGuiCond_Always, ImVec2(0.0f, 0.0f));
	ImGui::SetNextWindowSize(ImVec2(std::max(Area.x - 2.0f * StripMargin, 320.0f), StripHeight), ImGuiCond_Always);
	ImGui::SetNextWindowBgAlpha(0.92f);
	constexpr ImGuiWindowFlags Flags =
	    ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
	    ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoSavedSettings |
	    ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoBringToFrontOnFocus;
	// The result of Begin is ignored on purpose of the drawing below, and End must be called
	// whatever Begin returned.
	ImGui::Begin("##animationtimeline", nullptr, Flags);
	// Drawn even when ImGui skips the window's items, so a running preview keeps its pace.
	DrawBody(Session, Renderer, Session.Selection.GetPrimary(Session.Registry), DeltaSeconds);
	ImGui::End();
}

void FAnimationPanel::DrawBody(FEditorSession& Session, FModelRenderer& Renderer, FEntity Entity, float DeltaSeconds)
{
	// Comes before the model check, so that a preview on the entity selected before is ended even
	// when nothing usable is selected now.
	if (DrawPlayNotice(Session, Entity))
	{
		return;
	}
	FRegistry& Registry = Session.Registry;
	const FModelComponent* Model = Registry.TryGet<FModelComponent>(Entity);
	if (Model == nullptr)
	{
		ImGui::TextDisabled("Select an object with a model to see its animations.");
		return;
	}
	const std::uint32_t ModelIndex = Renderer.ResolveModel(Model->Asset);
	// A local copy, which lets the references and the lambda below stay valid while the session
	// changes the component.
	const std::vector<FAnimationClipInfo> Clips = Renderer.GetModelClips(ModelIndex);
	const std::string Label = Session.GetEntityLabel(Entity);
	if (Clips.empty())
	{
		ImGui::TextUnformatted(Label.c_str());
		ImGui::TextDisabled("This model has no animations yet. Use New Animation in the Animation Editor to make one.");
		return;
	}
	const FAnimationComponent* Animation = Registry.TryGet<FAnimationComponent>(Entity);
	if (Animation == nullptr)
	{
		const int Count = static_cast<int>(Clips.size());
		ImGui::Text("%s has %d animation%s.", Label.c_str(), Count, Count == 1 ? "" : "s");
		if (ImGui::Button("Add an Animation component"))
		{
			if (const FStatus Added = Session.AddComponent(Entity, "Animation"); !Added)
			{
				FLog::Write(ELogVerbosity::Warning, "Editor", fmt::format("Could not add Animation: {}", Added.Error));
			}
		}
		return;
	}
	// A blend space takes precedence over the clip field, so no clip controls are offered until
	// the field is cleared.
	if (!Animation->BlendSpace.empty())
	{
		ImGui::Text("Playing the blend space '%s'.", Animation->BlendSpace.c_str());
		ImGui::TextDisabled("Edit it in the Animation Editor (Window menu).");
		if (ImGui::Button("Play a clip instead"))
		{
			// The preview ends before the component is edited, here and in the clip list, so that
			// the saved time and playing state are back in place first.
			StopPreview(Session);
			SetAnimationField(Session, Entity, "BlendSpace", std::string(), false);
		}
		return;
	}

	// Gives the index into the renderer's clips, or -1 for a name the model does not have. Such a
	// name is shown as the rest pose too.
	const auto FindCurrent = [&Clips](const std::string& Name)
	{
		const auto Found = std::find_if(Clips.begin(), Clips.end(),
		                                [&Name](const FAnimationClipInfo& Clip) { return Clip.Name == Name; });
		return Found == Clips.end() ? -1 : static_cast<std::int32_t>(Found - Clips.begin());
	};
	std::int32_t Current = FindCurrent(Animation->Clip);
	DrawLabelBefore("Clip");
	ImGui::SetNextItemWidth(260.0f);
	if (ImGui::BeginCombo("##clip",
	                      Current < 0 ? "(rest pose)" : Clips[static_cast<std::size_t>(Current)].Name.c_str()))
	{
		if (ImGui::Selectable("(rest pose)", Current < 0))
		{
			StopPreview(Session);
			SetAnimationField(Session, Entity, "Clip", std::string(), false);
		}
		for (std::size_t Index = 0; Index < Clips.size(); ++Index)
		{
			// The index keeps the entries apart for ImGui even if two clips have the same name and
			// length.
			ImGui::PushID(static_cast<int>(Index));
			const std::string Entry = fmt::format("{}  ({})", Clips[Index].Name, FormatClipTime(Clips[Index].Duration));
			if (ImGui::Selectable(Entry.c_str(), static_cast<std::int32_t>(Index) == Current))
			{
				StopPreview(Session);
				SetAnimationField(Session, Entity, "Clip", Clips[Index].Name, false);
				// The old time belongs to the old clip, so a newly chosen one starts at 0.
				SetPlayhead(Session, Entity, 0.0f, false);
			}
			ImGui::PopID();
		}
		ImGui::EndCombo();
	}
	// A choice above may have changed the component.
	Animation = Registry.TryGet<FAnimationComponent>(Entity);
	// Looked up again by name, so the rest of the frame already shows the new choice.
	Current = Animation == nullptr ? -1 : FindCurrent(Animation->Clip);
	if (Current < 0)
	{
		ImGui::TextDisabled("Choose a clip to preview it.");
		return;
	}
	const FAnimationClipInfo& Clip = Clips[static_cast<std::size_t>(Current)];
	DrawTransport(Session, Entity, &Clip);
	// Tested after the transport row, because its buttons may have started or ended the preview in
	// this very frame.
	if (bPreviewing)
	{
		AdvancePreview(Session, Entity, DeltaSeconds, Clip.Duration);
	}
	// Two numberings are in play: Current counts the renderer's clips, ClipIndex those of the edit
	// model. They are matched by name, and -1 here makes the rows read-only.
	ClipIndex = EditModel != nullptr ? EditModel->FindClip(Clip.Name) : -1;
	const std::int32_t ModelKey = static_cast<std::int32_t>(ModelIndex);
	// The tracks are needed only for read-only rows, and are fetched again only when model or clip
	// differs from the cached pair. StopPreview resets the pair to force a fetch.
	if (ClipIndex < 0 && (ModelKey != CachedModel || Current != CachedClip))
	{
		CachedModel = ModelKey;
		CachedClip = Current;
		Tracks = Renderer.GetClipTracks(ModelIndex, Current);
	}
	// Read again for the time, which the transport row or the preview may just have moved.
	Animation = Registry.TryGet<FAnimationComponent>(Entity);
	DrawTracks(Session, Entity, Clip.Duration, Animation != nullptr ? Animation->Time : 0.0f);
}

void FAnimationPanel::DrawBlendPreview(FEditorSession& Session, FEntity Entity, const std::string& BlendSpaceName,
                                       float Length, float DeltaSeconds)
{
	if (DrawPlayNotice(Session, Entity))
	{
		return;
	}
	if (!Session.Registry.Has<FAnimationComponent>(Entity))
	{
		return;
	}
	// A stand-alone clip record lets the blend space share the transport row, which needs only a
	// name and a length.
	const FAnimationClipInfo Clip{BlendSpaceName, Length};
	// Raised only for this one call. It makes DrawTransport return after the time display, before
	// the filter, snap and curve controls that belong to the timeline.
	bTransportOnly = true;
	DrawTransport(Session, Entity, &Clip);
	bTransportOnly = false;
	if (bPreviewing)
	{
		AdvancePreview(Session, Entity, DeltaSeconds, Length);
	}
}

// ---- Preview and playhead

void FAnimationPanel::StartPreview(FEditorSession& Session, FEntity Entity, float Duration)
{
	// Expects that no preview is running: the transport button calls it only then. A second start
	// would save the preview's passing time as the one to restore.
	FAnimationComponent* Animation = Session.Registry.TryGet<FAnimationComponent>(Entity);
	if (Animation == nullptr)
	{
		return;
	}
	bPreviewing = true;
	// Saved before the rewind below. With a clip of 2 seconds standing at 2, the preview runs from
	// 0, but stopping it goes back to 2.
	SavedTime = Animation->Time;
	PreviewEntity = Entity;
	bSavedPlaying = Animation->bPlaying;
	// A clip that does not loop and already stands at its end would finish at once, so it starts
	// over.
	if (!Animation->bLoop && Animation->Time >= Duration)
	{
		Animation->Time = 0.0f;
	}
	// The scene keeps the values the stop puts back: a save meanwhile must not store the
	// preview's passing time.
	Session.HeldFields.push_back(FHeldField{Entity, "Animation", "Time", SavedTime});
	// Both entries stay in the list until StopPreview removes them, matched by entity, component
	// and field name.
	Session.HeldFields.push_back(FHeldField{Entity, "Animation", "Playing", bSavedPlaying});
}

void FAnimationPanel::AdvancePreview(FEditorSession& Session, FEntity Entity, float DeltaSeconds, float Duration)
{
	FAnimationComponent* Animation = Session.Registry.TryGet<FAnimationComponent>(Entity);
	if (Animation == nullptr)
	{
		return;
	}
	bool bFinished = false;
	// Written straight into the component and not through the session, since the passing time of a
	// preview is not an edit.
	Animation->Time =
	    AdvancePreviewTime(Animation->Time, Animation->Speed, DeltaSeconds, Duration, Animation->bLoop, &bFinished);
	// Reaching the end acts like a stop: the playhead returns to where the preview began and does
	// not stay on the last frame.
	if (bFinished)
	{
		StopPreview(Session);
	}
}

bool FAnimationPanel::DrawPlayNotice(FEditorSession& Session, FEntity Entity)
{
	// A preview belongs to one entity and to edit mode, so starting the game or selecting
	// something else ends it. Both DrawBody and DrawBlendPreview call this first.
	if (bPreviewing && (Session.bPlaying || Entity != PreviewEntity))
	{
		StopPreview(Session);
	}
	if (Session.bPlaying)
	{
		ImGui::TextDisabled("Stop the game to edit animations.");
		return true;
	}
	return false;
}

void FAnimationPanel::StopPreview(FEditorSession& Session)
{
	// The owner stops the preview whenever the panel is hidden, and that is when the animation
	// window may give the model other clips: the next draw fetches the tracks again.
	CachedModel = -1;
	// Reset even when no preview runs, which is why it stands before the early return.
	CachedClip = -1;
	if (!bPreviewing)
	{
		return;
	}
	bPreviewing = false;
	// Only the two entries added by StartPreview are dropped. Fields held for other entities or
	// components stay.
	std::erase_if(Session.HeldFields,
	              [this](const FHeldField& Held)
	              {
		              return Held.Entity == PreviewEntity && Held.Component == "Animation" &&
		                     (Held.Field == "Time" || Held.Field == "Playing");
	              });
	// The entity may have lost its component or be gone since the start, in which case there is
	// nothing to restore.
	if (FAnimationComponent* Animation = Session.Registry.TryGet<FAnimationComponent>(PreviewEntity))
	{
		Animation->Time = SavedTime;
		Animation->bPlaying = bSavedPlaying;
	}
	// Cleared last, because the removal and the lookup above both need it.
	PreviewEntity = FEntity{};
}

void FAnimationPanel::PausePreview(FEditorSession& Session)
{
	if (!bPreviewing)
	{
		return;
	}
	// Entity and time are copied first: StopPreview clears the one and overwrites the other with
	// the saved value.
	const FEntity Entity = PreviewEntity;
	const FAnimationComponent* Animation = Session.Registry.TryGet<FAnimationComponent>(Entity);
	const float Reached = Animation != nullptr ? Animation->Time : 0.0f;
	StopPreview(Session);
	// From the restored time, so that undoing the pause goes back to where the preview began.
	SetPlayhead(Session, Entity, Reached, false);
}

void FAnimationPanel::SetPlayhead(FEditorSession& Session, FEntity Entity, float Time, bool bMerge)
{
	// While an edit model is set, the playhead is only a viewing position: it is written straight
	// into the component, and bMerge has no effect. Otherwise it is an ordinary field edit through
	// the session.
	if (EditModel != nullptr)
	{
		if (FAnimationComponent* Animation = Session.Registry.TryGet<FAnimationComponent>(Entity))
		{
			Animation->Time = Time;
		}
		return;
	}
	SetAnimationField(Session, Entity, "Time", Time, bMerge);
}

float FAnimationPanel::SnapTime(float Time) const
{
	// The negated comparison also catches a NaN rate, which a plain "<= 0" would let through.
	if (!bSnap || !(FramesPerSecond > 0.0f) || !std::isfinite(FramesPerSecond) || !std::isfinite(Time))
	{
		return Time;
	}
	// Rounds to the nearest whole frame: at 30 frames per second, 0.51 is frame 15.3, which
	// becomes 15 and so 0.5 seconds.
	return std::round(Time * FramesPerSecond) / FramesPerSecond;
}

// ---- Transport row

void FAnimationPanel::DrawTransport(FEditorSession& Session, FEntity Entity, const FAnimationClipInfo* Clip)
{
	// The entity must have the component and Clip must not be null; both callers check the
	// component beforehand.
	const FAnimationComponent& Animation = Session.Registry.Get<FAnimationComponent>(Entity);
	// Remembered once, so that the icon, the tooltip and the action of the click agree within the
	// frame.
	const bool bWasPreviewing = bPreviewing;
	if (AnimationIconButton("play", bWasPreviewing ? EAnimationIcon::Pause : EAnimationIcon::Play,
	                        bWasPreviewing ? "Pause" : "Play", false))
	{
		if (bWasPreviewing)
		{
			PausePreview(Session);
		}
		else
		{
			StartPreview(Session, Entity, Clip->Duration);
		}
	}
	ImGui::SameLine();
	if (AnimationIconButton("stop", EAnimationIcon::Stop, "Stop and go to the start", false))
	{
		// The saved time comes back first and the move to 0 follows as a step of its own.
		StopPreview(Session);
		SetPlayhead(Session, Entity, 0.0f, false);
	}

	ImGui::SameLine();
	bool bLoop = Animation.bLoop;
	if (ImGui::Checkbox("Loop", &bLoop))
	{
		SetAnimationField(Session, Entity, "Loop", bLoop, false);
	}
	// Each field's label stands before it, and a wider gap parts one field from the next label,
	// so a number is never read as the one of the label after it.
	const float Gap = 2.0f * ImGui::GetStyle().ItemSpacing.x;
	ImGui::SameLine(0.0f, Gap);
	DrawLabelBefore("Speed");
	ImGui::SetNextItemWidth(110.0f);
	float Speed = Animation.Speed;
	const bool bSpeedChanged =
	    ImGui::DragFloat("##speed", &Speed, 0.01f, -4.0f, 4.0f, "%.2f", ImGuiSliderFlags_AlwaysClamp);
	// TakeDragMerge sits in the initialiser, so it runs every frame directly after its widget, and
	// only the write depends on the change.
	if (const bool bMerge = TakeDragMerge(bSpeedChanged); bSpeedChanged)
	{
		SetAnimationField(Session, Entity, "Speed", Speed, bMerge);
	}
	ImGui::SameLine(0.0f, Gap);
	DrawLabelBefore("Blend");
	// IsItemHovered speaks of the last item only, so the label's state must be taken before the
	// drag field is drawn.
	const bool bBlendLabelHovered = ImGui::IsItemHovered();
	ImGui::SetNextItemWidth(110.0f);
	float BlendTime = Session.Registry.Get<FAnimationComponent>(Entity).BlendTime;
	const bool bBlendChanged =
	    ImGui::DragFloat("##blend", &BlendTime, 0.01f, 0.0f, 5.0f, "%.2f s", ImGuiSliderFlags_AlwaysClamp);
	if (const bool bMerge = TakeDragMerge(bBlendChanged); bBlendChanged)
	{
		SetAnimationField(Session, Entity, "BlendTime", BlendTime, bMerge);
	}
	if (ImGui::IsItemHovered() || bBlendLabelHovered)
	{
		ImGui::SetTooltip("Seconds that a change of clip takes to fade into the new clip while the game runs.");
	}
	ImGui::SameLine(0.0f, Gap);
	const float Time = Session.Registry.Get<FAnimationComponent>(Entity).Time;
	ImGui::TextDisabled("%s / %s", FormatClipTime(Time).c_str(), FormatClipTime(Clip->Duration).c_str());
	if (bTransportOnly)
	{
		return;
	}

	ImGui::SameLine();
	ImGui::SetNextItemWidth(140.0f);
	ImGui::InputTextWithHint("##trackfilter", "Filter tracks", Filter, sizeof(Filter));
	if (SelectedNode >= 0)
	{
		ImGui::SameLine();
		ImGui::Checkbox("Selected node only", &bSelectedNodeOnly);
	}
	if (EditModel == nullptr)
	{
		return;
	}
	ImGui::SameLine();
	ImGui::Checkbox("Snap", &bSnap);
	if (ImGui::IsItemHovered())
	{
		ImGui::SetTooltip("Keys and the playhead jump to whole frames (%.0f per second).",
		                  static_cast<double>(FramesPerSecond));
	}
	ImGui::SameLine();
	// Negative when the edit model lacks this clip; the button is then disabled and the handler
	// does nothing.
	const std::int32_t ModelClip = EditModel->FindClip(Clip->Name);
	ImGui::BeginDisabled(ModelClip < 0);
	if (ImGui::Button("New curve...") && ModelClip >= 0)
	{
		const FAnimationClip& Edited = EditModel->Clips[static_cast<std::size_t>(ModelClip)];
		std::string Proposal = "Curve";
		// Looks for a free name: "Curve" first, then "Curve2", "Curve3" and so on until no curve
		// of the clip has it.
		for (int Suffix = 2; FindAnimationCurve(Edited, Proposal) != nullptr; ++Suffix)
		{
			Proposal = fmt::format("Curve{}", Suffix);
		}
		CopyText(CurveName, sizeof(CurveName), Proposal);
		// -1 tells the dialog to create a curve; a value from 0 up would rename that curve.
		CurveDialogCurve = -1;
		CurveDialogError.clear();
		// Only a request. DrawCurveNameDialog opens the popup later from inside the tracks child,
		// as ImGui needs opening and drawing to share one window's ids.
		bOpenCurveDialog = true;
	}
	ImGui::EndDisabled();
	// ImGui reports no hover for disabled items by default, so the flag keeps the explanation
	// available when the button is greyed out.
	if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
	{
		ImGui::SetTooltip("A value that changes along the animation, for scripts to read (korvo.animation.curve).");
	}
}

// ---- Rows

std::vector<FAnimationPanel::FRow> FAnimationPanel::BuildRows() const
{
	// The position of a time in Row.Times is also the key's index in the clip's channel, event
	// list or curve. Selection and editing rely on this, so times must never be sorted or filtered
	// here.
	std::vector<FRow> Rows;
	const bool bEditing = EditModel != nullptr && EditModel->IsValidClip(ClipIndex);
	if (bEditing)
	{
		const FAnimationClip& Clip = EditModel->Clips[static_cast<std::size_t>(ClipIndex)];
		const std::vector<std::string>& Names = EditModel->Rig.NodeNames;
		for (const FAnimationChannel& Channel : Clip.Channels)
		{
			// Nodes without a usable name get one made from the index, such as "(node 7)", so
			// their tracks can still be told apart and filtered.
			const bool bNamed = Channel.NodeIndex >= 0 && static_cast<std::size_t>(Channel.NodeIndex) < Names.size() &&
			                    !Names[static_cast<std::size_t>(Channel.NodeIndex)].empty();
			const std::string NodeName = bNamed ? Names[static_cast<std::size_t>(Channel.NodeIndex)]
			                                    : fmt::format("(node {})", Channel.NodeIndex);
			Rows.push_back(FRow{MakeTrackLabel(NodeName, Channel.Path), Channel.NodeIndex, Channel.Path, Channel.Times,
			                    SelectedNode >= 0 && SelectedNode == Channel.NodeIndex});
		}
	}
	else
	{
		for (const FAnimationTrack& Track : Tracks)
		{
			// Read-only rows carry no node index; they all share the id -1.
			Rows.push_back(FRow{MakeTrackLabel(Track.NodeName, Track.Path), -1, Track.Path, Track.Times, false});
		}
	}
	// "Selected node only" counts only while a node is selected in editing mode. Otherwise no row
	// would be highlighted and the option would empty the list.
	const bool bNodeSelected = bEditing && SelectedNode >= 0;
	std::erase_if(
	    Rows, [&](const FRow& Row)
	    { return !ContainsNoCase(Row.Label, Filter) || (bSelectedNodeOnly && bNodeSelected && !Row.bHighlighted); });
	if (!bEditing)
	{
		return Rows;
	}
	const FAnimationClip& Clip = EditModel->Clips[static_cast<std::size_t>(ClipIndex)];
	FRow Events{"Events", EventsRowId, EAnimationPath::Translation, {}, false};
	for (const FAnimationNotify& Notify : Clip.Notifies)
	{
		Events.Times.push_back(Notify.Time);
	}
	// Added after the filter ran, so the events row is always present and always first, even
	// without events: it is the place to double click for a new one.
	Rows.insert(Rows.begin(), std::move(Events));
	for (std::size_t Index = 0; Index < Clip.Curves.size(); ++Index)
	{
		const FAnimationCurve& Curve = Clip.Curves[Index];
		std::string CurveLabel = "Curve: " + Curve.Name;
		if (!ContainsNoCase(CurveLabel, Filter))
		{
			continue;
		}
		// Built from the curve's own index and not from the count of rows shown, so a filter that
		// hides some curves does not change the ids of the others.
		const std::int32_t Id = FirstCurveRowId - static_cast<std::int32_t>(Index);
		FRow Row{std::move(CurveLabel), Id, EAnimationPath::Translation, {}, SelectedRow == Id};
		for (const FCurveKey& Key : Curve.Keys)
		{
			Row.Times.push_back(Key.Time);
		}
		Rows.push_back(std::move(Row));
	}
	return Rows;
}

// ---- Timeline

float FAnimationPanel::GetWantedBodyHeight() const
{
	const float Bars = 2.0f * ImGui::GetFrameHeightWithSpacing() + RulerHeight + ImGui::GetStyle().ItemSpacing.y;
	const float Rows = SmallestTrackRowsShown * TimelineRowHeight;
	// Uses the const lookup, because GetSelectedCurve may clear the selection and a mere height
	// query must not.
	const bool bGraph =
	    EditModel != nullptr && EditModel->IsValidClip(ClipIndex) && FindRowCurve(SelectedRow) != nullptr;
	return Bars + Rows + (bGraph ? GetGraphChrome() + CurveGraphHeight : 0.0f);
}

void FAnimationPanel::DrawTracks(FEditorSession& Session, FEntity Entity, float Duration, float Time)
{
	const ImVec2 Origin = ImGui::GetCursorScreenPos();
	const float Available = ImGui::GetContentRegionAvail().x;
	// Never narrower than the label column and the smallest timeline, so the ruler and the rows
	// stay real items even in a squeezed window.
	const float Width = std::isfinite(Available) ? std::max(Available, TimelineLabelWidth + 58.0f) : 248.0f;
	const float LabelX = Origin.x + TimelineLabelWidth;
	// 8 pixels stay free at the right. The minimum of 50 and these 8 make up the 58 in the width
	// limit above.
	const float TimelineWidth = std::max(Width - TimelineLabelWidth - 8.0f, 50.0f);
	const auto TimeX = [&](float At)
	{
		return LabelX + TimeToTimelineX(At, Duration, TimelineWidth);
	};
	const bool bEditing = EditModel != nullptr && ClipIndex >= 0;
	// Also tidies the selection before the rows are handled: a curve selection left over from
	// another clip is dropped here.
	const bool bShowGraph = bEditing && GetSelectedCurve() != nullptr;

	ImDrawList* DrawList = ImGui::GetWindowDrawList();
	// An invisible item makes the ruler draggable. Drawing through the draw list adds no items, so
	// the IsItemActive test after the ticks still refers to this button.
	ImGui::InvisibleButton("##ruler", ImVec2(Width, RulerHeight));
	const ImU32 TickColour = ImGui::GetColorU32(ImGuiCol_TextDisabled);
	const ImU32 TextColour = ImGui::GetColorU32(ImGuiCol_Text);
	for (const FTimelineTick& Tick : MakeTimelineTicks(Duration, TimelineWidth, MinTickSpacing))
	{
		const float X = TimeX(Tick.Time);
		DrawList->AddLine(ImVec2(X, Origin.y + (Tick.bMajor ? 4.0f : 12.0f)), ImVec2(X, Origin.y + RulerHeight),
		                  TickColour, 1.0f);
		if (Tick.bMajor)
		{
			DrawList->AddText(ImVec2(X + 3.0f, Origin.y), TextColour, fmt::format("{:g}", Tick.Time).c_str());
		}
	}
	if (ImGui::IsItemActive())
	{
		// A running preview would push the time on against the mouse.
		if (bPreviewing)
		{
			StopPreview(Session);
		}
		const float MouseTime = SnapTime(TimelineXToTime(ImGui::GetIO().MousePos.x - LabelX, Duration, TimelineWidth));
		// The first frame of the drag writes unmerged and the later ones merge, so one drag counts
		// as one edit where the time goes through the session.
		SetPlayhead(Session, Entity, MouseTime, !ImGui::IsItemActivated());
		if (const FAnimationComponent* Animation = Session.Registry.TryGet<FAnimationComponent>(Entity))
		{
			// Takes over the new time at once, so that the graph and the playhead line drawn below
			// follow the mouse without a frame's delay.
			Time = Animation->Time;
		}
	}

	const float SmallestRowsHeight = SmallestTrackRowsShown * TimelineRowHeight;
	const float AvailableHeight = ImGui::GetContentRegionAvail().y;
	const float Below = std::isfinite(AvailableHeight) ? AvailableHeight - GetGraphChrome() : SmallestRowsHeight;
	// The graph never gets lower than its three values, one above the other, need.
	const float SmallestGraph =
	    std::max(SmallestCurveGraphHeight, 3.0f * ImGui::GetTextLineHeight() + 4.0f * GraphLabelGap);
	const float GraphHeight = std::clamp(Below - SmallestRowsHeight, SmallestGraph, CurveGraphHeight);
	// A short pane squeezes the graph before the rows, then the rows, which scroll in their own
	// area, so the graph always shows whole; below one row the pane scrolls.
	const float ChildHeight = bShowGraph ? std::max(Below - GraphHeight, TimelineRowHeight) : 0.0f;
	// A height of 0 lets the child fill what is left, which is the case without a graph.
	ImGui::BeginChild("##tracks", ImVec2(Width, ChildHeight));
	// Includes the child's scrolling, so rows and mouse hits computed from it move together.
	const ImVec2 RowsOrigin = ImGui::GetCursorScreenPos();
	if (bEditing)
	{
		// Runs before the rows are built for drawing, so an edit made now is visible in this
		// frame. It must be called inside the child, as it asks for the current window's hover and
		// focus.
		HandleKeyEditing(Session, Entity, RowsOrigin, Duration, Time, LabelX, TimelineWidth);
	}
	const std::vector<FRow> Rows = BuildRows();
	ImDrawList* RowList = ImGui::GetWindowDrawList();
	// Without vertical spacing the items lie exactly one row height apart, as the clipper, the Y
	// computed below and the hit test all assume.
	ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0.0f));
	ImGuiListClipper Clipper;
	Clipper.Begin(static_cast<int>(Rows.size()), TimelineRowHeight);
	while (Clipper.Step())
	{
		// Only the rows in view are drawn; the clipper reserves the height of the rest so that
		// scrolling still works.
		for (int Index = Clipper.DisplayStart; Index < Clipper.DisplayEnd; ++Index)
		{
			const FRow& Row = Rows[static_cast<std::size_t>(Index)];
			const float Y = RowsOrigin.y + TimelineRowHeight * static_cast<float>(Index);
			ImGui::SetCursorScreenPos(ImVec2(RowsOrigin.x, Y));
			ImGui::PushID(Index);
			// A real item under each row, so a press on it never starts moving the window.
			ImGui::InvisibleButton("##row", ImVec2(Width, TimelineRowHeight));
			ImGui::PopID();
			DrawRow(RowList, *this, Row, RowsOrigin.x, Y, LabelX, TimelineWidth, Duration);
		}
	}
	ImGui::PopStyleVar();
	// True for an empty list as well, which is how a read-only clip without any row gets its
	// message.
	const bool bOnlyOwnRows = std::all_of(
	    Rows.begin(), Rows.end(), [](const FRow& Row) { return Row.Id == EventsRowId || Row.Id <= FirstCurveRowId; });
	if (bOnlyOwnRows)
	{
		if (bEditing)
		{
			ImGui::TextDisabled(
			    "This animation has no keys yet. Edit a node's position, rotation or scale to add some.");
		}
		else
		{
			ImGui::TextDisabled(Tracks.empty() ? "This clip has no tracks." : "No track matches the filter.");
		}
	}
	ImGui::EndChild();

	if (bShowGraph)
	{
		// bShowGraph was decided before the editing above, which may have deleted the curve;
		// DrawCurveGraph looks the curve up again and returns if it is gone.
		DrawCurveGraph(Duration, Time, LabelX, TimelineWidth, Width, GraphHeight);
	}
	const float PlayheadX = TimeX(Time);
	// The line runs from the ruler down to just inside the window's lower edge, and never upwards
	// if the window is too short.
	const float Bottom = ImGui::GetWindowPos().y + ImGui::GetWindowSize().y - 4.0f;
	DrawList->AddLine(ImVec2(PlayheadX, Origin.y), ImVec2(PlayheadX, std::max(Bottom, Origin.y)),
	                  IM_COL32(235, 80, 70, 255), 2.0f);
}
