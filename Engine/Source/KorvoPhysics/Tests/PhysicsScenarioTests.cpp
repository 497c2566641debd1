/*
 * Plays whole scenes for many fixed steps and checks where bodies end up, instead of checking
 * single contacts. Each test builds its own registry and world, adds static ground and dynamic
 * bodies, steps, and reads the transforms and velocities back from the registry. Tests that look
 * at collision events take them after each step. The final test runs one mixed scene twice and
 * compares the results byte for byte.
 */
#include "KorvoPhysics/PhysicsWorld.h"

#include "GeometryExpectations.h"
#include "PhysicsWorldScenes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// One step length for all scenes here, so step counts read as time: 60 steps are one second.
constexpr float Step = 1.0f / 60.0f;

void RunSteps(FPhysicsWorld& World, int Count)
{
	for (int Index = 0; Index < Count; ++Index)
	{
		World.Step(Step);
	}
}
} // namespace

TEST(PhysicsScenarioTest, AFallingBoxComesToRestOnTheFloor)
{
	FRegistry Registry;
	FPhysicsWorld World(Registry);
	AddFloor(Registry);
	// Starts off the origin, so the check below also shows that a straight fall does not drift
	// sideways.
	const FEntity Box = AddBody(Registry, glm::vec3(0.3f, 3.0f, -0.2f), MakeBoxCollider(glm::vec3(1.0f)), 1.0f);
	RunSteps(World, 240);
	EXPECT_TRUE(IsNear(Registry.Get<FTransformComponent>(Box).Position, glm::vec3(0.3f, 0.5f, -0.2f), 0.01f));
	EXPECT_TRUE(IsNear(Registry.Get<FRigidBodyComponent>(Box).Velocity, glm::vec3(0.0f), 0.2f));
	// Resting, each step's gravity is taken out again by the contact.
	const glm::vec3 Before = Registry.Get<FTransformComponent>(Box).Position;
	RunSteps(World, 60);
	EXPECT_TRUE(IsNear(Registry.Get<FTransformComponent>(Box).Position, Before, 0.002f));
}

TEST(PhysicsScenarioTest, ASphereRollsDownASlopeAndStaysOnIt)
{
	FRegistry Registry;
	FPhysicsWorld World(Registry);
	// Ground height equals local x: a 45-degree slope falling towards -X.
	AddTerrain(Registry, glm::vec3(0.0f), 1.0f);
	// A height of 0.75 above a 45-degree slope is 0.75 / sqrt(2) = 0.53 from the surface, so the
	// ball of radius 0.5 starts just clear of it.
	const FEntity Ball = AddBody(Registry, glm::vec3(2.0f, 2.0f + 0.75f, 0.0f), MakeSphereCollider(0.5f), 1.0f);
	std::vector<float> Xs;
	for (int Index = 0; Index < 6; ++Index)
	{
		RunSteps(World, 10);
		Xs.push_back(Registry.Get<FTransformComponent>(Ball).Position.x);
	}
	// Sorted in reverse means that x does not grow from one sample to the next; the samples are 10
	// steps apart.
	EXPECT_TRUE(std::is_sorted(Xs.rbegin(), Xs.rend())) << "it keeps moving downhill";
	EXPECT_LT(Xs.back(), 1.0f);
	const glm::vec3 Position = Registry.Get<FTransformComponent>(Ball).Position;
	// On a 45-degree slope the centre of a resting sphere is r * sqrt(2) above the ground.
	EXPECT_NEAR(Position.y - Position.x, 0.5f * 1.41421356f, 0.05f);
	// The ground does not change along z, so nothing should push the ball that way.
	EXPECT_NEAR(Position.z, 0.0f, 1e-4f);
	EXPECT_LT(Registry.Get<FRigidBodyComponent>(Ball).Velocity.x, -0.5f);
}

