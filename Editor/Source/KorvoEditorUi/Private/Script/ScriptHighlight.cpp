/*
 * Splits script text into lines and cuts one line into coloured and plain pieces for drawing. The
 * line starts are built once per text and then serve both the lookup of an offset's line and the
 * cutting. Tokens must be in text order without overlap, because they are searched by their ends.
 */
#include "KorvoEditorUi/Script/ScriptHighlight.h"

#include <algorithm>

std::vector<std::uint64_t> BuildLineStarts(std::string_view Text)
{
	std::vector<std::uint64_t> Starts;
	Starts.reserve(Text.size() / 32 + 1);
	Starts.push_back(0);
	// "ab\ncd\n" gives 0, 3 and 6, the last being the empty line after the final feed.
	for (std::size_t Feed = Text.find('\n'); Feed != std::string_view::npos; Feed = Text.find('\n', Feed + 1))
	{
		Starts.push_back(Feed + 1);
	}
	return Starts;
}

std::uint32_t FindLineOfOffset(const std::vector<std::uint64_t>& LineStarts, std::uint64_t Offset)
{
	if (LineStarts.empty())
	{
		return 0;
	}
	const auto After = std::upper_bound(LineStarts.begin(), LineStarts.end(), Offset);
	return static_cast<std::uint32_t>(std::max<std::ptrdiff_t>(0, (After - LineStarts.begin()) - 1));
}

void CollectLinePieces(std::string_view Text, const std::vector<FScriptToken>& Tokens,
                       const std::vector<std::uint64_t>& LineStarts, std::uint32_t Line,
                       std::vector<FHighlightPiece>& OutPieces)
{
	OutPieces.clear();
	if (Line >= LineStarts.size())
	{
		return;
	}
	const std::uint64_t LineStart = std::min<std::uint64_t>(LineStarts[Line], Text.size());
	// The line feed itself is left out of the line.
	const std::uint64_t LineEnd =
	    Line + 1 < LineStarts.size() ? std::max(LineStart, LineStarts[Line + 1] - 1) : Text.size();
	// Searching by token end also finds a token begun on an earlier line, such as a long string.
	auto Token = std::upper_bound(Tokens.begin(), Tokens.end(), LineStart,
	                              [](std::uint64_t Offset, const FScriptToken& Candidate)
	                              { return Offset < Candidate.Offset + Candidate.Length; });
	std::uint64_t Cursor = LineStart;
	for (; Token != Tokens.end() && Token->Offset < LineEnd; ++Token)
	{
		const std::uint64_t Start = std::max(Token->Offset, LineStart);
		const std::uint64_t End = std::min(Token->Offset + Token->Length, LineEnd);
		if (Start > Cursor)
		{
			OutPieces.push_back(FHighlightPiece{Cursor, Start, false, {}});
		}
		if (End > Start)
		{
			OutPieces.push_back(FHighlightPiece{Start, End, true, Token->Kind});
		}
		Cursor = std::max(Cursor, End);
	}
	if (LineEnd > Cursor)
	{
		OutPieces.push_back(FHighlightPiece{Cursor, LineEnd, false, {}});
	}
}
