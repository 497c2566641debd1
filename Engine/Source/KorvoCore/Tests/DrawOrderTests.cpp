/*
 * These tests pin two index builders: one orders distances from far to near and returns their
 * positions, the other turns triangle indices into a sorted list of edge pairs.
 */
#include "KorvoCore/DrawOrder.h"
#include "KorvoCore/MeshEdges.h"
#include "KorvoTest/TestNumbers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(DrawOrderTests, FarthestFirstStableWithNaNLast)
{
	const std::vector<float> Distances = {1.0f, 5.0f, 5.0f, NaN, 3.0f};
	// The two 5s keep their order, 1 before 2, and NaN at index 3 goes last.
	EXPECT_THAT(OrderBackToFront(Distances), ElementsAre(1u, 2u, 4u, 0u, 3u));
	EXPECT_THAT(OrderBackToFront({}), IsEmpty());

	const std::vector<float> WithInfinity = {NaN, -std::numeric_limits<float>::infinity(), 2.0f, NaN};
	// Even negative infinity comes before NaN, and the two NaNs stay in order, 0 then 3.
	EXPECT_THAT(OrderBackToFront(WithInfinity), ElementsAre(2u, 0u, 1u, 3u));
}

TEST(MeshEdgeTests, SharedEdgesAreListedOnceInSortedOrder)
{
	// Two triangles have six edges; 1-2 belongs to both, so five pairs remain.
	EXPECT_THAT(BuildEdgeIndices({0, 1, 2, 2, 1, 3}), ElementsAre(0u, 1u, 0u, 2u, 1u, 2u, 1u, 3u, 2u, 3u));
}

TEST(MeshEdgeTests, DegenerateTrianglesAndTrailingIndices)
{
	EXPECT_THAT(BuildEdgeIndices({4, 4, 5}), ElementsAre(4u, 5u));
	// The lone 9 completes no triangle and is dropped.
	EXPECT_THAT(BuildEdgeIndices({0, 1, 2, 3, 4, 5, 9}), ElementsAre(0u, 1u, 0u, 2u, 1u, 2u, 3u, 4u, 3u, 5u, 4u, 5u));
	EXPECT_THAT(BuildEdgeIndices({7, 7}), IsEmpty());
	// Indices above 2^31 keep their order as unsigned values.
	EXPECT_THAT(BuildEdgeIndices({0xFFFFFFFFu, 1u, 1u}), ElementsAre(1u, 0xFFFFFFFFu));
}
