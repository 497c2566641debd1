/*
 * Checks that scripts run through FLuaState cannot reach the removed functions, load byte code,
 * outrun the instruction budget or grow past the memory cap, and that the state still works after
 * such failures. FSandboxTest gives each test a fresh state, and its Evaluate loads a chunk, calls
 * it and folds the result or the failure into one string, so most tests just compare text. Two
 * parameterized suites build on it: one takes a name that must be missing, the other a script that
 * tries to swallow the budget error. The last test drives the state from host code instead of a
 * script.
 */
#include "KorvoScripting/LuaState.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <string>

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace
{
// Matched as a substring, because the reported failure also carries a traceback.
constexpr const char* BudgetMessage = "script exceeded the instruction budget";

class FSandboxTest : public ::testing::Test
{
protected:
	// 1u << 20 is 1,048,576 bytes, so one 2 MiB string is already too large for the state.
	static constexpr std::uint64_t MemoryCap = 1u << 20;

	// A fatal failure in SetUp keeps the test body from running, so the bodies can use Lua without
	// a null check.
	void SetUp() override
	{
		Lua = FLuaState::Create(FLuaLimits{MemoryCap, 100'000});
		ASSERT_NE(Lua, nullptr);
	}

	// The chunk's single result as text, or "error: " and the failure message.
	std::string Evaluate(std::string_view Source)
	{
		FStatus Loaded = Lua->Load(Source, "=sandbox");
		if (!Loaded)
		{
			return "error: " + Loaded.Error;
		}
		FStatus Called = Lua->PCall(0, 1);
		if (!Called)
		{
			return "error: " + Called.Error;
		}
		lua_State* L = Lua->Get();
		// Only a real string is returned as text; any other value gives its type name, so a number
		// 3 reads as "number". That is why the scripts wrap numbers and booleans in tostring. The
		// text is copied before the pop, after which Lua may free the string.
		std::string Text = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : luaL_typename(L, -1);
		lua_pop(L, 1);
		return Text;
	}

	std::unique_ptr<FLuaState> Lua;
};

class FRemovedNameTest : public FSandboxTest, public ::testing::WithParamInterface<const char*>
{
};

struct FBudgetEscape
{
	// Becomes the suffix of the test name, so it may hold only letters, digits and underscores.
	const char* Name;
	const char* Source;
	// What the failed host call reports; a close handler may replace the error it closes on.
	const char* Reported = BudgetMessage;
};

// GoogleTest finds this overload by argument type and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const FBudgetEscape& Case, std::ostream* Stream)
{
	*Stream << Case.Name;
}

class FBudgetEscapeTest : public FSandboxTest, public ::testing::WithParamInterface<FBudgetEscape>
{
};
} // namespace

TEST_P(FRemovedNameTest, IsAbsent)
{
	// For a dotted name such as string.dump the library table itself must exist, since indexing a
	// nil global would give an error text instead of "nil".
	EXPECT_EQ(Evaluate(fmt::format("return type({})", GetParam())), "nil");
}

INSTANTIATE_TEST_SUITE_P(Sandbox, FRemovedNameTest,
                         ::testing::Values("load", "dofile", "loadfile", "collectgarbage", "xpcall", "warn", "print",
                                           "string.dump", "io", "os", "package", "require", "debug", "coroutine.create",
                                           "coroutine.resume", "coroutine.status", "coroutine.running",
                                           "coroutine.close"),
                         [](const ::testing::TestParamInfo<const char*>& Info)
                         {
	                         std::string Name = Info.param;
	                         // GoogleTest does not accept dots in test names: "string.dump"
	                         // becomes "string_dump".
	                         std::replace(Name.begin(), Name.end(), '.', '_');
	                         return Name;
                         });

TEST_F(FSandboxTest, SafeLibrariesWork)
{
	EXPECT_EQ(Evaluate("return string.format('%d-%s', 3, ('ab'):upper())"), "3-AB");
	EXPECT_EQ(Evaluate("local t = {3, 1, 2} table.sort(t) return table.concat(t, ',')"), "1,2,3");
	EXPECT_EQ(Evaluate("return utf8.char(72, 105)"), "Hi");
	// math.floor gives an integer, hence "2" and not "2.0".
	EXPECT_EQ(Evaluate("return tostring(math.floor(2.5))"), "2");
	// The first f() resumes up to the yield and gives 'a'; the second runs on to the return and
	// gives 'b'.
	EXPECT_EQ(Evaluate("local f = coroutine.wrap(function() coroutine.yield('a') return 'b' end) return f() .. f()"),
	          "ab");
}

TEST_F(FSandboxTest, ByteCodeIsRefused)
{
	// The leading escape byte is what marks a chunk as binary for Lua, and mode 't' admits text
	// only.
	EXPECT_EQ(Evaluate("\x1bLua\x54"), "error: attempt to load a binary chunk (mode is 't')");
}

TEST_F(FSandboxTest, EndlessLoopFailsWithTheBudgetAndTheNextCallRuns)
{
	const std::string Failed = Evaluate("while true do end");
	EXPECT_THAT(Failed, HasSubstr(BudgetMessage));
	EXPECT_THAT(Failed, HasSubstr("\nstack traceback:\n"));
	// The sum is 10000 * 10001 / 2 = 50005000. The loop needs tens of thousands of instructions,
	// so it passes only if the budget spent by the endless loop is renewed for the next call.
	EXPECT_EQ(Evaluate("local n = 0 for i = 1, 10000 do n = n + i end return tostring(n)"), "50005000");
}

TEST_F(FSandboxTest, PCallCatchesOrdinaryErrorsAndChecksItsArgument)
{
	// error adds a position only when a Lua function called it; here pcall calls it directly, so
	// the message is the bare 'boom'.
	EXPECT_EQ(Evaluate("local ok, e = pcall(error, 'boom') return tostring(ok) .. ' ' .. e"), "false boom");
	EXPECT_EQ(Evaluate("local ok, a, b = pcall(function(x) return x, 2 end, 1) return tostring(ok) .. a .. b"),
	          "true12");
	// A nil argument is a value that cannot be called, so pcall returns false. With no argument at
	// all, as below, pcall itself raises.
	EXPECT_EQ(Evaluate("local ok = pcall(nil) return tostring(ok)"), "false");
	EXPECT_EQ(Evaluate("pcall()"), "error: sandbox:1: bad argument #1 to 'pcall' (value expected)\nstack traceback:\n"
	                               "\t[C]: in function 'pcall'\n\tsandbox:1: in main chunk");
}

TEST_P(FBudgetEscapeTest, CannotCatchTheBudget)
{
	// Had the script's own pcall caught the budget error, the chunk would have gone on to return
	// 'escaped', without the "error: " prefix.
	const std::string Result = Evaluate(GetParam().Source);
	EXPECT_THAT(Result, StartsWith("error: "));
	EXPECT_THAT(Result, HasSubstr(GetParam().Reported));
	EXPECT_EQ(Evaluate("return 'usable'"), "usable");
}

// NestedPCall needs both levels to pass the error on, or the outer pcall would report success.
// LoopingCloseHandler starts from an ordinary error and spends the budget while unwinding. In
// CloseHandlerReplacingTheError the handler swaps the budget error for an object that reads
// 'fine'; the host then reports "fine", but the call must still fail. In
// ErrorObjectRaisedToTheHost the loop sits in __tostring, so the budget must still apply while the
// error value is being turned into text.
INSTANTIATE_TEST_SUITE_P(
    Sandbox, FBudgetEscapeTest,
    ::testing::Values(
        FBudgetEscape{"PCall", "local ok = pcall(function() while true do end end) return 'escaped'"},
        FBudgetEscape{"NestedPCall", "local ok = pcall(pcall, function() while true do end end) return 'escaped'"},
        FBudgetEscape{"InsideCoroutine", "return coroutine.wrap(function() "
                                         "local ok = pcall(function() while true do end end) return 'escaped' end)()"},
        FBudgetEscape{"AroundCoroutine",
                      "local ok = pcall(coroutine.wrap(function() while true do end end)) return 'escaped'"},
        FBudgetEscape{"CloseHandler", "local ok = pcall(function() "
                                      "local guard <close> = setmetatable({}, {__close = function() end}) "
                                      "while true do end end) return 'escaped'"},
        FBudgetEscape{"LoopingCloseHandler",
                      "local ok = pcall(function() "
                      "local guard <close> = setmetatable({}, {__close = function() while true do end end}) "
                      "error('first') end) return 'escaped'"},
        FBudgetEscape{"CloseHandlerReplacingTheError",
                      "local ok = pcall(function() local guard <close> = setmetatable({}, {__close = function() "
                      "error(setmetatable({}, {__tostring = function() return 'fine' end})) end}) "
                      "while true do end end) return 'escaped'",
                      "fine"},
        FBudgetEscape{"ErrorObjectToString",
                      "local e = setmetatable({}, {__tostring = function() while true do end end}) "
                      "local ok, caught = pcall(error, e) return tostring(caught)"},
        FBudgetEscape{"ErrorObjectRaisedToTheHost",
                      "error(setmetatable({}, {__tostring = function() while true do end end}))"}),
    [](const ::testing::TestParamInfo<FBudgetEscape>& Info) { return std::string(Info.param.Name); });

TEST_F(FSandboxTest, FillingMemoryFailsWithinTheCapAndTheStateStaysUsable)
{
	const char* Fillers[] = {
	    "local t = {} for i = 1, 1e7 do t[i] = i end",
	    "return string.rep('x', 2 * 1024 * 1024)",
	    "local t = {} for i = 1, 1e7 do t[#t + 1] = tostring(i) .. 'padding' end",
	};
	for (const char* Filler : Fillers)
	{
		// A new state for each filler keeps one from affecting the next, and the larger budget
		// lets memory run out before instructions do.
		FSandboxTest::Lua = FLuaState::Create(FLuaLimits{MemoryCap, 50'000'000});
		ASSERT_NE(Lua, nullptr);
		EXPECT_THAT(Evaluate(Filler), StartsWith("error: not enough memory")) << Filler;
		EXPECT_LE(Lua->GetMemoryUsed(), MemoryCap) << Filler;
		// Building a new string needs an allocation, so this fails if the memory taken by the
		// filler cannot be reclaimed.
		EXPECT_EQ(Evaluate("return ('ok'):rep(3)"), "okokok") << Filler;
	}
}

TEST_F(FSandboxTest, ScriptsCatchMemoryErrorsWithPCall)
{
	// 4 MiB cannot fit under the 1 MiB cap. Unlike the budget error, this one may be caught, and
	// the script goes on.
	EXPECT_EQ(Evaluate("local ok, e = pcall(string.rep, 'x', 4 * 1024 * 1024) return tostring(ok) .. ' ' .. e"),
	          "false not enough memory");
}

TEST_F(FSandboxTest, HostStepOutOfMemoryIsAStatusNotAPanic)
{
	// Two strings of 800,000 bytes make 1,600,000, above the cap, so the chunk has to fail. keep
	// is a global, so whatever it was given stays reachable during the host step.
	ASSERT_THAT(Evaluate("keep = {('x'):rep(800000)} keep[2] = ('y'):rep(800000)"),
	            StartsWith("error: not enough memory"));
	const FStatus Status = Lua->RunHostStep(
	    [](lua_State* L)
	    {
		    // Each round leaves the stack level: the table is popped at once and becomes garbage,
		    // and lua_setglobal pops the string. The globals "0", "1", "2" and so on stay
		    // reachable, so collecting garbage cannot save the loop from hitting the cap.
		    for (int Index = 0; Index < 100000; ++Index)
		    {
			    lua_createtable(L, 64, 0);
			    lua_pop(L, 1);
			    lua_pushfstring(L, "%d", Index);
			    lua_setglobal(L, lua_tostring(L, -1));
		    }
	    });
	EXPECT_THAT(Status.Error, StartsWith("not enough memory"));
	EXPECT_LE(Lua->GetMemoryUsed(), MemoryCap);
}
