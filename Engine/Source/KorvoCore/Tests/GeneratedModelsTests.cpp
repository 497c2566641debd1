/*
 * Checks how SyncGeneratedModels gives models their generated asset names and keeps the published
 * terrain grids in step with the registry. A test adds terrain or brush components next to a
 * model, runs the sync as a frame would, then reads the name from the model and looks the grid up
 * by that name. Terrain names derive from the height data, so equal terrains share a grid and
 * edited ones move to a new name. Grids no model uses any more go at the next sync.
 */
#include "KorvoCore/GeneratedModels.h"

#include "KorvoCore/Components.h"
#include "KorvoCore/TerrainStore.h"
#include "KorvoTest/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace
{
// Published terrains live outside the registry and outlast a test, so the store is emptied before
// and after each one; otherwise the counts would include grids from an earlier test.
class GeneratedModelsTests : public ::testing::Test
{
protected:
	void SetUp() override { ClearPublishedTerrains(); }
	void TearDown() override { ClearPublishedTerrains(); }

	// The model starts without an asset; the next sync fills it in.
	FEntity AddTerrain(const FTerrainComponent& Terrain)
	{
		const FEntity Entity = Registry.CreateEntity();
		Registry.Add<FTerrainComponent>(Entity, Terrain);
		Registry.Add<FModelComponent>(Entity);
		return Entity;
	}

	const std::string& AssetOf(FEntity Entity) { return Registry.Get<FModelComponent>(Entity).Asset; }

	FRegistry Registry;
};

// Builds a flat 9 x 9 grid, 81 samples, with one changed value at index 10, the second sample of
// the second row. Equal arguments give equal data and so equal names.
FTerrainComponent MakeTerrain(std::uint16_t Raised)
{
	FTerrainComponent Terrain;
	Terrain.Resolution = 9;
	std::vector<std::uint16_t> Samples(81, TerrainFlatSample);
	Samples[10] = Raised;
	Terrain.Heights = EncodeTerrainHeights(Samples);
	return Terrain;
}
} // namespace

TEST(GeneratedAssetNameTests, OnlyBrushAndTerrainNamesAreGenerated)
{
	// The test is a case-sensitive match at the start of the name: a bare "brush:" passes, while
	// "terrain:" further along a path does not.
	EXPECT_TRUE(IsGeneratedAsset("brush:Box;Size=1,1,1"));
	EXPECT_TRUE(IsGeneratedAsset("terrain:0123456789abcdef"));
	EXPECT_TRUE(IsGeneratedAsset("brush:"));
	EXPECT_FALSE(IsGeneratedAsset("Brush:Box"));
	EXPECT_FALSE(IsGeneratedAsset("builtin:cube"));
	EXPECT_FALSE(IsGeneratedAsset("Models/terrain:x.glb"));
	EXPECT_FALSE(IsGeneratedAsset(""));
}

TEST_F(GeneratedModelsTests, TerrainsWithEqualDataShareOneNameAndGrid)
{
	const FEntity A = AddTerrain(MakeTerrain(40000));
	const FEntity B = AddTerrain(MakeTerrain(40000));
	SyncGeneratedModels(Registry);
	EXPECT_EQ(AssetOf(A), MakeTerrainAsset(MakeTerrain(40000)));
	EXPECT_EQ(AssetOf(B), AssetOf(A));
	EXPECT_EQ(GetPublishedTerrainCount(), 1u);
	const FSharedHeightGrid Grid = FindTerrain(AssetOf(A));
	ASSERT_NE(Grid, nullptr);
	EXPECT_EQ(Grid->Samples[10], 40000);
}

TEST_F(GeneratedModelsTests, SculptingRepointsTheModelAndDropsTheOldGrid)
{
	const FEntity Entity = AddTerrain(MakeTerrain(40000));
	SyncGeneratedModels(Registry);
	// AssetOf returns a reference into the model, which the next sync rewrites, so the old name
	// has to be copied.
	const std::string Old = AssetOf(Entity);
	Registry.Get<FTerrainComponent>(Entity) = MakeTerrain(41000);
	SyncGeneratedModels(Registry);
	EXPECT_NE(AssetOf(Entity), Old);
	EXPECT_EQ(FindTerrain(Old), nullptr);
	EXPECT_EQ(FindTerrain(AssetOf(Entity))->Samples[10], 41000);
	EXPECT_EQ(GetPublishedTerrainCount(), 1u);

	Registry.DestroyEntity(Entity);
	SyncGeneratedModels(Registry);
	EXPECT_EQ(GetPublishedTerrainCount(), 0u) << "a removed terrain's grid goes at the next sync";
}

