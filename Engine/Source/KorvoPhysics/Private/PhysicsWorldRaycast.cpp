/*
 * Finds the nearest thing a ray meets in the physics world, searching colliders first, then
 * foliage, then terrain. The three searches share one best hit, and its distance becomes the
 * length limit for later tests, so the ray shrinks as hits are found. Foliage takes an extra
 * route: the ray is clipped to the bounds of the capsules, the grid names candidates along that
 * stretch, and just those capsules are tested. Distances are measured along the normalised
 * direction, whatever length the caller passes.
 */
#include "KorvoPhysics/PhysicsWorld.h"

#include "PhysicsWorldFinite.h"
#include "PhysicsWorldFoliage.h"

#include "KorvoCore/Foliage.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace
{
constexpr float FoliageRayBackOff = 1.0f;

// The part of [0, Limit] along the ray that lies in the box; false when there is none.
bool ClipRayToBox(const glm::vec3& Origin, const glm::vec3& Direction, float Limit, const glm::vec3& Min,
                  const glm::vec3& Max, float& OutEnter, float& OutExit)
{
	// Each axis narrows the interval to the stretch between its two box planes. Starting at 0 and
	// Limit keeps the result on the ray and within reach, so an origin inside the box gives an
	// Enter of 0.
	float Enter = 0.0f;
	float Exit = Limit;
	for (int Axis = 0; Axis < 3; ++Axis)
	{
		// A ray parallel to this pair of planes never crosses them, and dividing by zero could
		// yield NaN. The axis either rules the box out or leaves the interval as it is.
		if (Direction[Axis] == 0.0f)
		{
			if (Origin[Axis] < Min[Axis] || Origin[Axis] > Max[Axis])
			{
				return false;
			}
			continue;
		}
		float Near = (Min[Axis] - Origin[Axis]) / Direction[Axis];
		float Far = (Max[Axis] - Origin[Axis]) / Direction[Axis];
		// A negative direction meets the Max plane first. With a box from 4 to 6, an origin at 10
		// and a direction of -1, Near is 6 and Far is 4 until they are swapped.
		if (Near > Far)
		{
			std::swap(Near, Far);
		}
		Enter = std::max(Enter, Near);
		Exit = std::min(Exit, Far);
		if (Enter > Exit)
		{
			return false;
		}
	}
	OutEnter = Enter;
	OutExit = Exit;
	return true;
}
} // namespace

