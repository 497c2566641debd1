/*
 * Pins down how contacts between bodies are reported, first by calling the pair key and collision
 * functions directly and then by stepping a whole world. The world tests share one flow: add
 * bodies to the registry, call Step, then drain the queue with TakeEvents and check what came out.
 * Since pairs are remembered from one step to the next, the number and order of Step, TakeEvents
 * and Reset calls is part of what is tested. Here a last AddBody argument of -1 stands for static
 * walls, 0 for kinematic bodies and 1 for dynamic ones.
 */
#include "Contacts.h"

#include "GeometryExpectations.h"
#include "PhysicsWorldScenes.h"

#include "KorvoPhysics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr float Step = 1.0f / 60.0f;

// One Size fills the dimensions of every shape, so sphere, box and capsule alike reach Size along
// X and can share one expected depth.
FPhysicsWorld::FBody MakePrimitiveBody(EColliderShape Shape, const glm::vec3& Center, float Size)
{
	FPhysicsWorld::FBody Body;
	Body.Shape = Shape;
	Body.Center = Center;
	Body.Radius = Size;
	Body.HalfExtents = glm::vec3(Size);
	Body.HalfSegment = Size;
	return Body;
}
} // namespace

TEST(ContactsTest, PairKeysIgnoreOrder)
{
	const FEntity A{3, 1};
	const FEntity B{2, 7};
	EXPECT_EQ(MakePairKey(A, B), MakePairKey(B, A));
	// A's handle comes first for either call order, so the order must come from the handles and
	// not from the arguments.
	EXPECT_EQ(MakePairKey(A, B), (FPairKey{EntityToHandle(A), EntityToHandle(B)}));
	EXPECT_EQ(MakePairKey(A, A), (FPairKey{EntityToHandle(A), EntityToHandle(A)}));
}

TEST(ContactsTest, NormalsPointFromTheFirstBodyToTheSecondWhateverTheShapeOrder)
{
	using enum EColliderShape;
	const EColliderShape Shapes[] = {Sphere, Box, Capsule};
	for (const EColliderShape First : Shapes)
	{
		for (const EColliderShape Second : Shapes)
		{
			const FPhysicsWorld::FBody A = MakePrimitiveBody(First, glm::vec3(0.0f), 0.5f);
			// The centres are 0.8 apart and both shapes reach 0.5 along X, so the depth is 0.5 +
			// 0.5 - 0.8 = 0.2. Mixed pairs run in both orders; a swapped test that forgot to turn
			// its normal would give -X here.
			const FPhysicsWorld::FBody B = MakePrimitiveBody(Second, glm::vec3(0.8f, 0.0f, 0.0f), 0.5f);
			FContact Contact;
			ASSERT_TRUE(CollideBodies(A, B, Contact)) << int(First) << " " << int(Second);
			EXPECT_TRUE(IsNear(Contact.Normal, glm::vec3(1.0f, 0.0f, 0.0f), 1e-4f)) << int(First) << " " << int(Second);
			EXPECT_NEAR(Contact.Depth, 0.2f, 1e-4f);
		}
	}
}

TEST(ContactsTest, TerrainNormalsPointFromTheColliderIntoTheTerrainAndTwoTerrainsNeverTouch)
{
	FRegistry Registry;
	FPhysicsWorld World(Registry);
	const FEntity Terrain = AddTerrain(Registry, glm::vec3(0.0f), 0.0f);
	// The ball's lowest point is at 0.45 - 0.5 = -0.05, already under the ground, so a single step
	// is enough to raise the event.
	const FEntity Ball = AddBody(Registry, glm::vec3(0.0f, 0.45f, 0.0f), MakeSphereCollider(0.5f), 1.0f);
	World.Step(Step);
	const std::vector<FCollisionEvent> Events = World.TakeEvents();
	ASSERT_EQ(Events.size(), 1u);
	// The ball is A although the terrain was added first, which is why the normal below points
	// down.
	EXPECT_EQ(Events[0].EntityA, Ball);
	EXPECT_EQ(Events[0].EntityB, Terrain);
	EXPECT_TRUE(IsNear(Events[0].Normal, glm::vec3(0.0f, -1.0f, 0.0f), 1e-3f));
	EXPECT_FALSE(Events[0].bTrigger);

	FPhysicsWorld::FBody First;
	First.bIsTerrain = true;
	FContact Contact;
	EXPECT_FALSE(CollideBodies(First, First, Contact));
}

class ContactEventsTest : public testing::Test
{
protected:
	// Without gravity a body moves by its own velocity alone, so the tests can work out end
	// positions by hand.
	ContactEventsTest() : World(Registry)
	{
		FPhysicsSettings Settings;
		Settings.Gravity = glm::vec3(0.0f);
		World.SetSettings(Settings);
	}

	// Must stay declared before World: members are built in declaration order, and World's
	// constructor is given this registry.
	FRegistry Registry;
	FPhysicsWorld World;
};

