#include "ScriptPhysicsLink.h"

// The physics world does not queue contact events yet; until it does there is nothing to take.
std::vector<FScriptCollision> TakeCollisionEvents(FPhysicsWorld&)
{
	return {};
}
