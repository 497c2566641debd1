/*
 * Casts rays into small scenes of colliders, terrain and foliage, and checks which entity is hit,
 * how far away and with which normal. Most casts run without a step before them, so Raycast has to
 * work from the registry's current components, even after a test has edited them. Foliage is
 * looked up through grids that the world keeps between casts, and the last two tests check that
 * these grids are dropped or refreshed when their entities change.
 */
#include "KorvoPhysics/PhysicsWorld.h"

#include "GeometryExpectations.h"
#include "PhysicsWorldScenes.h"
#include "KorvoTest/TestNumbers.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
constexpr float Inf = std::numeric_limits<float>::infinity();

class PhysicsRaycastTest : public testing::Test
{
protected:
	PhysicsRaycastTest() : World(Registry) {}

	// Declared before World, which is constructed from it and destroyed first.
	FRegistry Registry;
	FPhysicsWorld World;
};
} // namespace

TEST_F(PhysicsRaycastTest, InvalidRaysFindNothing)
{
	// A target straight ahead, without which the rejected distances would find nothing anyway and
	// prove nothing.
	AddBody(Registry, glm::vec3(0.0f, 0.0f, 5.0f), MakeBoxCollider(glm::vec3(2.0f)), -1.0f);
	struct FCase
	{
		const char* What;
		glm::vec3 Origin;
		glm::vec3 Direction;
		float MaxDistance;
	};
	const glm::vec3 Zero(0.0f);
	const glm::vec3 Forward(0.0f, 0.0f, 1.0f);
	const FCase Cases[] = {
	    {"zero direction", Zero, Zero, 10.0f},
	    {"tiny direction", Zero, glm::vec3(0.0f, 0.0f, 1e-10f), 10.0f},
	    {"NaN direction", Zero, glm::vec3(NaN, 0.0f, 1.0f), 10.0f},
	    {"infinite direction", Zero, glm::vec3(0.0f, 0.0f, Inf), 10.0f},
	    {"zero distance", Zero, Forward, 0.0f},
	    {"negative distance", Zero, Forward, -1.0f},
	    {"NaN distance", Zero, Forward, NaN},
	    {"NaN origin", glm::vec3(0.0f, NaN, 0.0f), Forward, 10.0f},
	    {"infinite origin", glm::vec3(-Inf, 0.0f, 0.0f), Forward, 10.0f},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_FALSE(World.Raycast(Case.Origin, Case.Direction, Case.MaxDistance).has_value()) << Case.What;
	}
	// The same ray with a valid length does hit, so the misses above come from the bad arguments
	// and not from the scene.
	EXPECT_TRUE(World.Raycast(Zero, Forward, Inf).has_value()) << "an infinite distance is allowed";
}

TEST_F(PhysicsRaycastTest, HitsTheNearestColliderInMetresAlongTheUnitDirection)
{
	// The farther box is added before the nearer sphere, so returning the first collider found
	// would fail.
	const FEntity Far = AddBody(Registry, glm::vec3(0.0f, 0.0f, 10.0f), MakeBoxCollider(glm::vec3(2.0f)), -1.0f);
	const FEntity Near = AddBody(Registry, glm::vec3(0.0f, 0.0f, 5.0f), MakeSphereCollider(1.0f), -1.0f);
	AddBody(Registry, glm::vec3(0.0f, 0.0f, 20.0f), MakeBoxCollider(glm::vec3(2.0f)), -1.0f);
	// The direction has length 5 but distances are in metres: the sphere's near side is at 5 - 1 =
	// 4, not at 4 / 5 = 0.8.
	const std::optional<FRaycastHit> Hit = World.Raycast(glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 5.0f), 100.0f);
	ASSERT_TRUE(Hit.has_value());
	EXPECT_EQ(Hit->Entity, Near);
	EXPECT_NEAR(Hit->Distance, 4.0f, 1e-5f);
	EXPECT_TRUE(IsNear(Hit->Point, glm::vec3(0.0f, 0.0f, 4.0f), 1e-5f));
	EXPECT_TRUE(IsNear(Hit->Normal, glm::vec3(0.0f, 0.0f, -1.0f), 1e-5f));

	const std::optional<FRaycastHit> FromInside =
	    World.Raycast(glm::vec3(0.0f, 0.0f, 5.0f), glm::vec3(0.0f, 0.0f, 1.0f), 100.0f);
	ASSERT_TRUE(FromInside.has_value());
	EXPECT_EQ(FromInside->Entity, Far) << "a ray from inside the sphere skips it";
	// The ray starts at z = 5 and the far box's near face is at 10 - 1 = 9, which leaves 4.
	EXPECT_NEAR(FromInside->Distance, 4.0f, 1e-5f);
}

