#pragma once

// Cuts a long script into parts that the Lua compiler can check one by one, in parallel,
// with the same outcome as compiling the whole text.
//
// A part starts at a line whose first token is "function" or "local" at the main chunk's
// outer level, right after a token that ends an expression, so the compiler is between two
// statements there whatever follows. Each part is compiled behind a prologue that declares
// the outer locals of the parts before it (so names resolve, and count against Lua's limits,
// as in the whole text) and behind line feeds that keep its line numbers. Anything whose
// meaning reaches across parts ends the cutting: a "return", "goto" or label of the main
// chunk, a local with an attribute, more than 200 outer locals, an unbalanced "end" or
// "until". A cut the tokens get wrong (inside a multi-line string or comment) leaves the part
// before it unfinished, so that part fails and the check falls back on longer text.

#include "KorvoEditorUi/Script/ScriptDiagnostics.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct FSyntaxCheckPart
{
	// A line start in the text, and that line's number (one-based).
	std::uint64_t Offset = 0;
	std::uint32_t Line = 1;
	// "local a,b" for the outer locals declared before Offset; empty when there are none.
	std::string Prologue;
};

// The first part always starts at 0; later parts start at least PartBytes after the one before.
std::vector<FSyntaxCheckPart> SplitScriptForSyntaxCheck(std::string_view Text, std::uint64_t PartBytes);

// What the compiler reads for the text from Part on, up to End: the prologue and line feeds,
// then the text.
std::string MakeSyntaxCheckSource(std::string_view Text, const FSyntaxCheckPart& Part, std::uint64_t End);

// CheckScriptSyntax with parts of about PartBytes, compiled on the shared worker pool.
std::optional<FScriptDiagnostic> CheckScriptSyntaxInParts(std::string_view Text, std::string_view ScriptName,
                                                          std::uint64_t PartBytes);
