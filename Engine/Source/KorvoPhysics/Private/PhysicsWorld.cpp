/*
 * Moves rigid bodies in fixed steps and collects their collision events. Step banks frame time and
 * spends it through StepOnce, which integrates, gathers world-space bodies from colliders, terrain
 * and foliage, finds contacts, solves them and then repairs motion that stopped being finite. The
 * FBody list is rebuilt for each step and points into the registry's components, so those
 * components must stay in place until the step ends. Foliage is gathered last because it looks
 * only around bodies already in the list. PreviousPairs carries the touching pairs into the next
 * step, and events pile up until TakeEvents.
 */
#include "KorvoPhysics/PhysicsWorld.h"

#include "Contacts.h"
#include "PhysicsWorldFinite.h"
#include "PhysicsWorldFoliage.h"
#include "Solver.h"

#include "KorvoCore/Foliage.h"
#include "KorvoCore/Log.h"

#include <fmt/format.h>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace
{
constexpr const char* NonFiniteMotionKey = "Finite:motion";
constexpr const char* NonFiniteMotionMessage =
    "A rigid body's position or velocity stopped being finite: it was stopped at its last finite position";
constexpr const char* NonFiniteBodyKey = "Finite:body";
constexpr const char* NonFiniteBodyMessage =
    "A collider or terrain with a position or size that is not finite is left out of the step";

// The broad phase sorts by these bounds, so they must order strictly.
bool IsBodyFinite(const FPhysicsWorld::FBody& Body)
{
	// The bounds run along X only. Centre and size can both be finite while their sum overflows,
	// so the two ends are tested as well.
	const float Half = Body.Shape == EColliderShape::Box ? Body.HalfExtents.x : Body.Radius;
	return IsFiniteVector(Body.Center) && IsFiniteVector(Body.HalfExtents) && std::isfinite(Body.Radius) &&
	       std::isfinite(Body.HalfSegment) && std::isfinite(Body.Center.x - Half) &&
	       std::isfinite(Body.Center.x + Half);
}
} // namespace

FPhysicsWorld::FPhysicsWorld(FRegistry& InRegistry) : Registry(InRegistry) {}

bool FPhysicsWorld::SetSettings(const FPhysicsSettings& NewSettings)
{
	// Refused settings leave the current ones in force, so the step length and step cap Step
	// relies on aren't replaced by bad values.
	if (!IsValidPhysicsSettings(NewSettings))
	{
		return false;
	}
	Settings = NewSettings;
	return true;
}

void FPhysicsWorld::SetCollisionLibrary(std::shared_ptr<FCollisionLibrary> Library)
{
	CollisionLibrary = std::move(Library);
}

void FPhysicsWorld::Step(float Dt)
{
	// The negated comparison also catches NaN, which would otherwise stay in the accumulator for
	// good.
	if (!(Dt > 0.0f) || !std::isfinite(Dt))
	{
		return;
	}
	Accumulator += static_cast<double>(Dt);
	const double FixedStep = static_cast<double>(Settings.FixedStep);
	// Time short of a full step waits for the next call: a Dt of 0.05 with steps of 0.02 runs two
	// steps and keeps 0.01.
	for (std::uint32_t Steps = 0; Accumulator >= FixedStep && Steps < Settings.MaxSteps; ++Steps)
	{
		StepOnce(Settings.FixedStep);
		Accumulator -= FixedStep;
	}
	// The cap was hit, so the backlog is dropped. Kept, it would make the following frames run at
	// the cap too, and a slow machine would never catch up.
	if (Accumulator >= FixedStep)
	{
		Accumulator = 0.0;
	}
}

std::vector<FCollisionEvent> FPhysicsWorld::TakeEvents()
{
	std::vector<FCollisionEvent> Taken;
	// The swap leaves Events empty, so each event is handed out once.
	Taken.swap(Events);
	return Taken;
}