TEST(PhysicsScenarioTest, AStackOfTenBoxesStaysStandingFor600Steps)
{
	FRegistry Registry;
	FPhysicsWorld World(Registry);
	AddFloor(Registry);
	std::vector<FEntity> Boxes;
	for (int Level = 0; Level < 10; ++Level)
	{
		// Unit boxes at heights 0.5, 1.5 and so on, touching without a gap or an overlap at the
		// start.
		Boxes.push_back(AddBody(Registry, glm::vec3(0.0f, 0.5f + static_cast<float>(Level), 0.0f),
		                        MakeBoxCollider(glm::vec3(1.0f)), 1.0f));
	}
	const auto GetHeights = [&Registry, &Boxes]()
	{
		std::vector<float> Heights;
		for (const FEntity Box : Boxes)
		{
			Heights.push_back(Registry.Get<FTransformComponent>(Box).Position.y);
		}
		return Heights;
	};
	RunSteps(World, 500);
	// Heights after 500 steps are the reference, so the last 100 steps show whether the stack
	// still sinks.
	const std::vector<float> Settled = GetHeights();
	RunSteps(World, 100);
	const std::vector<float> Final = GetHeights();
	// Eight passes without warm starting do not fully carry ten boxes' weight, so the stack
	// settles somewhat compressed; it must still stand in order, upright and at rest.
	for (std::size_t Level = 0; Level < Boxes.size(); ++Level)
	{
		const glm::vec3 Position = Registry.Get<FTransformComponent>(Boxes[Level]).Position;
		EXPECT_NEAR(Position.x, 0.0f, 1e-4f) << Level;
		EXPECT_NEAR(Position.z, 0.0f, 1e-4f) << Level;
		EXPECT_NEAR(Final[Level], Settled[Level], 0.03f) << Level << " is no longer sinking";
		// The top of the box below, or the floor's top at 0 for the lowest. If the lower centre is
		// at 1.4, its top is at 1.9 and the next centre has to lie between 2.0 and 2.41.
		const float Below = Level == 0 ? 0.0f : Final[Level - 1] + 0.5f;
		EXPECT_GT(Final[Level] - 0.5f, Below - 0.4f) << Level << " overlaps what is below it by less than 0.4 m";
		EXPECT_LT(Final[Level] - 0.5f, Below + 0.01f) << Level << " rests on what is below it";
	}
}

TEST(PhysicsScenarioTest, BounceHeightFollowsRestitution)
{
	struct FCase
	{
		float Restitution;
	};
	for (const FCase Case : {FCase{0.0f}, FCase{0.5f}, FCase{0.8f}})
	{
		FRegistry Registry;
		FPhysicsWorld World(Registry);
		AddFloor(Registry);
		const float DropHeight = 5.0f;
		const FEntity Ball =
		    AddBody(Registry, glm::vec3(0.0f, DropHeight + 0.5f, 0.0f), MakeSphereCollider(0.5f), 1.0f);
		Registry.Get<FRigidBodyComponent>(Ball).Restitution = Case.Restitution;
		float Lowest = DropHeight;
		float Peak = 0.0f;
		// The peak counts from the first upward velocity on; otherwise the drop height itself
		// would be taken as the bounce.
		bool bRising = false;
		for (int Index = 0; Index < 240; ++Index)
		{
			World.Step(Step);
			// Height of the ball's underside, so 0 means touching the floor.
			const float Height = Registry.Get<FTransformComponent>(Ball).Position.y - 0.5f;
			const float Velocity = Registry.Get<FRigidBodyComponent>(Ball).Velocity.y;
			Lowest = std::min(Lowest, Height);
			bRising = bRising || Velocity > 0.0f;
			if (bRising)
			{
				Peak = std::max(Peak, Height);
				// Falling again after a rise: the first bounce is over. With restitution 0 the
				// ball may never rise, and then the loop runs out with Peak still 0.
				if (Velocity < 0.0f)
				{
					break;
				}
			}
		}
		// Rebound speed scales with restitution and height with speed squared: 0.5 gives 0.25 * 5
		// = 1.25 m, and 0.8 gives 3.2 m. The tolerance grows with it, from 0.02 at restitution 0
		// to 0.42 at 0.8.
		const float Expected = Case.Restitution * Case.Restitution * DropHeight;
		EXPECT_NEAR(Peak, Expected, 0.1f * DropHeight * Case.Restitution + 0.02f) << Case.Restitution;
		EXPECT_GT(Lowest, -0.2f) << "never sinks far into the floor";
	}
}

TEST(PhysicsScenarioTest, ATriggerReportsOnceOnEntry)
{
	FRegistry Registry;
	FPhysicsWorld World(Registry);
	// The zone spans heights 2 to 4, between the ball's start at 6 and the floor.
	FColliderComponent Zone = MakeBoxCollider(glm::vec3(4.0f, 2.0f, 4.0f));
	Zone.bTrigger = true;
	const FEntity Trigger = AddBody(Registry, glm::vec3(0.0f, 3.0f, 0.0f), Zone, -1.0f);
	AddFloor(Registry);
	const FEntity Ball = AddBody(Registry, glm::vec3(0.0f, 6.0f, 0.0f), MakeSphereCollider(0.5f), 1.0f);
	Registry.Get<FRigidBodyComponent>(Ball).Restitution = 0.0f;
	std::vector<FCollisionEvent> Events;
	for (int Index = 0; Index < 120; ++Index)
	{
		World.Step(Step);
		for (const FCollisionEvent& Event : World.TakeEvents())
		{
			Events.push_back(Event);
		}
	}
	// Two events in 120 steps also means that neither the overlap with the zone nor the rest on
	// the floor is reported again on later steps.
	ASSERT_EQ(Events.size(), 2u) << "the trigger, then the floor";
	EXPECT_EQ(Events[0].EntityA, Trigger);
	EXPECT_EQ(Events[0].EntityB, Ball);
	EXPECT_TRUE(Events[0].bTrigger);
	EXPECT_FALSE(Events[1].bTrigger);
	EXPECT_NEAR(Registry.Get<FTransformComponent>(Ball).Position.y, 0.5f, 0.02f) << "passed through the trigger";
}

