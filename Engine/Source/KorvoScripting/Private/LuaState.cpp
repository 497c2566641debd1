/*
 * Wraps one Lua state so that host code reaches scripts through protected calls with a memory
 * limit and an instruction budget. Create opens the sandbox libraries under those limits; Load
 * then leaves a compiled function on the stack, and PCall refills the budget, runs the function
 * and turns a Lua error into a failed FStatus. Host work travels the same road: RunHostStepErased
 * passes a pointer to its step through Lua to RunHostStepNative, and a step that needs to call Lua
 * again uses CallFromHostStep, because PCall refuses to nest.
 */
#include "KorvoScripting/LuaState.h"

#include "LuaSandbox.h"

#include "KorvoCore/Assert.h"
#include "KorvoCore/Log.h"

#include <fmt/format.h>
#include <lua.hpp>

#include <exception>
#include <string>

struct FLuaState::FImpl
{
	// Lua keeps a pointer to this account as its allocator data, so it must stay at one address
	// and outlive lua_close.
	FAllocState Alloc;
	lua_State* State = nullptr;
	bool bInCall = false;
};

namespace
{
int MessageHandler(lua_State* L)
{
	const char* Message = nullptr;
	const int Type = lua_type(L, 1);
	if (Type == LUA_TSTRING || Type == LUA_TNUMBER)
	{
		Message = lua_tostring(L, 1);
	}
	else if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING)
	{
		// The text from __tostring becomes the error message as it stands, without a traceback.
		return 1;
	}
	else
	{
		Message = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
	}
	// Level 1 starts the trace at the function that raised the error; level 0 would be this
	// handler.
	luaL_traceback(L, L, Message, 1);
	return 1;
}

// Reads an error value without converting it in place: a conversion allocates, and this runs
// outside any protected call.
std::string ReadErrorText(lua_State* L, int Index, const char* Fallback)
{
	std::size_t Length = 0;
	switch (lua_type(L, Index))
	{
	case LUA_TSTRING:
	{
		const char* Text = lua_tolstring(L, Index, &Length);
		return std::string(Text, Length);
	}
	case LUA_TNUMBER:
		if (lua_isinteger(L, Index))
		{
			return fmt::format("{}", lua_tointeger(L, Index));
		}
		return fmt::format("{}", lua_tonumber(L, Index));
	default:
		return Fallback;
	}
}

// Every host manipulation runs protected; reaching this is a bug in the host, not a script.
int Panic(lua_State* L)
{
	FAssert::Fail(FAssertFailure{
	    "protected call", __FILE__, __LINE__,
	    fmt::format("Lua raised an error outside a protected call: {}", ReadErrorText(L, -1, "(no message)"))});
}

struct FHostStepCall
{
	void* Context = nullptr;
	void (*Step)(void*, lua_State*) = nullptr;
};

int RunHostStepNative(lua_State* L)
{
	// Copied before the stack is cleared, so the step starts with an empty stack and nothing
	// depends on the argument slot any more.
	const FHostStepCall Call = *static_cast<const FHostStepCall*>(lua_touserdata(L, 1));
	lua_settop(L, 0);
	std::string Failure;
	try
	{
		Call.Step(Call.Context, L);
		return 0;
	}
	catch (const std::exception& Exception)
	{
		Failure = Exception.what();
	}
	return luaL_error(L, "%s", Failure.c_str());
}
} // namespace

std::unique_ptr<FLuaState> FLuaState::Create(const FLuaLimits& Limits)
{
	CORE_CHECK(Limits.MaxMemoryBytes >= MinMemoryLimit, "A Lua state needs at least {} bytes of memory",
	           MinMemoryLimit);
	// The count hook fires once per HookInterval instructions, so a smaller budget would be finer
	// than the hook can measure.
	CORE_CHECK(Limits.MaxInstructionsPerCall >= HookInterval, "The instruction budget must be at least {}",
	           HookInterval);

	auto Impl = std::make_unique<FImpl>();
	Impl->Alloc.MaxBytes = Limits.MaxMemoryBytes;
	Impl->Alloc.InstructionBudget = Limits.MaxInstructionsPerCall;
	Impl->Alloc.InstructionsLeft = Limits.MaxInstructionsPerCall;
	Impl->State = lua_newstate(AllocateCounted, &Impl->Alloc);
	if (Impl->State == nullptr)
	{
		FLog::Write(ELogVerbosity::Error, "Script", "Could not create a Lua state");
		return nullptr;
	}

	// From here the destructor closes the state, so the failure return below needs no cleanup of
	// its own.
	std::unique_ptr<FLuaState> Lua(new FLuaState(std::move(Impl)));
	lua_atpanic(Lua->State, Panic);
	lua_sethook(Lua->State, BudgetHook, LUA_MASKCOUNT, HookInterval);
	Lua->Impl->Alloc.RunningThread = Lua->State;
	Lua->SetUserData(nullptr);
	if (!Lua->CallNative(OpenSandbox))
	{
		FLog::Write(ELogVerbosity::Error, "Script", "Could not open the Lua libraries within the memory limit");
		return nullptr;
	}
	return Lua;
}

