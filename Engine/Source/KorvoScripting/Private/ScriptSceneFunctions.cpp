/*
 * Lets Lua scripts read and change the scene: its entities, their components and single fields. A
 * binding pulls its arguments from the Lua stack, reaches the engine through GetEngine and passes
 * the work to the engine's commands or registry. A failed status becomes a Lua error through
 * RaiseIfFailed before any result is pushed; otherwise the returned number tells Lua how many
 * values to take from the stack. No state is kept here between calls.
 */
#include "ScriptFunctions.h"

#include "ScriptArguments.h"

#include "KorvoCore/Components.h"
#include "KorvoScripting/ScriptEngine.h"

#include <fmt/format.h>
#include <lua.hpp>

#include <algorithm>
#include <climits>

namespace
{
const FComponentInfo& RequireComponent(lua_State* L, const std::string& Name)
{
	const FComponentInfo* Info = GetEngine(L).GetTypes().Find(Name);
	// The dereference below relies on RaiseError not returning, so callers can use the reference
	// without a null check.
	if (Info == nullptr)
	{
		RaiseError(L, fmt::format("Unknown component '{}'", Name));
	}
	return *Info;
}

int ClampCount(std::size_t Count)
{
	// lua_createtable takes an int and uses the count only as a size hint, so capping it loses no
	// entries.
	return static_cast<int>(std::min<std::size_t>(Count, INT_MAX));
}
} // namespace

int KorvoGet(lua_State* L)
{
	const FEntity Entity = ArgEntity(L, 1);
	const std::string Component = ArgString(L, 2);
	const std::string Field = ArgString(L, 3);
	const TResult<FFieldValue> Value = GetEngine(L).GetCommands().GetField(Entity, Component, Field);
	RaiseIfFailed(L, Value.ToStatus());
	PushFieldValue(L, Value.Value);
	return 1;
}

int KorvoSet(lua_State* L)
{
	const FEntity Entity = ArgEntity(L, 1);
	const std::string Component = ArgString(L, 2);
	const std::string Field = ArgString(L, 3);
	const FComponentInfo& Info = RequireComponent(L, Component);
	const FFieldInfo* FieldInfo = Info.FindField(Field);
	if (FieldInfo == nullptr)
	{
		RaiseError(L, fmt::format("Component '{}' has no field '{}'", Component, Field));
	}
	// Tells a missing value from an explicit nil: a call with three arguments stops here, while a
	// nil in fourth place goes on to ReadFieldValue.
	if (lua_gettop(L) < 4)
	{
		RaiseError(L, "bad argument #4: a value is required");
	}
	FFieldValue Value;
	const FStatus Read = ReadFieldValue(L, 4, FieldInfo->Type, Value);
	if (!Read)
	{
		RaiseError(L, fmt::format("{}.{}: {}", Component, Field, Read.Error));
	}
	RaiseIfFailed(L, GetEngine(L).GetCommands().SetField(Entity, Component, Field, Value));
	return 0;
}

int ComponentFields(lua_State* L)
{
	const FComponentInfo& Info = RequireComponent(L, ArgString(L, 1));
	lua_createtable(L, ClampCount(Info.Fields.size()), 0);
	lua_Integer Index = 1;
	for (const FFieldInfo& Field : Info.Fields)
	{
		lua_createtable(L, 0, 2);
		lua_pushlstring(L, Field.Name.data(), Field.Name.size());
		lua_setfield(L, -2, "name");
		lua_pushstring(L, FieldTypeToString(Field.Type));
		lua_setfield(L, -2, "type");
		// Pops the finished row into the outer array. Index starts at 1 as Lua arrays do, so two
		// fields land at 1 and 2.
		lua_rawseti(L, -2, Index++);
	}
	return 1;
}

int EntityCreate(lua_State* L)
{
	const std::string Name = IsArgumentGiven(L, 1) ? ArgString(L, 1) : std::string();
	const TResult<FEntity> Created = GetEngine(L).GetCommands().CreateEntity(Name);
	RaiseIfFailed(L, Created.ToStatus());
	PushEntity(L, Created.Value);
	return 1;
}

int EntityDestroy(lua_State* L)
{
	const FEntity Entity = ArgEntity(L, 1);
	RaiseIfFailed(L, GetEngine(L).GetCommands().DestroyEntity(Entity));
	return 0;
}

int EntityAlive(lua_State* L)
{
	const FEntity Entity = ArgEntity(L, 1);
	// A dead entity gives false here, not an error.
	lua_pushboolean(L, GetEngine(L).GetRegistry().IsAlive(Entity) ? 1 : 0);
	return 1;
}

int EntityList(lua_State* L)
{
	const std::vector<FEntity> Entities = GetEngine(L).GetCommands().ListEntities();
	lua_createtable(L, ClampCount(Entities.size()), 0);
	lua_Integer Index = 1;
	for (const FEntity Entity : Entities)
	{
		PushEntity(L, Entity);
		lua_rawseti(L, -2, Index++);
	}
	return 1;
}

int EntityFind(lua_State* L)
{
	const std::string Name = ArgString(L, 1);
	FEntity Found;
	// The walk does not stop at a match, so the IsNull guard keeps the first one in the registry's
	// visiting order when names repeat. The comparison is exact, letter case included.
	GetEngine(L).GetRegistry().Each<FNameComponent>(
	    [&](FEntity Entity, FNameComponent& Component)
	    {
		    if (Found.IsNull() && Component.Name == Name)
		    {
			    Found = Entity;
		    }
	    });
	if (Found.IsNull())
	{
		lua_pushnil(L);
	}
	else
	{
		PushEntity(L, Found);
	}
	return 1;
}

int EntityClone(lua_State* L)
{
	const FEntity Source = ArgEntity(L, 1);
	const TResult<FEntity> Clone = GetEngine(L).CloneEntity(Source);
	RaiseIfFailed(L, Clone.ToStatus());
	PushEntity(L, Clone.Value);
	return 1;
}

int ComponentAdd(lua_State* L)
{
	const FEntity Entity = ArgEntity(L, 1);
	const std::string Component = ArgString(L, 2);
	RaiseIfFailed(L, GetEngine(L).GetCommands().AddComponent(Entity, Component));
	return 0;
}

int ComponentRemove(lua_State* L)
{
	const FEntity Entity = ArgEntity(L, 1);
	const std::string Component = ArgString(L, 2);
	RaiseIfFailed(L, GetEngine(L).GetCommands().RemoveComponent(Entity, Component));
	return 0;
}

int ComponentHas(lua_State* L)
{
	const FEntity Entity = ArgEntity(L, 1);
	const FComponentInfo& Info = RequireComponent(L, ArgString(L, 2));
	FScriptEngine& Engine = GetEngine(L);
	// Liveness is tested first so that Info.Has is not asked about a dead entity, which gives
	// false. An unknown component name has already raised an error above, even for a dead entity.
	const bool bHas = Engine.GetRegistry().IsAlive(Entity) && Info.Has(Engine.GetRegistry(), Entity);
	lua_pushboolean(L, bHas ? 1 : 0);
	return 1;
}

int ComponentList(lua_State* L)
{
	const FEntity Entity = ArgEntity(L, 1);
	const TResult<std::vector<std::string>> Names = GetEngine(L).GetCommands().ListComponents(Entity);
	RaiseIfFailed(L, Names.ToStatus());
	PushStringArray(L, Names.Value);
	return 1;
}

int ComponentTypes(lua_State* L)
{
	PushStringArray(L, GetEngine(L).GetCommands().ListComponentTypes());
	return 1;
}
