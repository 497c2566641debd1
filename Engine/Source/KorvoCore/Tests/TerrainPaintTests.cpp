/*
 * Checks the terrain weight map from stored text to brush strokes. A texel is four bytes, one
 * weight per layer, and the code under test keeps their sum at 255. MakeWeightGrid reads base64
 * text into a grid, FTerrainPaintStroke takes a grid in Begin and changes it in Apply, and
 * NormalizeTexel and QuantizeTexel bring bytes and fractions back to the fixed sum.
 */
#include "KorvoCore/TerrainPaint.h"

#include "KorvoCore/Base64Text.h"

#include <gtest/gtest.h>

namespace
{
// 4 x 4 texels over a side of 4: texel (x, z) centred at (x - 1.5, z - 1.5).
FWeightGrid MakeGrid(const FWeightTexel& Texel)
{
	FWeightGrid Grid;
	Grid.Resolution = 4;
	Grid.Size = 4.0f;
	for (int Index = 0; Index < 16; ++Index)
	{
		Grid.Texels.insert(Grid.Texels.end(), Texel.begin(), Texel.end());
	}
	return Grid;
}

FWeightTexel TexelAt(const FWeightGrid& Grid, std::int32_t X, std::int32_t Z)
{
	// Texels are stored row by row along x, four bytes each, so texel (1, 0) starts at byte 4.
	const std::size_t Offset = 4 * (static_cast<std::size_t>(Z) * Grid.Resolution + X);
	return {Grid.Texels[Offset], Grid.Texels[Offset + 1], Grid.Texels[Offset + 2], Grid.Texels[Offset + 3]};
}
} // namespace

TEST(TerrainPaintTests, NormalisingMakesTexelsSumTo255)
{
	struct FCase
	{
		FWeightTexel In;
		FWeightTexel Out;
	};
	// The difference from 255 goes to the largest weight, the first one on a tie: 300 is 45 over,
	// so 100 becomes 55, and 100 is 155 short, so 40 becomes 195. If the largest cannot absorb the
	// excess, the weights are scaled: 200 * 255 / 600 = 85.
	const FCase Cases[] = {
	    {{0, 0, 0, 0}, {255, 0, 0, 0}},           {{100, 100, 100, 0}, {55, 100, 100, 0}},
	    {{255, 255, 255, 255}, {63, 64, 64, 64}}, {{200, 200, 200, 0}, {85, 85, 85, 0}},
	    {{10, 20, 30, 40}, {10, 20, 30, 195}},    {{1, 0, 0, 0}, {255, 0, 0, 0}},
	    {{0, 55, 200, 0}, {0, 55, 200, 0}},
	};
	for (const FCase& Case : Cases)
	{
		FWeightTexel Texel = Case.In;
		NormalizeTexel(Texel);
		EXPECT_EQ(Texel, Case.Out);
	}
}

TEST(TerrainPaintTests, QuantisingUsesLargestRemainders)
{
	FWeightTexel Texel{};
	// Both halves give 127.5. Rounded down they leave one unit over, and the first of the equal
	// remainders gets it. Next, 191.25 and 63.75 hand the unit to the larger remainder, giving 191
	// and 64.
	QuantizeTexel({0.5f, 0.5f, 0.0f, 0.0f}, Texel);
	EXPECT_EQ(Texel, (FWeightTexel{128, 127, 0, 0}));
	QuantizeTexel({0.75f, 0.25f, 0.0f, 0.0f}, Texel);
	EXPECT_EQ(Texel, (FWeightTexel{191, 64, 0, 0}));
	QuantizeTexel({1.0f, 1.0f, 1.0f, 1.0f}, Texel);
	EXPECT_EQ(Texel, (FWeightTexel{63, 64, 64, 64}));
	QuantizeTexel({2.0f, -1.0f, 0.0f, 0.0f}, Texel);
	EXPECT_EQ(Texel, (FWeightTexel{255, 0, 0, 0}));
}

TEST(TerrainPaintTests, WeightTextIsReadNormalisedOrRefusedWithItsByteCount)
{
	FTerrainComponent Component;
	Component.Size = 4.0f;
	Component.WeightResolution = 16;
	const TResult<FWeightGrid> Filled = MakeWeightGrid(Component);
	ASSERT_TRUE(Filled) << Filled.Error;
	EXPECT_EQ(Filled.Value.Resolution, 16);
	EXPECT_EQ(Filled.Value.Size, 4.0f);
	EXPECT_EQ(Filled.Value.Texels.size(), 1024u);
	EXPECT_EQ(TexelAt(Filled.Value, 15, 15), (FWeightTexel{255, 0, 0, 0}));
	// Layer 7 is past the last layer and is held to layer 3.
	EXPECT_EQ(TexelAt(MakeFilledWeightGrid(Component, 7), 3, 9), (FWeightTexel{0, 0, 0, 255}));

	// 16 x 16 texels of 4 bytes make 1024. Texels left at zero read back as full layer 0, so a
	// grid has no texel without weight.
	std::vector<std::uint8_t> Bytes(1024, 0);
	Bytes[4] = 100; // texel (1, 0): (100, 100, 100, 0)
	Bytes[5] = 100;
	Bytes[6] = 100;
	Component.Weights = EncodeBase64Text(Bytes);
	const TResult<FWeightGrid> Read = MakeWeightGrid(Component);
	ASSERT_TRUE(Read) << Read.Error;
	EXPECT_EQ(TexelAt(Read.Value, 0, 0), (FWeightTexel{255, 0, 0, 0}));
	EXPECT_EQ(TexelAt(Read.Value, 1, 0), (FWeightTexel{55, 100, 100, 0}));
	EXPECT_EQ(EncodeTerrainWeights(Read.Value), EncodeBase64Text(Read.Value.Texels));

	Component.Weights = EncodeBase64Text(std::vector<std::uint8_t>(10, 0));
	EXPECT_EQ(MakeWeightGrid(Component).Error,
	          "The terrain weights hold 10 bytes, but a weight map of 16 x 16 texels needs 1024");
	Component.Weights = "####";
	EXPECT_EQ(MakeWeightGrid(Component).Error, "The terrain weights are not valid base64 text");
}

