/*
 * Tests the contract of FLuaState towards its host: which limits it accepts, what its calls leave
 * on the Lua stack, and how errors from scripts, native functions and host steps turn into an
 * FStatus. MakeState supplies a state with roomy limits, and Evaluate runs a chunk and gives its
 * value as text. The native helpers at the top receive their object through the state's user data
 * pointer, so a test must call SetUserData before CallNative. The death tests cover misuse that
 * ends the process instead of returning a status.
 */
#include "KorvoScripting/LuaState.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <lua.hpp>

#include <stdexcept>
#include <string>

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace
{
std::unique_ptr<FLuaState> MakeState(std::int64_t Budget = 200'000, std::uint64_t Memory = 4u << 20)
{
	std::unique_ptr<FLuaState> Lua = FLuaState::Create(FLuaLimits{Memory, Budget});
	// ASSERT_NE would not compile here, as it returns without a value; a null state is reported
	// and still handed to the caller.
	EXPECT_NE(Lua, nullptr);
	return Lua;
}

// Runs a chunk that returns one value and gives it as text, or the failure message.
std::string Evaluate(FLuaState& Lua, std::string_view Source)
{
	FStatus Loaded = Lua.Load(Source, "=test");
	if (!Loaded)
	{
		return "load failed: " + Loaded.Error;
	}
	FStatus Called = Lua.PCall(0, 1);
	if (!Called)
	{
		return "call failed: " + Called.Error;
	}
	std::string Text = luaL_tolstring(Lua.Get(), -1, nullptr);
	// luaL_tolstring pushes the text above the original value, so two slots are popped, after the
	// text has been copied.
	lua_pop(Lua.Get(), 2);
	return Text;
}

// Records that its destructor ran. bDestroyed must point to a flag that outlives the probe,
// because the destructor writes through it unconditionally.
struct FDestructorProbe
{
	bool* bDestroyed = nullptr;
	~FDestructorProbe() { *bDestroyed = true; }
};

// Raises a Lua error while two C++ objects are alive. Their destructors run only if the error
// travels as a C++ exception; a longjmp would skip them. The user data must be a bool*.
int RaiseWithLocalObject(lua_State* L)
{
	FDestructorProbe Probe{static_cast<bool*>(FLuaState::GetUserData(L))};
	std::string Owned(64, 'x');
	return luaL_error(L, "raised past %d owned bytes", static_cast<int>(Owned.size()));
}

// Expects the user data to be the running FLuaState. It pushes a valid function first, so the
// nested PCall has something to call and only the re-entry can be refused.
int CallPCallAgain(lua_State* L)
{
	lua_pushcfunction(L, [](lua_State*) { return 0; });
	static_cast<FLuaState*>(FLuaState::GetUserData(L))->PCall(0, 0);
	return 0;
}
} // namespace

TEST(LuaStateDeathTest, LimitsBelowTheMinimumEndTheProcess)
{
	// Each call breaks one limit by one and keeps the other valid, so the expected message can
	// come only from the check under test.
	EXPECT_DEATH(FLuaState::Create(FLuaLimits{MinMemoryLimit - 1, 5'000'000}),
	             "Check failed: Limits.MaxMemoryBytes >= MinMemoryLimit .* A Lua state needs at least 262144 bytes of "
	             "memory");
	EXPECT_DEATH(FLuaState::Create(FLuaLimits{MinMemoryLimit, HookInterval - 1}),
	             "Check failed: Limits.MaxInstructionsPerCall >= HookInterval .* The instruction budget must be at "
	             "least 1000");
}

TEST(LuaStateDeathTest, PCallFromInsideANativeFunctionEndsTheProcess)
{
	std::unique_ptr<FLuaState> Lua = MakeState();
	Lua->SetUserData(Lua.get());
	EXPECT_DEATH(Lua->CallNative(CallPCallAgain), "Check failed: !Impl->bInCall .* FLuaState::PCall is not re-entrant");
}

TEST(LuaStateTests, TheSmallestLimitsAreAccepted)
{
	// Both minimums are inclusive: exactly 262144 bytes and 1000 instructions are enough to create
	// a state and run a small chunk.
	std::unique_ptr<FLuaState> Lua = FLuaState::Create(FLuaLimits{MinMemoryLimit, HookInterval});
	ASSERT_NE(Lua, nullptr);
	EXPECT_EQ(Evaluate(*Lua, "return 1 + 1"), "2");
	EXPECT_LE(Lua->GetMemoryUsed(), MinMemoryLimit);
}

TEST(LuaStateTests, LuaErrorThroughANativeFrameRunsItsDestructors)
{
	std::unique_ptr<FLuaState> Lua = MakeState();
	bool bDestroyed = false;
	Lua->SetUserData(&bDestroyed);
	const FStatus Status = Lua->CallNative(RaiseWithLocalObject);
	EXPECT_FALSE(Status.bOk);
	// The 64 is Owned.size(), formatted before the unwinding. There is no position in front,
	// because the raising function is native and has no line.
	EXPECT_THAT(Status.Error, StartsWith("raised past 64 owned bytes\nstack traceback:\n"));
	EXPECT_TRUE(bDestroyed) << "Lua must be the C++ build, whose errors unwind native frames";
	EXPECT_EQ(lua_gettop(Lua->Get()), 0);
}

TEST(LuaStateTests, LoadLeavesOneFunctionAndRefusesByteCode)
{
	std::unique_ptr<FLuaState> Lua = MakeState();
	lua_State* L = Lua->Get();
	ASSERT_TRUE(Lua->Load("return 7", "=test").bOk);
	EXPECT_EQ(lua_gettop(L), 1);
	EXPECT_TRUE(lua_isfunction(L, 1));
	// Drops the loaded function, so the depth checks below start from zero.
	lua_settop(L, 0);

	const std::string ByteCode = std::string(LUA_SIGNATURE) + "T\x00\x19\x93\r\n\x1a\n";
	const FStatus Binary = Lua->Load(ByteCode, "=binary");
	EXPECT_EQ(Binary.Error, "attempt to load a binary chunk (mode is 't')");
	// A failed Load must not leave its error message behind on the stack.
	EXPECT_EQ(lua_gettop(L), 0);

	// A chunk name starting with '@' is shown as a file name, while '=' has the rest shown as it
	// stands.
	const FStatus Syntax = Lua->Load("return +", "@Broken.lua");
	EXPECT_EQ(Syntax.Error, "Broken.lua:1: unexpected symbol near '+'");
	EXPECT_EQ(lua_gettop(L), 0);
}

TEST(LuaStateTests, ErrorValuesBecomeMessagesWithTracebacks)
{
	std::unique_ptr<FLuaState> Lua = MakeState();
	const FStatus Text = Lua->DoString("error('plain')", "=chunk");
	EXPECT_THAT(Text.Error, StartsWith("chunk:1: plain\nstack traceback:\n\t"));

	// Level 0 leaves out the position, so the number becomes the plain text "42".
	const FStatus Number = Lua->DoString("error(42, 0)", "=chunk");
	EXPECT_THAT(Number.Error, StartsWith("42\nstack traceback:\n"));

	const FStatus Table = Lua->DoString("error({})", "=chunk");
	EXPECT_THAT(Table.Error, StartsWith("(error object is a table value)\nstack traceback:\n"));

	// The text from __tostring is used alone: this comparison is exact and allows no traceback.
	const FStatus Named = Lua->DoString("error(setmetatable({}, {__tostring = function() return 'custom' end}))", "=c");
	EXPECT_EQ(Named.Error, "custom");
	EXPECT_EQ(lua_gettop(Lua->Get()), 0);
}

TEST(LuaStateTests, HostStepErrorsAndCallbackErrorsAreBothStatuses)
{
	std::unique_ptr<FLuaState> Lua = MakeState();
	const FStatus Raised = Lua->RunHostStep([](lua_State* L) { luaL_error(L, "step failed"); });
	EXPECT_THAT(Raised.Error, StartsWith("step failed\nstack traceback:"));
	// A C++ exception thrown by the step is also caught, and its what() text becomes the message.
	const FStatus Thrown = Lua->RunHostStep([](lua_State*) { throw std::length_error("host text too long"); });
	EXPECT_THAT(Thrown.Error, StartsWith("host text too long\nstack traceback:"));

	FStatus Callback;
	const FStatus Outer = Lua->RunHostStep(
	    [&](lua_State* L)
	    {
		    ASSERT_TRUE(Lua->Load("error('inner', 0)", "=inner").bOk);
		    // The failed callback reports through its own status, so the step carries on and
		    // itself succeeds.
		    Callback = Lua->CallFromHostStep(0, 0);
		    lua_pushinteger(L, 5);
	    });
	EXPECT_TRUE(Outer.bOk) << Outer.Error;
	EXPECT_THAT(Callback.Error, StartsWith("inner\nstack traceback:"));
	// The step left the integer 5 behind, so RunHostStep must restore the stack itself.
	EXPECT_EQ(lua_gettop(Lua->Get()), 0);
}

TEST(LuaStateTests, HostPointerReachesCoroutines)
{
	std::unique_ptr<FLuaState> Lua = MakeState();
	int Host = 0;
	Lua->SetUserData(&Host);
	void* SeenInThread = nullptr;
	// lua_newthread returns a separate lua_State, so the lookup has to work from a coroutine's
	// state as well as the main one.
	ASSERT_TRUE(Lua->RunHostStep([&](lua_State* L) { SeenInThread = FLuaState::GetUserData(lua_newthread(L)); }).bOk);
	EXPECT_EQ(SeenInThread, &Host);
}
