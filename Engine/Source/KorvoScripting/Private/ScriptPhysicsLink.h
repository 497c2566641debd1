#pragma once

// The script engine's one contact with the physics world: the begin-of-contact events
// gathered by the previous frame's steps, reduced to what scripts receive.

#include "KorvoCore/Registry.h"

#include <vector>

class FPhysicsWorld;

struct FScriptCollision
{
	FEntity EntityA;
	FEntity EntityB;
	bool bTrigger = false;
};

// Empties the world's pending events.
std::vector<FScriptCollision> TakeCollisionEvents(FPhysicsWorld& World);
