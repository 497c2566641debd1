#pragma once

// The material editor's preview ball: a CPU-shaded sphere of a material's values (no
// textures) over a checkerboard, 44 x 44 cells of 3 x 3 pixels. Pure functions.

#include "KorvoAssets/MaterialAsset.h"

#include <imgui.h>

#include <array>
#include <cstdint>

inline constexpr int MaterialSwatchCells = 44;
inline constexpr float MaterialSwatchCellPixels = 3.0f;
inline constexpr float MaterialSwatchPixels = MaterialSwatchCells * MaterialSwatchCellPixels;

struct FSwatchColor
{
	std::uint8_t R = 0;
	std::uint8_t G = 0;
	std::uint8_t B = 0;
	std::uint8_t A = 0;
	bool operator==(const FSwatchColor&) const = default;
};

// False for a cell outside the ball; Row and Column count from the top-left.
bool ShadeSwatchCell(const FMaterialAsset& Asset, int Row, int Column, FSwatchColor& OutColor);
// The checker square (8 x 8 over the area) at Row and Column.
FSwatchColor GetSwatchCheckerColor(int Row, int Column);
// Fills the 132 x 132 area at Origin: checkerboard first, then the ball's cells.
void DrawMaterialSwatch(ImDrawList& DrawList, const ImVec2& Origin, const FMaterialAsset& Asset);
