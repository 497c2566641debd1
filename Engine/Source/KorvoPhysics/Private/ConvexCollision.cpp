/*
 * Collides convex shapes and casts rays against convex hulls. A shape is a core (a segment, a box
 * or a point set) inflated by a radius, and the tests see it through its farthest point in a
 * direction. CollideConvex first runs GJK on the bare cores: separate cores can still touch
 * through their radii, while overlapping ones go on to EPA. Rays use face planes instead, made by
 * BuildHullPlanes and clipped by RaycastHull.
 */
#include "KorvoPhysics/ConvexCollision.h"

#include "ConvexSupport.h"
#include "DegenerateContact.h"
#include "Epa.h"
#include "Gjk.h"

#include "KorvoPhysics/ConvexHull.h"

#include <glm/geometric.hpp>

#include <cmath>

// A sphere is a segment of zero length, so it shares the capsule's code.
FConvexShape MakeSphereShape(const glm::vec3& Center, float Radius)
{
	FConvexShape Shape;
	Shape.SegmentStart = Center;
	Shape.SegmentEnd = Center;
	Shape.Radius = Radius;
	return Shape;
}

FConvexShape MakeCapsuleShape(const glm::vec3& Center, const glm::vec3& UnitAxis, float HalfSegment, float Radius)
{
	FConvexShape Shape;
	Shape.SegmentStart = Center - UnitAxis * HalfSegment;
	Shape.SegmentEnd = Center + UnitAxis * HalfSegment;
	Shape.Radius = Radius;
	return Shape;
}

FConvexShape MakeBoxShape(const glm::vec3& Center, const glm::mat3& Rotation, const glm::vec3& HalfExtents)
{
	FConvexShape Shape;
	Shape.Kind = EConvexShapeKind::Box;
	Shape.BoxCenter = Center;
	Shape.BoxRotation = Rotation;
	Shape.BoxHalfExtents = HalfExtents;
	return Shape;
}

// Stores the pointer without copying, so the points must outlive the shape.
FConvexShape MakeHullShape(const glm::vec3* Points, std::size_t Count)
{
	FConvexShape Shape;
	Shape.Kind = EConvexShapeKind::Hull;
	Shape.HullPoints = Points;
	Shape.HullPointCount = Count;
	return Shape;
}

glm::vec3 GetShapeSupport(const FConvexShape& Shape, const glm::vec3& Direction)
{
	const float Length = glm::length(Direction);
	// The radius is added along this vector, so it must have unit length. A zero direction falls
	// back to up to avoid dividing by zero.
	const glm::vec3 Unit = Length > 0.0f ? Direction / Length : glm::vec3(0.0f, 1.0f, 0.0f);
	return SupportCore(Shape, Unit) + Unit * Shape.Radius;
}

void GetShapeBounds(const FConvexShape& Shape, glm::vec3& OutMin, glm::vec3& OutMax)
{
	for (int Axis = 0; Axis < 3; ++Axis)
	{
		glm::vec3 Direction(0.0f);
		Direction[Axis] = 1.0f;
		OutMax[Axis] = GetShapeSupport(Shape, Direction)[Axis];
		OutMin[Axis] = GetShapeSupport(Shape, -Direction)[Axis];
	}
}

bool CollideConvex(const FConvexShape& A, const FConvexShape& B, FContact& OutContact)
{
	const float RadiusSum = A.Radius + B.Radius;
	FSimplex Simplex;
	float Distance = 0.0f;
	glm::vec3 Closest(0.0f);
	if (!RunGjk(A, B, Simplex, Distance, Closest))
	{
		// Written as a negation so that a NaN distance also counts as a miss.
		if (!(Distance < RadiusSum))
		{
			return false;
		}
		OutContact.Normal = -Closest / Distance;
		// Two spheres of radius 1 with centres 1.5 apart have a RadiusSum of 2 and so a depth of
		// 0.5.
		OutContact.Depth = RadiusSum - Distance;
		return true;
	}
	glm::vec3 Normal(0.0f, 1.0f, 0.0f);
	float Depth = 0.0f;
	if (RunEpa(A, B, Simplex, Normal, Depth))
	{
		OutContact.Normal = Normal;
		// EPA measures the cores alone, so the radii come on top: a core depth of 0.2 with radii
		// of 0.5 each gives 1.2.
		OutContact.Depth = Depth + RadiusSum;
		return true;
	}
	// EPA needs a difference of the cores with volume. Two spheres with one centre, or a
	// sphere on a capsule's segment, have none, yet they overlap deeply: left unreported,
	// bodies would pass through each other.
	return FindDegenerateContact(A, B, OutContact);
}

// Yields one plane per triangle, so coplanar triangles repeat a plane. Points without volume give
// an empty list, which RaycastHull treats as a miss.
std::vector<FHullPlane> BuildHullPlanes(std::span<const glm::vec3> Points)
{
	const FConvexHullMesh Hull = BuildConvexHull(Points);
	std::vector<FHullPlane> Planes;
	Planes.reserve(Hull.Triangles.size());
	for (const std::array<std::uint32_t, 3>& Triangle : Hull.Triangles)
	{
		const glm::dvec3 A(Hull.Vertices[Triangle[0]]);
		const glm::dvec3 B(Hull.Vertices[Triangle[1]]);
		const glm::dvec3 C(Hull.Vertices[Triangle[2]]);
		const glm::dvec3 Cross = glm::cross(B - A, C - A);
		const double Length = glm::length(Cross);
		if (Length > 1e-18)
		{
			const glm::dvec3 Unit = Cross / Length;
			Planes.push_back(FHullPlane{glm::vec3(Unit), static_cast<float>(glm::dot(Unit, A))});
		}
	}
	return Planes;
}

// Clips the ray to the interval from Enter to Exit that lies behind the planes. Direction should
// have unit length for Distance to be a length.
bool RaycastHull(const glm::vec3& Origin, const glm::vec3& Direction, float MaxDistance,
                 std::span<const FHullPlane> Planes, FRayShapeHit& OutHit)
{
	if (Planes.empty())
	{
		return false;
	}
	float Enter = 0.0f;
	float Exit = MaxDistance;
	glm::vec3 EnterNormal(0.0f);
	bool bEntered = false;
	for (const FHullPlane& Plane : Planes)
	{
		const float Side = glm::dot(Plane.Normal, Origin) - Plane.Offset;
		const float Denominator = glm::dot(Plane.Normal, Direction);
		if (std::abs(Denominator) < 1e-9f)
		{
			// A parallel ray never crosses this plane, so starting outside it means a miss.
			if (Side > 0.0f)
			{
				return false;
			}
		}
		else
		{
			// Facing the plane x = 1 from x = 5 along -X, Side is 4 and Denominator is -1, so T is
			// 4.
			const float T = -Side / Denominator;
			if (Denominator >= 0.0f)
			{
				Exit = std::min(Exit, T);
			}
			else if (T > Enter)
			{
				Enter = T;
				EnterNormal = Plane.Normal;
				bEntered = true;
			}
		}
		if (Enter > Exit)
		{
			return false;
		}
	}
	// No plane was entered ahead of the origin, as when the ray starts inside the hull. That is no
	// hit.
	if (!bEntered)
	{
		return false;
	}
	OutHit.Distance = Enter;
	OutHit.Normal = EnterNormal;
	return true;
}
