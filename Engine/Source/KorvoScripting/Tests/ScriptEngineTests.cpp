/*
 * Drives a real FScriptEngine through loading, reloading, isolation, console use and failure
 * reporting. Module source enters through AddModule, AddScript or files in a temporary folder,
 * MakeScripted binds an entity to a module by name, and Engine->Update then runs the callbacks.
 * Scripts hand results back with rawset(_G, ...), because a plain global assignment stays inside
 * the module's own environment where the console cannot read it. The tests read those values with
 * TakeTrace or Execute, and read failures from the returned status, GetScriptError or the captured
 * log.
 */
#include "KorvoScripting/ScriptEngine.h"

#include "ScriptEngineFixture.h"

#include "KorvoTest/TempFolder.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

TEST_F(FScriptEngineTest, ModuleChunksMustReturnATable)
{
	struct FCase
	{
		const char* Name;
		const char* Source;
		const char* Expected;
	};
	// Expected is empty just for the chunk that loads, so comparing HasScript with bOk below also
	// proves that a rejected module is not registered. A chunk without a return statement is
	// reported as nil, the same as one that returns nil.
	const FCase Cases[] = {
	    {"Empty", "return {}", ""},
	    {"Nothing", "local x = 1", "Script 'Nothing' must end with 'return <table>' (got nil)"},
	    {"Number", "return 5", "Script 'Number' must end with 'return <table>' (got number)"},
	    {"Syntax", "return {", "Script 'Syntax': Syntax.lua:1: unexpected symbol near <eof>"},
	    {"", "return {}", "A script needs a name"},
	};
	for (const FCase& Case : Cases)
	{
		const FStatus Status = Engine->AddScript(Case.Name, Case.Source);
		EXPECT_EQ(Status.Error, Case.Expected) << Case.Name;
		EXPECT_EQ(Engine->HasScript(Case.Name), Status.bOk) << Case.Name;
	}
}

TEST_F(FScriptEngineTest, RunErrorsCarryTheModuleNameAndATraceback)
{
	// This chunk compiles and then raises, so a traceback follows the message; the syntax error in
	// the table above has none. Only the start is compared, which leaves the frames of the
	// traceback open.
	const FStatus Status = Engine->AddScript("Boom", "error('at load')");
	EXPECT_THAT(Status.Error, StartsWith("Script 'Boom': Boom.lua:1: at load\nstack traceback:\n"));
	EXPECT_FALSE(Engine->HasScript("Boom"));
}

TEST_F(FScriptEngineTest, BrokenReloadKeepsTheRunningModuleAndGoodReloadRestartsIt)
{
	AddModule("Counter", R"lua(
		local M = {}
		function M:OnStart() self.count = 0 rawset(_G, 'Trace', {'start'}) end
		function M:OnUpdate() self.count = self.count + 1 rawset(_G, 'Seen', self.count) end
		return M)lua");
	MakeScripted("Counter");
	Engine->Update(0.1f);
	Engine->Update(0.1f);
	EXPECT_EQ(TakeTrace(), "start");

	// Two updates have brought count to 2. The failed reload must leave the instance and its
	// fields alone, so the next update makes Seen 3; a restarted instance would show 1.
	EXPECT_FALSE(Engine->AddScript("Counter", "return {").bOk);
	Engine->Update(0.1f);
	EXPECT_EQ(Engine->Execute("return rawget(_G, 'Seen')").Value, "3") << "the old instance carries on";

	// OnStart reads self.count before anything sets it. An instance carried over from the old
	// module would trace 'restart:3'.
	AddModule("Counter", R"lua(
		local M = {}
		function M:OnStart() rawset(_G, 'Trace', {'restart:' .. tostring(self.count)}) end
		return M)lua");
	Engine->Update(0.1f);
	EXPECT_EQ(TakeTrace(), "restart:nil") << "a fresh instance starts again without the old fields";
}

