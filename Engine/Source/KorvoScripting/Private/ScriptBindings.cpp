#include "KorvoScripting/ScriptBindings.h"

#include <lua.hpp>

int InstallKorvoBindings(lua_State* L)
{
	lua_newtable(L);
	lua_setglobal(L, "korvo");
	return 0;
}
