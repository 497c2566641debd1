#pragma once

// What a terrain's GPU texture set was built from, so that a frame can tell in a cheap
// comparison whether a layer or the weight map must be rebuilt, and the layer image tint.
// The weight text can be megabytes long; its key is a hash plus the length, and the stored
// text is compared only when both match, so an unchanged terrain costs one hash per frame.

#include "KorvoAssets/ImageDecoding.h"
#include "KorvoCore/Terrain.h"

#include <glm/glm.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct FTerrainWeightKey
{
	std::int32_t Resolution = 0;
	std::uint64_t Hash = 0;
	std::size_t Length = 0;
	std::string Text; // kept only to settle a hash match
	bool bSet = false;
};

// "path|r|g|b" with four decimals per tint channel; the tile size is applied per draw.
std::string MakeTerrainLayerKey(const FTerrainLayer& Layer);

FTerrainWeightKey MakeTerrainWeightKey(std::int32_t WeightResolution, std::string_view Weights);

// True when Key was made from this resolution and text.
bool IsSameTerrainWeightKey(const FTerrainWeightKey& Key, std::int32_t WeightResolution, std::string_view Weights);

// Multiplies red, green and blue of every whole pixel by the tint, clamped to 0..255 and
// truncated; alpha is unchanged.
void TintTerrainLayerImage(FDecodedImage& Image, const glm::vec3& Tint);
