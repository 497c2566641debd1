#pragma once

// The animation timeline of one entity's Animation component: a clip chooser, the transport
// row, a ruler with the playhead and one row of keys per animated track. Without an edit model
// it is read-only, lists the model renderer's tracks and changes the component only through the
// session's undoable field changes. With the animation window's edit model it also shows the
// clip's events and curves, edits keys, events and curves, and its playhead writes the
// component's time directly. The preview plays a clip by advancing Time itself and puts Time and
// Playing back when it stops; while it runs the session holds the saved time, so whatever takes
// the scene's text stores the real value. Main thread, inside the caller's ImGui frame.

#include "KorvoAssets/AnimationClip.h"
#include "KorvoAssets/ModelAnimation.h"
#include "KorvoCore/Reflection.h"
#include "KorvoCore/Registry.h"

#include <imgui.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class FAnimationEditModel;
class FEditorSession;
class FModelRenderer;
struct FAnimationCurve;

// Row ids besides channel rows (node index) and read-only track rows (-1).
inline constexpr std::int32_t EventsRowId = -2;
// The curve with index i has the row id FirstCurveRowId - i; every id below -999 is a curve.
inline constexpr std::int32_t FirstCurveRowId = -1000;

class FAnimationPanel
{
public:
	struct FRow
	{
		std::string Label;
		std::int32_t Id = -1;
		EAnimationPath Path = EAnimationPath::Translation;
		std::vector<float> Times;
		bool bHighlighted = false;
	};

	FEntity PreviewEntity;
	bool bPreviewing = false;
	// Set around DrawTransport by DrawBlendPreview: the row then ends after the time readout.
	bool bTransportOnly = false;
	float SavedTime = 0.0f;
	bool bSavedPlaying = false;
	// The model and clip list indices Tracks were fetched for.
	std::int32_t CachedModel = -1;
	std::int32_t CachedClip = -1;
	std::vector<FAnimationTrack> Tracks;
	char Filter[64] = {};
	// Written by the window before each DrawBody; the viewport strip never sets it.
	std::int32_t SelectedNode = -1;
	bool bSelectedNodeOnly = false;
	// Not owned; null makes the panel read-only.
	FAnimationEditModel* EditModel = nullptr;
	// The shown clip in EditModel's clips, -1 without one.
	std::int32_t ClipIndex = -1;
	// Node of the key last clicked; the window reads it after DrawBody and puts back -1.
	std::int32_t ClickedNode = -1;
	bool bSnap = true;
	float FramesPerSecond = 30.0f;

	// Key selection.
	std::int32_t SelectedRow = -1;
	EAnimationPath SelectedPath = EAnimationPath::Translation;
	std::int32_t SelectedKey = -1;
	bool bKeyDragging = false;
	// The drag has made no change yet: its next change opens a new undo step.
	bool bKeyDragStarted = false;

	// Where the track menu was opened; MenuKey -1 when no key was under the mouse.
	std::int32_t MenuRow = -1;
	EAnimationPath MenuPath = EAnimationPath::Translation;
	std::int32_t MenuKey = -1;
	float MenuTime = 0.0f;

	// Curve name dialog; CurveDialogCurve -1 names a new curve.
	bool bOpenCurveDialog = false;
	std::int32_t CurveDialogCurve = -1;
	char CurveName[128] = {};
	std::string CurveDialogError;
	// The ClipIndex a curve selection was made for.
	std::int32_t SelectionClip = -1;
	bool bGraphDragging = false;
	bool bGraphDragStarted = false;
	// Value range of the curve graph, frozen while a graph key is dragged.
	std::pair<float, float> GraphRange{0.0f, 1.0f};

	// Event name dialog.
	bool bOpenEventDialog = false;
	std::int32_t EventDialogEvent = -1;
	char EventName[128] = {};
	std::string EventDialogError;

	// The viewport strip: its own window over the viewport image at Pos with Size, showing the
	// last live selected entity.
	void Draw(FEditorSession& Session, FModelRenderer& Renderer, const ImVec2& Pos, const ImVec2& Size,
	          float DeltaSeconds);
	// The panel for one entity inside the caller's window.
	void DrawBody(FEditorSession& Session, FModelRenderer& Renderer, FEntity Entity, float DeltaSeconds);
	// The height DrawBody takes for its bars, the ruler, the first few rows and, while a curve is
	// chosen, the whole curve graph under them: the least its owner's pane should give it.
	float GetWantedBodyHeight() const;
	// The transport row alone, playing a blend space of the given length.
	void DrawBlendPreview(FEditorSession& Session, FEntity Entity, const std::string& BlendSpaceName, float Length,
	                      float DeltaSeconds);
	// Ends a preview and puts back the Time and Playing it started from; harmless when idle.
	void StopPreview(FEditorSession& Session);
	// Ends a preview keeping the time reached.
	void PausePreview(FEditorSession& Session);
	// With an edit model a direct write of Time, else an undoable field change.
	void SetPlayhead(FEditorSession& Session, FEntity Entity, float Time, bool bMerge);
	// Rounds to whole frames while snapping is on.
	float SnapTime(float Time) const;
	// The rows the timeline shows, in drawing order, after the filter.
	std::vector<FRow> BuildRows() const;

private:
	// Ends a preview that play or a change of entity interrupts; true, with a notice drawn, while
	// the game plays, when the panel shows nothing else.
	bool DrawPlayNotice(FEditorSession& Session, FEntity Entity);
	void StartPreview(FEditorSession& Session, FEntity Entity, float Duration);
	void AdvancePreview(FEditorSession& Session, FEntity Entity, float DeltaSeconds, float Duration);
	void DrawTransport(FEditorSession& Session, FEntity Entity, const FAnimationClipInfo* Clip);
	void DrawTracks(FEditorSession& Session, FEntity Entity, float Duration, float Time);

	void HandleKeyEditing(FEditorSession& Session, FEntity Entity, const ImVec2& RowsOrigin, float Duration, float Time,
	                      float LabelX, float TimelineWidth);
	void HandleRowClick(FEditorSession& Session, FEntity Entity, const FRow& Row, std::int32_t Key, float MouseTime);
	void HandleKeyDrag(FEditorSession& Session, FEntity Entity, float MouseTime, bool& bSkipDelete);
	void HandleDeleteKey();
	void DrawTrackMenu(FEditorSession& Session, FEntity Entity, float Time);
	void DrawEventMenu(FEditorSession& Session, FEntity Entity);
	void DrawCurveMenu(FEditorSession& Session, FEntity Entity, float Time);
	void DrawChannelMenu(FEditorSession& Session, FEntity Entity, float Time);
	void DrawNotifyNameDialog();
	void DrawCurveNameDialog();
	void DrawCurveGraph(float Duration, float Time, float LabelX, float TimelineWidth, float Width, float Height);
	void RequestEventDialog(std::int32_t Event, const std::string& Name);
	void GoToTime(FEditorSession& Session, FEntity Entity, float Time);
	const FAnimationCurve* FindRowCurve(std::int32_t RowId) const;
	const FAnimationCurve* GetSelectedCurve();
};
