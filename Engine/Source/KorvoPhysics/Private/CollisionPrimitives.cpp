/*
 * Contact tests and ray casts for spheres, axis-aligned boxes and upright capsules. A capsule is a
 * vertical segment, given by its centre and half height, with a radius around it. Capsule contacts
 * pick the best height on that segment and hand over to the sphere tests. Contact normals point
 * from the first shape to the second, with the depth as the overlap along them. Rays need a unit
 * direction, and a ray that starts inside a shape does not hit it. Output is written only when a
 * function returns true.
 */
#include "KorvoPhysics/CollisionPrimitives.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

namespace
{
// Gives the point of the vertical segment nearest to height Y. HalfHeight must not be negative,
// since std::clamp needs its lower bound at or below the upper one.
glm::vec3 AxisPointAtHeight(const glm::vec3& Center, float HalfHeight, float Y)
{
	return glm::vec3(Center.x, std::clamp(Y, Center.y - HalfHeight, Center.y + HalfHeight), Center.z);
}
} // namespace

// Compares squared distances first, so the square root is taken only for a contact. Two spheres of
// radius 1 with centres 1.5 apart give a depth of 0.5; at exactly 2 they only touch, which is no
// contact.
bool CollideSphereSphere(const glm::vec3& CenterA, float RadiusA, const glm::vec3& CenterB, float RadiusB,
                         FContact& OutContact)
{
	const glm::vec3 Delta = CenterB - CenterA;
	const float RadiusSum = RadiusA + RadiusB;
	const float DistanceSquared = glm::dot(Delta, Delta);
	// Written as a negated "less than" so that a NaN gives no contact.
	if (!(DistanceSquared < RadiusSum * RadiusSum))
	{
		return false;
	}
	const float Length = std::sqrt(DistanceSquared);
	// Centres that nearly coincide give no usable direction, and dividing by a length of zero
	// would give NaN, so the normal falls back to straight up.
	OutContact.Normal = Length > 1e-6f ? Delta / Length : glm::vec3(0.0f, 1.0f, 0.0f);
	OutContact.Depth = RadiusSum - Length;
	return true;
}

// Clamps the sphere centre to the box to find the nearest box point. If that point differs from
// the centre, the centre is outside and the gap gives normal and depth. Otherwise the centre is
// inside and the nearest face decides.
bool CollideSphereBox(const glm::vec3& SphereCenter, float SphereRadius, const glm::vec3& BoxCenter,
                      const glm::vec3& BoxHalfExtents, FContact& OutContact)
{
	const glm::vec3 Relative = SphereCenter - BoxCenter;
	const glm::vec3 Nearest = glm::clamp(Relative, -BoxHalfExtents, BoxHalfExtents);
	const glm::vec3 ToBox = Nearest - Relative;
	const float ToBoxSquared = glm::dot(ToBox, ToBox);
	if (ToBoxSquared > 1e-12f)
	{
		if (!(ToBoxSquared < SphereRadius * SphereRadius))
		{
			return false;
		}
		const float Length = std::sqrt(ToBoxSquared);
		OutContact.Normal = ToBox / Length;
		OutContact.Depth = SphereRadius - Length;
		return true;
	}
	// The centre is inside: the sphere leaves through the nearest face.
	int BestAxis = 0;
	// For half extents of 1 and a centre at (0.5, 0, 0), the face distances are 0.5, 1 and 1, so X
	// wins. With a radius of 0.25 the depth is 0.75, which moves the sphere just clear of the +X
	// face.
	float BestDistance = FLT_MAX;
	for (int Axis = 0; Axis < 3; ++Axis)
	{
		const float FaceDistance = BoxHalfExtents[Axis] - std::abs(Relative[Axis]);
		if (FaceDistance < BestDistance)
		{
			BestDistance = FaceDistance;
			BestAxis = Axis;
		}
	}
	glm::vec3 Normal(0.0f);
	// The sphere leaves on the side its centre is on, and the normal points the other way, towards
	// the box. A centred sphere counts as being on the positive side.
	Normal[BestAxis] = Relative[BestAxis] >= 0.0f ? -1.0f : 1.0f;
	OutContact.Normal = Normal;
	OutContact.Depth = SphereRadius + BestDistance;
	return true;
}