bool FPhysicsWorld::ApplyImpulse(FEntity Entity, const glm::vec3& Impulse)
{
	FRigidBodyComponent* Body = Registry.TryGet<FRigidBodyComponent>(Entity);
	// A body without positive mass takes no impulse, which also keeps the division below away from
	// zero.
	if (Body == nullptr || !IsFiniteVector(Impulse) || !(Body->Mass > 0.0f))
	{
		return false;
	}
	// A tiny mass could turn a finite impulse into an infinite velocity.
	const glm::vec3 Velocity = Body->Velocity + Impulse / Body->Mass;
	if (!IsFiniteVector(Velocity))
	{
		return false;
	}
	Body->Velocity = Velocity;
	return true;
}

void FPhysicsWorld::Reset()
{
	// Components, settings and WarnedNames are left alone, so a warning already given isn't
	// repeated after a reset.
	FoliageGrids.clear();
	Accumulator = 0.0;
	PreviousPairs.clear();
	Events.clear();
}

void FPhysicsWorld::WarnOnce(const std::string& Key, const std::string& Message) const
{
	// The key decides, not the message. Integrate and KeepBodiesFinite share one key, so the
	// motion warning appears once whichever of them meets it first.
	if (WarnedNames.insert(Key).second)
	{
		FLog::Write(ELogVerbosity::Warning, "Physics", Message);
	}
}

void FPhysicsWorld::StepOnce(float Dt)
{
	// Integration comes first so that bodies are gathered, and contacts found, at the positions
	// already moved to.
	Integrate(Dt);
	DropStaleFoliageGrids();

	std::vector<FBody> Bodies;
	GatherColliderBodies(Dt, Bodies);
	GatherTerrainBodies(Bodies);
	GatherFoliageBodies(Bodies);
	// These are the positions before the solver runs, which KeepBodiesFinite falls back on. The
	// indices follow Bodies; foliage capsules have no transform and leave their slot unused.
	std::vector<glm::vec3> GatheredPositions(Bodies.size());
	for (std::size_t Index = 0; Index < Bodies.size(); ++Index)
	{
		if (Bodies[Index].Transform != nullptr)
		{
			GatheredPositions[Index] = Bodies[Index].Transform->Position;
		}
	}

	std::set<FPairKey> PairKeys;
	std::vector<FCollisionEvent> StepEvents;
	std::vector<FPair> Contacts;
	FindContacts(Bodies, PreviousPairs, PairKeys, StepEvents, Contacts);
	SolveContactVelocities(Bodies, Contacts, Settings);
	ApplyRestingPass(Bodies, Contacts, Settings);
	CorrectPenetrations(Bodies, Contacts, Settings);
	KeepBodiesFinite(Bodies, GatheredPositions);

	// Replaced only now, since FindContacts needed the previous step's pairs.
	PreviousPairs = std::move(PairKeys);
	Events.insert(Events.end(), StepEvents.begin(), StepEvents.end());
}

void FPhysicsWorld::Integrate(float Dt)
{
	bool bStopped = false;
	Registry.Each<FTransformComponent, FRigidBodyComponent>(
	    [&](FEntity, FTransformComponent& Transform, FRigidBodyComponent& Body)
	    {
		    glm::vec3 Velocity = Body.Velocity;
		    // A body without positive mass still moves by its own velocity but ignores gravity and
		    // damping.
		    if (Body.Mass > 0.0f)
		    {
			    Velocity += Settings.Gravity * Body.GravityScale * Dt;
			    if (Body.Damping > 0.0f)
			    {
				    // Dividing can't reverse the velocity however strong the damping: damping 100
				    // at a step of 0.1 divides by 11, where multiplying by 1 - 10 would flip it.
				    Velocity /= (1.0f + Body.Damping * Dt);
			    }
		    }
		    // The position uses the velocity just updated, not the old one.
		    const glm::vec3 Position = Transform.Position + Velocity * Dt;
		    // Both values are stored together or not at all, so a failed step leaves the last
		    // finite position in place.
		    if (IsFiniteVector(Velocity) && IsFiniteVector(Position))
		    {
			    Body.Velocity = Velocity;
			    Transform.Position = Position;
			    return;
		    }
		    // Left running, an overflowing body turns to NaN and poisons every contact it meets.
		    Body.Velocity = glm::vec3(0.0f);
		    bStopped = true;
	    });
	if (bStopped)
	{
		WarnOnce(NonFiniteMotionKey, NonFiniteMotionMessage);
	}
}

