#pragma once

// The script editor's commands that change more than one character. None edits the text: each
// reads the text and the selection (lower end first; a caret is both ends) and returns one
// FTextEdit, a replacement of a byte range plus the selection to show after it, which the text
// view applies as one change. Offsets are bytes; past the end they clamp. Pure; any thread.

#include <cstdint>
#include <string>
#include <string_view>

struct FTextEdit
{
	std::uint64_t Start = 0;
	std::uint64_t End = 0;
	std::string Text;
	// In the new text.
	std::uint64_t SelectionStart = 0;
	std::uint64_t SelectionEnd = 0;
};

// What an edit means: the bytes before Start, Text, the bytes from End on, with Start clamped
// to the text and End to [Start, length].
std::string ApplyTextEdit(std::string_view Text, const FTextEdit& Edit);

// One tab in front of every non-empty selected line; outdenting takes a tab or up to four spaces.
FTextEdit MakeIndentEdit(std::string_view Text, std::uint64_t SelectionStart, std::uint64_t SelectionEnd,
                         bool bOutdent);

// Comments the selected lines with "-- " at their common column, or uncomments them when
// every non-blank line already starts with "--".
FTextEdit MakeToggleCommentEdit(std::string_view Text, std::uint64_t SelectionStart, std::uint64_t SelectionEnd);

// Enter: a line break with the line's indentation, one tab more after a line that opens a block.
FTextEdit MakeNewLineEdit(std::string_view Text, std::uint64_t SelectionStart, std::uint64_t SelectionEnd);

std::uint64_t LineStartOf(std::string_view Text, std::uint64_t Offset);

// The start of the first selected line and the end (before its break) of the last one; a
// selection ending at a line's very start leaves that line out.
void SelectedLines(std::string_view Text, std::uint64_t SelectionStart, std::uint64_t SelectionEnd,
                   std::uint64_t& OutFirst, std::uint64_t& OutLast);

// The text ends with the word, and the word is the whole text or follows a non-name byte.
bool EndsWithWord(std::string_view Text, std::string_view Word);

bool EqualsIgnoreCase(char Left, char Right);
