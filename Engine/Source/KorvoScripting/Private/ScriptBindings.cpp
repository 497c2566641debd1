/*
 * Publishes the functions listed by GetScriptFunctions to Lua, in two passes: first those with a
 * table name, as korvo.<table>.<name>, then those without one, as globals.
 */
#include "KorvoScripting/ScriptBindings.h"

#include "KorvoScripting/ScriptInterface.h"

#include <lua.hpp>

#include <cstring>

namespace
{
void Register(lua_State* L, const char* Key, lua_CFunction Function)
{
	lua_pushcfunction(L, Function);
	lua_setfield(L, -2, Key);
}

// Stores the new table in its parent and leaves it on top for Register; the caller pops it.
void BeginTable(lua_State* L, const char* Key)
{
	lua_createtable(L, 0, 8);
	lua_pushvalue(L, -1);
	lua_setfield(L, -3, Key);
}
} // namespace

int InstallKorvoBindings(lua_State* L)
{
	lua_createtable(L, 0, 16);
	lua_pushvalue(L, -1);
	lua_setglobal(L, "korvo");
	// The list keeps each sub-table's functions together, so a change of table name opens the next one.
	const char* OpenTable = "";
	for (const FScriptFunctionInfo& Info : GetScriptFunctions())
	{
		if (Info.Function == nullptr || Info.Table == nullptr)
		{
			continue;
		}
		// If a table name came back later in the list, BeginTable would replace the earlier
		// sub-table and its functions would be lost from korvo.
		if (std::strcmp(Info.Table, OpenTable) != 0)
		{
			if (OpenTable[0] != '\0')
			{
				lua_pop(L, 1);
			}
			BeginTable(L, Info.Table);
			OpenTable = Info.Table;
		}
		Register(L, Info.Name, Info.Function);
	}
	if (OpenTable[0] != '\0')
	{
		lua_pop(L, 1);
	}
	// Removes korvo itself, which stays reachable through the global.
	lua_pop(L, 1);
	for (const FScriptFunctionInfo& Info : GetScriptFunctions())
	{
		if (Info.Function != nullptr && Info.Table == nullptr)
		{
			lua_pushcfunction(L, Info.Function);
			lua_setglobal(L, Info.Name);
		}
	}
	return 0;
}