// The boxes meet only if they overlap on all three axes, and the axis with the smallest overlap
// separates them with the least movement. With half extents of 1 and a delta of (1.5, 0.2, 0), the
// overlaps are 0.5, 1.8 and 2, so the normal is +X and the depth 0.5.
bool CollideBoxBox(const glm::vec3& CenterA, const glm::vec3& HalfExtentsA, const glm::vec3& CenterB,
                   const glm::vec3& HalfExtentsB, FContact& OutContact)
{
	const glm::vec3 Delta = CenterB - CenterA;
	int BestAxis = 0;
	float BestOverlap = 0.0f;
	for (int Axis = 0; Axis < 3; ++Axis)
	{
		const float Overlap = HalfExtentsA[Axis] + HalfExtentsB[Axis] - std::abs(Delta[Axis]);
		if (!(Overlap > 0.0f))
		{
			return false;
		}
		// The first axis is taken unconditionally, because BestOverlap starts at 0 and no positive
		// overlap is below that.
		if (Axis == 0 || Overlap < BestOverlap)
		{
			BestOverlap = Overlap;
			BestAxis = Axis;
		}
	}
	glm::vec3 Normal(0.0f);
	Normal[BestAxis] = Delta[BestAxis] >= 0.0f ? 1.0f : -1.0f;
	OutContact.Normal = Normal;
	OutContact.Depth = BestOverlap;
	return true;
}

bool CollideCapsuleSphere(const glm::vec3& CapsuleCenter, float HalfHeight, float CapsuleRadius,
                          const glm::vec3& SphereCenter, float SphereRadius, FContact& OutContact)
{
	return CollideSphereSphere(AxisPointAtHeight(CapsuleCenter, HalfHeight, SphereCenter.y), CapsuleRadius,
	                           SphereCenter, SphereRadius, OutContact);
}

bool CollideCapsuleBox(const glm::vec3& CapsuleCenter, float HalfHeight, float CapsuleRadius,
                       const glm::vec3& BoxCenter, const glm::vec3& BoxHalfExtents, FContact& OutContact)
{
	const float SegmentBottom = CapsuleCenter.y - HalfHeight;
	const float SegmentTop = CapsuleCenter.y + HalfHeight;
	const float BoxBottom = BoxCenter.y - BoxHalfExtents.y;
	const float Low = std::max(SegmentBottom, BoxBottom);
	const float High = std::min(SegmentTop, BoxCenter.y + BoxHalfExtents.y);
	float Y = 0.0f;
	if (High >= Low)
	{
		// Where segment and box share heights, the height nearest the box centre is used. A
		// segment from 0 to 2 and a box from 1.5 to 3.5 share 1.5 to 2, and the box centre at 2.5
		// is clamped to 2.
		Y = std::clamp(BoxCenter.y, Low, High);
	}
	else
	{
		// No shared height: the segment end that faces the box is the nearest point.
		Y = SegmentTop < BoxBottom ? SegmentTop : SegmentBottom;
	}
	return CollideSphereBox(glm::vec3(CapsuleCenter.x, Y, CapsuleCenter.z), CapsuleRadius, BoxCenter, BoxHalfExtents,
	                        OutContact);
}

bool CollideCapsuleCapsule(const glm::vec3& CenterA, float HalfHeightA, float RadiusA, const glm::vec3& CenterB,
                           float HalfHeightB, float RadiusB, FContact& OutContact)
{
	const float BottomA = CenterA.y - HalfHeightA;
	const float TopA = CenterA.y + HalfHeightA;
	const float BottomB = CenterB.y - HalfHeightB;
	const float TopB = CenterB.y + HalfHeightB;
	const float Low = std::max(BottomA, BottomB);
	const float High = std::min(TopA, TopB);
	float YA = 0.0f;
	float YB = 0.0f;
	if (High >= Low)
	{
		// At any shared height the two axes are equally far apart, so the middle of the overlap
		// serves for both and the normal stays horizontal.
		YA = (Low + High) * 0.5f;
		YB = YA;
	}
	else if (TopA < BottomB)
	{
		YA = TopA;
		YB = BottomB;
	}
	else
	{
		YA = BottomA;
		YB = TopB;
	}
	return CollideSphereSphere(glm::vec3(CenterA.x, YA, CenterA.z), RadiusA, glm::vec3(CenterB.x, YB, CenterB.z),
	                           RadiusB, OutContact);
}

// Solves |Offset + Direction * T| = Radius, which for a unit Direction is T² + 2BT + K = 0. From 5
// units away and aimed at the centre of a sphere of radius 1, B is -5 and K is 24, so T is 5 - 1 =
// 4.
bool RaycastSphere(const glm::vec3& Origin, const glm::vec3& Direction, float MaxDistance, const glm::vec3& Center,
                   float Radius, FRayShapeHit& OutHit)
{
	const glm::vec3 Offset = Origin - Center;
	const float B = glm::dot(Offset, Direction);
	const float K = glm::dot(Offset, Offset) - Radius * Radius;
	// K at or below zero means the origin is in or on the sphere, and a positive B means the ray
	// points away from it.
	if (!(K > 0.0f) || B > 0.0f)
	{
		return false;
	}
	const float Discriminant = B * B - K;
	if (Discriminant < 0.0f)
	{
		return false;
	}
	const float T = -B - std::sqrt(Discriminant);
	if (T < 0.0f || T > MaxDistance)
	{
		return false;
	}
	OutHit.Distance = T;
	OutHit.Normal = glm::normalize(Offset + Direction * T);
	return true;
}

