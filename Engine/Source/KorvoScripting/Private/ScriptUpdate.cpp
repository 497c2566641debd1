/*
 * Drives the script callbacks of a frame. Update frees dead instances, then delivers collision, UI
 * and animation events to instances that have already started, and last walks the scripted
 * entities to create, start and update their instances. A new instance can therefore receive such
 * events from the next Update on, not in the one that starts it. Lua is entered through
 * RunHostStep, and script functions are called inside it through CallFromHostStep. A failure
 * disables the instance concerned, except in the per-screen UI handlers, where it is only logged.
 */
#include "KorvoScripting/ScriptEngine.h"

#include "ScriptPhysicsLink.h"

#include "KorvoCore/Log.h"
#include "KorvoScripting/ScriptComponent.h"
#include "KorvoUI/UiSystem.h"

#include <fmt/format.h>
#include <lua.hpp>

namespace
{
// Pushes the instance table and the named field read through it (and so through the module
// table and any metatable the module gave itself).
void PushInstanceField(lua_State* L, const FScriptEngine::FInstance& Instance, const char* Field)
{
	lua_rawgeti(L, LUA_REGISTRYINDEX, Instance.InstanceRef);
	// Ends with the table at -2 and the field at -1, nil if it is missing. lua_getfield may run a
	// metamethod, so this belongs inside a host step.
	lua_getfield(L, -1, Field);
}

void PushUiEventTable(lua_State* L, const FUiEvent& Event)
{
	lua_createtable(L, 0, 6);
	lua_pushstring(L, GetUiEventTypeName(Event.Type));
	lua_setfield(L, -2, "type");
	lua_pushlstring(L, Event.Screen.data(), Event.Screen.size());
	lua_setfield(L, -2, "screen");
	lua_pushlstring(L, Event.Widget.data(), Event.Widget.size());
	lua_setfield(L, -2, "widget");
	lua_pushlstring(L, Event.Action.data(), Event.Action.size());
	lua_setfield(L, -2, "action");
	lua_pushnumber(L, static_cast<lua_Number>(Event.Value));
	lua_setfield(L, -2, "value");
	lua_pushboolean(L, Event.Checked ? 1 : 0);
	lua_setfield(L, -2, "checked");
}

lua_Integer ToLuaHandle(FEntity Entity)
{
	return static_cast<lua_Integer>(EntityToHandle(Entity));
}
} // namespace

void FScriptEngine::Update(float DeltaSeconds)
{
	ReleaseDeadInstances();
	// Pausing stops the script clock and the collision and animation events, while UI events are
	// still delivered below. Queued animation events wait until the game resumes.
	if (!bPaused)
	{
		TimeSeconds += static_cast<double>(DeltaSeconds);
		if (PhysicsWorld != nullptr)
		{
			DispatchCollisionEvents(TakeCollisionEvents(*PhysicsWorld));
		}
	}
	DispatchUiEvents();
	if (!bPaused)
	{
		DispatchAnimationEvents();
	}

	Entities.clear();
	// The entities are listed before any callback runs, because a script may add or remove
	// components and so disturb a walk in progress. An entity scripted during the loop waits for
	// the next Update.
	Registry.Each<FScriptComponent>([this](FEntity Entity, FScriptComponent&) { Entities.push_back(Entity); });
	for (const FEntity Entity : Entities)
	{
		const FScriptComponent* Script = Registry.TryGet<FScriptComponent>(Entity);
		if (Script == nullptr || Script->Script.empty())
		{
			continue;
		}
		// A copy: the callbacks may change or remove the component.
		const std::string ModuleName = Script->Script;
		UpdateEntity(Entity, ModuleName, DeltaSeconds);
	}
}

void FScriptEngine::QueueAnimationEvents(const std::vector<FAnimationEvent>& Events)
{
	for (const FAnimationEvent& Event : Events)
	{
		// When the queue is full, the oldest events stay and the rest of the batch is dropped.
		if (AnimationEvents.size() >= MaxQueuedAnimationEvents)
		{
			return;
		}
		AnimationEvents.push_back(Event);
	}
}

std::optional<std::string> FScriptEngine::TakeSceneLoadRequest()
{
	std::optional<std::string> Request = std::move(SceneLoadRequest);
	// A moved-from optional still holds a value; without the reset the next call would report a
	// request again.
	SceneLoadRequest.reset();
	return Request;
}