TEST_F(GeneratedModelsTests, BrokenHeightsAreReportedOnceAndDrawnFlat)
{
	FTerrainComponent Broken;
	Broken.Resolution = 9;
	// The parentheses make two samples of value 1, far short of the 81 needed.
	Broken.Heights = EncodeTerrainHeights(std::vector<std::uint16_t>(2, 1));
	const FEntity Entity = AddTerrain(Broken);
	FLogCapture Log;
	// Several syncs over unchanged data must log a single warning, or a broken terrain would fill
	// the log frame by frame.
	for (int Frame = 0; Frame < 3; ++Frame)
	{
		SyncGeneratedModels(Registry);
	}
	const std::vector<FCapturedLine> Lines = Log.Take();
	ASSERT_EQ(Lines.size(), 1u);
	EXPECT_EQ(Lines[0].Verbosity, ELogVerbosity::Warning);
	EXPECT_EQ(Lines[0].Category, "Scene");
	EXPECT_EQ(Lines[0].Message,
	          "The terrain heights hold 2 samples but a grid of 9 x 9 needs 81; the terrain is shown flat");
	EXPECT_TRUE(IsSameHeightGrid(*FindTerrain(AssetOf(Entity)), MakeFlatHeightGrid(Broken)));

	Registry.Get<FTerrainComponent>(Entity) = MakeTerrain(50000);
	SyncGeneratedModels(Registry);
	EXPECT_EQ(FindTerrain(AssetOf(Entity))->Samples[10], 50000) << "fixed heights give a real grid";
	// The earlier Take also emptied the capture, so an empty result here means the repaired
	// terrain logged nothing new.
	EXPECT_TRUE(Log.Take().empty());
}

TEST_F(GeneratedModelsTests, ATerrainMeetingAnotherGridUnderItsNameGetsItsOwn)
{
	const FTerrainComponent Terrain = MakeTerrain(40000);
	const std::string Name = MakeTerrainAsset(Terrain);
	// Sets up a name clash: a different grid is already published under the name this terrain
	// would get, and another model uses it. The sync may neither overwrite that grid nor show it
	// for the new terrain.
	const FEntity Other = Registry.CreateEntity();
	Registry.Add<FModelComponent>(Other).Asset = Name;
	PublishTerrain(Name, std::make_shared<const FHeightGrid>(MakeHeightGrid(MakeTerrain(20000)).Value));

	const FEntity Entity = AddTerrain(Terrain);
	SyncGeneratedModels(Registry);
	EXPECT_NE(AssetOf(Entity), Name);
	EXPECT_EQ(FindTerrain(AssetOf(Entity))->Samples[10], 40000);
	EXPECT_EQ(FindTerrain(Name)->Samples[10], 20000) << "the grid another Model names stays";
	const std::string Moved = AssetOf(Entity);
	SyncGeneratedModels(Registry);
	EXPECT_EQ(AssetOf(Entity), Moved) << "the name is stable from frame to frame";
}

TEST_F(GeneratedModelsTests, CollectingNamesSeesEveryModelAndKeepsHiddenOnesAlive)
{
	const FEntity Terrain = AddTerrain(MakeTerrain(40000));
	Registry.Get<FModelComponent>(Terrain).bVisible = false;
	const FEntity Brush = Registry.CreateEntity();
	Registry.Add<FBrushComponent>(Brush).Shape = "Cone";
	Registry.Add<FModelComponent>(Brush);
	const FEntity Plain = Registry.CreateEntity();
	Registry.Add<FModelComponent>(Plain).Asset = "Models/Rock.glb";
	// There is no brush component here, so the sync has to leave the typed name as it is, and
	// collecting must still find it.
	const FEntity ByHand = Registry.CreateEntity();
	Registry.Add<FModelComponent>(ByHand).Asset = "brush:Box;Size=2,2,2";
	SyncGeneratedModels(Registry);

	EXPECT_EQ(Registry.Get<FModelComponent>(ByHand).Asset, "brush:Box;Size=2,2,2");
	// The rock is left out because its name is a plain file path. The cone's size and 16 sides
	// come from the brush defaults. The order of the result is not part of the contract.
	EXPECT_THAT(
	    CollectGeneratedAssets(Registry),
	    ::testing::UnorderedElementsAre(AssetOf(Terrain), "brush:Cone;Size=1,1,1;Sides=16", "brush:Box;Size=2,2,2"));
	EXPECT_NE(FindTerrain(AssetOf(Terrain)), nullptr) << "an invisible Model keeps its grid";
}

TEST_F(GeneratedModelsTests, ATerrainWithoutAModelPublishesNothing)
{
	const FEntity Entity = Registry.CreateEntity();
	Registry.Add<FTerrainComponent>(Entity, MakeTerrain(40000));
	SyncGeneratedModels(Registry);
	EXPECT_EQ(GetPublishedTerrainCount(), 0u);
}
