/*
 * Fixes which terrain layers and weight maps count as the same texture, and how a tint is worked
 * into a layer's pixels.
 */
#include "KorvoRHI/TerrainTextureKeys.h"

#include <gtest/gtest.h>

TEST(TerrainTextureKeys, LayerKeyKeepsFourDecimalsOfTheTint)
{
	FTerrainLayer Layer;
	Layer.Texture = "Textures/Grass.png";
	Layer.Tint = {0.5f, 0.5f, 0.5f};
	EXPECT_EQ(MakeTerrainLayerKey(Layer), "Textures/Grass.png|0.5000|0.5000|0.5000");
	FTerrainLayer Nudged = Layer;
	// Rounds to 0.5000 at four decimals, so the key text does not change.
	Nudged.Tint.b = 0.50004f;
	EXPECT_EQ(MakeTerrainLayerKey(Nudged), MakeTerrainLayerKey(Layer));
	Nudged.Size = 9.0f;
	EXPECT_EQ(MakeTerrainLayerKey(Nudged), MakeTerrainLayerKey(Layer)) << "tiling is applied per draw";
}

TEST(TerrainTextureKeys, WeightKeyMatchesOnlyTheSameResolutionAndText)
{
	const std::string Weights(4096, 'A');
	const FTerrainWeightKey Key = MakeTerrainWeightKey(256, Weights);
	EXPECT_EQ(Key.Length, Weights.size());
	EXPECT_TRUE(IsSameTerrainWeightKey(Key, 256, Weights));
	EXPECT_FALSE(IsSameTerrainWeightKey(Key, 128, Weights));
	std::string Painted = Weights;
	// One changed character in the middle keeps the length at 4096, so a length check alone could
	// not tell the texts apart.
	Painted[2000] = 'B';
	EXPECT_FALSE(IsSameTerrainWeightKey(Key, 256, Painted));
	EXPECT_FALSE(IsSameTerrainWeightKey(Key, 256, Weights + "A"));
	EXPECT_FALSE(IsSameTerrainWeightKey(FTerrainWeightKey{}, 0, "")) << "a key never made matches nothing";
}

TEST(TerrainTextureKeys, WeightKeyComparesTheTextWhenTheHashMatches)
{
	FTerrainWeightKey Key = MakeTerrainWeightKey(64, "AAAA");
	Key.Text = "BBBB"; // a forged collision: same hash and length, other text
	EXPECT_FALSE(IsSameTerrainWeightKey(Key, 64, "AAAA"));
}

TEST(TerrainTextureKeys, TintScalesColourClampsAndKeepsAlpha)
{
	FDecodedImage Image;
	Image.Width = 2;
	Image.Height = 1;
	Image.Pixels = {200, 200, 200, 77, 10, 20, 30, 40};
	TintTerrainLayerImage(Image, {1.5f, 0.5f, 1.0f});
	// Red 200 * 1.5 = 300 clamps to 255 and green 200 * 0.5 gives 100; in the second pixel 10
	// becomes 15 and 20 becomes 10. Alpha stays 77 and 40.
	EXPECT_EQ(Image.Pixels, (std::vector<std::uint8_t>{255, 100, 200, 77, 15, 10, 30, 40}));
}
