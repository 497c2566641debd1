#pragma once

// Terrain layer weights: a square map over the whole terrain, one texel of four bytes (the
// weights of layers 0 to 3) per cell, every texel summing to 255, stored base64 in the
// component's Weights. The paint stroke raises or erases one layer under a brush on its own
// copy of the map. Strokes are plain values owned by the caller and never fail: a map with
// the wrong byte count leaves the stroke inert.

#include "KorvoCore/Terrain.h"
#include "KorvoCore/TerrainSculpt.h"

#include <glm/vec2.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Texel (x, z) is Texels[4 * (z * Resolution + x) + layer]; texel centres lie half a texel
// inside the terrain's edges.
struct FWeightGrid
{
	std::int32_t Resolution = 0;
	float Size = 0.0f;
	std::vector<std::uint8_t> Texels;

	// Size when Resolution < 1.
	float GetTexelSize() const;
	// Terrain-local (x, z) of the texel's centre.
	glm::vec2 GetTexelCenter(std::int32_t X, std::int32_t Z) const;
};

using FWeightTexel = std::array<std::uint8_t, 4>;

struct FTerrainPaintStroke
{
	bool bValid = false;
	std::int32_t Layer = 0;
	FTerrainBrush Brush;
	FWeightGrid Grid;
	std::vector<float> Weights; // four unquantised weights (0..1) per texel, texel order

	void Begin(const FWeightGrid& InGrid, std::int32_t InLayer, const FTerrainBrush& InBrush);
	void SetBrush(const FTerrainBrush& InBrush);
	// One step at terrain-local (x, z); true when a byte of Grid changed. Erasing layer 0
	// hands its weight to layer 1, any other layer to layer 0, when the others are empty.
	bool Apply(glm::vec2 Position, float DeltaSeconds, bool bErase);
};

// The sanitised component's WeightResolution and Size; 255 in the clamped layer.
FWeightGrid MakeFilledWeightGrid(const FTerrainComponent& Component, std::int32_t Layer);
// All layer 0 for empty Weights, else the decoded texels, each normalised; fails on bad
// base64 or a byte count that does not fill the map.
TResult<FWeightGrid> MakeWeightGrid(const FTerrainComponent& Component);
std::string EncodeTerrainWeights(const FWeightGrid& Grid);

// Makes the four bytes sum to 255: an empty texel becomes layer 0, else the largest byte
// (the first on a tie) absorbs the difference, else all are rescaled.
void NormalizeTexel(FWeightTexel& Texel);
// Float weights to bytes summing to 255 by largest remainder (lowest index on a tie).
void QuantizeTexel(const std::array<float, 4>& Weights, FWeightTexel& OutTexel);
