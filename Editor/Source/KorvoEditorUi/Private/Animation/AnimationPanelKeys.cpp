// The editing layer of the timeline: selecting, adding, dragging and deleting channel keys,
// events and curve keys, the track menu, the name dialogs and the curve graph. It runs only
// while the animation window has handed the panel its edit model and the shown clip is in it.

#include "KorvoEditorUi/Animation/AnimationPanel.h"

#include "AnimationPanelShared.h"
#include "KorvoAssets/AnimationCurve.h"
#include "KorvoCore/Components.h"
#include "KorvoCore/Log.h"
#include "KorvoEditorUi/Animation/AnimationEditModel.h"
#include "KorvoEditorUi/Animation/AnimationTimeline.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Shell/DragMerge.h"
#include "KorvoEditorUi/Shell/EditorIcons.h"
#include "KorvoEditorUi/Shell/FieldLabels.h"

#include <fmt/format.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// In pixels. Lets the mouse reach a little into the label column, so a key at the left edge of the
// timeline can be hit on its left half too.
constexpr float RowPickSlack = 6.0f;
// Measured along the time axis only; anywhere in the height of the row counts.
constexpr float KeyPickRadius = 7.0f;
// 9 pixels, squared, so the distance to each key can be compared without a square root.
constexpr float GraphPickRadiusSquared = 81.0f;
// Keys of one channel closer than this share a time (the edit model's own tolerance).
constexpr float SameKeyTime = 1e-4f;
// Room above and below the plotted values inside the graph.
constexpr float GraphPlotMargin = 8.0f;
// The same green that DrawRow gives the keys of curve rows.
constexpr ImU32 CurveColour = IM_COL32(120, 220, 140, 255);
const ImVec4 ErrorColour(1.0f, 0.45f, 0.4f, 1.0f);

// What completes the sentence "Could not ...", for example "add a key".
void LogFailure(const char* What, const std::string& Error)
{
	FLog::Write(ELogVerbosity::Warning, "Editor", fmt::format("Could not {}: {}", What, Error));
}

// A popup opened in the frame of a mouse press is closed again by that press, so dialogs wait
// for a frame without one.
bool IsMousePressedThisFrame()
{
	for (int Button = 0; Button < ImGuiMouseButton_COUNT; ++Button)
	{
		if (ImGui::IsMouseClicked(Button))
		{
			return true;
		}
	}
	return false;
}

// Opens the name popup Id once it is asked for and the frame has no mouse press; true while it
// is open, to be ended with EndNamePopup.
bool BeginNamePopup(bool& bOpenRequested, const char* Id)
{
	// The request stays set while a button is being pressed and is tried again next frame, so this
	// has to run every frame, also when no dialog is open.
	if (bOpenRequested && !IsMousePressedThisFrame())
	{
		ImGui::OpenPopup(Id);
		bOpenRequested = false;
	}
	return ImGui::BeginPopup(Id);
}

// The prompt, the name field (focused as the popup appears) and its OK button; true when Enter
// or OK confirms the name.
bool DrawNameField(const char* Prompt, const char* FieldId, char* Name, std::size_t Size)
{
	ImGui::TextUnformatted(Prompt);
	// Only in the first frame. Asking for the focus every frame would keep pulling it back from
	// the OK button.
	if (ImGui::IsWindowAppearing())
	{
		ImGui::SetKeyboardFocusHere();
	}
	ImGui::SetNextItemWidth(220.0f);
	const bool bEntered = ImGui::InputText(FieldId, Name, Size, ImGuiInputTextFlags_EnterReturnsTrue);
	ImGui::SameLine();
	// The button stands first because || skips its right side: the other way round, OK would not
	// be drawn in the frame in which Enter is pressed.
	return ImGui::Button("OK") || bEntered;
}

// Shows why the last name was refused, under the field, and ends the popup.
void EndNamePopup(const std::string& Error)
{
	// Call it only after BeginNamePopup returned true, since ImGui allows EndPopup only for an
	// open popup. The message goes through "%s", so a percent sign in it is harmless to the
	// formatting.
	if (!Error.empty())
	{
		ImGui::TextColored(ErrorColour, "%s", Error.c_str());
	}
	ImGui::EndPopup();
}

// Negative numbers stand for "none" throughout the panel and fail here before the cast to an
// unsigned type.
bool IsIndexIn(std::int32_t Index, std::size_t Count)
{
	return Index >= 0 && static_cast<std::size_t>(Index) < Count;
}

// Reverses the numbering of BuildRows: FirstCurveRowId - 3 gives 3. Ids above FirstCurveRowId give
// a negative number, which IsIndexIn rejects.
std::int32_t CurveOfRow(std::int32_t RowId)
{
	return FirstCurveRowId - RowId;
}
} // namespace

// ---- Hover, clicks, drags and deletion

