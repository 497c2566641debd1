#include "LuaSandbox.h"

#include "KorvoScripting/LuaState.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdlib>

void* AllocateCounted(void* User, void* Block, std::size_t OldSize, std::size_t NewSize)
{
	FAllocState& Alloc = *static_cast<FAllocState*>(User);
	if (NewSize == 0)
	{
		if (Block != nullptr)
		{
			Alloc.UsedBytes -= OldSize;
			std::free(Block);
		}
		return nullptr;
	}
	// For a new block Lua passes a type tag in OldSize, not a size.
	const std::uint64_t Old = Block != nullptr ? OldSize : 0;
	if (NewSize > Old)
	{
		const std::uint64_t Headroom = Alloc.MaxBytes - std::min(Alloc.MaxBytes, Alloc.UsedBytes);
		if (NewSize - Old > Headroom)
		{
			return nullptr;
		}
	}
	void* Grown = std::realloc(Block, NewSize);
	if (Grown == nullptr)
	{
		// Lua treats a failed shrink as fatal; keeping the old block is always valid.
		return NewSize > Old ? nullptr : Block;
	}
	Alloc.UsedBytes = Alloc.UsedBytes - Old + NewSize;
	return Grown;
}

FAllocState& GetAllocState(lua_State* L)
{
	void* User = nullptr;
	lua_getallocf(L, &User);
	return *static_cast<FAllocState*>(User);
}

void BudgetHook(lua_State* L, lua_Debug*)
{
	FAllocState& Alloc = GetAllocState(L);
	Alloc.InstructionsLeft -= HookInterval;
	if (Alloc.InstructionsLeft <= 0)
	{
		luaL_error(L, "script exceeded the instruction budget");
	}
}

namespace
{
// The script-visible pcall: catches ordinary and memory errors, but once the budget is spent
// the error goes on, so no script can outlive its budget by catching it.
int SafePCall(lua_State* L)
{
	luaL_checkany(L, 1);
	lua_pushboolean(L, 1);
	lua_insert(L, 1);
	if (lua_pcall(L, lua_gettop(L) - 2, LUA_MULTRET, 0) == LUA_OK)
	{
		return lua_gettop(L);
	}
	if (GetAllocState(L).InstructionsLeft <= 0)
	{
		return lua_error(L);
	}
	lua_pushboolean(L, 0);
	lua_insert(L, -2);
	return 2;
}

struct FLibrary
{
	const char* Name;
	lua_CFunction Open;
};

constexpr FLibrary SandboxLibraries[] = {
    {"_G", luaopen_base},       {"coroutine", luaopen_coroutine}, {"table", luaopen_table},
    {"string", luaopen_string}, {"utf8", luaopen_utf8},           {"math", luaopen_math},
};

// print goes too: the script interface installs its own.
constexpr const char* RemovedGlobals[] = {"dofile", "loadfile", "load", "collectgarbage", "xpcall", "warn", "print"};

// Scripts get coroutines only through coroutine.wrap.
constexpr const char* RemovedCoroutineFunctions[] = {"create", "resume", "status", "running", "close"};

void RemoveField(lua_State* L, const char* Table, const char* Field)
{
	lua_getglobal(L, Table);
	lua_pushnil(L);
	lua_setfield(L, -2, Field);
	lua_pop(L, 1);
}
} // namespace

int OpenSandbox(lua_State* L)
{
	for (const FLibrary& Library : SandboxLibraries)
	{
		luaL_requiref(L, Library.Name, Library.Open, 1);
		lua_pop(L, 1);
	}
	for (const char* Name : RemovedGlobals)
	{
		lua_pushnil(L);
		lua_setglobal(L, Name);
	}
	lua_pushcfunction(L, SafePCall);
	lua_setglobal(L, "pcall");
	RemoveField(L, "string", "dump");
	for (const char* Name : RemovedCoroutineFunctions)
	{
		RemoveField(L, "coroutine", Name);
	}
	return 0;
}
