/*
 * Links each environment to the live globals table, so globals added later show through.
 */
#include "ScriptEnvironment.h"

#include <lua.hpp>

void PushEnvironment(lua_State* L)
{
	lua_newtable(L);
	lua_createtable(L, 0, 1);
	lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
	lua_setfield(L, -2, "__index");
	lua_setmetatable(L, -2);
}
