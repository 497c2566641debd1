#pragma once

// Signature help: the script-interface call whose argument list holds the caret, and which
// argument that is. Brackets and commas inside strings and comments never count. Pure; any thread.

#include "KorvoEditorUi/Script/ScriptApi.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct FOpenBracket
{
	char Bracket = '(';
	// For "(": the name before it, dots and colons included; empty for a definition's parameters.
	std::string Function;
	// Top-level commas since the bracket opened.
	std::int32_t ArgumentIndex = 0;
};

struct FSignatureHint
{
	const FScriptApiEntry* Entry = nullptr;
	// May lie past the last listed argument (print with several values).
	std::int32_t ArgumentIndex = 0;
	// Start and end of each argument name inside Entry->Signature.
	std::vector<std::pair<std::uint64_t, std::uint64_t>> Arguments;
};

// True, with OutBracket set, when the innermost bracket still open before End is a "(".
bool FindOpenCall(std::string_view Text, std::uint64_t End, FOpenBracket& OutBracket);

// True when the caret is in the argument list of a call to a row with a signature; OutHint is
// left unchanged otherwise.
bool GetSignatureHint(std::string_view Text, std::uint64_t Caret, FSignatureHint& OutHint);

// The argument ranges of the first bracketed list of a signature, spaces trimmed.
std::vector<std::pair<std::uint64_t, std::uint64_t>> GetSignatureArguments(std::string_view Signature);
