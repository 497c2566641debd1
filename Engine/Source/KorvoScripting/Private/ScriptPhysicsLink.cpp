/*
 * Translates between the physics world's types and the small structs that scripts are served from.
 * The functions keep no state of their own; each forwards to the world it is given.
 */
#include "ScriptPhysicsLink.h"

#include "KorvoPhysics/PhysicsWorld.h"

std::vector<FScriptCollision> TakeCollisionEvents(FPhysicsWorld& World)
{
	std::vector<FScriptCollision> Collisions;
	for (const FCollisionEvent& Event : World.TakeEvents())
	{
		// Keeps the order in which the world returned the events.
		Collisions.push_back(FScriptCollision{Event.EntityA, Event.EntityB, Event.bTrigger});
	}
	return Collisions;
}

std::optional<FScriptRayHit> RaycastPhysicsWorld(const FPhysicsWorld& World, const glm::vec3& Origin,
                                                 const glm::vec3& Direction, float MaxDistance)
{
	const std::optional<FRaycastHit> Hit = World.Raycast(Origin, Direction, MaxDistance);
	if (!Hit)
	{
		return std::nullopt;
	}
	// Filled by position, so the order must match the fields of FScriptRayHit.
	return FScriptRayHit{Hit->Entity, Hit->Distance, Hit->Point, Hit->Normal};
}

bool ApplyPhysicsImpulse(FPhysicsWorld& World, FEntity Entity, const glm::vec3& Impulse)
{
	return World.ApplyImpulse(Entity, Impulse);
}

glm::vec3 GetPhysicsGravity(const FPhysicsWorld& World)
{
	return World.GetSettings().Gravity;
}

bool SetPhysicsGravity(FPhysicsWorld& World, const glm::vec3& Gravity)
{
	// Starts from a copy of the current settings, because SetSettings takes the whole set and a
	// fresh one would reset the rest.
	FPhysicsSettings Settings = World.GetSettings();
	Settings.Gravity = Gravity;
	return World.SetSettings(Settings);
}