void FPhysicsWorld::KeepBodiesFinite(const std::vector<FBody>& Bodies, const std::vector<glm::vec3>& GatheredPositions)
{
	bool bStopped = false;
	for (std::size_t Index = 0; Index < Bodies.size(); ++Index)
	{
		const FBody& Body = Bodies[Index];
		// Also guards the pointers below: the gather functions set InvMass only beside a RigidBody
		// pointer, so terrain and foliage must keep it at zero.
		if (!(Body.InvMass > 0.0f))
		{
			continue;
		}
		if (!IsFiniteVector(Body.Transform->Position) || !IsFiniteVector(Body.RigidBody->Velocity))
		{
			// Contact solving broke this body, so it goes back to where it was gathered, which
			// passed the finiteness check.
			Body.Transform->Position = GatheredPositions[Index];
			Body.RigidBody->Velocity = glm::vec3(0.0f);
			bStopped = true;
		}
	}
	if (bStopped)
	{
		WarnOnce(NonFiniteMotionKey, NonFiniteMotionMessage);
	}
}

void FPhysicsWorld::GatherColliderBodies(float Dt, std::vector<FBody>& OutBodies)
{
	bool bLeftOut = false;
	Registry.Each<FTransformComponent, FColliderComponent>(
	    [&](FEntity Entity, FTransformComponent& Transform, FColliderComponent& Collider)
	    {
		    FBody Body;
		    Body.Entity = Entity;
		    Body.Transform = &Transform;
		    Body.RigidBody = Registry.TryGet<FRigidBodyComponent>(Entity);
		    Body.bTrigger = Collider.bTrigger;
		    const FResolvedCollider Resolved = ResolveCollider(Transform, Collider);
		    if (Resolved.Shape == EColliderShape::None)
		    {
			    // The shape's name is the key, so each unknown name is reported once however many
			    // colliders use it.
			    WarnOnce(Collider.Shape,
			             fmt::format("Collider shape '{}' is not known (use \"Box\", \"Sphere\" or \"Capsule\"): it "
			                         "is ignored",
			                         Collider.Shape));
			    return;
		    }
		    Body.Shape = Resolved.Shape;
		    Body.Center = Resolved.Center;
		    Body.HalfExtents = Resolved.HalfExtents;
		    Body.Radius = Resolved.Radius;
		    Body.HalfSegment = Resolved.HalfSegment;
		    if (Body.Shape == EColliderShape::Mesh)
		    {
			    const std::shared_ptr<const FCompiledCollision> Collision = FindModelCollision(Entity);
			    // FindModelCollision has already logged the reason.
			    if (Collision == nullptr)
			    {
				    return;
			    }
			    auto World = std::make_shared<FWorldCollision>(BuildWorldCollision(*Collision, Transform));
			    // ResolveCollider gives a mesh no size, so the built collision supplies the centre
			    // and radius used as its bounds.
			    Body.Center = World->Center;
			    Body.Radius = World->Radius;
			    Body.WorldCollision = std::move(World);
		    }
		    if (!IsBodyFinite(Body))
		    {
			    bLeftOut = true;
			    return;
		    }
		    if (Body.RigidBody != nullptr)
		    {
			    const FRigidBodyComponent& Rigid = *Body.RigidBody;
			    // Zero, negative and NaN masses all become an inverse mass of 0; mass 2 becomes
			    // 0.5.
			    Body.InvMass = Rigid.Mass > 0.0f ? 1.0f / Rigid.Mass : 0.0f;
			    Body.Restitution = std::clamp(Rigid.Restitution, 0.0f, 1.0f);
			    Body.Friction = std::max(Rigid.Friction, 0.0f);
			    // Integrate has already run, so this is the distance the body has just covered,
			    // not one still to come.
			    Body.Displacement = Rigid.Velocity * Dt;
		    }
		    OutBodies.push_back(std::move(Body));
	    });
	if (bLeftOut)
	{
		WarnOnce(NonFiniteBodyKey, NonFiniteBodyMessage);
	}
}

