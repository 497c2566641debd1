/*
 * Checks the grid that finds foliage copies near a box or along a ray. Queries append indices into
 * the instance list and work by cells on the ground plane, so they return candidates that need not
 * touch the box or ray themselves. The tests also cover the capsule of a single copy, input that
 * is NaN or infinite, and the rule by which a grid can be kept for a list.
 */
#include "KorvoPhysics/FoliageCollisionGrid.h"

#include "GeometryExpectations.h"
#include "KorvoTest/TestNumbers.h"

#include <gmock/gmock.h>

#include <limits>
#include <memory>

namespace
{
FFoliageInstance MakeInstance(const glm::vec3& Position, float Scale = 1.0f)
{
	FFoliageInstance Instance;
	Instance.Position = Position;
	Instance.Scale = Scale;
	return Instance;
}

FFoliageComponent MakeFoliage(float Radius, float Height)
{
	FFoliageComponent Foliage;
	Foliage.bCollision = true;
	Foliage.CollisionRadius = Radius;
	Foliage.CollisionHeight = Height;
	return Foliage;
}
} // namespace

TEST(FoliageCollisionGridTests, CellsAreFourMetresAndClamped)
{
	// Cells are rounded down, not towards zero; otherwise -0.5 and 0.5 would share cell 0 and make
	// it twice as wide as the others.
	EXPECT_EQ(ToFoliageCell(-0.5f), -1);
	EXPECT_EQ(ToFoliageCell(3.99f), 0);
	EXPECT_EQ(ToFoliageCell(4.0f), 1);
	EXPECT_EQ(ToFoliageCell(1e9f), 1000000);
	EXPECT_EQ(ToFoliageCell(-std::numeric_limits<float>::infinity()), -1000000);
	EXPECT_EQ(ToFoliageCell(std::numeric_limits<float>::quiet_NaN()), 0);
	// The first cell number fills the upper 32 bits and the second the lower ones. -1 becomes
	// 0xFFFFFFFF, and must not spill its sign into the other half.
	EXPECT_EQ(FFoliageCollisionGrid::MakeKey(-1, 2), 0xFFFFFFFF00000002ull);
}

TEST(FoliageCollisionGridTests, CapsulesStandOnTheirCopies)
{
	const FFoliageInstance Instance = MakeInstance({1, 2, 3}, 2.0f);
	const FFoliageCapsule Short = GetFoliageCapsule(MakeFoliage(0.5f, 1.0f), Instance);
	// Scale 2 turns radius 0.5 into 1 and height 1 into 2. Two caps of radius 1 use up that
	// height, so no segment remains and the centre is 1 above the copy's foot at y = 2.
	EXPECT_EQ(Short.Radius, 1.0f);
	EXPECT_EQ(Short.HalfSegment, 0.0f);
	EXPECT_EQ(Short.Center, glm::vec3(1, 3, 3));
	const FFoliageCapsule Tall = GetFoliageCapsule(MakeFoliage(0.5f, 4.0f), Instance);
	// Height 4 becomes 8: half of it is 4, less the radius 1 leaves 3, and the centre is at 2 + 4
	// = 6.
	EXPECT_EQ(Tall.HalfSegment, 3.0f);
	EXPECT_EQ(Tall.Center, glm::vec3(1, 6, 3));
}

