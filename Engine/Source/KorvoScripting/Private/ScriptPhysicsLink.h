#pragma once

// The script engine's only contact with the physics world: the begin-of-contact events the
// previous frame's steps gathered, ray casts, impulses and gravity, reduced to what scripts
// receive. Nothing else in the module needs to know the world's type.

#include "KorvoCore/Registry.h"

#include <glm/vec3.hpp>

#include <optional>
#include <vector>

class FPhysicsWorld;

struct FScriptCollision
{
	FEntity EntityA;
	FEntity EntityB;
	bool bTrigger = false;
};

struct FScriptRayHit
{
	FEntity Entity;
	float Distance = 0.0f;
	glm::vec3 Point{0.0f};
	glm::vec3 Normal{0.0f};
};

// Empties the world's pending events.
std::vector<FScriptCollision> TakeCollisionEvents(FPhysicsWorld& World);

// The nearest hit; empty for a miss or a direction too short to follow.
std::optional<FScriptRayHit> RaycastPhysicsWorld(const FPhysicsWorld& World, const glm::vec3& Origin,
                                                 const glm::vec3& Direction, float MaxDistance);
// True when the impulse reached a live rigid body with a positive mass.
bool ApplyPhysicsImpulse(FPhysicsWorld& World, FEntity Entity, const glm::vec3& Impulse);
glm::vec3 GetPhysicsGravity(const FPhysicsWorld& World);
// False, changing nothing, when the world refuses the gravity; the other settings stay.
bool SetPhysicsGravity(FPhysicsWorld& World, const glm::vec3& Gravity);
