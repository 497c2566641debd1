#pragma once

// The flat token list of a Lua text, made in one left-to-right pass over the whole text and
// keeping nothing between calls. Only the runs the editor cares about become tokens:
// keywords, nil/true/false, strings, comments, numbers, names the script-interface table
// knows (alone or as the last part of a dotted chain), and the names a function definition
// introduces. Operators, punctuation, unknown names and blanks are plain text. Tokens are in
// offset order, never overlap and never hold the line break that ends a line comment or an
// unterminated string. Pure; any thread.

#include <cstdint>
#include <string_view>
#include <vector>

enum class EScriptTokenKind : std::uint8_t
{
	Keyword,
	Constant,
	String,
	Comment,
	Number,
	ApiName,
	FunctionName,
};

struct FScriptToken
{
	std::uint64_t Offset = 0;
	std::uint64_t Length = 0;
	EScriptTokenKind Kind = EScriptTokenKind::Keyword;
};

std::vector<FScriptToken> TokenizeLua(std::string_view Text);
