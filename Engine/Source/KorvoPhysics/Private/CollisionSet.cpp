/*
 * Checks collision sets, computes their bounds and names their files. ValidateCollisionSet stops
 * at the first problem and returns its message. It accepts any finite rotation, even one that is
 * not of unit length, so GetCollisionSetBounds passes rotations through NormalizeCollisionRotation
 * before using them. The bounds cover all four kinds of shape.
 */
#include "KorvoPhysics/CollisionSet.h"

#include "PointCloud.h"

#include "KorvoPhysics/ConvexHull.h"

#include <glm/common.hpp>
#include <glm/mat3x3.hpp>

#include <cfloat>
#include <cmath>

namespace
{
bool IsFiniteRotation(const glm::quat& Rotation)
{
	return std::isfinite(Rotation.x) && std::isfinite(Rotation.y) && std::isfinite(Rotation.z) &&
	       std::isfinite(Rotation.w);
}

// A NaN size would fail the comparisons anyway, but infinity is above zero, so the finite check is
// what refuses it.
bool IsValidBox(const FCollisionBox& Box)
{
	return IsFinite(Box.Center) && IsFiniteRotation(Box.Rotation) && IsFinite(Box.HalfExtents) &&
	       Box.HalfExtents.x > 0.0f && Box.HalfExtents.y > 0.0f && Box.HalfExtents.z > 0.0f;
}

bool IsValidSphere(const FCollisionSphere& Sphere)
{
	return IsFinite(Sphere.Center) && std::isfinite(Sphere.Radius) && Sphere.Radius > 0.0f;
}

// HalfSegment may be 0, which leaves a capsule with the shape of a sphere, while the radius must
// be above zero.
bool IsValidCapsule(const FCollisionCapsule& Capsule)
{
	return IsFinite(Capsule.Center) && IsFiniteRotation(Capsule.Rotation) && std::isfinite(Capsule.Radius) &&
	       Capsule.Radius > 0.0f && std::isfinite(Capsule.HalfSegment) && Capsule.HalfSegment >= 0.0f;
}

FStatus ValidateConvex(const FCollisionConvex& Convex)
{
	const std::size_t Count = Convex.Vertices.size();
	if (Count < MinCollisionConvexVertices || Count > MaxCollisionConvexVertices)
	{
		return FStatus::Failure("A convex hull of the collision has 4 to 256 vertices");
	}
	// Has to come before BuildConvexHull, so that the hull is built from finite points only.
	for (const glm::vec3& Vertex : Convex.Vertices)
	{
		if (!IsFinite(Vertex))
		{
			return FStatus::Failure("A convex hull of the collision has a vertex that is not finite");
		}
	}
	// The hull is built only to see whether it has triangles, and the result is dropped. Four
	// points in one plane pass the count check but enclose nothing, so they end here.
	if (BuildConvexHull(Convex.Vertices).Triangles.empty())
	{
		return FStatus::Failure("A convex hull of the collision is flat: its vertices do not enclose a volume");
	}
	return FStatus::Success();
}

// Starts inverted, so the first point included sets both corners. Min staying above Max marks that
// nothing was included.
struct FBoundsBuilder
{
	glm::vec3 Min = glm::vec3(FLT_MAX);
	glm::vec3 Max = glm::vec3(-FLT_MAX);

	void Include(const glm::vec3& Point)
	{
		Min = glm::min(Min, Point);
		Max = glm::max(Max, Point);
	}
};
} // namespace

glm::quat NormalizeCollisionRotation(const glm::quat& Rotation)
{
	const double X = static_cast<double>(Rotation.x);
	const double Y = static_cast<double>(Rotation.y);
	const double Z = static_cast<double>(Rotation.z);
	const double W = static_cast<double>(Rotation.w);
	// Computed in double because squares of large floats overflow in float: 1e30 squared is 1e60,
	// beyond the float range but well within that of double.
	const double Length = std::sqrt(X * X + Y * Y + Z * Z + W * W);
	if (!std::isfinite(Length) || !(Length > 0.0))
	{
		// A zero or non-finite rotation has no direction to keep, so it becomes the identity.
		// Dividing by a zero length would give NaN instead.
		return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
	}
	// W comes first in the constructor. A rotation with W = 2 and the rest 0 has length 2 and
	// becomes the identity.
	return glm::quat(static_cast<float>(W / Length), static_cast<float>(X / Length), static_cast<float>(Y / Length),
	                 static_cast<float>(Z / Length));
}

