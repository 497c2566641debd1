/*
 * Gives scripts logging, engine time, a quit request and print. The three log functions differ
 * only in the level they hand to LogImpl, while KorvoPrint builds its line piece by piece. Script
 * text passes through the ScriptLogLine helpers before FLog sees it, so the length cap and the
 * replacement of control characters apply to both routes.
 */
#include "ScriptFunctions.h"

#include "ScriptArguments.h"
#include "ScriptLogLine.h"

#include "KorvoCore/Log.h"
#include "KorvoScripting/ScriptEngine.h"

#include <lua.hpp>

#include <string_view>

namespace
{
ELogVerbosity GetLogVerbosity(int Level)
{
	switch (Level)
	{
	case 0:
		return ELogVerbosity::Info;
	case 1:
		return ELogVerbosity::Warning;
	// Takes the 2 that KorvoErr passes and any other number, so an unknown level is logged as an
	// error rather than lost.
	default:
		return ELogVerbosity::Error;
	}
}

int LogImpl(lua_State* L, int Level)
{
	const std::string Text = ArgString(L, 1);
	FLog::Write(GetLogVerbosity(Level), "Script", MakeScriptLogLine(Text));
	return 0;
}
} // namespace

int KorvoLog(lua_State* L)
{
	return LogImpl(L, 0);
}

int KorvoWarn(lua_State* L)
{
	return LogImpl(L, 1);
}

int KorvoErr(lua_State* L)
{
	return LogImpl(L, 2);
}

int KorvoTime(lua_State* L)
{
	lua_pushnumber(L, static_cast<lua_Number>(GetEngine(L).GetTimeSeconds()));
	return 1;
}

int KorvoQuit(lua_State* L)
{
	GetEngine(L).RequestQuit();
	return 0;
}

int KorvoPrint(lua_State* L)
{
	// Counted before the loop, because luaL_tolstring pushes a string and would raise the top.
	const int Count = lua_gettop(L);
	FScriptLogLine Line;
	// Once the line is full the remaining arguments are not even converted.
	for (int Index = 1; Index <= Count && !Line.bCut; ++Index)
	{
		std::size_t Length = 0;
		const char* Text = luaL_tolstring(L, Index, &Length);
		if (Index > 1)
		{
			// Goes in front of each argument but the first, so print(1, nil, "a") logs 1, nil and
			// a with a tab between them.
			AppendScriptLogText(Line, "\t");
		}
		AppendScriptLogText(Line, std::string_view(Text, Length));
		// Text points into the string popped here, so it must be appended to Line first.
		lua_pop(L, 1);
	}
	FLog::Write(ELogVerbosity::Info, "Script", FinishScriptLogLine(std::move(Line)));
	return 0;
}