TEST_F(PhysicsRaycastTest, TriggersAreIgnoredAndCapsulesStandUpright)
{
	FColliderComponent Trigger = MakeBoxCollider(glm::vec3(2.0f));
	Trigger.bTrigger = true;
	// Stands in front of the pole with its near face at z = 2, so the ray along +Z would stop
	// there if triggers counted.
	AddBody(Registry, glm::vec3(0.0f, 0.0f, 3.0f), Trigger, -1.0f);
	FColliderComponent Capsule;
	Capsule.Shape = "Capsule";
	const FEntity Pole = AddBody(Registry, glm::vec3(0.0f, 0.0f, 8.0f), Capsule, -1.0f);
	// From above: the cap's top at 0.9 m.
	const std::optional<FRaycastHit> Down =
	    World.Raycast(glm::vec3(0.0f, 10.0f, 8.0f), glm::vec3(0.0f, -1.0f, 0.0f), 20.0f);
	ASSERT_TRUE(Down.has_value());
	EXPECT_EQ(Down->Entity, Pole);
	EXPECT_NEAR(Down->Distance, 9.1f, 1e-4f);
	const std::optional<FRaycastHit> Along = World.Raycast(glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 1.0f), 20.0f);
	ASSERT_TRUE(Along.has_value());
	EXPECT_EQ(Along->Entity, Pole);
	// The pole's side is its radius of 0.5 in front of its centre at z = 8.
	EXPECT_NEAR(Along->Distance, 7.5f, 1e-5f);
}

TEST_F(PhysicsRaycastTest, AHitAtExactlyTheLimitCountsAndOneBeyondDoesNot)
{
	// The near face is at 5 - 1 = 4, the exact length of the first ray.
	AddBody(Registry, glm::vec3(0.0f, 0.0f, 5.0f), MakeBoxCollider(glm::vec3(2.0f)), -1.0f);
	EXPECT_TRUE(World.Raycast(glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 1.0f), 4.0f).has_value());
	EXPECT_FALSE(World.Raycast(glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 1.0f), 3.999f).has_value());
}

TEST_F(PhysicsRaycastTest, TerrainsWinOverNearerOrEqualCollidersOnlyWhenNotFarther)
{
	const FEntity Terrain = AddTerrain(Registry, glm::vec3(0.0f), 0.0f);
	// The box's top is at -1.5, so the downward ray meets the ground after 5 m and the box after
	// 6.5 m.
	const FEntity Box = AddBody(Registry, glm::vec3(0.0f, -2.0f, 0.0f), MakeBoxCollider(glm::vec3(1.0f)), -1.0f);
	const std::optional<FRaycastHit> Behind =
	    World.Raycast(glm::vec3(0.0f, 5.0f, 0.0f), glm::vec3(0.0f, -1.0f, 0.0f), 20.0f);
	ASSERT_TRUE(Behind.has_value());
	EXPECT_EQ(Behind->Entity, Terrain);
	EXPECT_NEAR(Behind->Distance, 5.0f, 1e-4f);
	EXPECT_TRUE(IsNear(Behind->Normal, glm::vec3(0.0f, 1.0f, 0.0f), 1e-4f));

	// The box's top face level with the ground: equal distances go to the terrain.
	Registry.Get<FTransformComponent>(Box).Position.y = -0.5f;
	const std::optional<FRaycastHit> Level =
	    World.Raycast(glm::vec3(0.0f, 5.0f, 0.0f), glm::vec3(0.0f, -1.0f, 0.0f), 20.0f);
	ASSERT_TRUE(Level.has_value());
	EXPECT_EQ(Level->Entity, Terrain);

	// Now the top is at 1.5 and the box is hit after 3.5 m, ahead of the ground at 5 m. The move
	// is seen without a step in between.
	Registry.Get<FTransformComponent>(Box).Position.y = 1.0f;
	const std::optional<FRaycastHit> Above =
	    World.Raycast(glm::vec3(0.0f, 5.0f, 0.0f), glm::vec3(0.0f, -1.0f, 0.0f), 20.0f);
	ASSERT_TRUE(Above.has_value());
	EXPECT_EQ(Above->Entity, Box);
}

TEST_F(PhysicsRaycastTest, SlopedTerrainGivesTheSurfaceNormal)
{
	const FEntity Terrain = AddTerrain(Registry, glm::vec3(0.0f), 1.0f);
	// With slope 1 the ground at x = 0.5 is 0.5 high, and a surface y = x has its normal along
	// (-1, 1, 0). Heights are stored as 16-bit samples, so the tolerance leaves room for rounding.
	const std::optional<FRaycastHit> Hit =
	    World.Raycast(glm::vec3(0.5f, 10.0f, 0.5f), glm::vec3(0.0f, -1.0f, 0.0f), 20.0f);
	ASSERT_TRUE(Hit.has_value());
	EXPECT_EQ(Hit->Entity, Terrain);
	EXPECT_NEAR(Hit->Point.y, 0.5f, 1e-2f);
	EXPECT_TRUE(IsNear(Hit->Normal, glm::normalize(glm::vec3(-1.0f, 1.0f, 0.0f)), 1e-3f));
}