TEST_F(ContactEventsTest, AnUnbrokenContactRaisesOneEventAndATouchAfterAGapRaisesAnother)
{
	const FEntity Wall = AddBody(Registry, glm::vec3(0.0f), MakeBoxCollider(glm::vec3(1.0f)), -1.0f);
	const FEntity Ball = AddBody(Registry, glm::vec3(0.0f, 0.9f, 0.0f), MakeSphereCollider(0.5f), 0.0f);
	// The overlap lasts through all ten steps, yet only its first step may raise an event.
	for (int Frame = 0; Frame < 10; ++Frame)
	{
		World.Step(Step);
	}
	std::vector<FCollisionEvent> Events = World.TakeEvents();
	ASSERT_EQ(Events.size(), 1u);
	EXPECT_EQ(Events[0].EntityA, Wall);
	EXPECT_EQ(Events[0].EntityB, Ball);
	EXPECT_TRUE(IsNear(Events[0].Normal, glm::vec3(0.0f, 1.0f, 0.0f), 1e-4f));

	// One step with the ball clear of the wall ends the contact. Of the two steps after its
	// return, the first raises an event and the second must not.
	Registry.Get<FTransformComponent>(Ball).Position.y = 3.0f;
	World.Step(Step);
	Registry.Get<FTransformComponent>(Ball).Position.y = 0.9f;
	World.Step(Step);
	World.Step(Step);
	EXPECT_EQ(World.TakeEvents().size(), 1u);
}

TEST_F(ContactEventsTest, TriggersReportButNeverPush)
{
	FColliderComponent TriggerSphere = MakeSphereCollider(0.5f);
	TriggerSphere.bTrigger = true;
	AddBody(Registry, glm::vec3(0.0f), MakeBoxCollider(glm::vec3(1.0f)), -1.0f);
	const FEntity Ball = AddBody(Registry, glm::vec3(0.0f, 2.0f, 0.0f), TriggerSphere, 1.0f);
	Registry.Get<FRigidBodyComponent>(Ball).Velocity = glm::vec3(0.0f, -6.0f, 0.0f);
	for (int Frame = 0; Frame < 60; ++Frame)
	{
		World.Step(Step);
	}
	const std::vector<FCollisionEvent> Events = World.TakeEvents();
	ASSERT_EQ(Events.size(), 1u);
	EXPECT_TRUE(Events[0].bTrigger);
	// Compared exactly, so even a tiny push fails.
	EXPECT_EQ(Registry.Get<FRigidBodyComponent>(Ball).Velocity, glm::vec3(0.0f, -6.0f, 0.0f));
	// 60 steps of 1/60 s at -6 per second move the ball from 2 to -4, straight through the box.
	EXPECT_NEAR(Registry.Get<FTransformComponent>(Ball).Position.y, -4.0f, 1e-3f);
}

TEST_F(ContactEventsTest, StaticOverlapsRaiseNothingAndKinematicBodiesPassThroughWithAnEvent)
{
	AddBody(Registry, glm::vec3(0.0f), MakeBoxCollider(glm::vec3(1.0f)), -1.0f);
	AddBody(Registry, glm::vec3(0.3f, 0.0f, 0.0f), MakeBoxCollider(glm::vec3(1.0f)), -1.0f);
	World.Step(Step);
	EXPECT_TRUE(World.TakeEvents().empty());

	const FEntity Kinematic = AddBody(Registry, glm::vec3(-3.0f, 0.0f, 0.0f), MakeSphereCollider(0.5f), 0.0f);
	Registry.Get<FRigidBodyComponent>(Kinematic).Velocity = glm::vec3(6.0f, 0.0f, 0.0f);
	for (int Frame = 0; Frame < 60; ++Frame)
	{
		World.Step(Step);
	}
	// Both walls overlap on the path from x = -3 to 3. A count of two also shows that the static
	// pair stayed silent during these steps.
	EXPECT_EQ(World.TakeEvents().size(), 2u) << "one per wall";
	EXPECT_NEAR(Registry.Get<FTransformComponent>(Kinematic).Position.x, 3.0f, 1e-3f);
}

TEST_F(ContactEventsTest, ResetForgetsPendingEventsAndTheLastStepsPairs)
{
	AddBody(Registry, glm::vec3(0.0f), MakeBoxCollider(glm::vec3(1.0f)), -1.0f);
	AddBody(Registry, glm::vec3(0.0f, 0.9f, 0.0f), MakeSphereCollider(0.5f), 0.0f);
	World.Step(Step);
	// Called before TakeEvents, so the event of the first step is still pending and has to be
	// dropped.
	World.Reset();
	EXPECT_TRUE(World.TakeEvents().empty());
	World.Step(Step);
	EXPECT_EQ(World.TakeEvents().size(), 1u) << "the unbroken contact begins again after a reset";
}