void FScriptEngine::DispatchCollisionEvents(const std::vector<FScriptCollision>& Events)
{
	for (const FScriptCollision& Event : Events)
	{
		const char* Method = Event.bTrigger ? "OnTriggerEnter" : "OnCollision";
		// Both sides hear of the contact: for entities 4 and 9, 4 gets 9 as the other, then 9 gets
		// 4. The first callback may destroy either entity, so DeliverCollision tests both each
		// time.
		DeliverCollision(Event.EntityA, Event.EntityB, Method);
		DeliverCollision(Event.EntityB, Event.EntityA, Method);
	}
}

void FScriptEngine::DeliverCollision(FEntity Self, FEntity Other, const char* Method)
{
	if (!Registry.IsAlive(Self) || !Registry.IsAlive(Other))
	{
		return;
	}
	CallStartedInstance(Self,
	                    [&](lua_State* L, const FInstance& Instance)
	                    {
		                    PushInstanceField(L, Instance, Method);
		                    if (!lua_isfunction(L, -1))
		                    {
			                    return FStatus::Success();
		                    }
		                    // Turns (instance, function) into (function, instance), so the
		                    // instance becomes self; the handle pushed next makes 2 arguments.
		                    lua_insert(L, -2);
		                    lua_pushinteger(L, ToLuaHandle(Other));
		                    return Lua->CallFromHostStep(2, 0);
	                    });
}

void FScriptEngine::DispatchUiEvents()
{
	if (UiSystem == nullptr)
	{
		return;
	}
	const std::vector<FUiEvent> Events = UiSystem->TakeEvents();
	if (Events.empty())
	{
		return;
	}
	std::vector<FEntity> Scripted;
	Registry.Each<FScriptComponent>([&Scripted](FEntity Entity, FScriptComponent&) { Scripted.push_back(Entity); });
	for (const FUiEvent& Event : Events)
	{
		// The screen's own handler hears an event before the entities do, and one event reaches
		// them all before the next begins.
		DeliverUiScreenHandler(Event);
		for (const FEntity Entity : Scripted)
		{
			CallStartedInstance(Entity,
			                    [&](lua_State* L, const FInstance& Instance)
			                    {
				                    PushInstanceField(L, Instance, "OnUiEvent");
				                    if (!lua_isfunction(L, -1))
				                    {
					                    return FStatus::Success();
				                    }
				                    lua_insert(L, -2);
				                    PushUiEventTable(L, Event);
				                    return Lua->CallFromHostStep(2, 0);
			                    });
		}
	}
}

void FScriptEngine::DeliverUiScreenHandler(const FUiEvent& Event)
{
	const std::string ModuleName = GetUiScreenScriptName(Event.Screen);
	const auto Module = Modules.find(ModuleName);
	if (Module == Modules.end())
	{
		return;
	}
	const std::string Handler = MakeUiHandlerName(Event.Widget, Event.Type);
	FStatus Called;
	const FStatus Step = Lua->RunHostStep(
	    [&](lua_State* L)
	    {
		    lua_rawgeti(L, LUA_REGISTRYINDEX, Module->second.ClassRef);
		    lua_pushliteral(L, "__index");
		    // Raw lookups run no metamethods, so only a handler stored directly in the module's
		    // __index table is found, not an inherited one. It is called with the event alone,
		    // without a self.
		    if (lua_rawget(L, -2) != LUA_TTABLE)
		    {
			    return;
		    }
		    lua_pushlstring(L, Handler.data(), Handler.size());
		    if (lua_rawget(L, -2) != LUA_TFUNCTION)
		    {
			    return;
		    }
		    PushUiEventTable(L, Event);
		    Called = Lua->CallFromHostStep(1, 0);
	    });
	const FStatus& Failed = Step ? Called : Step;
	if (!Failed)
	{
		FLog::Write(ELogVerbosity::Error, "Script", fmt::format("{}.{} failed: {}", ModuleName, Handler, Failed.Error));
	}
}

void FScriptEngine::DispatchAnimationEvents()
{
	std::vector<FAnimationEvent> Taken;
	// Swapping empties the queue first, so events queued by a handler wait for the next dispatch
	// instead of growing the list being walked.
	Taken.swap(AnimationEvents);
	for (const FAnimationEvent& Event : Taken)
	{
		if (!Registry.IsAlive(Event.Entity))
		{
			continue;
		}
		CallStartedInstance(Event.Entity,
		                    [&](lua_State* L, const FInstance& Instance)
		                    {
			                    PushInstanceField(L, Instance, "OnAnimationEvent");
			                    if (!lua_isfunction(L, -1))
			                    {
				                    return FStatus::Success();
			                    }
			                    lua_insert(L, -2);
			                    lua_pushlstring(L, Event.Name.data(), Event.Name.size());
			                    return Lua->CallFromHostStep(2, 0);
		                    });
	}
}

