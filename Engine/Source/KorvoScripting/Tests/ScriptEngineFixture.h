#pragma once

// A script engine over a real registry and type registry, with the log captured. Modules
// report what ran by appending to the global list "Trace", which the console reads back.

#include "KorvoScripting/ScriptEngine.h"

#include "ScriptPhysicsLink.h"

#include "KorvoCore/BuiltinComponents.h"
#include "KorvoCore/Reflection.h"
#include "KorvoScripting/ScriptComponent.h"
#include "KorvoTest/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

struct FScriptEngineTestAccess
{
	static FLuaState& GetLua(FScriptEngine& Engine) { return *Engine.Lua; }

	static void DeliverCollisions(FScriptEngine& Engine, const std::vector<FScriptCollision>& Events)
	{
		Engine.DispatchCollisionEvents(Events);
	}
};

class FScriptEngineTest : public ::testing::Test
{
protected:
	FScriptEngineTest()
	{
		RegisterBuiltinComponents(Types);
		RegisterScriptComponents(Types);
		Engine = std::make_unique<FScriptEngine>(Registry, Types, Limits);
	}

	// Modules append to _G.Trace; the console joins it with spaces.
	std::string TakeTrace()
	{
		const TResult<std::string> Joined =
		    Engine->Execute("local t = rawget(_G, 'Trace') or {} rawset(_G, 'Trace', {}) return table.concat(t, ' ')");
		EXPECT_TRUE(Joined.bOk) << Joined.Error;
		return Joined.Value;
	}

	void AddModule(const std::string& Name, std::string_view Source)
	{
		const FStatus Added = Engine->AddScript(Name, Source);
		ASSERT_TRUE(Added.bOk) << Added.Error;
	}

	FEntity MakeScripted(const std::string& Module)
	{
		const FEntity Entity = Registry.CreateEntity();
		Registry.Add<FScriptComponent>(Entity, FScriptComponent{Module});
		return Entity;
	}

	FLuaLimits Limits{8u << 20, 1'000'000};
	FLogCapture Log;
	FRegistry Registry;
	FTypeRegistry Types;
	std::unique_ptr<FScriptEngine> Engine;
};

// A module whose callbacks trace "<tag>.<callback>" with their arguments.
inline constexpr const char* TracingModule = R"lua(
local function trace(text) local t = rawget(_G, 'Trace') or {} t[#t + 1] = text rawset(_G, 'Trace', t) end
local function tag(self) return tostring(self.entity) end
local M = {}
function M:OnStart() trace(tag(self) .. '.start') end
function M:OnUpdate(dt) trace(tag(self) .. '.update:' .. dt) end
function M:OnCollision(other) trace(tag(self) .. '.collision:' .. other) end
function M:OnTriggerEnter(other) trace(tag(self) .. '.trigger:' .. other) end
function M:OnAnimationEvent(name) trace(tag(self) .. '.anim:' .. name) end
function M:OnUiEvent(e) trace(tag(self) .. '.ui:' .. e.type .. '/' .. e.screen .. '/' .. e.widget .. '/' .. e.action) end
return M
)lua";