TEST_F(FScriptEngineTest, ModulesKeepTheirGlobalsApartAndShareTheLibraries)
{
	// Both chunks assign the same name, so a common environment would let B overwrite A's value.
	// Indexing math.pi while loading would raise if a module could not reach the libraries.
	AddModule("A", "shared = 'a' return { Get = function() return shared end, Math = math.pi, Korvo = korvo }");
	AddModule("B", "shared = 'b' return { Get = function() return shared end, Math = math.pi, Korvo = korvo }");
	const FEntity First = MakeScripted("A");
	const FEntity Second = MakeScripted("B");
	AddModule("Probe", "return {}");
	Engine->Update(0.0f);
	EXPECT_EQ(Engine->Execute("return tostring(shared)").Value, "nil") << "the console does not see module globals";
	EXPECT_EQ(Engine->GetScriptError(First), "");
	EXPECT_EQ(Engine->GetScriptError(Second), "");

	// A third module looks the name up after A and B have both assigned it, so nil shows that
	// neither value leaked sideways.
	AddModule("Check", R"lua(
		local M = {}
		function M:OnStart() rawset(_G, 'Trace', {tostring(shared), type(korvo), type(math)}) end
		return M)lua");
	MakeScripted("Check");
	Engine->Update(0.0f);
	EXPECT_EQ(TakeTrace(), "nil table table");
}

TEST_F(FScriptEngineTest, ConsoleGlobalsPersistBetweenCallsButStayOutOfModules)
{
	EXPECT_EQ(Engine->Execute("x = 1").Value, "nil");
	EXPECT_EQ(Engine->Execute("return x").Value, "1");
	EXPECT_EQ(Engine->Execute("return setmetatable({}, {__tostring = function() return 'shown' end})").Value, "shown");
	// C++ turns the doubled backslash into one, so Lua receives the escape and builds the zero
	// byte itself. The expected string states its length, 3, because construction from the bare
	// literal would stop after 'a'.
	EXPECT_EQ(Engine->Execute("return 'a\\0b'").Value, std::string("a\0b", 3));
	EXPECT_EQ(Engine->Execute("return +").Error, "execute:1: unexpected symbol near '+'");
	EXPECT_THAT(Engine->Execute("error('no')").Error, StartsWith("execute:1: no\nstack traceback:"));
	// The chunk itself succeeds; the error comes up when its result is turned into text. It must
	// still come back as a failed result with a traceback.
	EXPECT_THAT(Engine->Execute("return setmetatable({}, {__tostring = function() error('bad text') end})").Error,
	            StartsWith("execute:1: bad text\nstack traceback:"));

	AddModule("Peek", "return { Seen = tostring(x) }");
	// The console set x to 1 above and still holds it, yet a lookup from OnStart must give nil.
	AddModule("Report", R"lua(
		local M = {}
		function M:OnStart() rawset(_G, 'Trace', {tostring(x)}) end
		return M)lua");
	MakeScripted("Report");
	Engine->Update(0.0f);
	EXPECT_EQ(TakeTrace(), "nil");
}

TEST_F(FScriptEngineTest, FolderLoadsLuaFilesInSortedOrderOnly)
{
	FTempFolder Folder;
	// The text passes through fmt::format, so each doubled brace pair becomes Lua's {} and the
	// single {} takes the name. fmt::runtime is needed because the pattern is an ordinary
	// variable, not a compile-time constant.
	const char* Body = "local t = rawget(_G, 'Trace') or {{}} t[#t + 1] = '{}' rawset(_G, 'Trace', t) return {{}}";
	// b is written before a, so the trace "a b" comes from sorting and not from the order of
	// creation.
	Folder.Write("b.lua", fmt::format(fmt::runtime(Body), "b"));
	Folder.Write("a.lua", fmt::format(fmt::runtime(Body), "a"));
	Folder.Write("c.txt", "return {}");
	Folder.Write("Player.LUA", "return {}");
	// This creates a folder called d.lua, whose name matches although it is no file. Neither it
	// nor the file inside may add to the count of 2, and Player.LUA is left out because the
	// extension is matched by case.
	Folder.Write("d.lua/inner.lua", "return {}");
	const TResult<std::uint32_t> Loaded = Engine->LoadScriptsFromDirectory(Folder.Get());
	ASSERT_TRUE(Loaded.bOk) << Loaded.Error;
	EXPECT_EQ(Loaded.Value, 2u);
	EXPECT_EQ(TakeTrace(), "a b");
	EXPECT_FALSE(Engine->HasScript("Player"));
	EXPECT_FALSE(Engine->HasScript("c"));
	EXPECT_FALSE(Engine->HasScript("d"));
}