void FAnimationPanel::HandleKeyEditing(FEditorSession& Session, FEntity Entity, const ImVec2& RowsOrigin,
                                       float Duration, float Time, float LabelX, float TimelineWidth)
{
	// A copy of the rows as they stood before this frame's edits. It keeps the clicked row valid
	// while the handlers below change the clip, and the caller builds its own list afterwards.
	const std::vector<FRow> Rows = BuildRows();
	const ImVec2 Mouse = ImGui::GetIO().MousePos;
	std::int32_t HoveredRow = -1;
	std::int32_t HoveredKey = -1;
	if (ImGui::IsWindowHovered() && Mouse.x >= LabelX - RowPickSlack)
	{
		// floor and not a cast: a quarter of a row above the first gives -0.25, which floor takes
		// to -1 and the test rejects, while a cast would make it row 0.
		const float Row = std::floor((Mouse.y - RowsOrigin.y) / TimelineRowHeight);
		if (Row >= 0.0f && Row < static_cast<float>(Rows.size()))
		{
			HoveredRow = static_cast<std::int32_t>(Row);
			float Nearest = std::numeric_limits<float>::max();
			const std::vector<float>& Times = Rows[static_cast<std::size_t>(HoveredRow)].Times;
			for (std::size_t Key = 0; Key < Times.size(); ++Key)
			{
				const float Distance =
				    std::fabs(LabelX + TimeToTimelineX(Times[Key], Duration, TimelineWidth) - Mouse.x);
				// The later key wins a tie: it is drawn on top.
				if (Distance <= KeyPickRadius && Distance <= Nearest)
				{
					Nearest = Distance;
					HoveredKey = static_cast<std::int32_t>(Key);
				}
			}
		}
	}
	// Snapped once here, so a click, a drag and the menu all work with the same time.
	const float MouseTime = SnapTime(TimelineXToTime(Mouse.x - LabelX, Duration, TimelineWidth));

	if (HoveredRow >= 0 && ImGui::IsMouseClicked(ImGuiMouseButton_Left, false))
	{
		HandleRowClick(Session, Entity, Rows[static_cast<std::size_t>(HoveredRow)], HoveredKey, MouseTime);
	}
	// The order is click, drag, delete: a press can start a drag in this frame, and a drag can
	// then hold back the delete key.
	bool bSkipDelete = false;
	if (bKeyDragging)
	{
		HandleKeyDrag(Session, Entity, MouseTime, bSkipDelete);
	}
	if (!bSkipDelete)
	{
		HandleDeleteKey();
	}
	// On release, as ImGui's own context menus do: a popup opened by a press is closed by it.
	if (HoveredRow >= 0 && ImGui::IsMouseReleased(ImGuiMouseButton_Right))
	{
		// The menu stays open over many frames while the mouse moves on, so its target and the
		// time under the press are stored now.
		const FRow& Row = Rows[static_cast<std::size_t>(HoveredRow)];
		MenuRow = Row.Id;
		MenuKey = HoveredKey;
		MenuPath = Row.Path;
		MenuTime = MouseTime;
		// Opening the menu on a key also selects it; on an empty part of the row the selection
		// stays as it was.
		if (HoveredKey >= 0)
		{
			SelectedRow = Row.Id;
			SelectedPath = Row.Path;
			SelectedKey = HoveredKey;
		}
		ImGui::OpenPopup("##trackmenu");
	}
	// Drawn every frame, hovered or not, and in the same window that opened them, as their ids
	// depend on it.
	DrawTrackMenu(Session, Entity, Time);
	DrawNotifyNameDialog();
	DrawCurveNameDialog();
}

