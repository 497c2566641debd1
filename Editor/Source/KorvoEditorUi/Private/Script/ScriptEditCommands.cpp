/*
 * Turns a text and a selection, given as byte offsets, into edits that indent, outdent, comment
 * out or start a new line. The Make functions leave the text alone: they return an FTextEdit with
 * the range to replace, the new text and the selection to show afterwards, which ApplyTextEdit can
 * carry out on the same text. Indent and comment edits cover whole lines, found by SelectedLines
 * and rebuilt by RewriteSelectedLines, while a new line replaces just the selected range. Offsets
 * beyond the text are clamped, and an end before the start counts as an empty selection.
 */
#include "KorvoEditorUi/Script/ScriptEditCommands.h"

#include "Script/ScriptCharacters.h"

#include <algorithm>
#include <vector>

namespace
{
std::size_t Clamp(std::string_view Text, std::uint64_t Offset)
{
	return static_cast<std::size_t>(std::min<std::uint64_t>(Offset, Text.size()));
}

// Gives one more line than there are feeds, so an empty block is one empty line and "a\n" is "a"
// and "". The views point into Block and hold only as long as its characters do.
std::vector<std::string_view> SplitLines(std::string_view Block)
{
	std::vector<std::string_view> Lines;
	std::size_t Start = 0;
	for (;;)
	{
		const std::size_t Feed = Block.find('\n', Start);
		if (Feed == std::string_view::npos)
		{
			Lines.push_back(Block.substr(Start));
			return Lines;
		}
		Lines.push_back(Block.substr(Start, Feed - Start));
		Start = Feed + 1;
	}
}

// A line of only spaces and tabs gives Line.size(), which the callers use as their test for a
// blank line.
std::size_t FirstNonBlank(std::string_view Line)
{
	const std::size_t Found = Line.find_first_not_of(" \t");
	return Found == std::string_view::npos ? Line.size() : Found;
}

std::string_view TrimSpace(std::string_view Text)
{
	std::size_t Start = 0;
	while (Start < Text.size() && IsAsciiSpace(Text[Start]))
	{
		++Start;
	}
	std::size_t End = Text.size();
	while (End > Start && IsAsciiSpace(Text[End - 1]))
	{
		--End;
	}
	return Text.substr(Start, End - Start);
}

// Replaces the selected lines by the block built from them and selects the whole new block.
template <typename TLineFunction>
FTextEdit RewriteSelectedLines(std::string_view Text, std::uint64_t SelectionStart, std::uint64_t SelectionEnd,
                               TLineFunction&& RewriteLine)
{
	std::uint64_t First = 0;
	std::uint64_t Last = 0;
	SelectedLines(Text, SelectionStart, SelectionEnd, First, Last);
	const std::vector<std::string_view> Lines =
	    SplitLines(Text.substr(static_cast<std::size_t>(First), static_cast<std::size_t>(Last - First)));
	FTextEdit Edit;
	Edit.Start = First;
	Edit.End = Last;
	for (std::size_t Index = 0; Index < Lines.size(); ++Index)
	{
		// Feeds go between lines only: the range ends before the last line's own feed, which stays
		// in the text.
		if (Index > 0)
		{
			Edit.Text.push_back('\n');
		}
		RewriteLine(Lines[Index], Edit.Text);
	}
	Edit.SelectionStart = First;
	Edit.SelectionEnd = First + Edit.Text.size();
	return Edit;
}
} // namespace

std::string ApplyTextEdit(std::string_view Text, const FTextEdit& Edit)
{
	const std::size_t Start = Clamp(Text, Edit.Start);
	// An end before the start becomes an insertion at Start, which also keeps the size sum below
	// from wrapping.
	const std::size_t End = std::max(Start, Clamp(Text, Edit.End));
	std::string Result;
	Result.reserve(Text.size() - (End - Start) + Edit.Text.size());
	Result.append(Text.substr(0, Start));
	Result.append(Edit.Text);
	Result.append(Text.substr(End));
	return Result;
}

std::uint64_t LineStartOf(std::string_view Text, std::uint64_t Offset)
{
	const std::size_t Clamped = Clamp(Text, Offset);
	if (Clamped == 0)
	{
		return 0;
	}
	// The search begins one byte before the offset, as a feed at the offset ends this line and
	// does not start it. In "ab\ncd" offset 2 gives 0 and offset 3 gives 3.
	const std::size_t Feed = Text.rfind('\n', Clamped - 1);
	return Feed == std::string_view::npos ? 0 : Feed + 1;
}

void SelectedLines(std::string_view Text, std::uint64_t SelectionStart, std::uint64_t SelectionEnd,
                   std::uint64_t& OutFirst, std::uint64_t& OutLast)
{
	const std::size_t Low = Clamp(Text, SelectionStart);
	std::size_t High = std::max(Low, Clamp(Text, SelectionEnd));
	OutFirst = LineStartOf(Text, Low);
	// A selection ending just after a feed does not take in the line below. In "a\nb" the
	// selection 0 to 2 lowers High to 1, so only "a" is covered.
	if (High > Low && Text[High - 1] == '\n')
	{
		--High;
	}
	const std::size_t Feed = Text.find('\n', High);
	OutLast = Feed == std::string_view::npos ? Text.size() : Feed;
}

bool EndsWithWord(std::string_view Text, std::string_view Word)
{
	if (Text.size() < Word.size() || Text.substr(Text.size() - Word.size()) != Word)
	{
		return false;
	}
	// The word must stand alone, so "redo" does not end with "do". The size test comes first
	// because there is no character before the word to look at when it is the whole text.
	return Text.size() == Word.size() || !IsNameCharacter(Text[Text.size() - Word.size() - 1]);
}

