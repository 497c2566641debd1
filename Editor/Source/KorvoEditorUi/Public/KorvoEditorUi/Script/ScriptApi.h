#pragma once

// The editor's own description of every name a game script can use: Lua keywords and
// constants, the script instance, the callbacks the engine calls, the sandbox's standard
// library, the korvo interface and the vector and quaternion methods. One static table in a
// fixed order; the texts are literals that live as long as the program. Highlighting,
// completion, signature help and the export's script checks read it. Any thread.

#include <cstdint>
#include <span>
#include <string_view>

enum class EScriptApiKind : std::uint8_t
{
	Keyword,
	Constant,
	Module,
	Function,
	Method,
	Callback,
	Variable,
};

struct FScriptApiEntry
{
	// As a script writes it: "print", "korvo.ui.show", or "Vec3:dot" for methods.
	std::string_view Name;
	// "korvo.ui.show(screen)"; "v:dot(other) -> number"; empty for keywords and modules.
	std::string_view Signature;
	std::string_view Doc;
	EScriptApiKind Kind = EScriptApiKind::Keyword;
};

std::span<const FScriptApiEntry> GetScriptApi();

// Exact, case-sensitive match of the whole name; null when the table has no such row.
const FScriptApiEntry* FindScriptApi(std::string_view Name);
