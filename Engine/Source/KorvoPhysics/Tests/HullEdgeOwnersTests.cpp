/*
 * Tests the table that maps a directed edge to the face that owns it. One test runs the same
 * random assigns and erases on the table and on a std::unordered_map and compares the two; the
 * other follows a single edge from one owner to the next.
 */
#include "HullEdgeOwners.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_map>

namespace
{
// Few distinct points, so keys collide in long probe runs that wrap around the table and
// erasing from their middle has to shift the rest back correctly.
TEST(HullEdgeOwnersTests, ChurnOfAssignsAndErasesMatchesAPlainMap)
{
	FHullEdgeOwners Owners;
	std::unordered_map<std::uint64_t, std::uint32_t> Expected;
	std::mt19937 Random(3);
	// 61 points give only 3721 directed keys, so over 200,000 rounds each key is assigned and
	// erased many times.
	std::uniform_int_distribution<std::uint32_t> PickPoint(0, 60);
	// Only four owners, so about one erase in four names the right one, and both outcomes of
	// EraseIfOwnedBy come up often.
	std::uniform_int_distribution<std::uint32_t> PickOwner(0, 3);
	for (int Round = 0; Round < 200000; ++Round)
	{
		const std::uint64_t Key = FHullEdgeOwners::MakeKey(PickPoint(Random), PickPoint(Random));
		const std::uint32_t Owner = PickOwner(Random);
		if (Round % 3 == 0)
		{
			Owners.Assign(Key, Owner);
			Expected[Key] = Owner;
		}
		else
		{
			Owners.EraseIfOwnedBy(Key, Owner);
			const auto Found = Expected.find(Key);
			if (Found != Expected.end() && Found->second == Owner)
			{
				Expected.erase(Found);
			}
		}
		if (Round % 1000 == 0)
		{
			ASSERT_EQ(Owners.Size(), Expected.size()) << "round " << Round;
			// Looks up every possible key and not just the stored ones, so an entry that should be
			// gone is noticed as well as one that was lost.
			for (std::uint32_t From = 0; From <= 60; ++From)
			{
				for (std::uint32_t To = 0; To <= 60; ++To)
				{
					const std::uint64_t Probe = FHullEdgeOwners::MakeKey(From, To);
					const std::uint32_t* Found = Owners.Find(Probe);
					const auto Reference = Expected.find(Probe);
					ASSERT_EQ(Found != nullptr, Reference != Expected.end()) << From << "-" << To << " round " << Round;
					if (Found != nullptr)
					{
						ASSERT_EQ(*Found, Reference->second) << From << "-" << To;
					}
				}
			}
		}
	}
}

TEST(HullEdgeOwnersTests, EraseLeavesAnEdgeTakenOverByAnotherFace)
{
	FHullEdgeOwners Owners;
	const std::uint64_t Key = FHullEdgeOwners::MakeKey(4, 9);
	Owners.Assign(Key, 1);
	Owners.Assign(Key, 7);
	// Face 1 lost the edge when face 7 was assigned, so its late erase must change nothing.
	Owners.EraseIfOwnedBy(Key, 1);
	ASSERT_NE(Owners.Find(Key), nullptr);
	EXPECT_EQ(*Owners.Find(Key), 7u);
	EXPECT_EQ(Owners.Find(FHullEdgeOwners::MakeKey(9, 4)), nullptr) << "edges are directed";
	Owners.EraseIfOwnedBy(Key, 7);
	EXPECT_EQ(Owners.Find(Key), nullptr);
	EXPECT_EQ(Owners.Size(), 0u);
}
} // namespace