void FPhysicsWorld::GatherTerrainBodies(std::vector<FBody>& OutBodies)
{
	bool bLeftOut = false;
	Registry.Each<FTransformComponent, FTerrainComponent>(
	    [&](FEntity Entity, FTransformComponent& Transform, FTerrainComponent& Terrain)
	    {
		    FBody Body;
		    Body.bIsTerrain = true;
		    Body.Entity = Entity;
		    Body.Transform = &Transform;
		    Body.HeightGrid = AcquireTerrainGrid(Terrain);
		    Body.Terrain = MakeTerrainSurface(Transform, *Body.HeightGrid);
		    float MinX = 0.0f;
		    float MaxX = 0.0f;
		    Body.Terrain.GetRangeX(MinX, MaxX);
		    // The terrain's X range is packed as a centre and radius so it can be bounded like
		    // other bodies: -50 to 150 becomes centre 50, radius 100.
		    Body.Center = glm::vec3((MinX + MaxX) * 0.5f, Transform.Position.y, Transform.Position.z);
		    Body.Radius = (MaxX - MinX) * 0.5f;
		    if (!IsBodyFinite(Body))
		    {
			    bLeftOut = true;
			    return;
		    }
		    OutBodies.push_back(std::move(Body));
	    });
	if (bLeftOut)
	{
		WarnOnce(NonFiniteBodyKey, NonFiniteBodyMessage);
	}
}

void FPhysicsWorld::GatherFoliageBodies(std::vector<FBody>& InOutBodies)
{
	// Fixed before any capsule is appended, so foliage never searches around other foliage.
	const std::size_t GatheredCount = InOutBodies.size();
	std::vector<std::uint32_t> Candidates;
	Registry.Each<FFoliageComponent>(
	    [&](FEntity Entity, FFoliageComponent& Foliage)
	    {
		    if (!Foliage.bCollision)
		    {
			    return;
		    }
		    // Capsules must be sized from the same sanitized values the grid was built with, or
		    // its search radius wouldn't fit them.
		    const FFoliageComponent Sanitized = SanitizeFoliageCollision(Foliage);
		    const FFoliageGridEntry& Entry = GetFoliageGrid(Entity, Foliage);
		    Candidates.clear();
		    for (std::size_t Index = 0; Index < GatheredCount; ++Index)
		    {
			    const FBody& Body = InOutBodies[Index];
			    // Copies matter only near something with a rigid body; colliders without one and
			    // terrain don't call them up.
			    if (Body.RigidBody == nullptr || Body.bIsTerrain)
			    {
				    continue;
			    }
			    // Adding every size up overestimates the reach, which costs a few extra candidates
			    // but misses none. Radius 0.5, half segment 1 and displacement 0.2 with no extents
			    // give 1.7.
			    const float Reach =
			        Body.Radius + glm::length(Body.HalfExtents) + glm::length(Body.Displacement) + Body.HalfSegment;
			    Entry.Grid->QueryBox(Body.Center - glm::vec3(Reach), Body.Center + glm::vec3(Reach), Candidates);
		    }
		    // QueryBox removes repeats only within its own results, and two bodies near one tree
		    // both return it. Left in, the same capsule would be added twice.
		    std::sort(Candidates.begin(), Candidates.end());
		    Candidates.erase(std::unique(Candidates.begin(), Candidates.end()), Candidates.end());
		    const std::vector<FFoliageInstance>& Instances = *Entry.Grid->GetInstances();
		    for (const std::uint32_t Candidate : Candidates)
		    {
			    const FFoliageCapsule Capsule = GetFoliageCapsule(Sanitized, Instances[Candidate]);
			    FBody Body;
			    // Every capsule carries the foliage entity and no Transform or RigidBody, so later
			    // passes must check those pointers.
			    Body.Entity = Entity;
			    Body.Shape = EColliderShape::Capsule;
			    Body.Center = Capsule.Center;
			    Body.Radius = Capsule.Radius;
			    Body.HalfSegment = Capsule.HalfSegment;
			    InOutBodies.push_back(std::move(Body));
		    }
	    });
}

