/*
 * Builds the keys that tell whether a terrain's cached layer or weight textures still match its
 * data, and applies a layer's tint to decoded pixels.
 */
#include "KorvoRHI/TerrainTextureKeys.h"

#include <fmt/format.h>

#include <algorithm>
#include <functional>

namespace
{
std::uint64_t HashWeightText(std::string_view Weights)
{
	return static_cast<std::uint64_t>(std::hash<std::string_view>{}(Weights));
}
} // namespace

std::string MakeTerrainLayerKey(const FTerrainLayer& Layer)
{
	// Tint channels are rounded to four decimals, so smaller differences give the same key.
	return fmt::format("{}|{:.4f}|{:.4f}|{:.4f}", Layer.Texture, Layer.Tint.r, Layer.Tint.g, Layer.Tint.b);
}

FTerrainWeightKey MakeTerrainWeightKey(std::int32_t WeightResolution, std::string_view Weights)
{
	FTerrainWeightKey Key;
	Key.Resolution = WeightResolution;
	Key.Hash = HashWeightText(Weights);
	Key.Length = Weights.size();
	Key.Text = std::string(Weights);
	Key.bSet = true;
	return Key;
}

bool IsSameTerrainWeightKey(const FTerrainWeightKey& Key, std::int32_t WeightResolution, std::string_view Weights)
{
	// Cheap comparisons run first; the full text comparison at the end rules out a hash collision.
	return Key.bSet && Key.Resolution == WeightResolution && Key.Length == Weights.size() &&
	       Key.Hash == HashWeightText(Weights) && Key.Text == Weights;
}

void TintTerrainLayerImage(FDecodedImage& Image, const glm::vec3& Tint)
{
	const std::size_t PixelCount = Image.Pixels.size() / 4;
	for (std::size_t Pixel = 0; Pixel < PixelCount; ++Pixel)
	{
		for (int Channel = 0; Channel < 3; ++Channel)
		{
			std::uint8_t& Byte = Image.Pixels[Pixel * 4 + std::size_t(Channel)];
			// A byte of 200 with tint 0.5 becomes 100, and with tint 2 it is held at 255. Alpha is
			// not touched.
			const float Value = std::clamp(static_cast<float>(Byte) * Tint[Channel], 0.0f, 255.0f);
			Byte = static_cast<std::uint8_t>(Value);
		}
	}
}
