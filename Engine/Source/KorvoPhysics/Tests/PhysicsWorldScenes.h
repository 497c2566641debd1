#pragma once

// Builders for small physics scenes on a real registry: boxes, spheres, terrains and foliage.

#include "KorvoPhysics/PhysicsComponents.h"

#include "KorvoCore/Components.h"
#include "KorvoCore/Foliage.h"
#include "KorvoCore/Registry.h"
#include "KorvoCore/Terrain.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

// Mass 0 or above adds a RigidBody; a negative mass leaves the entity static.
inline FEntity AddBody(FRegistry& Registry, const glm::vec3& Position, const FColliderComponent& Collider, float Mass)
{
	const FEntity Entity = Registry.CreateEntity();
	Registry.Add<FTransformComponent>(Entity).Position = Position;
	Registry.Add<FColliderComponent>(Entity, Collider);
	if (Mass >= 0.0f)
	{
		Registry.Add<FRigidBodyComponent>(Entity).Mass = Mass;
	}
	return Entity;
}

inline FColliderComponent MakeBoxCollider(const glm::vec3& Size)
{
	FColliderComponent Collider;
	Collider.Size = Size;
	return Collider;
}

inline FColliderComponent MakeSphereCollider(float Radius)
{
	FColliderComponent Collider;
	Collider.Shape = "Sphere";
	Collider.Radius = Radius;
	return Collider;
}

// A static floor whose top face is at height Top.
inline FEntity AddFloor(FRegistry& Registry, float Top = 0.0f)
{
	return AddBody(Registry, glm::vec3(0.0f, Top - 0.5f, 0.0f), MakeBoxCollider(glm::vec3(40.0f, 1.0f, 40.0f)), -1.0f);
}

// Resolution 9 over 8 m (a sample a metre) at the entity origin; height = Slope * local x.
inline FEntity AddTerrain(FRegistry& Registry, const glm::vec3& Position, float Slope)
{
	FTerrainComponent Terrain;
	Terrain.Resolution = 9;
	Terrain.Size = 8.0f;
	Terrain.HeightRange = 64.0f;
	std::vector<std::uint16_t> Samples;
	for (std::int32_t Z = 0; Z < 9; ++Z)
	{
		for (std::int32_t X = 0; X < 9; ++X)
		{
			Samples.push_back(HeightToSample(Slope * static_cast<float>(X - 4), Terrain.HeightRange));
		}
	}
	Terrain.Heights = EncodeTerrainHeights(Samples);
	const FEntity Entity = Registry.CreateEntity();
	Registry.Add<FTransformComponent>(Entity).Position = Position;
	Registry.Add<FTerrainComponent>(Entity, Terrain);
	return Entity;
}

// Copies of unit scale; each is a capsule of Radius standing Height tall on its position.
inline FEntity AddFoliage(FRegistry& Registry, const std::vector<glm::vec3>& Positions, float Radius = 0.5f,
                          float Height = 2.0f, bool bCollision = true)
{
	std::vector<FFoliageInstance> Instances;
	for (const glm::vec3& Position : Positions)
	{
		FFoliageInstance Instance;
		Instance.Position = Position;
		Instances.push_back(Instance);
	}
	FFoliageComponent Foliage;
	Foliage.bCollision = bCollision;
	Foliage.CollisionRadius = Radius;
	Foliage.CollisionHeight = Height;
	Foliage.Instances = EncodeFoliageInstances(Instances);
	const FEntity Entity = Registry.CreateEntity();
	Registry.Add<FTransformComponent>(Entity);
	Registry.Add<FFoliageComponent>(Entity, Foliage);
	return Entity;
}
