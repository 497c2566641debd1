/*
 * Checks which reflection probe a position gets and how a probe's source values become an entry,
 * using plain values and no device. An entry's box is its centre minus and plus the half extents.
 * The lookup returns a float that counts entries from 1, with 0 for no probe.
 */
#include "KorvoRHI/ReflectionProbes.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{
FReflectionEntry MakeBox(glm::vec3 Center, float Half)
{
	return MakeReflectionEntry({Center, glm::vec3(Half), 1.0f, "Nimbra/Probe.reflection"});
}
} // namespace

TEST(ReflectionProbes, InstanceUsesTheSmallestBoxHoldingIt)
{
	// The boxes span x -10..10, -1..3 and 18..22. Position (1, 0, 0) lies in the first two and
	// gets the smaller, number 2; (22, 2, 2) is a corner of the third and still counts as inside.
	const std::vector<FReflectionEntry> Entries = {MakeBox({0, 0, 0}, 10.0f), MakeBox({1, 0, 0}, 2.0f),
	                                               MakeBox({20, 0, 0}, 2.0f)};
	struct FCase
	{
		glm::vec3 Position;
		float Expected;
	};
	for (const FCase& Case :
	     {FCase{{1, 0, 0}, 2.0f}, FCase{{-8, 0, 0}, 1.0f}, FCase{{50, 0, 0}, 0.0f}, FCase{{22, 2, 2}, 3.0f}})
	{
		EXPECT_EQ(FindReflectionProbeIndex(Entries, Case.Position), Case.Expected)
		    << Case.Position.x << "," << Case.Position.y << "," << Case.Position.z;
	}
}

TEST(ReflectionProbes, SharedFaceOfEqualBoxesGoesToTheFirst)
{
	// The boxes meet at x 1, which belongs to both, and their equal size leaves the order in the
	// list to decide.
	const std::vector<FReflectionEntry> Entries = {MakeBox({0, 0, 0}, 1.0f), MakeBox({2, 0, 0}, 1.0f)};
	EXPECT_EQ(FindReflectionProbeIndex(Entries, {1, 0, 0}), 1.0f);
	EXPECT_EQ(FindReflectionProbeIndex({}, {0, 0, 0}), 0.0f);
}

TEST(ReflectionProbes, EntryIntensityIsNeverNegativeAndNonFiniteBecomesOne)
{
	EXPECT_EQ(MakeReflectionEntry({{}, glm::vec3(1.0f), -2.0f, "a"}).Intensity, 0.0f);
	EXPECT_EQ(MakeReflectionEntry({{}, glm::vec3(1.0f), std::numeric_limits<float>::quiet_NaN(), "a"}).Intensity, 1.0f);
	// A half extent of 0 is kept as a flat box: Min and Max are both 2 in y.
	const FReflectionEntry Entry = MakeReflectionEntry({{1, 2, 3}, {1, 0, 2}, 0.5f, "a"});
	EXPECT_EQ(Entry.Min, glm::vec3(0, 2, 1));
	EXPECT_EQ(Entry.Max, glm::vec3(2, 2, 5));
}

TEST(ReflectionProbes, FaceSizeMustBeAPowerOfTwoOfAtLeastFour)
{
	for (std::uint32_t Size : {4u, 64u, 128u})
	{
		EXPECT_TRUE(IsUsableReflectionFaceSize(Size)) << Size;
	}
	// 1 and 2 are powers of two but too small; 48 and 100 are large enough but no powers of two.
	for (std::uint32_t Size : {0u, 1u, 2u, 48u, 100u})
	{
		EXPECT_FALSE(IsUsableReflectionFaceSize(Size)) << Size;
	}
}