TEST(PhysicsScenarioTest, DynamicBodiesCollideWithFoliageCapsules)
{
	FRegistry Registry;
	FPhysicsWorld World(Registry);
	AddFloor(Registry);
	const FEntity Trees = AddFoliage(Registry, {glm::vec3(3.0f, 0.0f, 0.0f), glm::vec3(30.0f, 0.0f, 0.0f)});
	const FEntity Ball = AddBody(Registry, glm::vec3(0.0f, 0.5f, 0.0f), MakeSphereCollider(0.5f), 1.0f);
	FRigidBodyComponent& Body = Registry.Get<FRigidBodyComponent>(Ball);
	Body.Velocity = glm::vec3(4.0f, 0.0f, 0.0f);
	Body.Friction = 0.0f;
	Body.Restitution = 0.0f;
	bool bHitTree = false;
	for (int Index = 0; Index < 120; ++Index)
	{
		World.Step(Step);
		for (const FCollisionEvent& Event : World.TakeEvents())
		{
			// Floor contacts are passed over. In a foliage contact the tree is EntityB, so the
			// normal points from the ball to the trunk, along +X.
			if (Event.EntityB == Trees)
			{
				bHitTree = true;
				EXPECT_EQ(Event.EntityA, Ball);
				EXPECT_TRUE(IsNear(Event.Normal, glm::vec3(1.0f, 0.0f, 0.0f), 0.05f));
			}
		}
	}
	EXPECT_TRUE(bHitTree);
	// The ball's centre stops at 3 - 0.5 - 0.5 = 2, one trunk radius and one ball radius short of
	// the tree.
	EXPECT_LT(Registry.Get<FTransformComponent>(Ball).Position.x, 2.0f + 0.01f) << "stopped by the trunk";
}

TEST(PhysicsScenarioTest, TheSameSceneSteppedTwiceGivesBitIdenticalPositions)
{
	// Registry, world and bodies are all local to the lambda, so the second run can inherit
	// nothing from the first.
	const auto Simulate = []()
	{
		FRegistry Registry;
		FPhysicsWorld World(Registry);
		AddTerrain(Registry, glm::vec3(0.0f, -0.2f, 0.0f), 0.3f);
		AddFloor(Registry, -1.0f);
		AddFoliage(Registry, {glm::vec3(-1.0f, 0.0f, 1.5f), glm::vec3(2.0f, 0.0f, -1.0f)});
		std::vector<FEntity> Bodies;
		// Two layers of 12 in a 4 by 3 grid, every third body a sphere. Index 13 is a box in the
		// upper layer at x = 0.9 - 1.5 + 0.13 = -0.47, y = 3.2, z = -1. The shift of 0.01 per
		// index keeps the upper layer from standing exactly over the lower.
		for (int Index = 0; Index < 24; ++Index)
		{
			const float X = static_cast<float>(Index % 4) * 0.9f - 1.5f;
			const float Z = static_cast<float>((Index / 4) % 3) * 0.9f - 1.0f;
			const glm::vec3 Position(X + 0.01f * static_cast<float>(Index),
			                         2.0f + static_cast<float>(Index / 12) * 1.2f, Z);
			Bodies.push_back(Index % 3 == 0 ? AddBody(Registry, Position, MakeSphereCollider(0.4f), 1.0f)
			                                : AddBody(Registry, Position, MakeBoxCollider(glm::vec3(0.8f)), 1.0f));
		}
		RunSteps(World, 300);
		std::vector<glm::vec3> Positions;
		for (const FEntity Body : Bodies)
		{
			Positions.push_back(Registry.Get<FTransformComponent>(Body).Position);
		}
		return Positions;
	};
	const std::vector<glm::vec3> First = Simulate();
	const std::vector<glm::vec3> Second = Simulate();
	// Fatal, since memcmp below reads the first run's size from both arrays.
	ASSERT_EQ(First.size(), Second.size());
	// Stricter than comparing floats with ==, which would treat 0 and -0 as equal.
	EXPECT_EQ(std::memcmp(First.data(), Second.data(), First.size() * sizeof(glm::vec3)), 0);
}