FStatus ValidateCollisionSet(const FCollisionSet& Set)
{
	// The limits come first, so an oversized set is refused before its shapes are visited and any
	// hull is built.
	if (Set.Boxes.size() > MaxCollisionShapesPerKind || Set.Spheres.size() > MaxCollisionShapesPerKind ||
	    Set.Capsules.size() > MaxCollisionShapesPerKind || Set.Convexes.size() > MaxCollisionShapesPerKind)
	{
		return FStatus::Failure("A collision set has at most 256 shapes of each kind");
	}
	for (const FCollisionBox& Box : Set.Boxes)
	{
		if (!IsValidBox(Box))
		{
			return FStatus::Failure(
			    "A box of the collision has a size that is not above zero, or a number that is not finite");
		}
	}
	for (const FCollisionSphere& Sphere : Set.Spheres)
	{
		if (!IsValidSphere(Sphere))
		{
			return FStatus::Failure(
			    "A sphere of the collision has a radius that is not above zero, or a number that is not finite");
		}
	}
	for (const FCollisionCapsule& Capsule : Set.Capsules)
	{
		if (!IsValidCapsule(Capsule))
		{
			return FStatus::Failure(
			    "A capsule of the collision has a size that is not valid, or a number that is not finite");
		}
	}
	for (const FCollisionConvex& Convex : Set.Convexes)
	{
		FStatus Status = ValidateConvex(Convex);
		if (!Status)
		{
			return Status;
		}
	}
	return FStatus::Success();
}

// Gives the axis-aligned box around all shapes. Expects finite values and positive sizes, as
// ValidateCollisionSet ensures; it does not check them itself.
void GetCollisionSetBounds(const FCollisionSet& Set, glm::vec3& OutMin, glm::vec3& OutMax)
{
	FBoundsBuilder Bounds;
	for (const FCollisionBox& Box : Set.Boxes)
	{
		const glm::mat3 Rotation = glm::mat3_cast(NormalizeCollisionRotation(Box.Rotation));
		// Adds up how far each rotated box axis reaches along the world axes, which avoids
		// visiting eight corners. Half extents (1, 2, 3) turned 90 degrees about Y give an extent
		// of (3, 2, 1).
		const glm::vec3 Extent = glm::abs(Rotation[0]) * Box.HalfExtents.x + glm::abs(Rotation[1]) * Box.HalfExtents.y +
		                         glm::abs(Rotation[2]) * Box.HalfExtents.z;
		Bounds.Include(Box.Center - Extent);
		Bounds.Include(Box.Center + Extent);
	}
	for (const FCollisionSphere& Sphere : Set.Spheres)
	{
		const glm::vec3 Radius(Sphere.Radius);
		Bounds.Include(Sphere.Center - Radius);
		Bounds.Include(Sphere.Center + Radius);
	}
	for (const FCollisionCapsule& Capsule : Set.Capsules)
	{
		// The segment of an unrotated capsule runs along Y. Axis is the offset from the centre to
		// one end, so the capsule is bounded by the spheres at both ends.
		const glm::vec3 Axis =
		    NormalizeCollisionRotation(Capsule.Rotation) * glm::vec3(0.0f, 1.0f, 0.0f) * Capsule.HalfSegment;
		const glm::vec3 Radius(Capsule.Radius);
		for (const glm::vec3& End : {Capsule.Center + Axis, Capsule.Center - Axis})
		{
			Bounds.Include(End - Radius);
			Bounds.Include(End + Radius);
		}
	}
	for (const FCollisionConvex& Convex : Set.Convexes)
	{
		for (const glm::vec3& Vertex : Convex.Vertices)
		{
			Bounds.Include(Vertex);
		}
	}
	// An empty set gives a box of zero size at the origin instead of the inverted start values.
	if (Bounds.Min.x > Bounds.Max.x)
	{
		Bounds.Min = glm::vec3(0.0f);
		Bounds.Max = glm::vec3(0.0f);
	}
	OutMin = Bounds.Min;
	OutMax = Bounds.Max;
}

// Appends to the full name and keeps its extension, so "crate.glb" becomes "crate.glb.collision"
// and models that differ only in extension do not share a file. An empty result means that the
// model has no file, which GetCollisionPath reports as a failure.
std::string GetCollisionAssetName(std::string_view ModelName)
{
	if (ModelName.empty() || ModelName.starts_with("builtin:"))
	{
		return std::string();
	}
	return std::string(ModelName) + ".collision";
}