TEST_F(FScriptEngineTest, FolderFailuresAreJoinedAndTheGoodFilesStay)
{
	FTempFolder Folder;
	// The good file sits between two bad ones, so loading has to go on after the first failure and
	// the errors must keep the file order.
	Folder.Write("a.lua", "return 1");
	Folder.Write("b.lua", "return {}");
	Folder.Write("c.lua", "return nil");
	const TResult<std::uint32_t> Loaded = Engine->LoadScriptsFromDirectory(Folder.Get());
	EXPECT_EQ(Loaded.Error, "Script 'a' must end with 'return <table>' (got number)\n"
	                        "Script 'c' must end with 'return <table>' (got nil)");
	EXPECT_TRUE(Engine->HasScript("b"));

	const std::filesystem::path Missing = Folder.Get() / "missing";
	EXPECT_EQ(Engine->LoadScriptsFromDirectory(Missing).Error,
	          fmt::format("Cannot read the scripts folder '{}': No such file or directory", Missing.string()));
}

TEST_F(FScriptEngineTest, ScriptFilesAreCappedBeforeTheyAreOpened)
{
	FTempFolder Folder;
	// The head is a complete chunk followed by a comment opener, so the padding is ignored by Lua
	// and the file stays valid at whatever size is needed.
	const std::string Head = "return {} --";
	const std::filesystem::path Exact =
	    Folder.Write("Exact.lua", Head + std::string(MaxScriptFileBytes - Head.size(), 'x'));
	const std::filesystem::path Over =
	    Folder.Write("Over.lua", Head + std::string(MaxScriptFileBytes + 1 - Head.size(), 'x'));
	const std::filesystem::path Missing = Folder.Get() / "Missing.lua";

	// The limit is inclusive: 4194304 bytes load, one more is refused. The module takes its name
	// from the file name without the extension, while the errors below quote the whole path.
	EXPECT_TRUE(Engine->AddScriptFromFile(Exact).bOk);
	EXPECT_TRUE(Engine->HasScript("Exact"));
	EXPECT_EQ(Engine->AddScriptFromFile(Over).Error,
	          fmt::format("Script '{}' is larger than 4194304 bytes", Over.string()));
	EXPECT_EQ(Engine->AddScriptFromFile(Missing).Error,
	          fmt::format("Cannot read the script: '{}' does not exist", Missing.string()));
}

TEST_F(FScriptEngineTest, ScriptErrorIsEmptyWhileRunningAndTheMessageOnceDisabled)
{
	AddModule("Fine", "return { OnUpdate = function() end }");
	AddModule("Fails", "return { OnUpdate = function() error('broken') end }");
	const FEntity Good = MakeScripted("Fine");
	const FEntity Bad = MakeScripted("Fails");
	Engine->Update(0.0f);
	EXPECT_EQ(Engine->GetScriptError(Good), "");
	const std::string Error = Engine->GetScriptError(Bad);
	EXPECT_THAT(Error, StartsWith("Fails.lua:1: broken\nstack traceback:\n"));
	// The log line must carry the same text that GetScriptError keeps, and the single matcher also
	// fails if the disabling were logged twice.
	EXPECT_THAT(Log.TakeMessages(),
	            ElementsAre(fmt::format("Script 'Fails' on entity {} was disabled: {}", EntityToHandle(Bad), Error)));
}

TEST_F(FScriptEngineTest, SceneCommandsWorkOnTheEngineRegistry)
{
	const TResult<FEntity> Created = Engine->GetCommands().CreateEntity("Scripted");
	ASSERT_TRUE(Created.bOk);
	EXPECT_TRUE(Engine->GetCommands().AddComponent(Created.Value, "Script").bOk);
	// The first "Script" is the component and the second its field. The module it names is added
	// only afterwards, so the name has to be resolved by Update, not when the field is set.
	EXPECT_TRUE(
	    Engine->GetCommands().SetField(Created.Value, "Script", "Script", FFieldValue(std::string("Tracer"))).bOk);
	AddModule("Tracer", TracingModule);
	Engine->Update(0.0f);
	EXPECT_EQ(TakeTrace(), fmt::format("{0}.start {0}.update:0.0", EntityToHandle(Created.Value)));
}
