#pragma once

// The "Outliner" dock: every entity of the edited scene with its type icon, label and display
// type, a search field, single, toggle (Ctrl or Super) and range (Shift) selection, a context
// menu to focus, show or hide and delete, and the Delete key. Every change goes through the
// session, so it is undoable. Only the visible rows are drawn; the row list is rebuilt when
// the scene's change counter, its entity count or the search text moves, and in every frame
// while the game plays (its scripts change the scene without counting). Main thread, inside
// an ImGui frame.

#include "KorvoEditorUi/Session/OutlinerRows.h"

#include <cstdint>
#include <string>
#include <vector>

class FEditorSession;
struct FEditorCamera;

// The selection after a click on row Clicked of Rows, by the session's selection rules. The
// anchor of a range is Primary, the primary entity before the click (null when none).
void ApplyOutlinerClick(FEditorSession& Session, const std::vector<FOutlinerRow>& Rows, std::size_t Clicked,
                        FEntity Primary, bool bShift, bool bToggle);

// "3 of 12 entities (2 selected)", "1 entity", "0 entities".
std::string FormatOutlinerFooter(std::size_t RowCount, std::size_t EntityCount, std::size_t SelectedCount);

struct FOutlinerPanel
{
	std::string Filter;

	// Draws the window; Open is the caller's visibility flag (its close button clears it).
	void Draw(FEditorSession& Session, FEditorCamera& Camera, bool* Open);
	// The window's content, into the current window (a layout slot).
	void DrawContents(FEditorSession& Session, FEditorCamera& Camera);

	// The rows as last built, and what they were built from.
	std::vector<FOutlinerRow> Rows;
	std::uint64_t RowsChangeCounter = 0;
	std::uint64_t RowsSceneGeneration = 0;
	std::uint32_t RowsEntityCount = 0;
	std::string RowsFilter;
	bool bRowsValid = false;

	const std::vector<FOutlinerRow>& RefreshRows(const FEditorSession& Session);
};
