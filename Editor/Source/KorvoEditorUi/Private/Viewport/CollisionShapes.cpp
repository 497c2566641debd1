/*
 * Compares, counts and addresses the shapes of a collision set. A shape is named by a kind and an
 * index into the list of that kind, and GetCollisionShapeCount supplies the bound that
 * IsCollisionShapeRefValid tests an index against. Equality is exact, with no tolerance, so the
 * smallest edit to a shape shows up as a difference.
 */
#include "KorvoEditorUi/Viewport/CollisionShapes.h"

#include <glm/gtc/quaternion.hpp>

#include <vector>

namespace
{
bool AreQuatsEqual(const glm::quat& A, const glm::quat& B)
{
	return A.x == B.x && A.y == B.y && A.z == B.z && A.w == B.w;
}

bool AreVecsEqual(const glm::vec3& A, const glm::vec3& B)
{
	return A.x == B.x && A.y == B.y && A.z == B.z;
}
} // namespace

// Lists are compared in order, so the same shapes in another order count as different, and so do a
// rotation and its negated quaternion. A NaN never equals itself, so a set holding one differs
// even from its own copy.
bool AreCollisionSetsEqual(const FCollisionSet& A, const FCollisionSet& B)
{
	// The sizes must match first, because the loops below index B with the bounds of A.
	if (A.Boxes.size() != B.Boxes.size() || A.Spheres.size() != B.Spheres.size() ||
	    A.Capsules.size() != B.Capsules.size() || A.Convexes.size() != B.Convexes.size())
	{
		return false;
	}
	for (std::size_t I = 0; I < A.Boxes.size(); ++I)
	{
		const FCollisionBox& X = A.Boxes[I];
		const FCollisionBox& Y = B.Boxes[I];
		if (!AreVecsEqual(X.Center, Y.Center) || !AreQuatsEqual(X.Rotation, Y.Rotation) ||
		    !AreVecsEqual(X.HalfExtents, Y.HalfExtents))
		{
			return false;
		}
	}
	for (std::size_t I = 0; I < A.Spheres.size(); ++I)
	{
		if (!AreVecsEqual(A.Spheres[I].Center, B.Spheres[I].Center) || !(A.Spheres[I].Radius == B.Spheres[I].Radius))
		{
			return false;
		}
	}
	for (std::size_t I = 0; I < A.Capsules.size(); ++I)
	{
		const FCollisionCapsule& X = A.Capsules[I];
		const FCollisionCapsule& Y = B.Capsules[I];
		if (!AreVecsEqual(X.Center, Y.Center) || !AreQuatsEqual(X.Rotation, Y.Rotation) || !(X.Radius == Y.Radius) ||
		    !(X.HalfSegment == Y.HalfSegment))
		{
			return false;
		}
	}
	for (std::size_t I = 0; I < A.Convexes.size(); ++I)
	{
		const std::vector<glm::vec3>& X = A.Convexes[I].Vertices;
		const std::vector<glm::vec3>& Y = B.Convexes[I].Vertices;
		if (X.size() != Y.size())
		{
			return false;
		}
		for (std::size_t V = 0; V < X.size(); ++V)
		{
			if (!AreVecsEqual(X[V], Y[V]))
			{
				return false;
			}
		}
	}
	return true;
}

bool IsCollisionShapeRefValid(const FCollisionSet& Set, const FCollisionShapeRef& Ref)
{
	// A Kind outside the enum has a count of 0, so no index passes for it.
	return Ref.Index >= 0 && static_cast<std::size_t>(Ref.Index) < GetCollisionShapeCount(Set, Ref.Kind);
}

const char* GetCollisionShapeKindName(ECollisionShapeKind Kind)
{
	switch (Kind)
	{
	case ECollisionShapeKind::Box:
		return "Box";
	case ECollisionShapeKind::Sphere:
		return "Sphere";
	case ECollisionShapeKind::Capsule:
		return "Capsule";
	case ECollisionShapeKind::Convex:
		return "Convex";
	}
	return "Shape";
}

std::size_t GetCollisionShapeCount(const FCollisionSet& Set, ECollisionShapeKind Kind)
{
	switch (Kind)
	{
	case ECollisionShapeKind::Box:
		return Set.Boxes.size();
	case ECollisionShapeKind::Sphere:
		return Set.Spheres.size();
	case ECollisionShapeKind::Capsule:
		return Set.Capsules.size();
	case ECollisionShapeKind::Convex:
		return Set.Convexes.size();
	}
	return 0;
}

glm::vec3 GetCollisionBoxCorner(const FCollisionBox& Box, int Corner)
{
	// Bits 1, 2 and 4 pick the positive side on x, y and z. Corner 5 with half extents (1, 2, 3)
	// gives the local offset (1, -2, 3), which is then rotated and moved to the centre.
	const glm::vec3 Signs((Corner & 1) ? 1.0f : -1.0f, (Corner & 2) ? 1.0f : -1.0f, (Corner & 4) ? 1.0f : -1.0f);
	return Box.Center + NormalizeCollisionRotation(Box.Rotation) * (Signs * Box.HalfExtents);
}
