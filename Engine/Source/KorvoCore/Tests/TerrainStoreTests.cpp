/*
 * Checks the process-wide store that maps terrain names to shared, read-only height grids.
 * Acquiring a terrain derives a name from its data, then returns the grid already published there
 * or builds and publishes one. Releasing drops names from the store, while holders of the shared
 * pointer keep their grid. Pointer comparisons throughout tell a shared grid from an equal copy.
 */
#include "KorvoCore/TerrainStore.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
class TerrainStoreTests : public ::testing::Test
{
protected:
	// The store outlives a test, and some tests compare the exact number of published grids, so
	// leftovers from earlier tests would break them.
	void SetUp() override { ClearPublishedTerrains(); }
	void TearDown() override { ClearPublishedTerrains(); }
};

FTerrainComponent MakeTerrain(std::uint16_t Raised)
{
	FTerrainComponent Terrain;
	Terrain.Resolution = 9;
	std::vector<std::uint16_t> Samples(81, TerrainFlatSample);
	// Index 40 is the centre (4, 4) of the 9 x 9 grid. It is the only sample that differs between
	// terrains made here, so it identifies them.
	Samples[40] = Raised;
	Terrain.Heights = EncodeTerrainHeights(Samples);
	return Terrain;
}

// Gives the name tried after a taken one. The 8 skips "terrain:", the rest is read as hexadecimal,
// and the padding keeps 16 digits: an ending of 0f becomes 10.
std::string NextName(const std::string& Name)
{
	return fmt::format("terrain:{:016x}", std::stoull(Name.substr(8), nullptr, 16) + 1);
}
} // namespace

TEST_F(TerrainStoreTests, PublishedGridsAreFoundByNameUntilReleased)
{
	EXPECT_EQ(FindTerrain("terrain:0000000000000001"), nullptr);
	const auto Grid = std::make_shared<const FHeightGrid>(MakeFlatHeightGrid(FTerrainComponent()));
	PublishTerrain("terrain:0000000000000001", Grid);
	PublishTerrain("terrain:0000000000000002", Grid);
	EXPECT_EQ(FindTerrain("terrain:0000000000000001"), Grid);
	// The argument lists the names to keep, not those to drop, so the empty list further down
	// empties the store.
	ReleaseUnusedTerrains({"terrain:0000000000000002"});
	EXPECT_EQ(FindTerrain("terrain:0000000000000001"), nullptr);
	EXPECT_EQ(FindTerrain("terrain:0000000000000002"), Grid);
	ReleaseUnusedTerrains({});
	EXPECT_EQ(GetPublishedTerrainCount(), 0u);
	EXPECT_EQ(Grid->Resolution, 65) << "holders keep their grid after it leaves the store";
}

TEST_F(TerrainStoreTests, AcquiringPublishesOnceAndSharesTheGrid)
{
	const FTerrainComponent Terrain = MakeTerrain(40000);
	const FTerrainAcquisition First = AcquireTerrain(Terrain);
	EXPECT_EQ(First.Name, MakeTerrainAsset(Terrain));
	EXPECT_TRUE(First.Error.empty());
	ASSERT_NE(First.Grid, nullptr);
	EXPECT_EQ(First.Grid->Samples[40], 40000);
	EXPECT_EQ(AcquireTerrainGrid(Terrain), First.Grid);
	EXPECT_EQ(FindTerrain(First.Name), First.Grid);
	// A count of one shows that the second acquisition did not publish the same data again.
	EXPECT_EQ(GetPublishedTerrainCount(), 1u);
}

TEST_F(TerrainStoreTests, UnreadableHeightsPublishAFlatGridAndSayWhyOnce)
{
	FTerrainComponent Terrain;
	Terrain.Resolution = 9;
	// The text decodes, but four base64 characters carry three bytes, and only one whole 16-bit
	// sample fits in them.
	Terrain.Heights = "AAAA";
	const FTerrainAcquisition First = AcquireTerrain(Terrain);
	EXPECT_EQ(First.Error, "The terrain heights hold 1 samples but a grid of 9 x 9 needs 81");
	EXPECT_TRUE(IsSameHeightGrid(*First.Grid, MakeFlatHeightGrid(Terrain)));
	const FTerrainAcquisition Second = AcquireTerrain(Terrain);
	EXPECT_EQ(Second.Grid, First.Grid);
	EXPECT_TRUE(Second.Error.empty()) << "only the call that published reports";
}

