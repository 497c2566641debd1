#pragma once

// The first syntax error of a script, found by compiling it (never running it) in fresh,
// sandboxed Lua states that are thrown away after each check. A long script is compiled in
// parts on the shared worker pool, with the same outcome as compiling it whole. Any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct FScriptDiagnostic
{
	// One-based; 0 when the message names no line.
	std::int32_t Line = 0;
	std::string Message;
};

// Nothing when the text compiles, or when no Lua state could be made (that failure is logged).
// The error is reported as in ScriptName + ".lua".
std::optional<FScriptDiagnostic> CheckScriptSyntax(std::string_view Text, std::string_view ScriptName);

// The line and text of the first line of a Lua message "chunk:line: text".
FScriptDiagnostic ParseLuaErrorMessage(std::string_view Message);