bool RaycastBox(const glm::vec3& Origin, const glm::vec3& Direction, float MaxDistance, const glm::vec3& Center,
                const glm::vec3& HalfExtents, FRayShapeHit& OutHit)
{
	const glm::vec3 Offset = Origin - Center;
	// Each axis narrows the range from Enter to Exit in which the ray is between both faces.
	// Starting at 0 and MaxDistance discards boxes behind the origin and beyond the reach of the
	// ray.
	float Enter = 0.0f;
	float Exit = MaxDistance;
	int HitAxis = -1;
	float HitSign = 1.0f;
	for (int Axis = 0; Axis < 3; ++Axis)
	{
		// The ray runs parallel to these faces, so dividing by the direction is avoided. It misses
		// if it lies outside them; otherwise this axis sets no limit.
		if (std::abs(Direction[Axis]) < 1e-9f)
		{
			if (std::abs(Offset[Axis]) > HalfExtents[Axis])
			{
				return false;
			}
			continue;
		}
		const float Inverse = 1.0f / Direction[Axis];
		float T1 = (-HalfExtents[Axis] - Offset[Axis]) * Inverse;
		float T2 = (HalfExtents[Axis] - Offset[Axis]) * Inverse;
		// A ray along +X enters through the face whose normal is -X. Swapping the distances means
		// the ray travels the other way, so the sign flips with them.
		float Sign = -1.0f;
		if (T1 > T2)
		{
			std::swap(T1, T2);
			Sign = 1.0f;
		}
		if (T1 > Enter)
		{
			Enter = T1;
			HitAxis = Axis;
			HitSign = Sign;
		}
		Exit = std::min(Exit, T2);
		if (Enter > Exit)
		{
			return false;
		}
	}
	// No axis moved Enter above 0, so the origin is already inside or on the box.
	if (HitAxis < 0)
	{
		return false;
	}
	glm::vec3 Normal(0.0f);
	Normal[HitAxis] = HitSign;
	OutHit.Distance = Enter;
	OutHit.Normal = Normal;
	return true;
}

// Tests the spheres at both segment ends and then the cylinder side between them, keeping the
// nearest hit. The parts of the spheres inside the cylinder do no harm, because a ray from outside
// reaches the side first.
bool RaycastCapsule(const glm::vec3& Origin, const glm::vec3& Direction, float MaxDistance, const glm::vec3& Center,
                    float HalfHeight, float Radius, FRayShapeHit& OutHit)
{
	const glm::vec3 AxisPoint = AxisPointAtHeight(Center, HalfHeight, Origin.y);
	const glm::vec3 FromAxis = Origin - AxisPoint;
	if (!(glm::dot(FromAxis, FromAxis) > Radius * Radius))
	{
		return false;
	}
	float Best = MaxDistance;
	bool bFound = false;
	FRayShapeHit Hit;
	for (const float CapY : {Center.y - HalfHeight, Center.y + HalfHeight})
	{
		// Passing Best as the reach means the second sphere replaces the first hit only if it is
		// no farther away.
		if (RaycastSphere(Origin, Direction, Best, glm::vec3(Center.x, CapY, Center.z), Radius, Hit))
		{
			Best = Hit.Distance;
			bFound = true;
		}
	}
	const float A = Direction.x * Direction.x + Direction.z * Direction.z;
	// A ray that is almost vertical cannot enter through the side, and dividing by A would be
	// unstable, so only the end spheres count.
	if (A > 1e-12f)
	{
		const float Ex = Origin.x - Center.x;
		const float Ez = Origin.z - Center.z;
		const float B = Ex * Direction.x + Ez * Direction.z;
		const float K = Ex * Ex + Ez * Ez - Radius * Radius;
		const float Discriminant = B * B - A * K;
		if (Discriminant >= 0.0f)
		{
			const float T = (-B - std::sqrt(Discriminant)) / A;
			const glm::vec3 Point = Origin + Direction * T;
			// The quadratic describes an endless cylinder, so a hit above or below the segment is
			// dropped and left to the end spheres.
			if (T >= 0.0f && T <= Best && std::abs(Point.y - Center.y) <= HalfHeight)
			{
				Hit.Distance = T;
				Hit.Normal = glm::normalize(glm::vec3(Point.x - Center.x, 0.0f, Point.z - Center.z));
				bFound = true;
			}
		}
	}
	if (bFound)
	{
		OutHit = Hit;
	}
	return bFound;
}