void FAnimationPanel::HandleRowClick(FEditorSession& Session, FEntity Entity, const FRow& Row, std::int32_t Key,
                                     float MouseTime)
{
	// On a key: select it, arm a drag and move the playhead there. Nothing is changed in the clip
	// until the mouse really drags.
	if (Key >= 0)
	{
		SelectedPath = Row.Path;
		SelectedKey = Key;
		SelectedRow = Row.Id;
		bKeyDragging = true;
		// True until the first successful write of the drag, which is therefore not merged with
		// earlier edits.
		bKeyDragStarted = true;
		// Ids from 0 up are node indices; for events and curves there is no node and the value is
		// -1.
		ClickedNode = Row.Id >= 0 ? Row.Id : -1;
		GoToTime(Session, Entity, Row.Times[static_cast<std::size_t>(Key)]);
		return;
	}
	// A press beside the keys selects the row alone. For a curve row that is enough to bring up
	// its graph.
	SelectedKey = -1;
	SelectedRow = Row.Id;
	SelectedPath = Row.Path;
	if (!ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
	{
		return;
	}
	if (Row.Id <= FirstCurveRowId)
	{
		const FAnimationCurve* Curve = FindRowCurve(Row.Id);
		if (Curve == nullptr)
		{
			return;
		}
		// The new key takes the value the curve already has at that time: where the curve reads
		// 0.4, the key is added with 0.4.
		const TResult<int> Added =
		    EditModel->AddCurveKey(ClipIndex, CurveOfRow(Row.Id), MouseTime, EvaluateAnimationCurve(*Curve, MouseTime),
		                           ECurveInterpolation::Linear);
		if (Added)
		{
			SelectedKey = Added.Value;
		}
		else
		{
			LogFailure("add a key", Added.Error);
		}
	}
	else if (Row.Id == EventsRowId)
	{
		// The event is added under a provisional name and the dialog opens at once to change it.
		// Closing the dialog without confirming keeps the event as "Event".
		const TResult<int> Added = EditModel->AddNotify(ClipIndex, MouseTime, "Event");
		if (Added)
		{
			SelectedRow = EventsRowId;
			SelectedKey = Added.Value;
			RequestEventDialog(Added.Value, "Event");
		}
		else
		{
			LogFailure("add an event", Added.Error);
		}
	}
	else
	{
		// Keyed where the pose already is, so adding a key never moves the node.
		const glm::vec4 Value = GetTransformProperty(EditModel->EvaluateNode(ClipIndex, Row.Id, MouseTime), Row.Path);
		// SetKey reports only success or failure and no index, so the new key is not selected,
		// unlike a new curve key or event.
		if (const FStatus Set = EditModel->SetKey(ClipIndex, Row.Id, Row.Path, MouseTime, Value, false); !Set)
		{
			LogFailure("add a key", Set.Error);
		}
	}
}

void FAnimationPanel::HandleKeyDrag(FEditorSession& Session, FEntity Entity, float MouseTime, bool& bSkipDelete)
{
	// Runs each frame while a drag is armed and ends with the left button's release.
	if (!ImGui::IsMouseDown(ImGuiMouseButton_Left))
	{
		bKeyDragging = false;
		return;
	}
	// The selected key went away during the drag, so the drag has no target. bSkipDelete makes the
	// caller leave out the delete key for this frame.
	if (SelectedKey < 0)
	{
		bKeyDragging = false;
		bSkipDelete = true;
		return;
	}
	// The mouse has to travel 2 pixels first, so a plain click with a slight tremble does not move
	// a key.
	if (!ImGui::IsMouseDragging(ImGuiMouseButton_Left, 2.0f) || !EditModel->IsValidClip(ClipIndex))
	{
		return;
	}
	const FAnimationClip& Clip = EditModel->Clips[static_cast<std::size_t>(ClipIndex)];
	const bool bMerge = !bKeyDragStarted;
	TResult<int> Moved;
	if (SelectedRow <= FirstCurveRowId)
	{
		const FAnimationCurve* Curve = FindRowCurve(SelectedRow);
		if (Curve == nullptr || !IsIndexIn(SelectedKey, Curve->Keys.size()))
		{
			return;
		}
		// Copied, because the edit below may rearrange the keys the pointer refers to.
		const FCurveKey Key = Curve->Keys[static_cast<std::size_t>(SelectedKey)];
		// No edit without movement: the mouse resting, or staying within one snapped frame, must
		// not write the same time again every frame.
		if (std::fabs(Key.Time - MouseTime) <= 1e-6f)
		{
			return;
		}
		// Only the time changes in the row view; the value is passed on as it was. The graph is
		// the place to drag both.
		Moved = EditModel->SetCurveKey(ClipIndex, CurveOfRow(SelectedRow), SelectedKey, MouseTime, Key.Value, bMerge);
	}
	else if (SelectedRow == EventsRowId)
	{
		if (!IsIndexIn(SelectedKey, Clip.Notifies.size()))
		{
			return;
		}
		const FAnimationNotify Notify = Clip.Notifies[static_cast<std::size_t>(SelectedKey)];
		if (std::fabs(Notify.Time - MouseTime) <= 1e-6f)
		{
			return;
		}
		Moved = EditModel->SetNotify(ClipIndex, SelectedKey, MouseTime, Notify.Name, bMerge);
	}
	else
	{
		const FAnimationChannel* Channel = EditModel->FindChannel(ClipIndex, SelectedRow, SelectedPath);
		if (Channel == nullptr || !IsIndexIn(SelectedKey, Channel->Times.size()) ||
		    std::fabs(Channel->Times[static_cast<std::size_t>(SelectedKey)] - MouseTime) <= 1e-6f)
		{
			return;
		}
		// Dropped onto another key the model replaces that key; a drag only passing over it must
		// not delete it, so the key waits where it is until the mouse reaches a free time.
		bool bOccupied = false;
		// Looks at all the other keys, skipping the dragged one, which would otherwise block
		// itself on small moves.
		for (std::size_t Other = 0; Other < Channel->Times.size(); ++Other)
		{
			bOccupied = bOccupied || (static_cast<std::int32_t>(Other) != SelectedKey &&
			                          std::fabs(Channel->Times[Other] - MouseTime) <= SameKeyTime);
		}
		if (bOccupied)
		{
			return;
		}
		Moved = EditModel->MoveKey(ClipIndex, SelectedRow, SelectedPath, SelectedKey, MouseTime, bMerge);
	}
	if (Moved)
	{
		// Cleared only after a success, so if the first attempt is refused, the next one still
		// starts an edit of its own.
		bKeyDragStarted = false;
		// The drag goes on with the index the model returned, since the old one may mean another
		// key once the order has changed.
		SelectedKey = Moved.Value;
		SetPlayhead(Session, Entity, MouseTime, true);
	}
}

void FAnimationPanel::HandleDeleteKey()
{
	// While a text field is active, Del belongs to the text and must not remove a key.
	if (SelectedKey < 0 || ImGui::GetIO().WantTextInput)
	{
		return;
	}
	// The tracks child, anything inside it, or the window holding it.
	const ImGuiWindow* TracksWindow = ImGui::GetCurrentWindow();
	// Without this the key press meant for another window, such as one that deletes objects, would
	// remove a key here as well.
	const bool bFocused = ImGui::IsWindowFocused(ImGuiFocusedFlags_ChildWindows) ||
	                      (GImGui->NavWindow != nullptr && GImGui->NavWindow == TracksWindow->ParentWindow);
	if (!bFocused || !IsDeleteKeyPressed())
	{
		return;
	}
	if (SelectedRow <= FirstCurveRowId)
	{
		// Removing a curve key can be refused, so this case checks the status and logs the reason.
		if (const FStatus Removed = EditModel->RemoveCurveKey(ClipIndex, CurveOfRow(SelectedRow), SelectedKey);
		    !Removed)
		{
			LogFailure("remove the key", Removed.Error);
		}
	}
	else if (SelectedRow == EventsRowId)
	{
		EditModel->RemoveNotify(ClipIndex, SelectedKey);
	}
	else
	{
		EditModel->RemoveKey(ClipIndex, SelectedRow, SelectedPath, SelectedKey);
	}
	// Index numbers behind the removed key move up, so keeping the old one would select a
	// neighbour, and pressing Del again would remove that too.
	SelectedKey = -1;
	bKeyDragging = false;
}

void FAnimationPanel::GoToTime(FEditorSession& Session, FEntity Entity, float Time)
{
	// Stopping comes first: it restores the saved time, which would overwrite the new position if
	// it came after.
	if (bPreviewing)
	{
		StopPreview(Session);
	}
	SetPlayhead(Session, Entity, Time, false);
}

// ---- Track menu

void FAnimationPanel::DrawTrackMenu(FEditorSession& Session, FEntity Entity, float Time)
{
	// ImGui wants EndPopup only when BeginPopup returned true, hence the early return.
	if (!ImGui::BeginPopup("##trackmenu"))
	{
		return;
	}
	if (MenuRow == EventsRowId)
	{
		DrawEventMenu(Session, Entity);
	}
	else if (MenuRow <= FirstCurveRowId)
	{
		DrawCurveMenu(Session, Entity, Time);
	}
	else
	{
		DrawChannelMenu(Session, Entity, Time);
	}
	ImGui::EndPopup();
}

void FAnimationPanel::DrawEventMenu(FEditorSession& Session, FEntity Entity)
{
	if (EditModel == nullptr || !EditModel->IsValidClip(ClipIndex))
	{
		return;
	}
	const FAnimationClip& Clip = EditModel->Clips[static_cast<std::size_t>(ClipIndex)];
	if (IsIndexIn(MenuKey, Clip.Notifies.size()))
	{
		// A copy, so the name and time stay usable after a menu item has changed the event list.
		const FAnimationNotify Notify = Clip.Notifies[static_cast<std::size_t>(MenuKey)];
		ImGui::TextDisabled("Event '%s' at %s", Notify.Name.c_str(), FormatClipTime(Notify.Time).c_str());
		if (ImGui::MenuItem("Go to event"))
		{
			GoToTime(Session, Entity, Notify.Time);
		}
		if (ImGui::MenuItem("Rename..."))
		{
			RequestEventDialog(MenuKey, Notify.Name);
		}
		if (ImGui::MenuItem("Delete event", "Del"))
		{
			EditModel->RemoveNotify(ClipIndex, MenuKey);
			SelectedKey = -1;
		}
		return;
	}
	if (ImGui::MenuItem("Add event here"))
	{
		// Uses the time stored on the right click. The mouse is over the menu by now, so its
		// current position means nothing on the timeline.
		if (const TResult<int> Added = EditModel->AddNotify(ClipIndex, MenuTime, "Event"))
		{
			SelectedRow = EventsRowId;
			SelectedKey = Added.Value;
			RequestEventDialog(Added.Value, "Event");
		}
	}
}

void FAnimationPanel::DrawCurveMenu(FEditorSession& Session, FEntity Entity, float Time)
{
	// Looked up every frame, because the curve can disappear while its menu is open.
	const FAnimationCurve* Curve = FindRowCurve(MenuRow);
	if (Curve == nullptr)
	{
		ImGui::TextDisabled("The curve is gone.");
		return;
	}
	const std::int32_t CurveIndex = CurveOfRow(MenuRow);
	// Copied for the rename item at the end: the edits in between may leave the Curve pointer
	// stale.
	const std::string Name = Curve->Name;
	if (IsIndexIn(MenuKey, Curve->Keys.size()))
	{
		const FCurveKey Key = Curve->Keys[static_cast<std::size_t>(MenuKey)];
		ImGui::TextDisabled("Key at %s, value %.3g", FormatClipTime(Key.Time).c_str(), static_cast<double>(Key.Value));
		if (ImGui::MenuItem("Go to key"))
		{
			GoToTime(Session, Entity, Key.Time);
		}
		if (ImGui::MenuItem("Copy to the playhead"))
		{
			// Takes the value and the interpolation along, so the copy behaves like the original
			// towards its next key. The playhead's time is snapped, as it may stand between frames
			// after a preview.
			EditModel->AddCurveKey(ClipIndex, CurveIndex, SnapTime(Time), Key.Value, Key.Interpolation);
		}
		ImGui::Separator();
		constexpr std::pair<ECurveInterpolation, const char*> Choices[] = {
		    {ECurveInterpolation::Linear, "Linear"},
		    {ECurveInterpolation::Step, "Hold (step)"},
		    {ECurveInterpolation::Smooth, "Smooth"},
		};
		for (const auto& [Interpolation, Label] : Choices)
		{
			// The check mark shows the key's present shape. For curves the shape belongs to each
			// key, while a channel has one for its whole track.
			if (ImGui::MenuItem(Label, nullptr, Key.Interpolation == Interpolation))
			{
				EditModel->SetCurveKeyInterpolation(ClipIndex, CurveIndex, MenuKey, Interpolation);
			}
		}
		ImGui::Separator();
		if (ImGui::MenuItem("Delete key", "Del"))
		{
			// If the model refuses, the key still exists and stays selected.
			if (const FStatus Removed = EditModel->RemoveCurveKey(ClipIndex, CurveIndex, MenuKey))
			{
				SelectedKey = -1;
			}
			else
			{
				LogFailure("remove the key", Removed.Error);
			}
		}
	}
	else if (ImGui::MenuItem("Add key here"))
	{
		// As with a double click on the row, the key is placed on the curve and so keeps its value
		// at that moment.
		const TResult<int> Added = EditModel->AddCurveKey(
		    ClipIndex, CurveIndex, MenuTime, EvaluateAnimationCurve(*Curve, MenuTime), ECurveInterpolation::Linear);
		if (Added)
		{
			SelectedRow = MenuRow;
			SelectedKey = Added.Value;
		}
	}
	ImGui::Separator();
	if (ImGui::MenuItem("Rename curve..."))
	{
		// From 0 up the dialog renames this curve, starting with its present name.
		CurveDialogCurve = CurveIndex;
		CopyText(CurveName, sizeof(CurveName), Name);
		CurveDialogError.clear();
		bOpenCurveDialog = true;
	}
	if (ImGui::MenuItem("Delete curve"))
	{
		EditModel->RemoveCurve(ClipIndex, CurveIndex);
		// Ids follow the curve's position: with curve 1 deleted, its id FirstCurveRowId - 1 would
		// name whichever curve takes its place, so the selection is dropped entirely.
		SelectedRow = -1;
		SelectedKey = -1;
	}
}

void FAnimationPanel::DrawChannelMenu(FEditorSession& Session, FEntity Entity, float Time)
{
	// Node and path together name a channel; the node alone would leave translation, rotation and
	// scale undecided.
	const FAnimationChannel* Channel =
	    EditModel != nullptr ? EditModel->FindChannel(ClipIndex, MenuRow, MenuPath) : nullptr;
	if (Channel == nullptr)
	{
		ImGui::TextDisabled("The track is gone.");
		return;
	}
	// Read now, because the menu items below can change the channel before the check marks are
	// drawn.
	const bool bStep = Channel->Interpolation == EAnimationInterpolation::Step;
	// The shorter of the two lists sets the limit, since time and value are both read at this
	// index.
	if (IsIndexIn(MenuKey, std::min(Channel->Times.size(), Channel->Values.size())))
	{
		const float KeyTime = Channel->Times[static_cast<std::size_t>(MenuKey)];
		const glm::vec4 Value = Channel->Values[static_cast<std::size_t>(MenuKey)];
		ImGui::TextDisabled("Key at %s", FormatClipTime(KeyTime).c_str());
		if (ImGui::MenuItem("Go to key"))
		{
			GoToTime(Session, Entity, KeyTime);
		}
		if (ImGui::MenuItem("Copy to the playhead"))
		{
			EditModel->SetKey(ClipIndex, MenuRow, MenuPath, SnapTime(Time), Value, false);
		}
		if (ImGui::MenuItem("Delete key", "Del"))
		{
			EditModel->RemoveKey(ClipIndex, MenuRow, MenuPath, MenuKey);
			SelectedKey = -1;
		}
	}
	else if (ImGui::MenuItem("Add key here"))
	{
		// Evaluates the node's pose at the clicked time and takes the property of this track from
		// it, so the new key does not change the pose there.
		const glm::vec4 Value = GetTransformProperty(EditModel->EvaluateNode(ClipIndex, MenuRow, MenuTime), MenuPath);
		EditModel->SetKey(ClipIndex, MenuRow, MenuPath, MenuTime, Value, false);
	}
	ImGui::Separator();
	if (ImGui::MenuItem("Smooth (linear)", nullptr, !bStep))
	{
		// Applies to the whole track and not only to the key that was clicked.
		EditModel->SetInterpolation(ClipIndex, MenuRow, MenuPath, EAnimationInterpolation::Linear);
	}
	if (ImGui::MenuItem("Hold (step)", nullptr, bStep))
	{
		EditModel->SetInterpolation(ClipIndex, MenuRow, MenuPath, EAnimationInterpolation::Step);
	}
	ImGui::Separator();
	if (ImGui::MenuItem("Delete track"))
	{
		EditModel->RemoveChannel(ClipIndex, MenuRow, MenuPath);
		SelectedKey = -1;
	}
}

// ---- Name dialogs

void FAnimationPanel::RequestEventDialog(std::int32_t Event, const std::string& Name)
{
	// Notes the event by index and asks for the popup; BeginNamePopup opens it once no button is
	// being pressed. An old error must not appear beside a new name.
	EventDialogEvent = Event;
	CopyText(EventName, sizeof(EventName), Name);
	EventDialogError.clear();
	bOpenEventDialog = true;
}

void FAnimationPanel::DrawNotifyNameDialog()
{
	if (!BeginNamePopup(bOpenEventDialog, "##notifyname"))
	{
		return;
	}
	const FAnimationClip* Clip = EditModel != nullptr && EditModel->IsValidClip(ClipIndex)
	                                 ? &EditModel->Clips[static_cast<std::size_t>(ClipIndex)]
	                                 : nullptr;
	// Checked each frame, as the clip can change or the event be deleted while the dialog is open.
	// This path ends the popup itself, since EndNamePopup is not reached.
	if (Clip == nullptr || !IsIndexIn(EventDialogEvent, Clip->Notifies.size()))
	{
		ImGui::TextDisabled("The event is gone.");
		ImGui::EndPopup();
		return;
	}
	if (DrawNameField("Name of the event", "##eventname", EventName, sizeof(EventName)))
	{
		// Read again at the moment of confirming, so a rename never puts the event back to an
		// older time.
		const float EventTime = Clip->Notifies[static_cast<std::size_t>(EventDialogEvent)].Time;
		if (const TResult<int> Renamed = EditModel->SetNotify(ClipIndex, EventDialogEvent, EventTime, EventName, false))
		{
			SelectedRow = EventsRowId;
			SelectedKey = Renamed.Value;
			EventDialogError.clear();
			ImGui::CloseCurrentPopup();
		}
		else
		{
			// The popup stays open with the typed name, and the reason appears under the field
			// until the next attempt.
			EventDialogError = Renamed.Error;
		}
	}
	EndNamePopup(EventDialogError);
}

void FAnimationPanel::DrawCurveNameDialog()
{
	if (!BeginNamePopup(bOpenCurveDialog, "##curvename"))
	{
		return;
	}
	const char* Prompt = CurveDialogCurve < 0 ? "Name of the new curve" : "New name of the curve";
	// The field is drawn first and the model tested second, so the dialog looks the same without a
	// model, but confirming then does nothing.
	if (DrawNameField(Prompt, "##curvenameinput", CurveName, sizeof(CurveName)) && EditModel != nullptr)
	{
		if (CurveDialogCurve < 0)
		{
			if (const TResult<int> Added = EditModel->AddCurve(ClipIndex, CurveName))
			{
				// BuildRows gives curve rows this path as a filler; it is set so the selection
				// matches the new row in full.
				SelectedPath = EAnimationPath::Translation;
				SelectedRow = FirstCurveRowId - Added.Value;
				// Preselects the first key. Should the new curve have none, GetSelectedCurve turns
				// this back to -1.
				SelectedKey = 0;
				CurveDialogError.clear();
				ImGui::CloseCurrentPopup();
			}
			else
			{
				CurveDialogError = Added.Error;
			}
		}
		else if (const FStatus Renamed = EditModel->RenameCurve(ClipIndex, CurveDialogCurve, CurveName))
		{
			CurveDialogError.clear();
			ImGui::CloseCurrentPopup();
		}
		else
		{
			CurveDialogError = Renamed.Error;
		}
	}
	EndNamePopup(CurveDialogError);
}

// ---- Curve selection and graph

const FAnimationCurve* FAnimationPanel::FindRowCurve(std::int32_t RowId) const
{
	// Null for rows that are no curves, without an edit model or for an index out of range. The
	// pointer leads into the clip itself, so callers look it up again after an edit.
	if (EditModel == nullptr || RowId > FirstCurveRowId || !EditModel->IsValidClip(ClipIndex))
	{
		return nullptr;
	}
	const FAnimationClip& Clip = EditModel->Clips[static_cast<std::size_t>(ClipIndex)];
	const std::int32_t Curve = CurveOfRow(RowId);
	return IsIndexIn(Curve, Clip.Curves.size()) ? &Clip.Curves[static_cast<std::size_t>(Curve)] : nullptr;
}

const FAnimationCurve* FAnimationPanel::GetSelectedCurve()
{
	// Touches only a selected curve. A selected channel key or event stays selected.
	const auto ClearCurveSelection = [this]()
	{
		if (SelectedRow <= FirstCurveRowId)
		{
			SelectedRow = -1;
			SelectedKey = -1;
			bGraphDragging = false;
		}
	};
	// Row ids are mere positions, so the same id would mean another curve in the new clip. The
	// first call after a change of clip therefore returns null and remembers the clip.
	if (ClipIndex != SelectionClip)
	{
		SelectionClip = ClipIndex;
		ClearCurveSelection();
		return nullptr;
	}
	if (SelectedRow > FirstCurveRowId)
	{
		return nullptr;
	}
	const FAnimationCurve* Curve = FindRowCurve(SelectedRow);
	if (Curve == nullptr)
	{
		ClearCurveSelection();
		return nullptr;
	}
	// A key index that no longer fits is dropped, but the curve stays selected and its graph open.
	if (!IsIndexIn(SelectedKey, Curve->Keys.size()))
	{
		SelectedKey = -1;
	}
	return Curve;
}

// First the fields for the selected key, then the mouse on the graph, then the drawing. Each part
// may change the keys, so the curve is looked up again in between.
void FAnimationPanel::DrawCurveGraph(float Duration, float Time, float LabelX, float TimelineWidth, float Width,
                                     float Height)
{
	const FAnimationCurve* Curve = GetSelectedCurve();
	if (Curve == nullptr)
	{
		return;
	}
	const std::int32_t CurveIndex = CurveOfRow(SelectedRow);
	ImGui::AlignTextToFramePadding();
	ImGui::Text("Curve '%s'", Curve->Name.c_str());
	// The key's fields, each after its label, a wider gap parting one field from the next label.
	const float Gap = 2.0f * ImGui::GetStyle().ItemSpacing.x;
	ImGui::SameLine(0.0f, Gap);
	if (SelectedKey < 0)
	{
		ImGui::TextDisabled("Select a key to edit it, double click the graph to add one.");
	}
	else
	{
		// A copy, so each field below can pass the key's other property on unchanged after an
		// edit.
		const FCurveKey Key = Curve->Keys[static_cast<std::size_t>(SelectedKey)];
		float KeyTime = Key.Time;
		DrawLabelBefore("Time");
		ImGui::SetNextItemWidth(90.0f);
		const bool bTimeChanged = ImGui::DragFloat("##time", &KeyTime, 0.01f, 0.0f, Duration, "%.3f s");
		if (const bool bMerge = TakeDragMerge(bTimeChanged); bTimeChanged)
		{
			if (const TResult<int> Set =
			        EditModel->SetCurveKey(ClipIndex, CurveIndex, SelectedKey, KeyTime, Key.Value, bMerge))
			{
				// A new time can give the key another place in the order, so the returned index
				// replaces the old one.
				SelectedKey = Set.Value;
			}
		}
		ImGui::SameLine(0.0f, Gap);
		float KeyValue = Key.Value;
		DrawLabelBefore("Value");
		ImGui::SetNextItemWidth(90.0f);
		// Equal limits of 0 and 0 mean no limits to ImGui, so a value can take any size.
		const bool bValueChanged = ImGui::DragFloat("##value", &KeyValue, 0.01f, 0.0f, 0.0f, "%.3f");
		if (const bool bMerge = TakeDragMerge(bValueChanged); bValueChanged)
		{
			if (const TResult<int> Set =
			        EditModel->SetCurveKey(ClipIndex, CurveIndex, SelectedKey, Key.Time, KeyValue, bMerge))
			{
				SelectedKey = Set.Value;
			}
		}
		ImGui::SameLine(0.0f, Gap);
		constexpr const char* Shapes[] = {"Linear", "Step", "Smooth"};
		// Shapes is indexed by the enum's number, and the choice is cast back the same way, so the
		// labels must stay in the enum's order. The clamp keeps an unknown number inside the
		// array.
		const int Shape = std::clamp(static_cast<int>(Key.Interpolation), 0, 2);
		DrawLabelBefore("To next key");
		ImGui::SetNextItemWidth(90.0f);
		if (ImGui::BeginCombo("##tonextkey", Shapes[Shape]))
		{
			for (int Choice = 0; Choice < 3; ++Choice)
			{
				if (ImGui::Selectable(Shapes[Choice], Choice == Shape))
				{
					EditModel->SetCurveKeyInterpolation(ClipIndex, CurveIndex, SelectedKey,
					                                    static_cast<ECurveInterpolation>(Choice));
				}
			}
			ImGui::EndCombo();
		}
	}
	// The fields may have changed the keys.
	Curve = FindRowCurve(FirstCurveRowId - CurveIndex);
	// Without keys there is no range to plot, and the search for the smallest and largest value
	// below would have nothing to point to.
	if (Curve == nullptr || Curve->Keys.empty())
	{
		return;
	}

	const ImVec2 Corner = ImGui::GetCursorScreenPos();
	ImGui::InvisibleButton("##curvegraph", ImVec2(Width, Height));
	const bool bActivated = ImGui::IsItemActivated();
	const bool bHeld = ImGui::IsItemActive();
	const float Top = Corner.y + GraphPlotMargin;
	const float Bottom = Corner.y + Height - GraphPlotMargin;
	// During a drag the range stays as it was at the press. Were it computed anew, the scale would
	// shift with the moving key and the key would slip away from the mouse.
	float Low = GraphRange.first;
	float High = GraphRange.second;
	if (!bGraphDragging)
	{
		const auto [Smallest, Largest] =
		    std::minmax_element(Curve->Keys.begin(), Curve->Keys.end(),
		                        [](const FCurveKey& A, const FCurveKey& B) { return A.Value < B.Value; });
		Low = Smallest->Value;
		High = Largest->Value;
		// A flat curve gets an artificial range of 1, which also keeps ValueY from dividing by
		// zero: keys all at 1 give 0.5 to 1.5, and 0.35 to 1.65 with the margin.
		if (High - Low < 0.001f)
		{
			Low -= 0.5f;
			High += 0.5f;
		}
		// Leaves 15 percent free on both sides: keys from 0 to 2 are plotted on a range from -0.3
		// to 2.3.
		const float Margin = 0.15f * (High - Low);
		Low -= Margin;
		High += Margin;
	}
	const auto ValueY = [&](float Value)
	{
		// Screen y grows downwards, so Low lies at Bottom and High at Top. YValue is the exact
		// reverse.
		return Bottom - (Value - Low) / (High - Low) * (Bottom - Top);
	};
	const auto YValue = [&](float Y)
	{
		return Low + (Bottom - Y) / (Bottom - Top) * (High - Low);
	};
	const auto TimeX = [&](float At)
	{
		return LabelX + TimeToTimelineX(At, Duration, TimelineWidth);
	};
	const ImVec2 Mouse = ImGui::GetIO().MousePos;
	const float MouseTime = SnapTime(TimelineXToTime(Mouse.x - LabelX, Duration, TimelineWidth));

	// Looked at only in the frame of the press. Presses on the value labels at the left do
	// nothing.
	if (bActivated && Mouse.x >= LabelX - RowPickSlack)
	{
		std::int32_t Hit = -1;
		float Nearest = std::numeric_limits<float>::max();
		for (std::size_t Index = 0; Index < Curve->Keys.size(); ++Index)
		{
			const float DX = TimeX(Curve->Keys[Index].Time) - Mouse.x;
			const float DY = ValueY(Curve->Keys[Index].Value) - Mouse.y;
			const float Distance = DX * DX + DY * DY;
			// Of two keys equally near, the later one wins, since it is drawn on top.
			if (Distance <= GraphPickRadiusSquared && Distance <= Nearest)
			{
				Nearest = Distance;
				Hit = static_cast<std::int32_t>(Index);
			}
		}
		if (Hit >= 0)
		{
			SelectedKey = Hit;
			bGraphDragging = true;
			bGraphDragStarted = true;
			// Freezes the present range for the whole drag.
			GraphRange = {Low, High};
		}
		else if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
		{
			// Unlike a double click in the row, the key goes where the mouse is, in time and in
			// value.
			const TResult<int> Added =
			    EditModel->AddCurveKey(ClipIndex, CurveIndex, MouseTime, YValue(Mouse.y), ECurveInterpolation::Linear);
			if (Added)
			{
				SelectedKey = Added.Value;
			}
			else
			{
				LogFailure("add a key", Added.Error);
			}
		}
		else
		{
			// A single press on an empty spot drops the key but keeps the curve, so the graph
			// stays open.
			SelectedKey = -1;
		}
	}
	if (!bHeld || SelectedKey < 0 || !ImGui::IsMouseDown(ImGuiMouseButton_Left))
	{
		bGraphDragging = false;
	}
	else if (bGraphDragging && ImGui::IsMouseDragging(ImGuiMouseButton_Left, 2.0f) &&
	         IsIndexIn(SelectedKey, Curve->Keys.size()))
	{
		// The key stops at the edge of the frozen range. To go further, release and drag again: a
		// key left at 2.3 above one at 0 widens the range to about 2.65.
		const float Value = std::clamp(YValue(Mouse.y), Low, High);
		// Time and value move together in one write, and all but the first write of a drag are
		// merged.
		if (const TResult<int> Set =
		        EditModel->SetCurveKey(ClipIndex, CurveIndex, SelectedKey, MouseTime, Value, !bGraphDragStarted))
		{
			bGraphDragStarted = false;
			SelectedKey = Set.Value;
		}
	}
	Curve = FindRowCurve(FirstCurveRowId - CurveIndex);
	if (Curve == nullptr)
	{
		return;
	}

	ImDrawList* DrawList = ImGui::GetWindowDrawList();
	// Keeps the line and the key dots inside the plot, away from the label column.
	DrawList->PushClipRect(ImVec2(LabelX, Corner.y), ImVec2(LabelX + TimelineWidth, Corner.y + Height), true);
	DrawList->AddRectFilled(ImVec2(LabelX, Corner.y), ImVec2(LabelX + TimelineWidth, Corner.y + Height),
	                        ImGui::GetColorU32(ImGuiCol_FrameBg));
	// The zero line is drawn only if zero lies within the range, since it would otherwise fall
	// outside the plot.
	if (Low < 0.0f && High > 0.0f)
	{
		const float Zero = ValueY(0.0f);
		DrawList->AddLine(ImVec2(LabelX, Zero), ImVec2(LabelX + TimelineWidth, Zero), IM_COL32(255, 255, 255, 40),
		                  1.0f);
	}
	std::vector<ImVec2> Points;
	for (float Offset = 0.0f; Offset < TimelineWidth + 2.0f; Offset += 2.0f)
	{
		// Samples every 2 pixels and pulls the last one back to the right edge: at a width of 51
		// the offsets end with 50 and 52, and 52 becomes 51.
		const float X = std::min(Offset, TimelineWidth);
		const float Value = EvaluateAnimationCurve(*Curve, TimelineXToTime(X, Duration, TimelineWidth));
		Points.emplace_back(LabelX + X, ValueY(Value));
	}
	DrawList->AddPolyline(Points.data(), static_cast<int>(Points.size()), CurveColour, 0, 1.5f);
	for (std::size_t Index = 0; Index < Curve->Keys.size(); ++Index)
	{
		const bool bSelected = static_cast<std::int32_t>(Index) == SelectedKey;
		DrawList->AddCircleFilled(ImVec2(TimeX(Curve->Keys[Index].Time), ValueY(Curve->Keys[Index].Value)),
		                          bSelected ? 6.0f : 4.5f, bSelected ? IM_COL32(255, 255, 255, 255) : CurveColour);
	}
	DrawList->PopClipRect();

	// The highest value at the top, the lowest at the bottom and the value now between them, all
	// placed by the font's line height so none runs out of the graph.
	const ImU32 Disabled = ImGui::GetColorU32(ImGuiCol_TextDisabled);
	const float Line = ImGui::GetTextLineHeight();
	const float Left = Corner.x + GraphLabelGap;
	// These are the ends of the plotted range, margin included, and not the key values: for keys
	// from 0 to 2 they read 2.3 and -0.3.
	DrawList->AddText(ImVec2(Left, Corner.y + GraphLabelGap), Disabled, fmt::format("{:.3g}", High).c_str());
	DrawList->AddText(ImVec2(Left, Corner.y + Height - Line - GraphLabelGap), Disabled,
	                  fmt::format("{:.3g}", Low).c_str());
	// The value at the playhead comes from the same evaluation as the plotted line, so the two
	// agree.
	DrawList->AddText(ImVec2(Left, Corner.y + 0.5f * (Height - Line)), ImGui::GetColorU32(ImGuiCol_Text),
	                  fmt::format("now {:.3g}", EvaluateAnimationCurve(*Curve, Time)).c_str());
}
