/*
 * Finds the touching pairs among a step's bodies and reports them as pair keys, begin events and
 * resolvable contacts. FindContacts sorts the bodies by their lower X bound and sweeps them,
 * handing pairs whose X ranges meet to CollideBodies. That function picks the terrain, mesh or
 * primitive test by the kinds of the two bodies. Underlying tests that take their arguments in a
 * fixed order are called swapped when needed, and the normal is then turned back so that it runs
 * from A to B.
 */
#include "Contacts.h"

#include "KorvoPhysics/CollisionPrimitives.h"
#include "KorvoPhysics/ConvexCollision.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <numeric>

namespace
{
using FBody = FPhysicsWorld::FBody;

// Capsules stand upright, so their segment adds nothing along X. A mesh body also uses Radius,
// which therefore has to cover its reach along X from Center, or the sweep would miss pairs.
float GetBroadHalfWidth(const FBody& Body)
{
	return Body.Shape == EColliderShape::Box ? Body.HalfExtents.x : Body.Radius;
}

// The normal is relative to Other as the first body; CollideBodies flips it when the terrain was
// A.
bool CollideWithTerrain(const FBody& Other, const FBody& Terrain, FContact& OutContact)
{
	switch (Other.Shape)
	{
	case EColliderShape::Sphere:
		return CollideSphereTerrain(Other.Center, Other.Radius, Terrain.Terrain, OutContact);
	case EColliderShape::Capsule:
		return CollideCapsuleTerrain(Other.Center, Other.HalfSegment, Other.Radius, Terrain.Terrain, OutContact);
	case EColliderShape::Box:
		return CollideBoxTerrain(Other.Center, Other.HalfExtents, Terrain.Terrain, OutContact);
	case EColliderShape::Mesh:
		return Other.WorldCollision != nullptr &&
		       CollideWorldCollisionTerrain(*Other.WorldCollision, Terrain.Terrain, OutContact);
	case EColliderShape::None:
		break;
	}
	return false;
}

// Body rotation plays no part here: capsules run along Y and boxes are axis-aligned, matching the
// primitive tests below.
FConvexShape MakePrimitiveShape(const FBody& Body)
{
	switch (Body.Shape)
	{
	case EColliderShape::Sphere:
		return MakeSphereShape(Body.Center, Body.Radius);
	case EColliderShape::Capsule:
		return MakeCapsuleShape(Body.Center, glm::vec3(0.0f, 1.0f, 0.0f), Body.HalfSegment, Body.Radius);
	default:
		return MakeBoxShape(Body.Center, glm::mat3(1.0f), Body.HalfExtents);
	}
}

// Expects at least one of the bodies to have the Mesh shape. A mesh whose WorldCollision is null
// collides with nothing.
bool CollideWithMesh(const FBody& A, const FBody& B, FContact& OutContact)
{
	if (A.WorldCollision == nullptr && B.WorldCollision == nullptr)
	{
		return false;
	}
	if (A.Shape == EColliderShape::Mesh && B.Shape == EColliderShape::Mesh)
	{
		return A.WorldCollision != nullptr && B.WorldCollision != nullptr &&
		       CollideWorldCollisions(*A.WorldCollision, *B.WorldCollision, OutContact);
	}
	const bool bPrimitiveIsA = B.Shape == EColliderShape::Mesh;
	const FBody& Mesh = bPrimitiveIsA ? B : A;
	const FBody& Primitive = bPrimitiveIsA ? A : B;
	if (Mesh.WorldCollision == nullptr)
	{
		return false;
	}
	// Passing bPrimitiveIsA on keeps the normal in A to B order: for a sphere A and a mesh B, the
	// sphere is tested as the first shape.
	return CollideWorldCollisionShape(*Mesh.WorldCollision, MakePrimitiveShape(Primitive), bPrimitiveIsA, OutContact);
}

// Swaps the test's order where only one order exists, negating the normal back.
bool CollidePrimitives(const FBody& A, const FBody& B, FContact& OutContact)
{
	using enum EColliderShape;
	// Stays false for a pair that matches no branch, such as one with the shape None.
	bool bHit = false;
	bool bNegate = false;
	if (A.Shape == Sphere && B.Shape == Sphere)
	{
		bHit = CollideSphereSphere(A.Center, A.Radius, B.Center, B.Radius, OutContact);
	}
	else if (A.Shape == Sphere && B.Shape == Box)
	{
		bHit = CollideSphereBox(A.Center, A.Radius, B.Center, B.HalfExtents, OutContact);
	}
	else if (A.Shape == Box && B.Shape == Sphere)
	{
		bHit = CollideSphereBox(B.Center, B.Radius, A.Center, A.HalfExtents, OutContact);
		bNegate = true;
	}
	else if (A.Shape == Box && B.Shape == Box)
	{
		bHit = CollideBoxBox(A.Center, A.HalfExtents, B.Center, B.HalfExtents, OutContact);
	}
	else if (A.Shape == Capsule && B.Shape == Capsule)
	{
		bHit = CollideCapsuleCapsule(A.Center, A.HalfSegment, A.Radius, B.Center, B.HalfSegment, B.Radius, OutContact);
	}
	else if (A.Shape == Capsule && B.Shape == Sphere)
	{
		bHit = CollideCapsuleSphere(A.Center, A.HalfSegment, A.Radius, B.Center, B.Radius, OutContact);
	}
	else if (A.Shape == Sphere && B.Shape == Capsule)
	{
		bHit = CollideCapsuleSphere(B.Center, B.HalfSegment, B.Radius, A.Center, A.Radius, OutContact);
		bNegate = true;
	}
	else if (A.Shape == Capsule && B.Shape == Box)
	{
		bHit = CollideCapsuleBox(A.Center, A.HalfSegment, A.Radius, B.Center, B.HalfExtents, OutContact);
	}
	else if (A.Shape == Box && B.Shape == Capsule)
	{
		bHit = CollideCapsuleBox(B.Center, B.HalfSegment, B.Radius, A.Center, A.HalfExtents, OutContact);
		bNegate = true;
	}
	// The normal is touched only on a hit, since a miss need not have filled OutContact.
	if (bHit && bNegate)
	{
		OutContact.Normal = -OutContact.Normal;
	}
	return bHit;
}
} // namespace

