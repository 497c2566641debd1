#include "ScriptPhysicsLink.h"

#include <cmath>

// The physics world does not exist yet, so no caller can hold one; these answer as an empty
// world with the default settings would, until they forward to it.

std::vector<FScriptCollision> TakeCollisionEvents(FPhysicsWorld&)
{
	return {};
}

std::optional<FScriptRayHit> RaycastPhysicsWorld(const FPhysicsWorld&, const glm::vec3&, const glm::vec3&, float)
{
	return std::nullopt;
}

bool ApplyPhysicsImpulse(FPhysicsWorld&, FEntity, const glm::vec3&)
{
	return false;
}

glm::vec3 GetPhysicsGravity(const FPhysicsWorld&)
{
	return glm::vec3(0.0f, -9.81f, 0.0f);
}

bool SetPhysicsGravity(FPhysicsWorld&, const glm::vec3& Gravity)
{
	return std::isfinite(Gravity.x) && std::isfinite(Gravity.y) && std::isfinite(Gravity.z);
}
