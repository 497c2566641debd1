#pragma once

// The undo history of one script tab, kept by the editor rather than by ImGui's text box, so it
// outlives the box losing the keyboard and covers the edits the editor makes itself (Replace
// all, indenting, commenting, completions). Each step holds the whole text from before it:
// scripts are small. Letters typed one after another at the caret join one step until the
// typing leaves a word (or a run of spaces and signs), and so do Backspaces and Deletes; every
// other change is a step of its own. Offsets are bytes. Pure; any thread.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct FScriptTextState
{
	std::string Text;
	std::uint64_t SelectionStart = 0;
	std::uint64_t SelectionEnd = 0;
};

enum class EScriptEditKind : std::uint8_t
{
	// Typed by hand into the text box: single letters and Backspaces may join the last step.
	Typed,
	// Made by a command: always a step of its own.
	Command,
};

struct FScriptUndoHistory
{
	FScriptTextState Current;
	std::vector<FScriptTextState> Undo;
	std::vector<FScriptTextState> Redo;
	// The run of typing the next typed letter may join; 0 when none is open.
	std::uint8_t OpenRun = 0;
	std::uint64_t RunCaret = 0;
};

// The oldest steps go when there are more than this many, or when the texts they keep add up
// to more than this many bytes (the newest step always stays).
inline constexpr std::size_t MaxScriptUndoSteps = 1000;
inline constexpr std::size_t MaxScriptUndoBytes = 16u * 1024u * 1024u;

// Starts over at a loaded text: nothing to undo.
void ResetScriptHistory(FScriptUndoHistory& History, std::string Text);
// The text became After; the selection before the change was SelectionStart..SelectionEnd.
void RecordScriptEdit(FScriptUndoHistory& History, FScriptTextState After, std::uint64_t SelectionStart,
                      std::uint64_t SelectionEnd, EScriptEditKind Kind);
// The state to show, which becomes the history's current one; none when there is nothing to take back or redo.
std::optional<FScriptTextState> UndoScriptEdit(FScriptUndoHistory& History);
std::optional<FScriptTextState> RedoScriptEdit(FScriptUndoHistory& History);
