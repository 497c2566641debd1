/*
 * Lets scripts define, spawn and look up prefabs. Lua tables are turned into FTemplateComponent
 * lists by ReadEntityTemplate, and the engine then stores or applies them; failures on either side
 * are raised as Lua errors.
 */
#include "ScriptFunctions.h"

#include "ScriptArguments.h"

#include "KorvoScripting/EntityTemplate.h"
#include "KorvoScripting/ScriptEngine.h"

#include <fmt/format.h>
#include <lua.hpp>

#include <utility>

int PrefabDefine(lua_State* L)
{
	std::string Name = ArgString(L, 1);
	FScriptEngine& Engine = GetEngine(L);
	TResult<std::vector<FTemplateComponent>> Template = ReadEntityTemplate(L, 2, Engine.GetTypes());
	// Checked before the engine is touched, so a malformed table leaves an earlier prefab of that
	// name as it was.
	if (!Template)
	{
		RaiseError(L, fmt::format("prefab '{}': {}", Name, Template.Error));
	}
	RaiseIfFailed(L, Engine.DefinePrefab(std::move(Name), std::move(Template.Value)));
	return 0;
}

int PrefabSpawn(lua_State* L)
{
	const std::string Name = ArgString(L, 1);
	FScriptEngine& Engine = GetEngine(L);
	std::vector<FTemplateComponent> Overrides;
	// Without a second argument Overrides stays empty and the prefab is spawned unchanged.
	if (IsArgumentGiven(L, 2))
	{
		TResult<std::vector<FTemplateComponent>> Read = ReadEntityTemplate(L, 2, Engine.GetTypes());
		if (!Read)
		{
			RaiseError(L, fmt::format("prefab '{}' overrides: {}", Name, Read.Error));
		}
		Overrides = std::move(Read.Value);
	}
	const TResult<FEntity> Spawned = Engine.SpawnPrefab(Name, Overrides);
	// Must come before Spawned.Value is used, which holds no entity after a failure.
	RaiseIfFailed(L, Spawned.ToStatus());
	PushEntity(L, Spawned.Value);
	return 1;
}

int PrefabExists(lua_State* L)
{
	const std::string Name = ArgString(L, 1);
	lua_pushboolean(L, GetEngine(L).HasPrefab(Name) ? 1 : 0);
	return 1;
}
