#pragma once

// A terrain's height grid placed in the world as a collision surface, with contact tests for
// spheres, upright capsules and axis-aligned boxes against it and a ray test. Contacts put the
// shape first: the normal points from the shape into the terrain. The terrain's rotation plays
// no part. Pure functions; the surface does not own its grid.

#include "KorvoPhysics/CollisionPrimitives.h"

#include "KorvoCore/Components.h"
#include "KorvoCore/Terrain.h"

#include <glm/vec3.hpp>

#include <cstdint>

inline constexpr float TerrainSurfaceMinScale = 0.0001f;
inline constexpr int TerrainMaxCapsuleSamples = 64;
inline constexpr int TerrainMaxBoxSamples = 32;

// Terrain-local coordinates are world ones minus Origin, divided by Scale per axis.
struct FTerrainSurface
{
	// Not owned: the caller keeps the grid alive while the surface is used.
	const FHeightGrid* Grid = nullptr;
	glm::vec3 Origin = glm::vec3(0.0f);
	// Always positive.
	glm::vec3 Scale = glm::vec3(1.0f);

	// World position of sample (X, Z).
	glm::vec3 GetPoint(std::int32_t X, std::int32_t Z) const;
	// Whether world (X, Z) lies over the grid's square.
	bool IsOver(float X, float Z) const;
	// World height at world (X, Z); outside the grid the nearest border height.
	float GetHeight(float X, float Z) const;
	// Unit world normal at world (X, Z) by central differences.
	glm::vec3 GetNormal(float X, float Z) const;
	void GetRangeX(float& OutMin, float& OutMax) const;
};

// Scale components are |Scale| raised to at least TerrainSurfaceMinScale, or 1 when not finite.
FTerrainSurface MakeTerrainSurface(const FTransformComponent& Transform, const FHeightGrid& Grid);

// The surface needs a grid. Shapes with a position or size that is not finite never touch.
bool CollideSphereTerrain(const glm::vec3& Center, float Radius, const FTerrainSurface& Surface, FContact& OutContact);
bool CollideCapsuleTerrain(const glm::vec3& Center, float HalfSegment, float Radius, const FTerrainSurface& Surface,
                           FContact& OutContact);
// The box touches through a grid of 2 to 32 points a side on its bottom face.
bool CollideBoxTerrain(const glm::vec3& Center, const glm::vec3& HalfExtents, const FTerrainSurface& Surface,
                       FContact& OutContact);
// Direction must be of unit length; the normal faces the ray.
bool RaycastTerrainSurface(const glm::vec3& Origin, const glm::vec3& Direction, float MaxDistance,
                           const FTerrainSurface& Surface, FRayShapeHit& OutHit);