std::optional<FRaycastHit> FPhysicsWorld::Raycast(const glm::vec3& Origin, const glm::vec3& Direction,
                                                  float MaxDistance) const
{
	const float Length = glm::length(Direction);
	// The comparisons are negated so that NaN fails them too. An infinite MaxDistance is accepted.
	if (!(Length > 1e-9f) || !std::isfinite(Length) || !(MaxDistance > 0.0f) || !IsFiniteVector(Origin))
	{
		return std::nullopt;
	}
	const glm::vec3 Unit = Direction / Length;
	std::optional<FRaycastHit> Best;
	// Read afresh before each shape test, because Take may have shortened it since the last one.
	const auto Limit = [&Best, MaxDistance]()
	{
		return Best.has_value() ? Best->Distance : MaxDistance;
	};
	const auto Take = [&](FEntity Entity, const FRayShapeHit& Hit)
	{
		Best = FRaycastHit{Entity, Hit.Distance, Origin + Unit * Hit.Distance, Hit.Normal};
	};

	Registry.Each<FTransformComponent, FColliderComponent>(
	    [&](FEntity Entity, FTransformComponent& Transform, FColliderComponent& Collider)
	    {
		    if (Collider.bTrigger)
		    {
			    return;
		    }
		    const FResolvedCollider Resolved = ResolveCollider(Transform, Collider);
		    FRayShapeHit Hit;
		    bool bHit = false;
		    switch (Resolved.Shape)
		    {
		    case EColliderShape::Box:
			    bHit = RaycastBox(Origin, Unit, Limit(), Resolved.Center, Resolved.HalfExtents, Hit);
			    break;
		    case EColliderShape::Sphere:
			    bHit = RaycastSphere(Origin, Unit, Limit(), Resolved.Center, Resolved.Radius, Hit);
			    break;
		    case EColliderShape::Capsule:
			    bHit =
			        RaycastCapsule(Origin, Unit, Limit(), Resolved.Center, Resolved.HalfSegment, Resolved.Radius, Hit);
			    break;
		    case EColliderShape::Mesh:
			    // The local shared pointer keeps the compiled collision alive for the length of
			    // the test. An entity without one is simply not hit.
			    if (const std::shared_ptr<const FCompiledCollision> Collision = FindModelCollision(Entity))
			    {
				    bHit = RaycastCompiledCollision(*Collision, Transform, Origin, Unit, Limit(), Hit);
			    }
			    break;
		    case EColliderShape::None:
			    break;
		    }
		    if (bHit)
		    {
			    Take(Entity, Hit);
		    }
	    });

	DropStaleFoliageGrids();
	std::vector<std::uint32_t> Candidates;
	Registry.Each<FFoliageComponent>(
	    [&](FEntity Entity, FFoliageComponent& Foliage)
	    {
		    if (!Foliage.bCollision)
		    {
			    return;
		    }
		    const FFoliageComponent Sanitized = SanitizeFoliageCollision(Foliage);
		    const FFoliageGridEntry& Entry = GetFoliageGrid(Entity, Foliage);
		    float Enter = 0.0f;
		    float Exit = 0.0f;
		    // Only the stretch of ray over the capsules' bounds is sampled, so a huge or infinite
		    // distance costs no more than crossing the foliage.
		    if (!Entry.bHasBounds ||
		        !ClipRayToBox(Origin, Unit, Limit(), Entry.BoundsMin, Entry.BoundsMax, Enter, Exit))
		    {
			    return;
		    }
		    // The capsules are tested from a start just outside their bounds too: a far origin
		    // would cost the capsule test its precision. The start lies outside every capsule, so
		    // no hit is lost.
		    const float Start = std::max(Enter - FoliageRayBackOff, 0.0f);
		    // From here distances count from StartPoint, not Origin. If Enter is 50, Start is 49,
		    // and a capsule hit at 3 is stored as 52.
		    const glm::vec3 StartPoint = Origin + Unit * Start;
		    Candidates.clear();
		    Entry.Grid->QueryRay(StartPoint, Unit, Exit - Start, Candidates);
		    const std::vector<FFoliageInstance>& Instances = *Entry.Grid->GetInstances();
		    for (const std::uint32_t Candidate : Candidates)
		    {
			    // An earlier candidate may have shortened the limit, so the remaining length is
			    // worked out again for each one. The negated test below also stops on NaN.
			    const float Remaining = Limit() - Start;
			    if (!(Remaining >= 0.0f))
			    {
				    break;
			    }
			    const FFoliageCapsule Capsule = GetFoliageCapsule(Sanitized, Instances[Candidate]);
			    FRayShapeHit Hit;
			    if (RaycastCapsule(StartPoint, Unit, Remaining, Capsule.Center, Capsule.HalfSegment, Capsule.Radius,
			                       Hit))
			    {
				    // Converts back to a distance from Origin. Adding Start can round the sum
				    // slightly past the limit, so it is capped to keep the best distance from
				    // growing.
				    Hit.Distance = std::min(Hit.Distance + Start, Limit());
				    Take(Entity, Hit);
			    }
		    }
	    });

	Registry.Each<FTransformComponent, FTerrainComponent>(
	    [&](FEntity Entity, FTransformComponent& Transform, FTerrainComponent& Terrain)
	    {
		    const FSharedHeightGrid Grid = AcquireTerrainGrid(Terrain);
		    const FTerrainSurface Surface = MakeTerrainSurface(Transform, *Grid);
		    FRayShapeHit Hit;
		    if (RaycastTerrainSurface(Origin, Unit, Limit(), Surface, Hit))
		    {
			    Take(Entity, Hit);
		    }
	    });
	return Best;
}
