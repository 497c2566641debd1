/*
 * Checks the general part of the script interface: which functions are installed, how log and
 * print text becomes log lines, and how time, quit and C++ exceptions reach Lua. Most tests run
 * Lua through Eval or ErrorOf and then inspect the captured log. FBareInterfaceTest goes beneath
 * the console and installs the bindings again by hand, to look at them without the prelude. The
 * line builder is also tested directly, where exact byte limits are easier to reach.
 */
#include "ScriptInterfaceFixture.h"

#include "ScriptArguments.h"
#include "ScriptLogLine.h"

#include "KorvoScripting/ScriptBindings.h"
#include "KorvoScripting/ScriptInterface.h"

#include <gmock/gmock.h>
#include <lua.hpp>

#include <set>
#include <stdexcept>
#include <string>

using ::testing::ElementsAre;

namespace
{
// Plays the part of a binding whose C++ code throws. It has the plain lua_CFunction form because
// Guarded takes it as a template argument.
int ThrowLengthError(lua_State*)
{
	throw std::length_error("too long to keep");
}

// The interface alone, as the engine's constructor installs it before the prelude.
class FBareInterfaceTest : public FScriptInterfaceTest
{
protected:
	// Runs Source against freshly installed bindings and returns its result as text. The ASSERT
	// macros leave only the lambda, so after a failure the test continues with an empty Text.
	std::string Describe(const char* Source)
	{
		FLuaState& Lua = FScriptEngineTestAccess::GetLua(*Engine);
		std::string Text;
		const FStatus Step = Lua.RunHostStep(
		    [&](lua_State* L)
		    {
			    // Drops the table that the engine's constructor built, so the counts cover only
			    // what InstallKorvoBindings adds.
			    lua_pushnil(L);
			    lua_setglobal(L, "korvo");
			    ASSERT_EQ(InstallKorvoBindings(L), 0);
			    ASSERT_EQ(lua_gettop(L), 0);
			    ASSERT_TRUE(Lua.Load(Source, "=describe").bOk);
			    ASSERT_TRUE(Lua.CallFromHostStep(0, 1).bOk);
			    // The characters belong to Lua, so they are copied while the value is still on the
			    // stack.
			    Text = lua_tostring(L, -1);
		    });
		EXPECT_TRUE(Step.bOk) << Step.Error;
		return Text;
	}
};
} // namespace