FPairKey MakePairKey(FEntity A, FEntity B)
{
	const std::uint64_t HandleA = EntityToHandle(A);
	const std::uint64_t HandleB = EntityToHandle(B);
	return HandleA >= HandleB ? FPairKey{HandleB, HandleA} : FPairKey{HandleA, HandleB};
}

bool CollideBodies(const FBody& A, const FBody& B, FContact& OutContact)
{
	// Terrain is checked before meshes, so a mesh on terrain goes to the terrain test and not to
	// CollideWithMesh.
	if (A.bIsTerrain && B.bIsTerrain)
	{
		return false;
	}
	if (A.bIsTerrain || B.bIsTerrain)
	{
		if (!CollideWithTerrain(A.bIsTerrain ? B : A, A.bIsTerrain ? A : B, OutContact))
		{
			return false;
		}
		if (A.bIsTerrain)
		{
			OutContact.Normal = -OutContact.Normal;
		}
		return true;
	}
	if (A.Shape == EColliderShape::Mesh || B.Shape == EColliderShape::Mesh)
	{
		return CollideWithMesh(A, B, OutContact);
	}
	return CollidePrimitives(A, B, OutContact);
}

// The outputs are added to, not cleared. A key already in OutPairKeys suppresses that pair's
// event, so a caller wanting fresh results passes empty containers.
void FindContacts(const std::vector<FBody>& Bodies, const std::set<FPairKey>& PreviousPairs,
                  std::set<FPairKey>& OutPairKeys, std::vector<FCollisionEvent>& OutEvents,
                  std::vector<FPhysicsWorld::FPair>& OutContacts)
{
	// Gathering leaves out bodies that are not finite, so these bounds order strictly.
	std::vector<float> MinX(Bodies.size());
	std::vector<float> MaxX(Bodies.size());
	for (std::size_t Index = 0; Index < Bodies.size(); ++Index)
	{
		const float Half = GetBroadHalfWidth(Bodies[Index]);
		MinX[Index] = Bodies[Index].Center.x - Half;
		MaxX[Index] = Bodies[Index].Center.x + Half;
	}
	// Indices are sorted instead of bodies, because the contacts refer to positions in Bodies.
	std::vector<std::size_t> Order(Bodies.size());
	std::iota(Order.begin(), Order.end(), std::size_t{0});
	// Equal bounds fall back to the index, so the order of pairs, events and contacts is the same
	// for the same input.
	std::sort(Order.begin(), Order.end(),
	          [&MinX](std::size_t Left, std::size_t Right)
	          { return MinX[Left] < MinX[Right] || (!(MinX[Right] < MinX[Left]) && Left < Right); });

	for (std::size_t I = 0; I < Order.size(); ++I)
	{
		const std::size_t First = Order[I];
		for (std::size_t J = I + 1; J < Order.size(); ++J)
		{
			const std::size_t Second = Order[J];
			// Later bodies start at least as far right, so none of them can reach First either. If
			// First spans 0 to 2 and Second starts at 3, the inner loop is done; a start at
			// exactly 2 is still tested.
			if (MinX[Second] > MaxX[First])
			{
				break;
			}
			// The sweep may meet a pair in either order. Taking the lower index as A ties the
			// normal and the event to the body list instead of to the X positions.
			const std::size_t IndexA = std::min(First, Second);
			const std::size_t IndexB = std::max(First, Second);
			const FBody& A = Bodies[IndexA];
			const FBody& B = Bodies[IndexB];
			// Two bodies without a rigid body are skipped before the costly shape test, so they
			// produce neither events nor contacts.
			if (A.RigidBody == nullptr && B.RigidBody == nullptr)
			{
				continue;
			}
			FContact Contact;
			if (!CollideBodies(A, B, Contact))
			{
				continue;
			}
			const bool bTrigger = A.bTrigger || B.bTrigger;
			const FPairKey Key = MakePairKey(A.Entity, B.Entity);
			// The insert must come first in the condition: a pair that was already touching still
			// has to be recorded, though it raises no new event.
			if (OutPairKeys.insert(Key).second && !PreviousPairs.contains(Key))
			{
				OutEvents.push_back(FCollisionEvent{A.Entity, B.Entity, Contact.Normal, bTrigger});
			}
			// Triggers raise events but are not pushed apart. Two bodies with zero inverse mass
			// could not be moved anyway.
			if (!bTrigger && (A.InvMass > 0.0f || B.InvMass > 0.0f))
			{
				OutContacts.push_back(FPhysicsWorld::FPair{IndexA, IndexB, Contact.Normal, Contact.Depth, false});
			}
		}
	}
}
