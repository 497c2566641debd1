#include "KorvoEditorUi/Script/ScriptUndo.h"

#include "Script/ScriptCharacters.h"

#include <optional>
#include <string_view>
#include <utility>

namespace
{
constexpr std::uint8_t NoRun = 0;
constexpr std::uint8_t WordTyping = 1;
constexpr std::uint8_t OtherTyping = 2;
constexpr std::uint8_t WordErasing = 3;
constexpr std::uint8_t OtherErasing = 4;
// A selection after the change: no caret to tell an erasing key by.
constexpr std::uint64_t ScriptNoCaret = ~0ull;

bool IsWordByte(char Byte)
{
	// Bytes of UTF-8 sequences belong to words too.
	return IsNameCharacter(Byte) || static_cast<unsigned char>(Byte) >= 0x80;
}

std::uint8_t TypingRunOf(char Byte)
{
	return IsWordByte(Byte) ? WordTyping : OtherTyping;
}

// The characters a typed change put at the caret, with nothing selected and no line break (a
// line break is Enter's command); none for any other change. A frame may hold many characters.
std::optional<std::string_view> FindTypedInsert(std::string_view Before, std::string_view After,
                                                std::uint64_t SelectionStart, std::uint64_t SelectionEnd)
{
	if (SelectionStart != SelectionEnd || SelectionStart > Before.size() || After.size() <= Before.size())
	{
		return std::nullopt;
	}
	const std::size_t Caret = static_cast<std::size_t>(SelectionStart);
	const std::size_t Added = After.size() - Before.size();
	const std::string_view Inserted = After.substr(Caret, Added);
	const bool bAtCaret =
	    After.substr(0, Caret) == Before.substr(0, Caret) && After.substr(Caret + Added) == Before.substr(Caret);
	if (!bAtCaret || Inserted.find('\n') != std::string_view::npos)
	{
		return std::nullopt;
	}
	return Inserted;
}

// The run a change belongs to when it erased one byte at the caret, and where the caret is
// after it; NoRun for anything else. CaretAfter tells Backspace from Delete where both would
// leave the same text ("l|l").
std::uint8_t ClassifyErasing(std::string_view Before, std::string_view After, std::uint64_t SelectionStart,
                             std::uint64_t SelectionEnd, std::uint64_t CaretAfter, std::uint64_t& OutCaret)
{
	if (SelectionStart != SelectionEnd || SelectionStart > Before.size() || After.size() + 1 != Before.size())
	{
		return NoRun;
	}
	const std::size_t Caret = static_cast<std::size_t>(SelectionStart);
	// Backspace takes the byte before the caret and leaves the caret there; Delete the one
	// after it, leaving the caret where it was.
	for (const std::size_t Erased : {Caret - 1, Caret})
	{
		// Caret - 1 wraps past the end when the caret is at the start.
		if (Erased < Before.size() && Erased == CaretAfter && After.substr(0, Erased) == Before.substr(0, Erased) &&
		    After.substr(Erased) == Before.substr(Erased + 1))
		{
			OutCaret = Erased;
			return IsWordByte(Before[Erased]) ? WordErasing : OtherErasing;
		}
	}
	return NoRun;
}

void DropOldestSteps(FScriptUndoHistory& History)
{
	std::size_t Bytes = 0;
	for (const FScriptTextState& State : History.Undo)
	{
		Bytes += State.Text.size();
	}
	std::size_t Drop = 0;
	while (History.Undo.size() - Drop > 1 &&
	       (History.Undo.size() - Drop > MaxScriptUndoSteps || Bytes > MaxScriptUndoBytes))
	{
		Bytes -= History.Undo[Drop].Text.size();
		++Drop;
	}
	History.Undo.erase(History.Undo.begin(), History.Undo.begin() + static_cast<std::ptrdiff_t>(Drop));
}

void PushStep(FScriptUndoHistory& History, FScriptTextState Before)
{
	History.Undo.push_back(std::move(Before));
	DropOldestSteps(History);
}
} // namespace

void ResetScriptHistory(FScriptUndoHistory& History, std::string Text)
{
	const double PauseSeconds = History.PauseSeconds;
	History = FScriptUndoHistory{};
	History.PauseSeconds = PauseSeconds;
	History.Current.Text = std::move(Text);
}

void RecordScriptEdit(FScriptUndoHistory& History, FScriptTextState After, std::uint64_t SelectionStart,
                      std::uint64_t SelectionEnd, EScriptEditKind Kind, FScriptEditTime Time)
{
	if (After.Text == History.Current.Text)
	{
		History.Current = std::move(After);
		return;
	}
	History.Redo.clear();
	const bool bTyped = Kind == EScriptEditKind::Typed;
	const bool bContinues = History.OpenRun != NoRun && SelectionStart == History.RunCaret &&
	                        Time.MadeAfter - History.RunTime <= History.PauseSeconds;
	if (const std::optional<std::string_view> Inserted =
	        bTyped ? FindTypedInsert(History.Current.Text, After.Text, SelectionStart, SelectionEnd) : std::nullopt)
	{
		// Each run of word bytes or of other bytes is a step of its own, as when typed one a frame.
		const std::size_t Caret = static_cast<std::size_t>(SelectionStart);
		std::uint8_t Run = bContinues ? History.OpenRun : NoRun;
		for (std::size_t At = 0; At < Inserted->size(); ++At)
		{
			const std::uint8_t Class = TypingRunOf((*Inserted)[At]);
			if (Class == Run)
			{
				continue;
			}
			FScriptTextState Before{History.Current.Text, SelectionStart, SelectionEnd};
			if (At > 0)
			{
				Before.Text.insert(Caret, Inserted->substr(0, At));
				Before.SelectionStart = Before.SelectionEnd = Caret + At;
			}
			PushStep(History, std::move(Before));
			Run = Class;
		}
		History.OpenRun = Run;
		History.RunCaret = Caret + Inserted->size();
		History.RunTime = Time.MadeBy;
		History.Current = std::move(After);
		return;
	}
	std::uint64_t RunCaret = 0;
	const std::uint64_t CaretAfter = After.SelectionStart == After.SelectionEnd ? After.SelectionEnd : ScriptNoCaret;
	const std::uint8_t Run =
	    bTyped ? ClassifyErasing(History.Current.Text, After.Text, SelectionStart, SelectionEnd, CaretAfter, RunCaret)
	           : NoRun;
	if (Run == NoRun || !bContinues || Run != History.OpenRun)
	{
		FScriptTextState Before = std::move(History.Current);
		Before.SelectionStart = SelectionStart;
		Before.SelectionEnd = SelectionEnd;
		PushStep(History, std::move(Before));
	}
	History.Current = std::move(After);
	History.OpenRun = Run;
	History.RunCaret = RunCaret;
	History.RunTime = Time.MadeBy;
}

void EndScriptTypingRun(FScriptUndoHistory& History)
{
	History.OpenRun = NoRun;
}

std::optional<FScriptTextState> UndoScriptEdit(FScriptUndoHistory& History)
{
	if (History.Undo.empty())
	{
		return std::nullopt;
	}
	History.Redo.push_back(std::move(History.Current));
	History.Current = std::move(History.Undo.back());
	History.Undo.pop_back();
	History.OpenRun = NoRun;
	return History.Current;
}

std::optional<FScriptTextState> RedoScriptEdit(FScriptUndoHistory& History)
{
	if (History.Redo.empty())
	{
		return std::nullopt;
	}
	History.Undo.push_back(std::move(History.Current));
	History.Current = std::move(History.Redo.back());
	History.Redo.pop_back();
	History.OpenRun = NoRun;
	return History.Current;
}
