/*
 * Runs mesh colliders through a physics world, with their collision parts coming from a library
 * saved in a temporary folder. The fixture writes the parts for one asset and hands the library to
 * the world; a crate entity then finds them through its model's asset name. The tests cover
 * resting contact, contact with a primitive and ray casts against the separate parts.
 */
#include "KorvoPhysics/PhysicsWorld.h"

#include "GeometryExpectations.h"
#include "PhysicsWorldScenes.h"

#include "KorvoTest/LogCapture.h"
#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>

namespace
{
// "Crate.glb" has a collision of one box of half size 0.5 and a sphere of radius 0.5 on top.
class PhysicsMeshColliderTest : public testing::Test
{
protected:
	PhysicsMeshColliderTest() : World(Registry)
	{
		Library = std::make_shared<FCollisionLibrary>(Content.Get());
		FCollisionSet Set;
		Set.Boxes.push_back(FCollisionBox{});
		FCollisionSphere Sphere;
		Sphere.Center = glm::vec3(0.0f, 1.0f, 0.0f);
		Set.Spheres.push_back(Sphere);
		// EXPECT rather than ASSERT, since a fatal assertion returns from the function and cannot
		// be used in a constructor.
		EXPECT_TRUE(Library->Save("Crate.glb", Set).bOk);
		World.SetCollisionLibrary(Library);
	}

	FEntity AddCrate(const glm::vec3& Position, float Mass)
	{
		FColliderComponent Mesh;
		Mesh.Shape = "Mesh";
		const FEntity Crate = AddBody(Registry, Position, Mesh, Mass);
		// Ties the "Mesh" shape to the parts saved under the same name in the constructor.
		Registry.Add<FModelComponent>(Crate).Asset = "Crate.glb";
		return Crate;
	}

	// Declaration order matters: the folder exists before the library that uses its path, and the
	// registry outlives the world that was built on it.
	FTempFolder Content;
	std::shared_ptr<FCollisionLibrary> Library;
	FRegistry Registry;
	FPhysicsWorld World;
};
} // namespace

TEST_F(PhysicsMeshColliderTest, AMeshCrateFallsOntoTheFloorAndRests)
{
	// Capturing starts before the first step, so that a message logged during any of the 240 steps
	// fails the last check.
	FLogCapture Log;
	AddFloor(Registry);
	const FEntity Crate = AddCrate(glm::vec3(0.0f, 2.0f, 0.0f), 1.0f);
	for (int Index = 0; Index < 240; ++Index)
	{
		World.Step(1.0f / 60.0f);
	}
	EXPECT_NEAR(Registry.Get<FTransformComponent>(Crate).Position.y, 0.5f, 0.02f);
	EXPECT_TRUE(Log.Take().empty());
}

TEST_F(PhysicsMeshColliderTest, PrimitivesBounceOffAMeshAndRaysHitItsParts)
{
	const FEntity Crate = AddCrate(glm::vec3(0.0f), -1.0f);
	// The sphere part's top is at 1.5 and the ball's underside at 1.45, so they overlap by 0.05
	// from the start and one step is enough for an event.
	const FEntity Ball = AddBody(Registry, glm::vec3(0.0f, 1.95f, 0.0f), MakeSphereCollider(0.5f), 1.0f);
	World.Step(1.0f / 60.0f);
	const std::vector<FCollisionEvent> Events = World.TakeEvents();
	ASSERT_EQ(Events.size(), 1u);
	EXPECT_EQ(Events[0].EntityA, Crate);
	EXPECT_EQ(Events[0].EntityB, Ball);
	EXPECT_TRUE(IsNear(Events[0].Normal, glm::vec3(0.0f, 1.0f, 0.0f), 1e-3f));
	EXPECT_GE(Registry.Get<FRigidBodyComponent>(Ball).Velocity.y, 0.0f) << "the fall was stopped";

	// Moves the ball out of the way, as it would otherwise be the first thing the downward ray
	// meets.
	Registry.Get<FTransformComponent>(Ball).Position = glm::vec3(10.0f);
	const std::optional<FRaycastHit> Down =
	    World.Raycast(glm::vec3(0.0f, 5.0f, 0.0f), glm::vec3(0.0f, -1.0f, 0.0f), 10.0f);
	ASSERT_TRUE(Down.has_value());
	EXPECT_EQ(Down->Entity, Crate);
	EXPECT_NEAR(Down->Distance, 3.5f, 1e-4f) << "the sphere's top";
	const std::optional<FRaycastHit> Side =
	    World.Raycast(glm::vec3(-5.0f, 0.0f, 0.0f), glm::vec3(1.0f, 0.0f, 0.0f), 10.0f);
	ASSERT_TRUE(Side.has_value());
	// From x = -5 to the box's face at -0.5; the sphere part, centred at y = 1, does not reach
	// farther out.
	EXPECT_NEAR(Side->Distance, 4.5f, 1e-4f) << "the box's face";
	EXPECT_TRUE(IsNear(Side->Normal, glm::vec3(-1.0f, 0.0f, 0.0f), 1e-4f));
}
