#pragma once

// The shapes of a collision set named by kind and position, and the queries on a set that the
// collision tool and the viewport's wire outlines share. Pure functions; any thread.

#include "KorvoPhysics/CollisionSet.h"

#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>

enum class ECollisionShapeKind : std::uint8_t
{
	Box = 0,
	Sphere = 1,
	Capsule = 2,
	Convex = 3,
};

// A shape by list and position; it does not follow the shape when the lists change.
struct FCollisionShapeRef
{
	ECollisionShapeKind Kind = ECollisionShapeKind::Box;
	std::int32_t Index = -1;
	bool operator==(const FCollisionShapeRef&) const = default;
};

// Exact float equality; a NaN is never equal, even to a copy of itself.
bool AreCollisionSetsEqual(const FCollisionSet& A, const FCollisionSet& B);
bool IsCollisionShapeRefValid(const FCollisionSet& Set, const FCollisionShapeRef& Ref);

const char* GetCollisionShapeKindName(ECollisionShapeKind Kind);
std::size_t GetCollisionShapeCount(const FCollisionSet& Set, ECollisionShapeKind Kind);
// Corner i of a box, bit 0 of i choosing +X, bit 1 +Y and bit 2 +Z.
glm::vec3 GetCollisionBoxCorner(const FCollisionBox& Box, int Corner);
