/*
 * Covers the path from a terrain component to a usable surface: sanitising, decoding the height
 * text into a grid, and then heights, normals, ray hits and the asset name computed from it. Most
 * numbers are chosen so that the expected result is exact or easily worked out. Two conventions
 * run through the tests: grids are centred on the origin, and samples are stored row by row along
 * X.
 */
#include "KorvoCore/Terrain.h"
#include "KorvoTest/TestNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

namespace
{

// A small grid with HeightRange 65536, so one sample step is exactly one unit of height.
FHeightGrid MakeGrid(std::int32_t Resolution, float Size)
{
	FHeightGrid Grid;
	Grid.Resolution = Resolution;
	Grid.Size = Size;
	Grid.HeightRange = 65536.0f;
	Grid.Samples.assign(static_cast<std::size_t>(Resolution) * Resolution, TerrainFlatSample);
	return Grid;
}

// Encodes with the grid's current HeightRange, so a test that changes the range must do so before
// setting heights.
void SetGridHeight(FHeightGrid& Grid, std::int32_t X, std::int32_t Z, float Height)
{
	Grid.Samples[static_cast<std::size_t>(Z) * Grid.Resolution + X] = HeightToSample(Height, Grid.HeightRange);
}
} // namespace

TEST(TerrainTests, DefaultComponentGivesAFlatGrid)
{
	const TResult<FHeightGrid> Grid = MakeHeightGrid(FTerrainComponent());
	ASSERT_TRUE(Grid) << Grid.Error;
	EXPECT_EQ(Grid.Value.Resolution, 65);
	EXPECT_EQ(Grid.Value.Samples.size(), 65u * 65u);
	// 65 samples span 64 cells, so the cell is 100 / 64 = 1.5625, not 100 / 65. The first and last
	// points therefore lie exactly on the edges at -50 and 50.
	EXPECT_EQ(Grid.Value.GetCellSize(), 1.5625f);
	for (const std::uint16_t Sample : Grid.Value.Samples)
	{
		// ASSERT stops at the first wrong sample instead of reporting up to 4225 of them.
		ASSERT_EQ(Sample, TerrainFlatSample);
	}
	EXPECT_EQ(Grid.Value.GetPoint(0, 0), glm::vec3(-50.0f, 0.0f, -50.0f));
	EXPECT_EQ(Grid.Value.GetPoint(64, 64), glm::vec3(50.0f, 0.0f, 50.0f));
}

TEST(TerrainTests, SanitisingClampsAndReplacesNonFiniteValues)
{
	FTerrainComponent Component;
	Component.Resolution = 600;
	Component.Size = NaN;
	Component.HeightRange = -3.0f;
	Component.WeightResolution = 4;
	Component.LayerSize0 = 0.0f;
	Component.LayerSize3 = std::numeric_limits<float>::infinity();
	// Tint channels are treated one by one: 7 is clamped to 4, -1 to 0, and only the NaN channel
	// is replaced, here by 0.2.
	Component.LayerTint1 = glm::vec3(7.0f, -1.0f, NaN);
	Component.Heights = "kept";
	const FTerrainComponent Sanitised = SanitizeTerrain(Component);
	EXPECT_EQ(Sanitised.Resolution, 513);
	EXPECT_EQ(Sanitised.Size, 100.0f);
	EXPECT_EQ(Sanitised.HeightRange, 0.01f);
	EXPECT_EQ(Sanitised.WeightResolution, 16);
	EXPECT_EQ(Sanitised.LayerSize0, 0.1f);
	EXPECT_EQ(Sanitised.LayerSize3, 4.0f);
	EXPECT_EQ(Sanitised.LayerTint1, glm::vec3(4.0f, 0.0f, 0.2f));
	// Sanitising leaves the height text alone, even when it could not be decoded; MakeHeightGrid
	// reports that.
	EXPECT_EQ(Sanitised.Heights, "kept");
	Component.Resolution = 4;
	EXPECT_EQ(SanitizeTerrain(Component).Resolution, 9);
}