TEST_F(PhysicsRaycastTest, FoliageCapsulesAreHitUnlessCollisionIsOff)
{
	// The farther tree comes first in the list, yet the nearer one must win: 5 - 0.5 = 4.5. The
	// foliage at x = 2 would be hit after 1.5 m if its collision were on.
	const FEntity Trees = AddFoliage(Registry, {glm::vec3(10.0f, 0.0f, 0.0f), glm::vec3(5.0f, 0.0f, 0.0f)});
	AddFoliage(Registry, {glm::vec3(2.0f, 0.0f, 0.0f)}, 0.5f, 2.0f, false);
	const std::optional<FRaycastHit> Hit =
	    World.Raycast(glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(1.0f, 0.0f, 0.0f), 100.0f);
	ASSERT_TRUE(Hit.has_value());
	EXPECT_EQ(Hit->Entity, Trees);
	EXPECT_NEAR(Hit->Distance, 4.5f, 1e-4f);
	EXPECT_TRUE(IsNear(Hit->Normal, glm::vec3(-1.0f, 0.0f, 0.0f), 1e-4f));
	EXPECT_FALSE(World.Raycast(glm::vec3(0.0f, 3.0f, 0.0f), glm::vec3(1.0f, 0.0f, 0.0f), 100.0f).has_value())
	    << "over the tops";
}

TEST_F(PhysicsRaycastTest, FoliageFarAlongAnUnboundedRayIsStillFound)
{
	// The query walks only the stretch of ray over the foliage, however far away it lies.
	const FEntity Tree = AddFoliage(Registry, {glm::vec3(0.0f)});
	const std::optional<FRaycastHit> Hit =
	    World.Raycast(glm::vec3(-250000.0f, 1.0f, 0.0f), glm::vec3(1.0f, 0.0f, 0.0f), Inf);
	ASSERT_TRUE(Hit.has_value());
	EXPECT_EQ(Hit->Entity, Tree);
	// Near 250000 neighbouring floats are 1/64 apart, about 0.016, so the tolerance here is much
	// wider than in the other foliage tests.
	EXPECT_NEAR(Hit->Point.x, -0.5f, 0.05f);
	EXPECT_FALSE(World.Raycast(glm::vec3(-250000.0f, 1.0f, 3.0f), glm::vec3(1.0f, 0.0f, 0.0f), Inf).has_value());
}

TEST_F(PhysicsRaycastTest, FoliageGridsOfDestroyedEntitiesAreDropped)
{
	const FEntity First = AddFoliage(Registry, {glm::vec3(5.0f, 0.0f, 0.0f)});
	const FEntity Second = AddFoliage(Registry, {glm::vec3(8.0f, 0.0f, 0.0f)});
	// No step has run yet, so a cast alone is enough to have both grids in place.
	ASSERT_TRUE(World.Raycast(glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(1.0f, 0.0f, 0.0f), 100.0f).has_value());
	EXPECT_EQ(World.GetFoliageGridCount(), 2u);

	// Two ways for foliage to vanish: the whole entity goes, or the entity stays and loses its
	// component. After a step neither may leave a grid behind.
	Registry.DestroyEntity(First);
	Registry.Remove<FFoliageComponent>(Second);
	World.Step(1.0f / 60.0f);
	EXPECT_EQ(World.GetFoliageGridCount(), 0u);
	EXPECT_FALSE(World.Raycast(glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(1.0f, 0.0f, 0.0f), 100.0f).has_value());
}

// Each edit is followed directly by a cast, so a stale grid would show up as the old distance.
TEST_F(PhysicsRaycastTest, FoliageGridsFollowChangedSizesAndInstances)
{
	const FEntity Trees = AddFoliage(Registry, {glm::vec3(5.0f, 0.0f, 0.0f)});
	const auto CastAt = [this](float Height)
	{
		return World.Raycast(glm::vec3(0.0f, Height, 0.0f), glm::vec3(1.0f, 0.0f, 0.0f), 100.0f);
	};
	ASSERT_TRUE(CastAt(1.0f).has_value());
	EXPECT_NEAR(CastAt(1.0f)->Distance, 4.5f, 1e-4f);
	Registry.Get<FFoliageComponent>(Trees).CollisionRadius = 1.0f;
	ASSERT_TRUE(CastAt(1.0f).has_value());
	// Radius 1 and height 2 make the capsule a sphere centred at y = 1, so the ray at that height
	// meets the full radius: 5 - 1 = 4.
	EXPECT_NEAR(CastAt(1.0f)->Distance, 4.0f, 1e-4f);
	EXPECT_FALSE(CastAt(2.5f).has_value());
	Registry.Get<FFoliageComponent>(Trees).CollisionHeight = 4.0f;
	EXPECT_TRUE(CastAt(2.5f).has_value());

	std::vector<FFoliageInstance> Moved(1);
	Moved[0].Position = glm::vec3(8.0f, 0.0f, 0.0f);
	Registry.Get<FFoliageComponent>(Trees).Instances = EncodeFoliageInstances(Moved);
	ASSERT_TRUE(CastAt(1.0f).has_value());
	// Uses both the new position and the radius set earlier: 8 - 1 = 7.
	EXPECT_NEAR(CastAt(1.0f)->Distance, 7.0f, 1e-4f);
	// The edits refreshed the entity's one grid instead of adding more.
	EXPECT_EQ(World.GetFoliageGridCount(), 1u);
}