// Two terrains can hash to one name. A grid already published under the name is shared
// only when it holds this terrain's data; otherwise the terrain takes the next name.
TEST_F(TerrainStoreTests, AGridOfOtherDataUnderTheSameNameIsNotShared)
{
	const FTerrainComponent Terrain = MakeTerrain(40000);
	const std::string Name = MakeTerrainAsset(Terrain);
	// This grid has the same resolution and size and differs in one sample, so the store has to
	// compare the samples themselves before sharing.
	const auto Other = std::make_shared<const FHeightGrid>(MakeHeightGrid(MakeTerrain(20000)).Value);
	PublishTerrain(Name, Other);

	const FTerrainAcquisition Acquired = AcquireTerrain(Terrain);
	EXPECT_EQ(Acquired.Name, NextName(Name));
	ASSERT_NE(Acquired.Grid, nullptr);
	EXPECT_EQ(Acquired.Grid->Samples[40], 40000);
	EXPECT_EQ(FindTerrain(Name), Other) << "the other terrain keeps its grid";
	EXPECT_EQ(FindTerrain(Acquired.Name), Acquired.Grid);
	// The first name is still taken by other data, so this call has to step past it again and
	// recognise its own grid under the next one.
	EXPECT_EQ(AcquireTerrain(Terrain).Name, Acquired.Name) << "later calls find the moved grid";
	EXPECT_EQ(AcquireTerrainGrid(Terrain), Acquired.Grid);

	// A grid published by hand with equal data is shared as it is.
	ClearPublishedTerrains();
	// Equal in content but a separate object: the pointer check below passes only if the store
	// returns this instance instead of building another.
	const auto Equal = std::make_shared<const FHeightGrid>(MakeHeightGrid(Terrain).Value);
	PublishTerrain(Name, Equal);
	EXPECT_EQ(AcquireTerrain(Terrain).Grid, Equal);
}

TEST_F(TerrainStoreTests, ThreadsAcquiringAndReleasingAgreeOnTheGrids)
{
	std::vector<FTerrainComponent> Terrains;
	for (std::uint16_t Index = 0; Index < 8; ++Index)
	{
		Terrains.push_back(MakeTerrain(static_cast<std::uint16_t>(1000 + Index)));
	}
	std::vector<std::thread> Threads;
	// One counter per thread, so the increments need no lock; they are read after the joins.
	std::vector<int> Failures(6, 0);
	for (int Thread = 0; Thread < 6; ++Thread)
	{
		Threads.emplace_back(
		    [&, Thread]
		    {
			    for (int Round = 0; Round < 200; ++Round)
			    {
				    const FTerrainComponent& Terrain = Terrains[static_cast<std::size_t>((Round + Thread) % 8)];
				    const FSharedHeightGrid Grid = AcquireTerrainGrid(Terrain);
				    // The centre values 1000 to 1007 differ per terrain, so a grid belonging to
				    // another terrain is noticed. The shared pointer keeps Grid readable even if
				    // thread 0 releases it from the store meanwhile.
				    if (Grid == nullptr || Grid->Samples[40] != 1000 + (Round + Thread) % 8)
				    {
					    ++Failures[static_cast<std::size_t>(Thread)];
				    }
				    if (Thread == 0 && Round % 10 == 0)
				    {
					    // Emptying the store every tenth round makes the other threads publish
					    // again while lookups are running.
					    ReleaseUnusedTerrains({});
				    }
				    // The result is ignored because thread 0 may just have released the name; the
				    // call only adds lookups that compete with the writers.
				    FindTerrain(MakeTerrainAsset(Terrain));
			    }
		    });
	}
	for (std::thread& Thread : Threads)
	{
		Thread.join();
	}
	EXPECT_EQ(Failures, std::vector<int>(6, 0));
}