TEST(TerrainTests, LayersAndTheirFieldNames)
{
	FTerrainComponent Component;
	Component.LayerTexture2 = "Textures/Rock.png";
	Component.LayerSize2 = 0.0f;
	const FTerrainLayer Layer = GetTerrainLayer(Component, 2);
	EXPECT_EQ(Layer.Texture, "Textures/Rock.png");
	EXPECT_EQ(Layer.Size, 0.0f) << "layers are read as stored";
	// Layer indices are clamped to 0 to 3, so 9 reads the last layer and -1 the first. The field
	// names below follow the same rule.
	EXPECT_EQ(GetTerrainLayer(Component, 9).Tint, Component.LayerTint3);
	EXPECT_EQ(GetTerrainLayer(Component, -1).Tint, Component.LayerTint0);
	// The scale is one over the sanitised layer size: the stored 0 counts as 0.1 and gives 10
	// instead of a division by zero, and the default 4 gives 0.25.
	EXPECT_EQ(GetTerrainTileScale(Component), glm::vec4(0.25f, 0.25f, 10.0f, 0.25f));
	EXPECT_EQ(GetTerrainLayerFieldName("LayerTexture", 2), "LayerTexture2");
	EXPECT_EQ(GetTerrainLayerFieldName("LayerTint", 7), "LayerTint3");
	EXPECT_EQ(GetTerrainLayerFieldName("LayerSize", -2), "LayerSize0");
}

TEST(TerrainTests, SampleEncodingRoundsAndClamps)
{
	const float Range = 64.0f;
	EXPECT_EQ(HeightToSample(0.0f, Range), 32768);
	// Half the range works out at 65536, one more than 16 bits hold, so the top is clamped to
	// 65535. The bottom fits exactly at 0.
	EXPECT_EQ(HeightToSample(Range / 2, Range), 65535);
	EXPECT_EQ(HeightToSample(-Range / 2, Range), 0);
	EXPECT_EQ(HeightToSample(NaN, Range), 0);
	EXPECT_EQ(HeightToSample(1.5f * Range / 65536.0f, Range), 32770) << "halves round away from zero";
	// The offset is added before rounding: -1.5 steps gives 32766.5 and then 32767. Rounding the
	// height first would give -2 steps and 32766.
	EXPECT_EQ(HeightToSample(-1.5f * Range / 65536.0f, Range), 32767) << "32766.5 is rounded, not the height";
	// One step is 64 / 65536 of a unit, so 1024 steps make exactly 1.
	EXPECT_EQ(SampleToHeight(32768 + 1024, Range), 1.0f);
	EXPECT_EQ(SampleToHeight(0, Range), -32.0f);
}

TEST(TerrainTests, HeightTextRoundTripsAndBadTextIsNamed)
{
	FTerrainComponent Component;
	Component.Resolution = 9;
	std::vector<std::uint16_t> Samples(81);
	for (std::size_t Index = 0; Index < Samples.size(); ++Index)
	{
		// The largest value is 80 * 700 + 3 = 56003, so the cast loses nothing and all samples
		// differ; a shifted or swapped one would show.
		Samples[Index] = static_cast<std::uint16_t>(Index * 700 + 3);
	}
	Component.Heights = EncodeTerrainHeights(Samples);
	const TResult<FHeightGrid> Grid = MakeHeightGrid(Component);
	ASSERT_TRUE(Grid) << Grid.Error;
	EXPECT_EQ(Grid.Value.Samples, Samples);

	struct FCase
	{
		const char* Heights;
		const char* Error;
	};
	// The first two texts carry 4 and 5 bytes. Both count as 2 samples because an odd byte at the
	// end does not make a whole 16-bit one.
	const FCase Cases[] = {
	    {"AAAAAA==", "The terrain heights hold 2 samples but a grid of 9 x 9 needs 81"},
	    {"AAAAAAA=", "The terrain heights hold 2 samples but a grid of 9 x 9 needs 81"},
	    {"not base64!", "The terrain heights are not valid base64 text"},
	};
	for (const FCase& Case : Cases)
	{
		Component.Heights = Case.Heights;
		const TResult<FHeightGrid> Failed = MakeHeightGrid(Component);
		EXPECT_FALSE(Failed) << Case.Heights;
		EXPECT_EQ(Failed.Error, Case.Error);
	}
}