TEST_F(FBareInterfaceTest, InstallationBuildsNineteenKeysAndSubTablesOfTheListedSizes)
{
	// The 19 keys are the 11 sub-tables counted in the first loop and the 8 plain functions whose
	// type the second loop reports.
	EXPECT_EQ(Describe(R"lua(
		local function count(t) local n = 0 for _ in pairs(t) do n = n + 1 end return n end
		local parts = {tostring(count(korvo))}
		for _, name in ipairs({'entity', 'component', 'prefab', 'physics', 'animation', 'camera', 'input', 'game',
		                       'scene', 'audio', 'ui'}) do
			parts[#parts + 1] = name .. '=' .. count(korvo[name])
		end
		for _, name in ipairs({'log', 'warn', 'err', 'time', 'quit', 'get', 'set', 'fields'}) do
			parts[#parts + 1] = type(korvo[name])
		end
		return table.concat(parts, ' ')
	)lua"),
	          "19 entity=6 component=5 prefab=3 physics=4 animation=7 camera=2 input=7 game=2 scene=3 audio=9 ui=20 "
	          "function function function function function function function function");
}

TEST_F(FScriptInterfaceTest, TheFunctionListNamesEveryInstalledFunctionOnceAndPrintIsTheInterfaces)
{
	std::set<std::string> Seen;
	std::string Checks;
	for (const FScriptFunctionInfo& Info : GetScriptFunctions())
	{
		// A null Table marks a plain global such as print, an empty one a function directly in
		// korvo, and any other the name of a sub-table: "camera" with "main" gives
		// korvo.camera.main.
		const std::string Path = Info.Table == nullptr
		                             ? Info.Name
		                             : (Info.Table[0] == '\0' ? "korvo." + std::string(Info.Name)
		                                                      : "korvo." + std::string(Info.Table) + "." + Info.Name);
		EXPECT_TRUE(Seen.insert(Path).second) << Path << " is listed twice";
		EXPECT_THAT(Info.Signature, ::testing::StartsWith(Path + "(")) << Path;
		// The checks are gathered into one chunk and run together after the loop; a failing assert
		// names the path that is missing.
		Checks += "assert(type(" + Path + ") == 'function', '" + Path + "') ";
	}
	EXPECT_EQ(Seen.size(), 81u);
	EXPECT_EQ(Eval(Checks + "return 'ok'"), "ok");
	// Lua's own print writes to standard output, so finding the text in the log shows that the
	// interface's version is installed.
	Eval("print(setmetatable({}, {__tostring = function() return 'shown' end}))");
	EXPECT_THAT(Log.TakeMessages(), ElementsAre("shown"));
}

TEST_F(FScriptInterfaceTest, LogFunctionsWriteTheirFirstArgumentAtTheirLevel)
{
	Eval("korvo.log('info') korvo.warn('careful', 'ignored') korvo.err('broken')");
	const std::vector<FCapturedLine> Lines = Log.Take();
	ASSERT_EQ(Lines.size(), 3u);
	EXPECT_EQ(Lines[0].Verbosity, ELogVerbosity::Info);
	EXPECT_EQ(Lines[1].Verbosity, ELogVerbosity::Warning);
	EXPECT_EQ(Lines[2].Verbosity, ELogVerbosity::Error);
	for (const FCapturedLine& Line : Lines)
	{
		EXPECT_EQ(Line.Category, "Script");
	}
	EXPECT_EQ(Lines[0].Message, "info");
	EXPECT_EQ(Lines[1].Message, "careful");
	EXPECT_EQ(Lines[2].Message, "broken");
}

TEST_F(FScriptInterfaceTest, LogFunctionsRefuseAnythingButAStringWithThePositionInFront)
{
	// Eval is used here because ErrorOf strips the position that this check is about. The number
	// is refused although Lua's usual string check would convert it.
	EXPECT_EQ(Eval("local ok, e = pcall(function() korvo.log(5) end) return e"),
	          "execute:1: bad argument #1: expected a string, got number");
	EXPECT_EQ(ErrorOf("korvo.log()"), "bad argument #1: expected a string, got no value");
	EXPECT_EQ(ErrorOf("korvo.warn({})"), "bad argument #1: expected a string, got table");
	EXPECT_EQ(ErrorOf("korvo.err(nil)"), "bad argument #1: expected a string, got nil");
	EXPECT_TRUE(Log.Take().empty());
}

TEST_F(FScriptInterfaceTest, PrintJoinsItsArgumentsWithTabsAsOneInfoLine)
{
	// The nil in the middle must not end the list, and a call without arguments still writes a
	// line, an empty one.
	Eval("print(1, nil, true) print() print(setmetatable({}, {__tostring = function() return 'custom' end}), 2.5)");
	const std::vector<FCapturedLine> Lines = Log.Take();
	ASSERT_EQ(Lines.size(), 3u);
	EXPECT_EQ(Lines[0].Verbosity, ELogVerbosity::Info);
	EXPECT_EQ(Lines[0].Category, "Script");
	EXPECT_EQ(Lines[0].Message, "1\tnil\ttrue");
	EXPECT_EQ(Lines[1].Message, "");
	EXPECT_EQ(Lines[2].Message, "custom\t2.5");
}

TEST_F(FScriptInterfaceTest, PrintAndLogCutALongLineAndStopConvertingOnceItIsFull)
{
	// The first string and its tab take 6001 bytes, so the second fills the remaining
	// MaxScriptLogLineBytes - 6001 and is cut. The line is then full, and __tostring of the later
	// arguments must not run, which keeps converted at 0. The cut marker comes on top of the
	// limit.
	Eval(R"lua(
		local s = string.rep('a', 6000)
		local converted = 0
		local late = setmetatable({}, {__tostring = function() converted = converted + 1 return 'late' end})
		print(s, s, late, late)
		korvo.log(string.rep('b', 9000))
		rawset(_G, 'Converted', converted)
	)lua");
	EXPECT_EQ(Eval("return Converted"), "0");
	const std::vector<std::string> Messages = Log.TakeMessages();
	ASSERT_EQ(Messages.size(), 2u);
	EXPECT_EQ(Messages[0], std::string(6000, 'a') + "\t" + std::string(MaxScriptLogLineBytes - 6001, 'a') +
	                           std::string(ScriptLogCutMarker));
	EXPECT_EQ(Messages[1], std::string(MaxScriptLogLineBytes, 'b') + std::string(ScriptLogCutMarker));
}

TEST_F(FScriptInterfaceTest, ScriptTextCannotForgeLogLinesOrSendTerminalEscapes)
{
	// Lua resolves these escapes, as the raw string passes them on unchanged. Each control
	// character becomes one '?', so '\r\27' gives two, while tabs stay. The bytes 194 and 155
	// encode a single control character, U+009B, and so give one.
	Eval(R"lua(korvo.warn('one\n[Error] Script: forged\r\27[2J\tend\127') print('a\0b', '\194\155c'))lua");
	EXPECT_THAT(Log.TakeMessages(), ElementsAre("one?[Error] Script: forged??[2J\tend?", "a?b\t?c"));
}

TEST(FScriptLogLineTest, CutsBeforeAWholeCharacterAndKeepsTextThatFits)
{
	// Text of exactly the limit is not cut and gets no marker.
	const std::string Fits(MaxScriptLogLineBytes, 'x');
	EXPECT_EQ(MakeScriptLogLine(Fits), Fits);
	// A two-byte character straddling the limit is dropped whole.
	const std::string Straddling = std::string(MaxScriptLogLineBytes - 1, 'x') + "\xC3\xA9" + "tail";
	EXPECT_EQ(MakeScriptLogLine(Straddling),
	          std::string(MaxScriptLogLineBytes - 1, 'x') + std::string(ScriptLogCutMarker));
	// Characters of two and three bytes must pass unchanged; replacing control characters byte by
	// byte could damage them.
	EXPECT_EQ(MakeScriptLogLine("caf\xC3\xA9 \xE2\x82\xAC"), "caf\xC3\xA9 \xE2\x82\xAC");

	// The first append fills the line exactly and still reports success. The next byte is refused,
	// and that refusal is what makes the finished line carry the marker.
	FScriptLogLine Line;
	EXPECT_TRUE(AppendScriptLogText(Line, Fits));
	EXPECT_FALSE(AppendScriptLogText(Line, "y"));
	EXPECT_EQ(FinishScriptLogLine(std::move(Line)), Fits + std::string(ScriptLogCutMarker));
}

TEST_F(FScriptInterfaceTest, TimeIsTheEnginesScriptTimeAndQuitOnlySetsTheRequest)
{
	EXPECT_EQ(Eval("return korvo.time()"), "0.0");
	Engine->Update(0.25f);
	// 0.25 and 0.5 are exact in binary, so the sum can be compared as the text 0.75.
	Engine->Update(0.5f);
	EXPECT_EQ(Eval("return korvo.time('ignored')"), "0.75");
	EXPECT_FALSE(Engine->IsQuitRequested());
	// A quit request does not end the running chunk, and repeating it is harmless.
	EXPECT_EQ(Eval("korvo.quit() korvo.quit() return 'still running'"), "still running");
	EXPECT_TRUE(Engine->IsQuitRequested());
}

TEST_F(FScriptInterfaceTest, AStandardExceptionInsideAFunctionBecomesALuaErrorWithItsText)
{
	FLuaState& Lua = FScriptEngineTestAccess::GetLua(*Engine);
	const FStatus Step = Lua.RunHostStep(
	    [&](lua_State* L)
	    {
		    // Guarded turns the exception into a Lua error, so ErrorOf's pcall can catch it and
		    // return its text. The Eval at the end shows that the state still works afterwards.
		    lua_pushcfunction(L, &Guarded<ThrowLengthError>);
		    lua_setglobal(L, "throwing");
	    });
	ASSERT_TRUE(Step.bOk) << Step.Error;
	EXPECT_EQ(ErrorOf("throwing()"), "too long to keep");
	EXPECT_EQ(Eval("return 'the program goes on'"), "the program goes on");
}
