#pragma once

// A model's simplified collision: oriented boxes, spheres, capsules and convex hulls in the
// model's own space, stored in a ".collision" file beside the model (CollisionFile.h).
// Plain values and pure functions; any thread may use them on its own data.

#include "KorvoCore/Result.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A valid set holds at most this many shapes of each kind, and a convex 4 to this many points.
inline constexpr std::size_t MaxCollisionShapesPerKind = 256;
inline constexpr std::size_t MinCollisionConvexVertices = 4;
inline constexpr std::size_t MaxCollisionConvexVertices = 256;

// Rotations need not be of unit length; they are normalised wherever shapes are placed.
struct FCollisionBox
{
	glm::vec3 Center = glm::vec3(0.0f);
	glm::quat Rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
	glm::vec3 HalfExtents = glm::vec3(0.5f);

	bool operator==(const FCollisionBox&) const = default;
};

struct FCollisionSphere
{
	glm::vec3 Center = glm::vec3(0.0f);
	float Radius = 0.5f;

	bool operator==(const FCollisionSphere&) const = default;
};

// The inner segment runs along the capsule's own +Y: Center -/+ Rotation * (0, HalfSegment, 0).
struct FCollisionCapsule
{
	glm::vec3 Center = glm::vec3(0.0f);
	glm::quat Rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
	float Radius = 0.25f;
	float HalfSegment = 0.5f;

	bool operator==(const FCollisionCapsule&) const = default;
};

// The shape is the convex hull of the points; points inside the hull are allowed.
struct FCollisionConvex
{
	std::vector<glm::vec3> Vertices;

	bool operator==(const FCollisionConvex&) const = default;
};

struct FCollisionSet
{
	std::vector<FCollisionBox> Boxes;
	std::vector<FCollisionSphere> Spheres;
	std::vector<FCollisionCapsule> Capsules;
	std::vector<FCollisionConvex> Convexes;

	std::size_t GetShapeCount() const { return Boxes.size() + Spheres.size() + Capsules.size() + Convexes.size(); }
	bool IsEmpty() const { return GetShapeCount() == 0; }

	bool operator==(const FCollisionSet&) const = default;
};

// The first problem as one sentence, checked kind by kind in the order boxes, spheres,
// capsules, convexes.
FStatus ValidateCollisionSet(const FCollisionSet& Set);

// The model-space box around every shape, rotations normalised as placement does; both
// corners are (0, 0, 0) for an empty set.
void GetCollisionSetBounds(const FCollisionSet& Set, glm::vec3& OutMin, glm::vec3& OutMax);

// The model name followed by ".collision"; empty for an empty or "builtin:" name, which can
// have no collision file.
std::string GetCollisionAssetName(std::string_view ModelName);

// The unit rotation that shapes are placed with: zero-length or non-finite quaternions
// count as the identity. The length is taken in double precision so that huge components
// do not overflow.
glm::quat NormalizeCollisionRotation(const glm::quat& Rotation);
