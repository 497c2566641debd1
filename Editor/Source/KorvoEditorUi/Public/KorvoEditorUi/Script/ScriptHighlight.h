#pragma once

// What the script text view paints, worked out without ImGui: the line starts of a text, a
// text's change key, and the coloured pieces of one line from the token list. Pieces that
// fall outside every token are plain text. Pure; any thread.

#include "KorvoEditorUi/Script/ScriptTokenizer.h"

#include <cstdint>
#include <string_view>
#include <vector>

// 0, then the offset after every line feed (a text ending in one has an empty last line).
std::vector<std::uint64_t> BuildLineStarts(std::string_view Text);

// The line holding the offset: the last line start not above it.
std::uint32_t FindLineOfOffset(const std::vector<std::uint64_t>& LineStarts, std::uint64_t Offset);

struct FHighlightPiece
{
	std::uint64_t Start = 0;
	std::uint64_t End = 0;
	bool bToken = false;
	EScriptTokenKind Kind = EScriptTokenKind::Keyword;
};

// The pieces of the line, left to right, covering it exactly; a token that began on an
// earlier line is coloured from the line start. The line break itself is not part of it.
void CollectLinePieces(std::string_view Text, const std::vector<FScriptToken>& Tokens,
                       const std::vector<std::uint64_t>& LineStarts, std::uint32_t Line,
                       std::vector<FHighlightPiece>& OutPieces);