bool EqualsIgnoreCase(char Left, char Right)
{
	return ToAsciiLower(Left) == ToAsciiLower(Right);
}

FTextEdit MakeIndentEdit(std::string_view Text, std::uint64_t SelectionStart, std::uint64_t SelectionEnd, bool bOutdent)
{
	return RewriteSelectedLines(Text, SelectionStart, SelectionEnd,
	                            [bOutdent](std::string_view Line, std::string& Out)
	                            {
		                            if (!bOutdent)
		                            {
			                            // Empty lines stay empty, so indenting leaves no stray
			                            // tabs on them.
			                            if (!Line.empty())
			                            {
				                            Out.push_back('\t');
			                            }
			                            Out.append(Line);
			                            return;
		                            }
		                            // Outdent takes one leading tab or else up to four leading
		                            // spaces; a line with two spaces loses just those two.
		                            std::size_t Removed = 0;
		                            if (!Line.empty() && Line[0] == '\t')
		                            {
			                            Removed = 1;
		                            }
		                            else
		                            {
			                            while (Removed < 4 && Removed < Line.size() && Line[Removed] == ' ')
			                            {
				                            ++Removed;
			                            }
		                            }
		                            Out.append(Line.substr(Removed));
	                            });
}

// Works in two passes: the first reads the lines to choose between adding and removing markers,
// the second rewrites them.
FTextEdit MakeToggleCommentEdit(std::string_view Text, std::uint64_t SelectionStart, std::uint64_t SelectionEnd)
{
	std::uint64_t First = 0;
	std::uint64_t Last = 0;
	SelectedLines(Text, SelectionStart, SelectionEnd, First, Last);
	std::size_t CommonColumn = std::string_view::npos;
	bool bAnyCode = false;
	bool bAllCommented = true;
	for (std::string_view Line :
	     SplitLines(Text.substr(static_cast<std::size_t>(First), static_cast<std::size_t>(Last - First))))
	{
		const std::size_t Column = FirstNonBlank(Line);
		if (Column == Line.size())
		{
			continue;
		}
		bAnyCode = true;
		// The smallest indentation, in characters, places all markers in one column. With lines
		// indented by one and two tabs it is 1, and the deeper line becomes "\t-- \tcode".
		CommonColumn = std::min(CommonColumn, Column);
		bAllCommented = bAllCommented && Line.substr(Column, 2) == "--";
	}
	// One uncommented line is enough to comment the whole selection. Lines already commented then
	// get a second marker, and the next toggle takes just that one off.
	const bool bUncomment = bAnyCode && bAllCommented;
	return RewriteSelectedLines(Text, SelectionStart, SelectionEnd,
	                            [&](std::string_view Line, std::string& Out)
	                            {
		                            const std::size_t Column = FirstNonBlank(Line);
		                            if (Column == Line.size())
		                            {
			                            Out.append(Line);
		                            }
		                            else if (bUncomment)
		                            {
			                            // Removes the space this command adds as well, yet accepts
			                            // markers typed without it: "-- x" and "--x" both become
			                            // "x".
			                            const std::size_t Marker = Line.substr(Column, 3) == "-- " ? 3 : 2;
			                            Out.append(Line.substr(0, Column));
			                            Out.append(Line.substr(Column + Marker));
		                            }
		                            else
		                            {
			                            Out.append(Line.substr(0, CommonColumn));
			                            Out.append("-- ");
			                            Out.append(Line.substr(CommonColumn));
		                            }
	                            });
}

FTextEdit MakeNewLineEdit(std::string_view Text, std::uint64_t SelectionStart, std::uint64_t SelectionEnd)
{
	const std::size_t Start = Clamp(Text, SelectionStart);
	const std::size_t End = std::max(Start, Clamp(Text, SelectionEnd));
	const std::size_t LineStart = static_cast<std::size_t>(LineStartOf(Text, Start));
	std::size_t IndentEnd = LineStart;
	while (IndentEnd < Text.size() && (Text[IndentEnd] == ' ' || Text[IndentEnd] == '\t'))
	{
		++IndentEnd;
	}
	std::string_view Code = TrimSpace(Text.substr(LineStart, Start - LineStart));
	// Knows nothing of strings: two dashes inside a literal cut the code as well.
	if (const std::size_t Dashes = Code.find("--"); Dashes != std::string_view::npos)
	{
		Code = TrimSpace(Code.substr(0, Dashes));
	}
	// Judged by the code before the caret alone. "if a then" and "local f = function(a)" add a
	// tab; "Run()" ends in a parenthesis too but has no "function", so it does not.
	const bool bOpensBlock = EndsWithWord(Code, "then") || EndsWithWord(Code, "do") || EndsWithWord(Code, "else") ||
	                         EndsWithWord(Code, "repeat") ||
	                         (!Code.empty() && Code.back() == ')' && Code.find("function") != std::string_view::npos) ||
	                         (!Code.empty() && Code.back() == '{');
	FTextEdit Edit;
	Edit.Start = Start;
	Edit.End = End;
	const std::string_view Indentation = Text.substr(LineStart, IndentEnd - LineStart);
	Edit.Text.reserve(Indentation.size() + 2);
	Edit.Text.push_back('\n');
	Edit.Text.append(Indentation.begin(), Indentation.end());
	if (bOpensBlock)
	{
		Edit.Text.push_back('\t');
	}
	// The selection collapses to a caret behind the inserted text: with Start 10 and "\n\t\t"
	// inserted it lands at 13.
	Edit.SelectionStart = Start + Edit.Text.size();
	Edit.SelectionEnd = Edit.SelectionStart;
	return Edit;
}
