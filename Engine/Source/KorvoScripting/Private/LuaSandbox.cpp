#include "LuaSandbox.h"

#include "KorvoScripting/LuaState.h"

#include "LuaLibraryBudget.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdlib>
#include <limits>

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
	// Building large values in the virtual machine ('..' on long strings) is one instruction
	// however many bytes it copies: growth is charged too. The allocator cannot raise, so when
	// this spends the budget the running thread's hook is made to run at its next instruction.
	if (NewSize > Old)
	{
		const bool bHadBudget = Alloc.InstructionsLeft > 0;
		Alloc.InstructionsLeft -= static_cast<std::int64_t>((NewSize - Old) / AllocatedBytesPerInstruction);
		if (bHadBudget && Alloc.InstructionsLeft <= 0 && Alloc.RunningThread != nullptr)
		{
			lua_sethook(Alloc.RunningThread, BudgetHook, LUA_MASKCOUNT, 1);
		}
	}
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
	ChargeBudget(L, lua_gethookcount(L));
}

void ChargeBudget(lua_State* L, std::int64_t Instructions)
{
	FAllocState& Alloc = GetAllocState(L);
	Alloc.InstructionsLeft = Instructions >= Alloc.InstructionsLeft ? std::min<std::int64_t>(Alloc.InstructionsLeft, 0)
	                                                                : Alloc.InstructionsLeft - Instructions;
	if (Alloc.InstructionsLeft <= 0)
	{
		luaL_error(L, "script exceeded the instruction budget");
	}
}

std::int64_t PriceBytes(std::uint64_t Bytes)
{
	const std::uint64_t Price = Bytes / BytesPerInstruction + 1;
	return Price > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
	           ? std::numeric_limits<std::int64_t>::max()
	           : static_cast<std::int64_t>(Price);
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

// The script-visible setmetatable, refusing a metatable with a "__gc" field: Lua runs
// finalizers with hooks off, outside any budget, in the middle of a frame or when the state
// closes, so a looping one would hang the host. Lua marks an object for finalization only
// when its metatable has the field at this point, so checking here is enough.
int SafeSetMetatable(lua_State* L)
{
	const int MetatableType = lua_type(L, 2);
	luaL_checktype(L, 1, LUA_TTABLE);
	luaL_argexpected(L, MetatableType == LUA_TNIL || MetatableType == LUA_TTABLE, 2, "nil or table");
	if (MetatableType == LUA_TTABLE)
	{
		lua_pushliteral(L, "__gc");
		if (lua_rawget(L, 2) != LUA_TNIL)
		{
			return luaL_argerror(L, 2, "a metatable with a __gc field is not allowed, finalizers cannot be bounded");
		}
		lua_pop(L, 1);
	}
	if (luaL_getmetafield(L, 1, "__metatable") != LUA_TNIL)
	{
		return luaL_error(L, "cannot change a protected metatable");
	}
	lua_settop(L, 2);
	lua_setmetatable(L, 1);
	return 1;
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
	lua_pushcfunction(L, SafeSetMetatable);
	lua_setglobal(L, "setmetatable");
	RemoveField(L, "string", "dump");
	for (const char* Name : RemovedCoroutineFunctions)
	{
		RemoveField(L, "coroutine", Name);
	}
	InstallBudgetedFunctions(L);
	return 0;
}
