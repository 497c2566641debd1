/*
 * Converts between world space and a terrain's local space, where its height grid lies, so that
 * picking can run on the unscaled grid and hand back both positions.
 */
#include "KorvoEditorUi/WorldTools/TerrainPicking.h"

#include <glm/glm.hpp>

#include <cmath>
#include <limits>

// Averages the X and Z scales without their signs: scales 2 and 4 turn a radius of 6 into 2. A
// mean near zero returns the radius unchanged.
float GetTerrainSpaceRadius(const FTransformComponent& Transform, float Radius)
{
	const float Mean = (std::abs(Transform.Scale.x) + std::abs(Transform.Scale.z)) * 0.5f;
	return Mean > 1e-6f ? Radius / Mean : Radius;
}

glm::vec3 TerrainLocalToWorld(const FTransformComponent& Transform, const glm::vec3& LocalPoint)
{
	return glm::vec3(Transform.GetMatrix() * glm::vec4(LocalPoint, 1.0f));
}

bool RaycastTerrainEntity(const FTransformComponent& Transform, const FHeightGrid& Grid, const FRay& Ray,
                          float MaxDistance, glm::vec3& OutLocalHit, glm::vec3& OutWorldHit)
{
	const glm::mat4 Matrix = Transform.GetMatrix();
	const float Determinant = std::abs(glm::determinant(Matrix));
	// A terrain squashed flat on any axis is never hit.
	if (!(Determinant <= std::numeric_limits<float>::max()) || Determinant < 1e-12f)
	{
		return false;
	}
	// Written as a negation so that NaN is refused too.
	if (!(MaxDistance > 0.0f))
	{
		return false;
	}
	const glm::mat4 Inverse = glm::inverse(Matrix);
	const float Length = glm::length(Ray.Direction);
	if (!(Length > 1e-6f) || std::isinf(Length))
	{
		return false;
	}
	const glm::vec3 Unit = Ray.Direction / Length;
	const glm::vec3 Origin = glm::vec3(Inverse * glm::vec4(Ray.Origin, 1.0f));
	// With w at 0, the terrain's translation does not affect the direction.
	glm::vec3 Direction = glm::vec3(Inverse * glm::vec4(Unit, 0.0f));
	// Converts distances: at uniform scale 2 this is 0.5, so a 100-unit reach becomes 50 local
	// units.
	const float LocalPerWorld = glm::length(Direction);
	if (!(LocalPerWorld > 1e-9f))
	{
		return false;
	}
	Direction /= LocalPerWorld;
	float Distance = 0.0f;
	if (!RaycastTerrain(Grid, Origin, Direction, MaxDistance * LocalPerWorld, Distance))
	{
		return false;
	}
	OutLocalHit = Origin + Direction * Distance;
	OutWorldHit = glm::vec3(Matrix * glm::vec4(OutLocalHit, 1.0f));
	return true;
}
