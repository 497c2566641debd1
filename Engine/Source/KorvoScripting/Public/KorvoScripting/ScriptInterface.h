#pragma once

// The korvo script interface as one list: every function a script can call, with the table
// that holds it, its name, its call signature and a one-line summary, in registration order.
// InstallKorvoBindings registers exactly the native entries; the prelude's Lua functions are
// listed too (without a native function) so completion and the control endpoint show them.

#include <span>

struct lua_State;

struct FScriptFunctionInfo
{
	// Null for a global (print); "" for the korvo table itself; else a sub-table of korvo.
	const char* Table = "";
	const char* Name = "";
	// As a script writes the call, optional arguments with '?': "korvo.entity.create(name?)".
	const char* Signature = "";
	const char* Summary = "";
	// Null for the functions the prelude adds in Lua.
	int (*Function)(lua_State*) = nullptr;
};

std::span<const FScriptFunctionInfo> GetScriptFunctions();