TEST(TerrainTests, InterpolationFollowsTheMeshDiagonal)
{
	// One cell of size 2 with a single raised corner (1, 0): the split runs from (1, 0) to
	// (0, 1), so the raised corner is shared by both triangles.
	FHeightGrid Grid = MakeGrid(2, 2.0f);
	// With h10 = 8, h11 = 4 and the other corners 0, the cell centre tells the two possible splits
	// apart: along the diagonal used it is (8 + 0) / 2 = 4, along the other it would be (0 + 4) /
	// 2 = 2.
	SetGridHeight(Grid, 1, 0, 8.0f);
	SetGridHeight(Grid, 1, 1, 4.0f);
	struct FCase
	{
		float X;
		float Z;
		float Height;
	};
	// The upper triangle traced: (0.8, 0.2) gives fx 0.9 and fz 0.6, whose sum is above 1, so the
	// height is 4 + 0.1 * (0 - 4) + 0.4 * (8 - 4) = 5.2.
	const FCase Cases[] = {
	    {-1.0f, -1.0f, 0.0f}, {1.0f, -1.0f, 8.0f},
	    {1.0f, 1.0f, 4.0f},   {0.0f, -1.0f, 4.0f}, // fx 0.5, fz 0: lower triangle
	    {0.0f, 0.0f, 4.0f},                        // the diagonal itself
	    {0.5f, -0.5f, 6.0f},                       // fx 0.75, fz 0.25: lower, 0.75 h10
	    {0.8f, 0.2f, 5.2f},                        // upper triangle: h11 + 0.1 (h01 - h11) + 0.4 (h10 - h11)
	    {9.0f, -9.0f, 8.0f},                       // outside: nearest edge
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_NEAR(SampleTerrainHeight(Grid, Case.X, Case.Z), Case.Height, 1e-5f) << Case.X << ", " << Case.Z;
	}
}

TEST(TerrainTests, NormalsUseCentralAndOneSidedDifferences)
{
	FHeightGrid Grid = MakeGrid(3, 2.0f); // cell 1
	SetGridHeight(Grid, 1, 1, 2.0f);
	// Central differences skip the sample itself: the neighbours on both sides are 0, so even the
	// tip of a spike gets an upright normal.
	EXPECT_EQ(GetTerrainNormal(Grid, 1, 1), glm::vec3(0.0f, 1.0f, 0.0f));
	// (0, 1): one-sided in x, dx = 2 / 1; flat in z.
	const glm::vec3 Left = GetTerrainNormal(Grid, 0, 1);
	// The normal is (-dx, 1, -dz) scaled to length 1, so ground rising towards +x leans it towards
	// -x.
	const glm::vec3 ExpectedLeft = glm::normalize(glm::vec3(-2.0f, 1.0f, 0.0f));
	EXPECT_NEAR(Left.x, ExpectedLeft.x, 1e-6f);
	EXPECT_NEAR(Left.y, ExpectedLeft.y, 1e-6f);
	// (1, 2): central in x is flat; one-sided in z, dz = (0 - 2) / 1.
	const glm::vec3 Back = GetTerrainNormal(Grid, 1, 2);
	EXPECT_NEAR(Back.z, glm::normalize(glm::vec3(0.0f, 1.0f, 2.0f)).z, 1e-6f);
}