// InImpl is already moved from when State is set, so State reads the member Impl, which must be
// declared first in the class.
FLuaState::FLuaState(std::unique_ptr<FImpl> InImpl) : Impl(std::move(InImpl)), State(Impl->State) {}

FLuaState::~FLuaState()
{
	if (Impl->State != nullptr)
	{
		lua_close(Impl->State);
	}
}

FStatus FLuaState::Load(std::string_view Source, const char* ChunkName)
{
	// Mode "t" accepts source text and refuses precompiled chunks. Success leaves the function on
	// the stack; failure leaves the stack as it was.
	if (luaL_loadbufferx(State, Source.data(), Source.size(), ChunkName, "t") != LUA_OK)
	{
		std::string Message = ReadErrorText(State, -1, "could not compile the script");
		lua_pop(State, 1);
		return FStatus::Failure(std::move(Message));
	}
	return FStatus::Success();
}

void FLuaState::RefillBudget()
{
	Impl->Alloc.InstructionsLeft = Impl->Alloc.InstructionBudget;
	// An allocation that spent the last call's budget left the hook running every instruction.
	lua_sethook(State, BudgetHook, LUA_MASKCOUNT, HookInterval);
}

FStatus FLuaState::CallWithHandler(int ArgumentCount, int ResultCount)
{
	// Base is the slot of the function. With a function in slot 1 and two arguments the top is 3,
	// so Base is 3 - 2 = 1; the handler goes in there and moves the function to slot 2.
	const int Base = lua_gettop(State) - ArgumentCount;
	lua_pushcfunction(State, MessageHandler);
	lua_insert(State, Base);
	const int Result = lua_pcall(State, ArgumentCount, ResultCount, Base);
	// The handler lies below the results or the error value, so it is taken out by index, not
	// popped.
	lua_remove(State, Base);
	if (Result != LUA_OK)
	{
		std::string Message = ReadErrorText(State, -1, "unknown script error");
		lua_pop(State, 1);
		return FStatus::Failure(std::move(Message));
	}
	return FStatus::Success();
}

FStatus FLuaState::PCall(int ArgumentCount, int ResultCount)
{
	CORE_CHECK(!Impl->bInCall, "FLuaState::PCall is not re-entrant");
	Impl->bInCall = true;
	RefillBudget();
	FStatus Status = CallWithHandler(ArgumentCount, ResultCount);
	Impl->bInCall = false;
	return Status;
}

FStatus FLuaState::CallFromHostStep(int ArgumentCount, int ResultCount)
{
	CORE_CHECK(Impl->bInCall, "FLuaState::CallFromHostStep runs only inside a host step");
	// The nested call gets a full budget, and the outer call continues with whatever it leaves.
	RefillBudget();
	return CallWithHandler(ArgumentCount, ResultCount);
}

FStatus FLuaState::DoString(std::string_view Source, const char* ChunkName)
{
	FStatus Loaded = Load(Source, ChunkName);
	if (!Loaded)
	{
		return Loaded;
	}
	return PCall(0, 0);
}

FStatus FLuaState::CallNative(FNativeFunction Function)
{
	lua_pushcfunction(State, Function);
	return PCall(0, 0);
}

FStatus FLuaState::RunHostStepErased(void* Context, FErasedStep Step)
{
	// Call lives in this frame and Lua holds just its address; that works because PCall returns
	// before the frame ends.
	FHostStepCall Call{Context, Step};
	lua_pushcfunction(State, RunHostStepNative);
	lua_pushlightuserdata(State, &Call);
	return PCall(1, 0);
}

std::uint64_t FLuaState::GetMemoryUsed() const
{
	return Impl->Alloc.UsedBytes;
}

void FLuaState::SetUserData(void* Pointer)
{
	*static_cast<void**>(lua_getextraspace(State)) = Pointer;
}

// Lua copies the main thread's extra space into each new coroutine, so L may be a coroutine
// created after SetUserData.
void* FLuaState::GetUserData(lua_State* L)
{
	return *static_cast<void**>(lua_getextraspace(L));
}