TEST(TerrainPaintTests, TexelGeometryCoversTheTerrain)
{
	const FWeightGrid Grid = MakeGrid({255, 0, 0, 0});
	EXPECT_EQ(Grid.GetTexelSize(), 1.0f);
	EXPECT_EQ(Grid.GetTexelCenter(0, 0), glm::vec2(-1.5f, -1.5f));
	// The centre is (index + 0.5) * texel size minus half the side: 3.5 - 2 = 1.5 and 2.5 - 2 =
	// 0.5.
	EXPECT_EQ(Grid.GetTexelCenter(3, 2), glm::vec2(1.5f, 0.5f));
}

TEST(TerrainPaintTests, PaintAndEraseStepsMoveWeightAsComputedByHand)
{
	struct FCase
	{
		const char* Name;
		FWeightTexel Start;
		std::int32_t Layer;
		float Strength;
		float DeltaSeconds;
		bool bErase;
		FWeightTexel End;
	};
	// A hard brush of radius 0.5 at texel (0, 0)'s centre reaches that texel alone; the
	// amount is Strength * 3 * dt.
	const FCase Cases[] = {
	    {"paint layer 2 fully", {255, 0, 0, 0}, 2, 1.0f, 1.0f, false, {0, 0, 255, 0}},
	    {"paint a quarter of layer 1", {255, 0, 0, 0}, 1, 0.5f, 1.0f / 6.0f, false, {191, 64, 0, 0}},
	    {"erase layer 0 into layer 1", {255, 0, 0, 0}, 0, 0.5f, 1.0f / 6.0f, true, {191, 64, 0, 0}},
	    {"erase layer 0 fully", {255, 0, 0, 0}, 0, 1.0f, 1.0f, true, {0, 255, 0, 0}},
	    {"erase layer 2 into layer 0", {0, 0, 255, 0}, 2, 1.0f, 1.0f, true, {255, 0, 0, 0}},
	    {"erase layer 3 into layer 0", {0, 0, 0, 255}, 3, 0.5f, 1.0f / 6.0f, true, {64, 0, 0, 191}},
	    // With other weights present the removed weight is shared in their proportion.
	    {"erase layer 2 among others", {0, 51, 153, 51}, 2, 1.0f, 1.0f, true, {0, 128, 0, 127}},
	};
	for (const FCase& Case : Cases)
	{
		FTerrainPaintStroke Stroke;
		Stroke.Begin(MakeGrid(Case.Start), Case.Layer, {0.5f, 0.0f, Case.Strength});
		ASSERT_TRUE(Stroke.bValid) << Case.Name;
		EXPECT_TRUE(Stroke.Apply({-1.5f, -1.5f}, Case.DeltaSeconds, Case.bErase)) << Case.Name;
		EXPECT_EQ(TexelAt(Stroke.Grid, 0, 0), Case.End) << Case.Name;
		EXPECT_EQ(TexelAt(Stroke.Grid, 1, 0), Case.Start) << Case.Name << ": the neighbour is outside the brush";
	}
}

TEST(TerrainPaintTests, StepsThatCannotPaintSayFalse)
{
	FTerrainPaintStroke Stroke;
	Stroke.Begin(MakeGrid({255, 0, 0, 0}), 1, FTerrainBrush{});
	// The terrain reaches from -2 to 2 on both axes, so no texel lies near this point.
	EXPECT_FALSE(Stroke.Apply({50.0f, 50.0f}, 0.1f, false)) << "brush outside the terrain";
	EXPECT_FALSE(Stroke.Apply({0.0f, 0.0f}, 0.0f, false)) << "no time passed";
	EXPECT_FALSE(Stroke.Apply({0.0f, std::numeric_limits<float>::infinity()}, 0.1f, false));
	EXPECT_FALSE(Stroke.Apply({0.0f, 0.0f}, 0.1f, true)) << "erasing a layer that is not there";

	FWeightGrid Short = MakeGrid({255, 0, 0, 0});
	// One byte short of the 64 that 4 x 4 texels need. Begin must refuse such a grid, and Apply
	// must then do nothing, since indexing the last texel would read past the end.
	Short.Texels.pop_back();
	FTerrainPaintStroke Inert;
	Inert.Begin(Short, 0, FTerrainBrush{});
	EXPECT_FALSE(Inert.bValid);
	EXPECT_FALSE(Inert.Apply({0.0f, 0.0f}, 0.1f, false));
}
