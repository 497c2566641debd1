/*
 * Gives scripts ray casts, impulses and gravity. Each entry point reads its arguments, fetches the
 * world through GetPhysics and calls the matching function of ScriptPhysicsLink.h, so a wrong
 * argument is reported before a missing world.
 */
#include "ScriptFunctions.h"

#include "ScriptArguments.h"
#include "ScriptPhysicsLink.h"

#include "KorvoScripting/ScriptEngine.h"

#include <lua.hpp>

namespace
{
// Never yields a null world: RaiseError leaves the function, which the dereference below depends
// on.
FPhysicsWorld& GetPhysics(lua_State* L)
{
	FPhysicsWorld* World = GetEngine(L).GetPhysicsWorld();
	if (World == nullptr)
	{
		RaiseError(L, "Physics is not running: the scene has no physics world");
	}
	return *World;
}
} // namespace

void PushRaycastHit(lua_State* L, const FScriptRayHit& Hit)
{
	// Room for the four named fields set below, so the table need not grow while it is filled.
	lua_createtable(L, 0, 4);
	PushEntity(L, Hit.Entity);
	lua_setfield(L, -2, "entity");
	lua_pushnumber(L, static_cast<lua_Number>(Hit.Distance));
	lua_setfield(L, -2, "distance");
	PushVec3(L, Hit.Point);
	lua_setfield(L, -2, "point");
	PushVec3(L, Hit.Normal);
	lua_setfield(L, -2, "normal");
}

int PhysicsRaycast(lua_State* L)
{
	const glm::vec3 Origin = ArgVec3(L, 1);
	const glm::vec3 Direction = ArgVec3(L, 2);
	// Used when the script leaves out the third argument.
	float MaxDistance = 1000.0f;
	if (IsArgumentGiven(L, 3))
	{
		FFieldValue Value = MaxDistance;
		const FStatus Read = ReadFieldValue(L, 3, EFieldType::Float, Value);
		if (!Read)
		{
			RaiseError(L, "bad argument #3: " + Read.Error);
		}
		MaxDistance = std::get<float>(Value);
		// Written as a negated comparison so that NaN, for which each comparison is false, is
		// refused along with 0 and negative distances.
		if (!(MaxDistance > 0.0f))
		{
			RaiseError(L, "bad argument #3: the distance must be above 0");
		}
	}
	const std::optional<FScriptRayHit> Hit = RaycastPhysicsWorld(GetPhysics(L), Origin, Direction, MaxDistance);
	if (!Hit)
	{
		lua_pushnil(L);
		return 1;
	}
	PushRaycastHit(L, *Hit);
	return 1;
}

int PhysicsApplyImpulse(lua_State* L)
{
	const FEntity Entity = ArgEntity(L, 1);
	const glm::vec3 Impulse = ArgVec3(L, 2);
	// An impulse that was not applied gives false, not an error.
	lua_pushboolean(L, ApplyPhysicsImpulse(GetPhysics(L), Entity, Impulse) ? 1 : 0);
	return 1;
}

int PhysicsSetGravity(lua_State* L)
{
	const glm::vec3 Gravity = ArgVec3(L, 1);
	// A refused vector is raised as an argument error, so the script learns that gravity did not
	// change.
	if (!SetPhysicsGravity(GetPhysics(L), Gravity))
	{
		RaiseError(L, "bad argument #1: the gravity must be finite");
	}
	return 0;
}

int PhysicsGetGravity(lua_State* L)
{
	PushVec3(L, GetPhysicsGravity(GetPhysics(L)));
	return 1;
}