TEST(TerrainTests, RayCastsFindTheSurface)
{
	FHeightGrid Grid = MakeGrid(9, 8.0f); // cell 1
	// Set before the heights are written, since they are encoded with it. At 64 a half unit is 512
	// sample steps and is stored exactly; with the range of 65536 it would be rounded to a whole
	// unit.
	Grid.HeightRange = 64.0f;
	for (std::int32_t Z = 0; Z < 9; ++Z)
	{
		for (std::int32_t X = 0; X < 9; ++X)
		{
			// Sample X lies at x = X - 4, so the slope has height (x + 4) / 2: 2.5 at x = 1, and 1
			// at x = -2, where the level ray hits after 2 units.
			SetGridHeight(Grid, X, Z, static_cast<float>(X) * 0.5f);
		}
	}
	struct FCase
	{
		const char* Name;
		glm::vec3 Origin;
		glm::vec3 Direction;
		float MaxDistance;
		bool bHit;
		float Distance;
	};
	// The upward ray starts at -10 and meets the surface at height 2, hence 12: the underside
	// counts as a hit too. The ray at height 40 passes above the highest possible surface, 32.
	const FCase Cases[] = {
	    {"straight down", {1.0f, 20.0f, 0.5f}, {0, -1, 0}, 100.0f, true, 20.0f - 2.5f},
	    {"down, too short", {1.0f, 20.0f, 0.5f}, {0, -1, 0}, 10.0f, false, 0.0f},
	    {"parallel outside in x", {9.0f, 20.0f, 0.0f}, {0, -1, 0}, 100.0f, false, 0.0f},
	    {"parallel above the box", {-4.0f, 40.0f, 0.0f}, {1, 0, 0}, 100.0f, false, 0.0f},
	    {"from below, upward", {0.0f, -10.0f, 0.0f}, {0, 1, 0}, 100.0f, true, 12.0f},
	    {"level ray into the slope", {-4.0f, 1.0f, 0.0f}, {1, 0, 0}, 100.0f, true, 2.0f},
	    {"zero distance", {1.0f, 20.0f, 0.5f}, {0, -1, 0}, 0.0f, false, 0.0f},
	};
	for (const FCase& Case : Cases)
	{
		float Distance = -1.0f;
		EXPECT_EQ(RaycastTerrain(Grid, Case.Origin, Case.Direction, Case.MaxDistance, Distance), Case.bHit)
		    << Case.Name;
		if (Case.bHit)
		{
			EXPECT_NEAR(Distance, Case.Distance, 1e-4f) << Case.Name;
		}
	}
	float Distance = 0.0f;
	EXPECT_FALSE(RaycastTerrain(MakeGrid(1, 8.0f), {0, 5, 0}, {0, -1, 0}, 10.0f, Distance)) << "unusable grid";
}

TEST(TerrainTests, AssetNameFollowsHeightsButNotWeights)
{
	FTerrainComponent Component;
	Component.Resolution = 9;
	std::vector<std::uint16_t> Samples(81, TerrainFlatSample);
	Component.Heights = EncodeTerrainHeights(Samples);
	const std::string Name = MakeTerrainAsset(Component);
	EXPECT_EQ(Name.size(), 24u);
	EXPECT_TRUE(Name.starts_with("terrain:"));
	// The search starts after the 8 characters of the prefix; finding nothing means that the other
	// 16 are lowercase hexadecimal digits.
	EXPECT_EQ(Name.find_first_not_of("0123456789abcdef", 8), std::string::npos) << Name;

	FTerrainComponent Repainted = Component;
	// Weights, textures and tints do not enter the name, so repainting keeps a terrain on the same
	// height grid, while a single sample step of sculpting below moves it to another.
	Repainted.Weights = "AAAA";
	Repainted.LayerTexture1 = "Textures/Sand.png";
	Repainted.LayerTint0 = glm::vec3(1.0f);
	EXPECT_EQ(MakeTerrainAsset(Repainted), Name);

	FTerrainComponent Sculpted = Component;
	Samples[40] = TerrainFlatSample + 1;
	Sculpted.Heights = EncodeTerrainHeights(Samples);
	EXPECT_NE(MakeTerrainAsset(Sculpted), Name);

	FTerrainComponent OutOfRange = Component;
	// 2 is raised to the minimum of 9, the resolution Component already has, so the two hash
	// alike.
	OutOfRange.Resolution = 2;
	EXPECT_EQ(MakeTerrainAsset(OutOfRange), Name) << "the name is made from the sanitised component";

	// FNV-1a 64 over resolution 65, size 100, range 64 (little-endian) and no height text.
	EXPECT_EQ(
	    MakeTerrainAsset(FTerrainComponent()),
	    "terrain:" +
	        []
	        {
		        std::uint64_t Hash = 0xcbf29ce484222325ull;
		        for (const std::uint8_t Byte : {0x41, 0, 0, 0, 0, 0, 0xC8, 0x42, 0, 0, 0x80, 0x42})
		        {
			        // FNV-1a mixes the byte in before multiplying; the other order is a different
			        // hash and would change the names.
			        Hash = (Hash ^ Byte) * 0x100000001b3ull;
		        }
		        char Text[17];
		        std::snprintf(Text, sizeof(Text), "%016llx", static_cast<unsigned long long>(Hash));
		        return std::string(Text);
	        }());
}
