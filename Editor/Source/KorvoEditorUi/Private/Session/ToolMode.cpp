/*
 * Answers what the editor's tool modes are called, how they are reached and whether they can be
 * used, all from one constant table. The getters go through FindToolMode, so a mode outside the
 * table gives the fallback row instead of a read past the end. GetToolModeAfterShortcut turns a
 * digit into a mode and refuses those marked unavailable. Nothing here stores the current mode:
 * the caller passes it in and keeps the result.
 */
#include "KorvoEditorUi/Session/ToolMode.h"

namespace
{
struct FToolModeInfo
{
	const char* Name;
	const char* Shortcut;
	const char* Description;
	bool bAvailable;
};

// Rows are found by the numeric value of EToolMode, so their order must match the enumerators.
constexpr FToolModeInfo ToolModes[ToolModeCount] = {
    {"Select", "Shift+1", "Select, move, turn and scale objects.", true},
    {"Terrain", "Shift+2", "Sculpt the ground of a terrain with brushes.", true},
    {"Foliage", "Shift+3", "Paint trees, bushes and rocks onto the ground.", true},
    {"Modeling", "Shift+4", "Edit the vertices and faces of brushes. Not available yet.", false},
    {"Mesh Paint", "Shift+5", "Paint colours on meshes. Not available yet.", false},
    {"Animation", "Shift+6",
     "Preview the animations of a model and set how it plays them. The timeline is at the bottom of the viewport.",
     true},
};

// A value read from a file or a peer may hold any byte; those outside the table fall back here.
constexpr FToolModeInfo UnknownMode = {"Select", "Shift+1", "", false};

const FToolModeInfo& FindToolMode(EToolMode Mode)
{
	const unsigned Index = static_cast<unsigned>(Mode);
	return Index < static_cast<unsigned>(ToolModeCount) ? ToolModes[Index] : UnknownMode;
}
} // namespace

EToolMode GetToolModeFromIndex(int Index)
{
	// The unsigned cast checks both ends at once: -1 becomes a huge number and fails like any
	// index past the end.
	if (static_cast<unsigned>(Index) >= static_cast<unsigned>(ToolModeCount))
	{
		return EToolMode::Select;
	}
	return static_cast<EToolMode>(Index);
}

const char* GetToolModeName(EToolMode Mode)
{
	return FindToolMode(Mode).Name;
}

const char* GetToolModeShortcut(EToolMode Mode)
{
	return FindToolMode(Mode).Shortcut;
}

const char* GetToolModeDescription(EToolMode Mode)
{
	return FindToolMode(Mode).Description;
}

bool IsToolModeAvailable(EToolMode Mode)
{
	return FindToolMode(Mode).bAvailable;
}

EToolMode GetToolModeAfterShortcut(EToolMode Current, int Digit)
{
	if (Digit < 1 || Digit > ToolModeCount)
	{
		return Current;
	}
	// Digits count from 1 and the table from 0. Digit 2 reads row 1, Terrain; digit 4 reads row 3,
	// Modeling, which is unavailable, so Current is kept.
	const EToolMode Chosen = GetToolModeFromIndex(Digit - 1);
	return IsToolModeAvailable(Chosen) ? Chosen : Current;
}
