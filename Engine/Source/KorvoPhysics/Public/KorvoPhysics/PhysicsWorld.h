#pragma once

// The fixed-step rigid-body simulation of one scene. The world owns no bodies: every step it
// rebuilds them from the registry (colliders, terrains, foliage capsules near dynamic bodies),
// integrates, resolves contacts and writes Position and Velocity back into the components.
// It gathers begin-of-contact events for the script engine and answers ray casts. One thread
// owns a world and nothing locks; the const queries still fill the world's caches.
// Bodies are kept finite: one whose state stops being finite is stopped (or left out) with
// a single warning per world.

#include "KorvoPhysics/CollisionLibrary.h"
#include "KorvoPhysics/CompiledCollision.h"
#include "KorvoPhysics/FoliageCollisionGrid.h"
#include "KorvoPhysics/PhysicsComponents.h"
#include "KorvoPhysics/PhysicsSettings.h"
#include "KorvoPhysics/TerrainCollision.h"

#include "KorvoCore/Registry.h"
#include "KorvoCore/TerrainStore.h"

#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// A pair that began to touch. EntityA's body comes first in the step's body list (colliders,
// then terrains, then foliage capsules); Normal points from A towards B.
struct FCollisionEvent
{
	FEntity EntityA;
	FEntity EntityB;
	glm::vec3 Normal{0.0f, 1.0f, 0.0f};
	bool bTrigger = false;
};

// For a foliage capsule Entity is the foliage entity. Point = origin + unit direction * Distance.
struct FRaycastHit
{
	FEntity Entity;
	float Distance = 0.0f;
	glm::vec3 Point{0.0f, 0.0f, 0.0f};
	glm::vec3 Normal{0.0f, 1.0f, 0.0f};
};

using FPairKey = std::pair<std::uint64_t, std::uint64_t>;

class FPhysicsWorld
{
public:
	// One body of one step; contacts refer to bodies by index in the step's list.
	struct FBody
	{
		FEntity Entity;
		// Null for foliage capsules.
		FTransformComponent* Transform = nullptr;
		// Null for static bodies; any body with one is dynamic, even at Mass 0.
		FRigidBodyComponent* RigidBody = nullptr;
		EColliderShape Shape = EColliderShape::None;
		bool bTrigger = false;
		glm::vec3 Center{0.0f};
		glm::vec3 HalfExtents{0.0f};
		// Mesh bodies: the bounding radius; terrains: half their X range.
		float Radius = 0.0f;
		float HalfSegment = 0.0f;
		std::shared_ptr<const FWorldCollision> WorldCollision;
		bool bIsTerrain = false;
		FSharedHeightGrid HeightGrid;
		FTerrainSurface Terrain;
		float InvMass = 0.0f;
		float Restitution = 0.0f;
		float Friction = 0.5f;
		// The motion this step's integration gave the body.
		glm::vec3 Displacement{0.0f};

		glm::vec3 GetVelocity() const { return RigidBody != nullptr ? RigidBody->Velocity : glm::vec3(0.0f); }
	};

	// One resolvable contact; IndexA < IndexB and Normal points from A to B.
	struct FPair
	{
		std::size_t IndexA = 0;
		std::size_t IndexB = 0;
		glm::vec3 Normal{0.0f, 1.0f, 0.0f};
		float Depth = 0.0f;
		bool bTouching = false;
	};

	// The registry is not owned and must outlive the world.
	explicit FPhysicsWorld(FRegistry& InRegistry);

	const FPhysicsSettings& GetSettings() const { return Settings; }
	// False, changing nothing, when IsValidPhysicsSettings refuses the value.
	bool SetSettings(const FPhysicsSettings& NewSettings);

	// Null is allowed: "Mesh" colliders are then ignored with a warning.
	void SetCollisionLibrary(std::shared_ptr<FCollisionLibrary> Library);

	// Runs whole fixed steps for dt seconds, at most MaxSteps of them; a larger backlog is
	// dropped. A dt that is not a positive finite number does nothing.
	void Step(float Dt);

	// The events gathered since the last call; the world's list is left empty.
	std::vector<FCollisionEvent> TakeEvents();

	// Adds Impulse / Mass to a live movable body's velocity. False, changing nothing, for a
	// dead entity, no RigidBody, Mass <= 0, or an impulse or result that is not finite.
	bool ApplyImpulse(FEntity Entity, const glm::vec3& Impulse);

	// The nearest collider, foliage capsule or terrain hit within MaxDistance (infinity
	// allowed) of a ray with any non-zero finite direction and a finite origin; triggers are
	// ignored. Reads the registry as it is now.
	std::optional<FRaycastHit> Raycast(const glm::vec3& Origin, const glm::vec3& Direction, float MaxDistance) const;

	// Drops the foliage grids, the time backlog, the last step's pairs and pending events;
	// settings, library and warned texts stay.
	void Reset();

	// Cached foliage grids; entries of entities that lost their foliage go at the next step or ray cast.
	std::size_t GetFoliageGridCount() const { return FoliageGrids.size(); }

private:
	// A cached grid and the world bounds of its capsules, which bound a ray's foliage query.
	struct FFoliageGridEntry
	{
		std::shared_ptr<const FFoliageCollisionGrid> Grid;
		bool bHasBounds = false;
		glm::vec3 BoundsMin{0.0f};
		glm::vec3 BoundsMax{0.0f};
	};

	void StepOnce(float Dt);
	void Integrate(float Dt);
	void GatherColliderBodies(float Dt, std::vector<FBody>& OutBodies);
	void GatherTerrainBodies(std::vector<FBody>& OutBodies);
	void GatherFoliageBodies(std::vector<FBody>& InOutBodies);
	// Stops any movable body whose state the step made non-finite.
	void KeepBodiesFinite(const std::vector<FBody>& Bodies, const std::vector<glm::vec3>& GatheredPositions);
	std::shared_ptr<const FCompiledCollision> FindModelCollision(FEntity Entity) const;
	const FFoliageGridEntry& GetFoliageGrid(FEntity Entity, const FFoliageComponent& Foliage) const;
	// Grids of entities that died or lost their Foliage component.
	void DropStaleFoliageGrids() const;
	// Logs Message as a "Physics" warning the first time Key is seen.
	void WarnOnce(const std::string& Key, const std::string& Message) const;

	FRegistry& Registry;
	FPhysicsSettings Settings;
	double Accumulator = 0.0;
	std::set<FPairKey> PreviousPairs;
	std::vector<FCollisionEvent> Events;
	mutable std::set<std::string> WarnedNames;
	std::shared_ptr<FCollisionLibrary> CollisionLibrary;
	mutable std::unordered_map<std::uint64_t, FFoliageGridEntry> FoliageGrids;
};
