#pragma once

// A collision set prepared for queries: compiled once per model (hull planes and bounds),
// shared read-only, and placed with an entity's transform into world-space convex parts
// for contacts and ray casts. Every function is pure; a compiled collision never changes,
// so any number of threads may read it.

#include "KorvoPhysics/CollisionPrimitives.h"
#include "KorvoPhysics/CollisionSet.h"
#include "KorvoPhysics/ConvexCollision.h"

#include "KorvoCore/Components.h"

#include <glm/mat3x3.hpp>

#include <cstdint>
#include <memory>
#include <vector>

struct FTerrainSurface;

struct FCompiledCollision
{
	FCollisionSet Set;
	// One model-space plane list per convex of Set, in the same order.
	std::vector<std::vector<FHullPlane>> HullPlanes;
	glm::vec3 BoundsMin = glm::vec3(0.0f);
	glm::vec3 BoundsMax = glm::vec3(0.0f);
};

enum class EWorldCollisionPartKind : std::uint8_t
{
	Sphere = 0,
	Capsule = 1,
	Box = 2,
	Hull = 3,
};

// One placed shape; only the fields of its kind are meaningful.
struct FWorldCollisionPart
{
	EWorldCollisionPartKind Kind = EWorldCollisionPartKind::Sphere;
	glm::vec3 Center = glm::vec3(0.0f);
	float Radius = 0.0f;
	glm::vec3 Axis = glm::vec3(0.0f, 1.0f, 0.0f);
	float HalfSegment = 0.0f;
	// Columns are the box axes.
	glm::mat3 Rotation = glm::mat3(1.0f);
	glm::vec3 HalfExtents = glm::vec3(0.0f);
	std::vector<glm::vec3> Vertices;
	// Index into the compiled collision's HullPlanes, or -1 for a box turned into a hull.
	std::int32_t HullIndex = -1;

	// A hull shape views this part's Vertices: the part must outlive the shape.
	FConvexShape MakeShape() const;
};

// Parts are every sphere, then every capsule, box and convex, each group in set order;
// Center and Radius bound them all.
struct FWorldCollision
{
	std::vector<FWorldCollisionPart> Parts;
	glm::vec3 Center = glm::vec3(0.0f);
	float Radius = 0.0f;
};

std::shared_ptr<const FCompiledCollision> CompileCollisionSet(FCollisionSet Set);

// Handles rotation, translation and any scale: boxes under a non-uniform scale become
// 8-point hulls; radii scale with the largest scale component.
FWorldCollision BuildWorldCollision(const FCompiledCollision& Compiled, const FTransformComponent& Transform);

// The deepest contact among all pairs of parts (the first pair met wins ties). The normal
// points from A to B; OutContact is written only when true.
bool CollideWorldCollisions(const FWorldCollision& A, const FWorldCollision& B, FContact& OutContact);

// As above against one shape; bShapeFirst puts the shape first in each test.
bool CollideWorldCollisionShape(const FWorldCollision& World, const FConvexShape& Shape, bool bShapeFirst,
                                FContact& OutContact);

// The deepest contact of any part's axis-aligned bounds with the terrain (the terrain sees
// parts as boxes); the normal points from the part into the terrain.
bool CollideWorldCollisionTerrain(const FWorldCollision& World, const FTerrainSurface& Surface, FContact& OutContact);

// The nearest hit over every placed part (a later part wins a tie); Direction must be of unit
// length for world distances. OutHit is written only when true.
bool RaycastCompiledCollision(const FCompiledCollision& Compiled, const FTransformComponent& Transform,
                              const glm::vec3& Origin, const glm::vec3& Direction, float MaxDistance,
                              FRayShapeHit& OutHit);
