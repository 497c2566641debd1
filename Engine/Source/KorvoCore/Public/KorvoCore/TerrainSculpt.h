#pragma once

// Sculpt strokes: while the brush is held, each frame applies one step of a tool to the
// stroke's own copy of a height grid. Float heights carry changes smaller than one sample
// step between frames. Strokes are plain values owned by the caller, who writes the grid
// back with EncodeTerrainHeights when a step reports a change. Nothing here fails: a stroke
// begun on an unusable grid stays inert.

#include "KorvoCore/Terrain.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <string_view>
#include <vector>

enum class ETerrainTool : std::uint8_t
{
	Raise = 0,
	Lower = 1,
	Smooth = 2,
	Flatten = 3,
};

// Shared with the layer-paint stroke. Radius in terrain-local units.
struct FTerrainBrush
{
	float Radius = 10.0f;
	float Falloff = 0.5f; // outer fraction of the radius over which the weight falls to 0
	float Strength = 0.3f;
};

struct FTerrainStroke
{
	bool bValid = false;
	ETerrainTool Tool = ETerrainTool::Raise;
	FTerrainBrush Brush;
	float FlattenHeight = 0.0f;
	FHeightGrid Grid;
	std::vector<float> Heights; // one unquantised height per sample, grid order

	// Position is a terrain-local (x, z) pair; Flatten aims at the height under it.
	void Begin(const FHeightGrid& InGrid, ETerrainTool InTool, const FTerrainBrush& InBrush, glm::vec2 Position);
	void SetBrush(const FTerrainBrush& InBrush);
	// One step; true when at least one sample of Grid changed. bInvert swaps Raise and Lower.
	bool Apply(glm::vec2 Position, float DeltaSeconds, bool bInvert);
};

// "Raise", "Lower", "Smooth", "Flatten"; "Raise" for any other value.
std::string_view GetTerrainToolName(ETerrainTool Tool);
// Finite values clamped (Radius 0.1..1000, Falloff and Strength 0..1), others the defaults.
FTerrainBrush SanitizeTerrainBrush(const FTerrainBrush& Brush);
// 1 inside Radius * (1 - Falloff), 0 at Radius and beyond, a smooth step between.
float GetBrushWeight(float Distance, const FTerrainBrush& Brush);

// The samples or texels a brush touches along one axis: floor(Low) to ceil(High), both in
// units of one cell, cut to 0..Count - 1; empty when First > Last.
struct FBrushSpan
{
	std::int32_t First = 0;
	std::int32_t Last = -1;
};
FBrushSpan MakeBrushSpan(float Low, float High, std::int32_t Count);