void FScriptEngine::CallStartedInstance(FEntity Entity,
                                        const std::function<FStatus(lua_State*, const FInstance&)>& Call)
{
	FInstance* Instance = FindInstance(Entity);
	if (Instance == nullptr || Instance->bDisabled || !Instance->bStarted || !Registry.IsAlive(Entity))
	{
		return;
	}
	FStatus Called;
	const FStatus Step = Lua->RunHostStep([&](lua_State* L) { Called = Call(L, *Instance); });
	// Step reports Lua errors around the call, Called the failure of the script function itself.
	// Step is read first, since Called may not have been set when the step broke off.
	const FStatus& Failed = Step ? Called : Step;
	if (!Failed)
	{
		Disable(Entity, *Instance, Failed.Error);
	}
}

void FScriptEngine::UpdateEntity(FEntity Entity, const std::string& ModuleName, float DeltaSeconds)
{
	FInstance* Instance = nullptr;
	FStatus Called;
	const FStatus Step = Lua->RunHostStep(
	    [&](lua_State* L)
	    {
		    Instance = FindInstance(Entity);
		    // A changed script name drops the old instance, disabled or not, and the new one
		    // begins with OnStart. The reference is released before the erase, which destroys the
		    // stored InstanceRef.
		    if (Instance != nullptr && Instance->ScriptName != ModuleName)
		    {
			    if (Instance->InstanceRef != 0)
			    {
				    luaL_unref(L, LUA_REGISTRYINDEX, Instance->InstanceRef);
			    }
			    Instances.erase(EntityToHandle(Entity));
			    Instance = nullptr;
		    }
		    if (Instance == nullptr)
		    {
			    CreateInstance(L, Entity, ModuleName);
			    Instance = FindInstance(Entity);
		    }
		    if (Instance->bDisabled)
		    {
			    return;
		    }
		    if (bPaused)
		    {
			    PushInstanceField(L, *Instance, "RunWhilePaused");
			    // Only nil and false count as false in Lua, so RunWhilePaused = 0 also keeps a
			    // script running. Without the field, even OnStart waits for the pause to end.
			    if (!lua_toboolean(L, -1))
			    {
				    return;
			    }
			    lua_pop(L, 2);
		    }
		    if (!Instance->bStarted)
		    {
			    // Set before the call, so a failing OnStart is not repeated.
			    Instance->bStarted = true;
			    Called = CallMethod(L, *Instance, "OnStart", std::nullopt);
			    // OnStart may destroy its own entity; otherwise OnUpdate follows in the same
			    // frame.
			    if (!Called || !Registry.IsAlive(Entity))
			    {
				    return;
			    }
		    }
		    Called = CallMethod(L, *Instance, "OnUpdate", DeltaSeconds);
	    });
	const FStatus& Failed = Step ? Called : Step;
	if (Failed)
	{
		return;
	}
	// A step that failed half-way may not have handed the instance out yet.
	Instance = FindInstance(Entity);
	if (Instance != nullptr)
	{
		Disable(Entity, *Instance, Failed.Error);
	}
}

FStatus FScriptEngine::CallMethod(lua_State* L, const FInstance& Instance, const char* Method,
                                  std::optional<float> Argument)
{
	// The stack is cut back to Top on both exits, so OnStart leaves nothing behind for the
	// OnUpdate call in the same step. A missing method counts as success.
	const int Top = lua_gettop(L);
	PushInstanceField(L, Instance, Method);
	if (!lua_isfunction(L, -1))
	{
		lua_settop(L, Top);
		return FStatus::Success();
	}
	lua_insert(L, -2);
	if (Argument)
	{
		lua_pushnumber(L, static_cast<lua_Number>(*Argument));
	}
	FStatus Status = Lua->CallFromHostStep(Argument ? 2 : 1, 0);
	lua_settop(L, Top);
	return Status;
}

void FScriptEngine::Disable(FEntity Entity, FInstance& Instance, const std::string& Message)
{
	// While this flag is set, UpdateEntity and CallStartedInstance skip the instance.
	Instance.bDisabled = true;
	Instance.ErrorText = Message;
	FLog::Write(
	    ELogVerbosity::Error, "Script",
	    fmt::format("Script '{}' on entity {} was disabled: {}", Instance.ScriptName, EntityToHandle(Entity), Message));
}