TEST(FoliageCollisionGridTests, BoxQueriesAppendSortedCopiesNearTheBox)
{
	const auto Instances = std::make_shared<const std::vector<FFoliageInstance>>(std::vector<FFoliageInstance>{
	    MakeInstance({100, 0, 100}), MakeInstance({-100, 0, 0}), MakeInstance({1, 0, 1}), MakeInstance({NaN, 0, 0}),
	    MakeInstance({2, 0, 2}, 0.0f), MakeInstance({-1, 5, -1})});
	const FFoliageCollisionGrid Grid(Instances, MakeFoliage(0.3f, 2.0f));
	EXPECT_EQ(Grid.GetInstances(), Instances);

	std::vector<std::uint32_t> Out = {7, 3};
	Grid.QueryBox({-0.5f, -100, -0.5f}, {0.5f, 100, 0.5f}, Out);
	// The 7 and 3 already there stay in front and unsorted; only the appended part is sorted. Copy
	// 2 ends at x = 0.7, outside the box, but is still returned.
	EXPECT_THAT(Out, testing::ElementsAre(7, 3, 2, 5));

	Out.clear();
	Grid.QueryBox(glm::vec3(-1e30f), glm::vec3(1e30f), Out);
	EXPECT_THAT(Out, testing::ElementsAre(0, 1, 2, 5)) << "a box wider than the grid walks its cells";

	Out = {9};
	Grid.QueryBox(glm::vec3(NaN), glm::vec3(1), Out);
	EXPECT_THAT(Out, testing::ElementsAre(9));

	const FFoliageCollisionGrid Empty(std::make_shared<const std::vector<FFoliageInstance>>(), MakeFoliage(0.3f, 2.0f));
	Out = {4, 1};
	Empty.QueryBox(glm::vec3(-1e30f), glm::vec3(1e30f), Out);
	EXPECT_THAT(Out, testing::ElementsAre(4, 1)) << "an empty grid leaves the output alone";
}

TEST(FoliageCollisionGridTests, RayQueriesFollowTheRay)
{
	const auto Instances = std::make_shared<const std::vector<FFoliageInstance>>(std::vector<FFoliageInstance>{
	    MakeInstance({0.5f, 0, 0.5f}), MakeInstance({30, 0, 1}), MakeInstance({30, 0, 20}), MakeInstance({60, 0, 1})});
	const FFoliageCollisionGrid Grid(Instances, MakeFoliage(0.3f, 2.0f));
	std::vector<std::uint32_t> Out;
	Grid.QueryRay({0, 1, 0}, {1, 0, 0}, 40, Out);
	// Copy 1 stands 1 beside the ray with a radius of 0.3, so it is taken for its cell and not for
	// a hit. Copy 2 is too far aside and copy 3 beyond the limit of 40.
	EXPECT_THAT(Out, testing::ElementsAre(0, 1));
	Out.clear();
	Grid.QueryRay({0, 1, 0}, {1, 0, 0}, std::numeric_limits<float>::infinity(), Out);
	EXPECT_THAT(Out, testing::ElementsAre(0, 1, 3));
	Out.clear();
	Grid.QueryRay({0, 1, 0}, {1, 0, 0}, std::numeric_limits<float>::quiet_NaN(), Out);
	EXPECT_TRUE(Out.empty()) << "a NaN limit finds nothing instead of never ending";

	// A radius of 40 makes each copy 80 across, or 20 cells. The ray is only 1 long, yet all four
	// come back.
	const FFoliageCollisionGrid Wide(Instances, MakeFoliage(40.0f, 100.0f));
	Wide.QueryRay({0, 1, 0}, {1, 0, 0}, 1, Out);
	EXPECT_THAT(Out, testing::ElementsAre(0, 1, 2, 3)) << "copies wider than 8 cells are all taken";
}

TEST(FoliageCollisionGridTests, GridsMatchTheSameListAndSizesOnly)
{
	const auto Instances =
	    std::make_shared<const std::vector<FFoliageInstance>>(std::vector<FFoliageInstance>{MakeInstance({0, 0, 0})});
	const FFoliageCollisionGrid Grid(Instances, MakeFoliage(0.3f, 2.0f));
	EXPECT_TRUE(Grid.Matches(Instances, MakeFoliage(0.3f, 2.0f)));
	// The list is compared by identity, so handing over a copy of it calls for a new grid even
	// when no instance changed.
	EXPECT_FALSE(
	    Grid.Matches(std::make_shared<const std::vector<FFoliageInstance>>(*Instances), MakeFoliage(0.3f, 2.0f)))
	    << "equal contents in another list do not match";
	EXPECT_FALSE(Grid.Matches(Instances, MakeFoliage(0.4f, 2.0f)));
	EXPECT_FALSE(Grid.Matches(Instances, MakeFoliage(0.3f, 2.5f)));
}
