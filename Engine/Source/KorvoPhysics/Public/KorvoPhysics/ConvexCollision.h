#pragma once

// One contact test between convex shapes of any orientation (GJK for separated cores, EPA
// for overlapping ones) and a ray test against a hull given by its outward planes. A shape
// is a core (point, segment, oriented box or point cloud) swept by a sphere of Radius.
// Stateless and reentrant; contacts follow FContact's conventions.

#include "KorvoPhysics/CollisionPrimitives.h"

#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

enum class EConvexShapeKind : std::uint8_t
{
	Segment = 0,
	Box = 1,
	Hull = 2,
};

// A cheap value: a hull shape views the caller's points, which must outlive it.
struct FConvexShape
{
	EConvexShapeKind Kind = EConvexShapeKind::Segment;
	float Radius = 0.0f;
	glm::vec3 SegmentStart = glm::vec3(0.0f);
	glm::vec3 SegmentEnd = glm::vec3(0.0f);
	glm::vec3 BoxCenter = glm::vec3(0.0f);
	// Columns are the box's unit axes.
	glm::mat3 BoxRotation = glm::mat3(1.0f);
	glm::vec3 BoxHalfExtents = glm::vec3(0.5f);
	const glm::vec3* HullPoints = nullptr;
	std::size_t HullPointCount = 0;
};

// A point p is inside the hull when dot(Normal, p) <= Offset for every plane.
struct FHullPlane
{
	glm::vec3 Normal = glm::vec3(0.0f, 1.0f, 0.0f);
	float Offset = 0.0f;
};

FConvexShape MakeSphereShape(const glm::vec3& Center, float Radius);
FConvexShape MakeCapsuleShape(const glm::vec3& Center, const glm::vec3& UnitAxis, float HalfSegment, float Radius);
FConvexShape MakeBoxShape(const glm::vec3& Center, const glm::mat3& Rotation, const glm::vec3& HalfExtents);
FConvexShape MakeHullShape(const glm::vec3* Points, std::size_t Count);

// True when the shapes overlap; OutContact is written only then.
bool CollideConvex(const FConvexShape& A, const FConvexShape& B, FContact& OutContact);

// The point of the whole shape (core plus radius) farthest along Direction.
glm::vec3 GetShapeSupport(const FConvexShape& Shape, const glm::vec3& Direction);
void GetShapeBounds(const FConvexShape& Shape, glm::vec3& OutMin, glm::vec3& OutMax);

// One outward plane per triangle of the points' hull; empty when the hull is.
std::vector<FHullPlane> BuildHullPlanes(std::span<const glm::vec3> Points);

// Direction must be of unit length. An origin inside the hull or on its surface never hits.
bool RaycastHull(const glm::vec3& Origin, const glm::vec3& Direction, float MaxDistance,
                 std::span<const FHullPlane> Planes, FRayShapeHit& OutHit);
