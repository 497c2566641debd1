#include "KorvoScripting/ScriptEngine.h"

#include "ScriptEngineFixture.h"

#include <gmock/gmock.h>
#include <lua.hpp>

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace
{
int ProbeCalls = 0;

// Reaches into the engine the way the script interface does.
int ProbeEngine(lua_State* L)
{
	FScriptEngine& Engine = *static_cast<FScriptEngine*>(FLuaState::GetUserData(L));
	if (Engine.HasScript("Keeper") && Engine.GetScriptError(FEntity{}).empty() &&
	    Engine.GetRegistry().GetAliveCount() == 1)
	{
		++ProbeCalls;
	}
	return 0;
}

struct FMisbehaviour
{
	const char* Name;
	const char* Module;
	const char* Expected;
};

void PrintTo(const FMisbehaviour& Case, std::ostream* Stream)
{
	*Stream << Case.Name;
}

class FMisbehavingModuleTest : public FScriptEngineTest, public ::testing::WithParamInterface<FMisbehaviour>
{
};
} // namespace

// The engine looks callbacks up through the instance, so a module's own __index runs inside
// host steps; whatever it does must end as a disabled instance, never a panic.
TEST_P(FMisbehavingModuleTest, DisablesOnlyItsOwnEntity)
{
	AddModule("Odd", GetParam().Module);
	AddModule("Tracer", TracingModule);
	const FEntity Odd = MakeScripted("Odd");
	const FEntity Fine = MakeScripted("Tracer");
	Engine->Update(0.0f);
	const std::string Error = Engine->GetScriptError(Odd);
	EXPECT_THAT(Error, HasSubstr(GetParam().Expected));
	EXPECT_EQ(Engine->GetScriptError(Fine), "");
	EXPECT_THAT(Log.TakeMessages(), ::testing::ElementsAre(fmt::format("Script 'Odd' on entity {} was disabled: {}",
	                                                                   EntityToHandle(Odd), Error)));
	Engine->QueueAnimationEvents({FAnimationEvent{Odd, "x"}, FAnimationEvent{Fine, "y"}});
	Engine->Update(0.0f);
	EXPECT_THAT(TakeTrace(), HasSubstr(std::to_string(EntityToHandle(Fine)) + ".anim:y"));
	EXPECT_EQ(Engine->Execute("return 'alive'").Value, "alive");
}

INSTANTIATE_TEST_SUITE_P(
    ScriptEngine, FMisbehavingModuleTest,
    ::testing::Values(FMisbehaviour{"RaisingIndex",
                                    "return setmetatable({}, {__index = function(t, k) error('no ' .. k, 0) end})",
                                    "no OnStart\nstack traceback:"},
                      FMisbehaviour{"LoopingIndex",
                                    "return setmetatable({}, {__index = function() while true do end end})",
                                    "script exceeded the instruction budget"},
                      FMisbehaviour{"IndexChain",
                                    "local deep = setmetatable({}, {__index = function() error('deep', 0) end}) "
                                    "return setmetatable({}, {__index = deep})",
                                    "deep"}),
    [](const ::testing::TestParamInfo<FMisbehaviour>& Info) { return std::string(Info.param.Name); });

TEST_F(FScriptEngineTest, RaisingIndexWhilePausedDisablesInsteadOfPanicking)
{
	AddModule("Odd", "return setmetatable({}, {__index = function(t, k) error('no ' .. k, 0) end})");
	const FEntity Odd = MakeScripted("Odd");
	Engine->SetPaused(true);
	Engine->Update(0.0f);
	EXPECT_THAT(Engine->GetScriptError(Odd), StartsWith("no RunWhilePaused\nstack traceback:"));
	EXPECT_EQ(Log.TakeMessages().size(), 1u);
}

class FScriptMemoryTest : public FScriptEngineTest
{
protected:
	FScriptMemoryTest()
	{
		Limits = FLuaLimits{2u << 20, 100'000'000};
		Engine = std::make_unique<FScriptEngine>(Registry, Types, Limits);
	}
};

// OnStart fills the state to within a few bytes of its cap with a chain of small tables kept
// by the instance; every later host step then runs out of memory.
constexpr const char* MemoryHog = R"lua(
local M = {}
function M:OnStart()
	self.keep = false
	local head
	local size = 65536
	local function add() head = {head, string.rep('x', size)} end
	while size >= 1 do
		if not pcall(add) then size = size // 2 end
	end
	self.keep = head
end
return M
)lua";

TEST_F(FScriptMemoryTest, ModuleThatFillsMemoryLeavesEveryHostStepFailingCleanly)
{
	AddModule("Tracer", TracingModule);
	AddModule("Hog", MemoryHog);
	const FEntity Started = MakeScripted("Tracer");
	Engine->Update(0.0f);
	TakeTrace();

	const FEntity Hog = MakeScripted("Hog");
	const FEntity Late = MakeScripted("Tracer");
	Engine->Update(0.0f);
	EXPECT_EQ(Engine->GetScriptError(Hog), "");
	EXPECT_LT(Limits.MaxMemoryBytes - Engine->GetMemoryUsed(), 1024u);
	for (int Frame = 0; Frame < 3; ++Frame)
	{
		Engine->QueueAnimationEvents({FAnimationEvent{Started, "tick"}});
		Engine->Update(0.0f);
		EXPECT_LE(Engine->GetMemoryUsed(), Limits.MaxMemoryBytes);
	}
	// Whether a small callback still fits depends on what the collector frees; either way an
	// instance only ever stops with Lua's memory error.
	for (const FEntity Entity : {Started, Late})
	{
		const std::string Error = Engine->GetScriptError(Entity);
		EXPECT_TRUE(Error.empty() || Error.find("not enough memory") != std::string::npos) << Error;
	}
	for (const std::string& Line : Log.TakeMessages())
	{
		EXPECT_THAT(Line, ::testing::MatchesRegex(
		                      "Script '(Tracer|Hog)' on entity [0-9]+ was disabled: .*not enough memory.*"));
	}
	EXPECT_EQ(Engine->AddScript("More", "return { Big = string.rep('y', 100000) }").Error,
	          "Script 'More': not enough memory");
	EXPECT_EQ(Engine->Execute("return string.rep('z', 100000)").Error, "not enough memory");
	EXPECT_LE(Engine->GetMemoryUsed(), Limits.MaxMemoryBytes);
}

TEST_F(FScriptEngineTest, FinalizerCallingTheEngineAtShutdownFindsItWhole)
{
	// Scripts may not set finalizers; the host still may, and its own run when the state closes.
	FLuaState& Lua = FScriptEngineTestAccess::GetLua(*Engine);
	ASSERT_TRUE(Lua.RunHostStep(
	                   [](lua_State* L)
	                   {
		                   lua_newtable(L);
		                   lua_newtable(L);
		                   lua_pushcfunction(L, ProbeEngine);
		                   lua_setfield(L, -2, "__gc");
		                   lua_setmetatable(L, -2);
		                   lua_setglobal(L, "Keep");
	                   })
	                .bOk);
	AddModule("Keeper", "return { OnUpdate = function() end }");
	MakeScripted("Keeper");
	Engine->Update(0.0f);
	ProbeCalls = 0;
	Engine.reset();
	EXPECT_EQ(ProbeCalls, 1);
}
