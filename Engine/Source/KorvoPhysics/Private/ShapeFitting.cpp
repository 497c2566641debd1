/*
 * Fits a box, sphere or upright capsule around a point list. Each fit drops non-finite points,
 * centres the shape on the bounds of the rest and enforces a minimum size. With no finite points,
 * the shape is returned as default constructed.
 */
#include "KorvoPhysics/ShapeFitting.h"

#include "PointCloud.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// The smallest size a fitted shape gets, so that flat or single-point input still validates.
constexpr float MinFittedSize = 0.005f;
} // namespace

FCollisionBox FitBoxToPoints(std::span<const glm::vec3> Points)
{
	const std::vector<glm::vec3> Finite = FinitePoints(Points);
	FCollisionBox Box;
	if (Finite.empty())
	{
		return Box;
	}
	glm::vec3 Min;
	glm::vec3 Max;
	GetPointBounds(Finite, Min, Max);
	Box.Center = (Min + Max) * 0.5f;
	// The minimum applies per axis: a flat 2 by 0 by 4 cloud gives half extents of 1, 0.005 and 2.
	Box.HalfExtents = glm::max((Max - Min) * 0.5f, glm::vec3(MinFittedSize));
	return Box;
}

FCollisionSphere FitSphereToPoints(std::span<const glm::vec3> Points)
{
	const std::vector<glm::vec3> Finite = FinitePoints(Points);
	FCollisionSphere Sphere;
	if (Finite.empty())
	{
		return Sphere;
	}
	glm::vec3 Min;
	glm::vec3 Max;
	GetPointBounds(Finite, Min, Max);
	Sphere.Center = (Min + Max) * 0.5f;
	// The farthest point from the bounds centre sets the radius, which is not necessarily the
	// smallest enclosing sphere.
	float Radius = 0.0f;
	for (const glm::vec3& Point : Finite)
	{
		Radius = std::max(Radius, glm::length(Point - Sphere.Center));
	}
	Sphere.Radius = std::max(Radius, MinFittedSize);
	return Sphere;
}

FCollisionCapsule FitCapsuleToPoints(std::span<const glm::vec3> Points)
{
	const std::vector<glm::vec3> Finite = FinitePoints(Points);
	FCollisionCapsule Capsule;
	if (Finite.empty())
	{
		return Capsule;
	}
	glm::vec3 Min;
	glm::vec3 Max;
	GetPointBounds(Finite, Min, Max);
	Capsule.Center = (Min + Max) * 0.5f;
	float Radius = 0.0f;
	for (const glm::vec3& Point : Finite)
	{
		const float Dx = Point.x - Capsule.Center.x;
		const float Dz = Point.z - Capsule.Center.z;
		Radius = std::max(Radius, std::sqrt(Dx * Dx + Dz * Dz));
	}
	Capsule.Radius = std::max(Radius, MinFittedSize);
	// The round caps add Radius at each end, so it comes off the half height. A height of 2 with
	// radius 0.25 leaves 0.75, while a cloud wider than tall gives 0, a sphere.
	Capsule.HalfSegment = std::max(0.5f * (Max.y - Min.y) - Capsule.Radius, 0.0f);
	return Capsule;
}
