#pragma once

// The undo history of one script tab, kept by the editor rather than by ImGui's text box, so it
// outlives the box losing the keyboard and covers the edits the editor makes itself (Replace
// all, indenting, commenting, completions). Each step holds the whole text from before it:
// scripts are small. Characters typed one after another at the caret join one step until the
// typing leaves a word (or a run of spaces and signs), pauses or the caret moves, and so do
// Backspaces and Deletes; every other change is a step of its own. Steps follow what was typed,
// not how the frames split it: characters one frame held go into the steps they would have
// made one at a time. Offsets are bytes; times are seconds on the caller's clock. Pure; any thread.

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
	// Typed by hand into the text box (characters, Backspace, Delete): may join the last step.
	Typed,
	// Made by a command: always a step of its own.
	Command,
};

// Typing that stops for longer than this starts a new step.
inline constexpr double DefaultScriptTypingPause = 1.0;

struct FScriptUndoHistory
{
	FScriptTextState Current;
	std::vector<FScriptTextState> Undo;
	std::vector<FScriptTextState> Redo;
	// The run of typing the next typed letter may join; 0 when none is open.
	std::uint8_t OpenRun = 0;
	std::uint64_t RunCaret = 0;
	// By when the input that last grew the open run was made.
	double RunTime = 0.0;
	// Kept when the history starts over.
	double PauseSeconds = DefaultScriptTypingPause;
};

// The oldest steps go when there are more than this many, or when the texts they keep add up
// to more than this many bytes (the newest step always stays).
inline constexpr std::size_t MaxScriptUndoSteps = 1000;
inline constexpr std::size_t MaxScriptUndoBytes = 16u * 1024u * 1024u;

// When the input of a change was made: after MadeAfter (when the frame before it took its
// input) and by MadeBy. Typing is paused when MadeAfter is more than the pause past the run's
// last MadeBy, so a slow frame never reads as a pause.
struct FScriptEditTime
{
	double MadeAfter = 0.0;
	double MadeBy = 0.0;
};

// Starts over at a loaded text: nothing to undo.
void ResetScriptHistory(FScriptUndoHistory& History, std::string Text);
// The text became After; the selection before the change was SelectionStart..SelectionEnd.
void RecordScriptEdit(FScriptUndoHistory& History, FScriptTextState After, std::uint64_t SelectionStart,
                      std::uint64_t SelectionEnd, EScriptEditKind Kind, FScriptEditTime Time);
// The caret moved without a change: the next typing starts a step of its own.
void EndScriptTypingRun(FScriptUndoHistory& History);
// The state to show, which becomes the history's current one; none when there is nothing to take back or redo.
std::optional<FScriptTextState> UndoScriptEdit(FScriptUndoHistory& History);
std::optional<FScriptTextState> RedoScriptEdit(FScriptUndoHistory& History);