std::shared_ptr<const FCompiledCollision> FPhysicsWorld::FindModelCollision(FEntity Entity) const
{
	const FModelComponent* Model = Registry.TryGet<FModelComponent>(Entity);
	std::shared_ptr<const FCompiledCollision> Result;
	std::string Reason;
	if (CollisionLibrary == nullptr)
	{
		Reason = "no collision library was given to the physics world";
	}
	else if (Model != nullptr)
	{
		Result = CollisionLibrary->Find(Model->Asset);
		if (Result == nullptr)
		{
			Reason = "the model '" + Model->Asset + "' has no collision (design it in the collision editor)";
		}
		else if (Result->Set.IsEmpty())
		{
			// An empty collision is treated like a missing one, so the caller has a single null
			// case to handle.
			Result = nullptr;
			Reason = "the model '" + Model->Asset + "' has an empty collision";
		}
	}
	else
	{
		Reason = "the entity has no Model component";
	}
	if (Result == nullptr)
	{
		// Each branch that ends without a result fills Reason, and Reason is part of the key, so
		// each affected model is reported once.
		WarnOnce("Mesh:" + Reason, fmt::format("A collider with Shape \"Mesh\" is ignored: {}", Reason));
	}
	return Result;
}

const FPhysicsWorld::FFoliageGridEntry& FPhysicsWorld::GetFoliageGrid(FEntity Entity,
                                                                      const FFoliageComponent& Foliage) const
{
	FSharedFoliageInstances Instances = AcquireFoliageInstances(Foliage);
	// A first visit creates an entry with no grid, which fails the test below and gets built.
	FFoliageGridEntry& Entry = FoliageGrids[EntityToHandle(Entity)];
	const FFoliageComponent Sanitized = SanitizeFoliageCollision(Foliage);
	if (Entry.Grid != nullptr && Entry.Grid->Matches(Instances, Sanitized))
	{
		return Entry;
	}
	// The old bounds have to go first, or the loop would merge the new copies into them.
	Entry = FFoliageGridEntry{};
	for (const FFoliageInstance& Instance : *Instances)
	{
		// The grid leaves out the same copies.
		if (!IsFiniteVector(Instance.Position) || !(Instance.Scale > 0.0f))
		{
			continue;
		}
		const FFoliageCapsule Capsule = GetFoliageCapsule(Sanitized, Instance);
		// The vertical half size includes the caps, so half segment 2 with radius 1 reaches 3 up
		// and down from the centre.
		const glm::vec3 Half(Capsule.Radius, Capsule.HalfSegment + Capsule.Radius, Capsule.Radius);
		Entry.BoundsMin = Entry.bHasBounds ? glm::min(Entry.BoundsMin, Capsule.Center - Half) : Capsule.Center - Half;
		Entry.BoundsMax = Entry.bHasBounds ? glm::max(Entry.BoundsMax, Capsule.Center + Half) : Capsule.Center + Half;
		Entry.bHasBounds = true;
	}
	// Instances is moved away only after the loop above has finished reading it.
	Entry.Grid = std::make_shared<const FFoliageCollisionGrid>(std::move(Instances), Sanitized);
	return Entry;
}

void FPhysicsWorld::DropStaleFoliageGrids() const
{
	// An entry for an entity that lost its foliage or no longer exists would otherwise keep its
	// grid and instance list in memory.
	std::erase_if(FoliageGrids,
	              [this](const auto& Item) { return !Registry.Has<FFoliageComponent>(EntityFromHandle(Item.first)); });
}
