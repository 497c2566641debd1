/*
 * Paints a material preview as a shaded ball over a checkerboard, built from filled rectangles in
 * an ImGui draw list. ShadeSwatchCell lights one grid cell with a fixed light and a sky gradient,
 * so no scene or renderer is needed. DrawMaterialSwatch lays down the checkerboard first and then
 * the cells the ball covers, so a translucent material lets the squares show through.
 */
#include "KorvoEditorUi/Material/MaterialSwatch.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>

namespace
{
const glm::vec3 LightDirection(-0.49206784f, 0.59048146f, 0.6396882f);
// The normalised sum of LightDirection and the view direction (0, 0, 1); if the light changes,
// this must be worked out again.
const glm::vec3 HalfVector(-0.27172482f, 0.32606983f, 0.90545243f);

std::uint8_t ToByte(float X)
{
	// Bright values roll off before the gamma step: 1.0 maps to 0.675 and becomes 213, and from
	// about 2.86 upwards the result stays at 255.
	const float Mapped = std::clamp(1.35f * X / (X + 1.0f), 0.0f, 1.0f);
	return static_cast<std::uint8_t>(std::pow(Mapped, 0.45454544f) * 255.0f);
}

ImU32 ToImColor(const FSwatchColor& C)
{
	return IM_COL32(C.R, C.G, C.B, C.A);
}
} // namespace

bool ShadeSwatchCell(const FMaterialAsset& Asset, int Row, int Column, FSwatchColor& OutColor)
{
	// Cell centres are measured from the middle of a 44-cell grid, y upwards: column 22 gives 0.5
	// / 20.5, about 0.024, while row 0 gives 1.049 and misses the ball.
	const float Nx = (static_cast<float>(Column) + 0.5f - 22.0f) / 20.5f;
	const float Ny = (21.5f - static_cast<float>(Row)) / 20.5f;
	const float Planar = Nx * Nx + Ny * Ny;
	if (Planar > 1.0f)
	{
		return false;
	}
	const glm::vec3 N(Nx, Ny, std::sqrt(1.0f - Planar));
	const glm::vec3 Base = Asset.BaseColor;
	const float M = Asset.Metallic;
	// The floor keeps the division below finite at roughness 0. At 0.5 Power is 6; at 1 its lower
	// bound of 2 applies.
	const float R = std::max(Asset.Roughness, 0.045f);
	const float Power = std::max(2.0f, 2.0f / (R * R) - 2.0f);
	const glm::vec3 Diffuse = Base * (1.0f - M);
	const glm::vec3 F0 = Base * M + glm::vec3(0.04f * (1.0f - M));
	const float D = std::clamp(glm::dot(N, LightDirection), 0.0f, 1.0f);
	const float S = std::clamp(glm::dot(N, HalfVector), 0.0f, 1.0f);
	const float Spec = (Power + 8.0f) / 25.0f * std::pow(S, Power) * (0.6f * (1.0f - R) + 0.4f);
	const float Grazing = std::pow(1.0f - std::clamp(N.z, 0.0f, 1.0f), 4.0f);
	const float H = 0.5f * N.y + 0.5f;
	const glm::vec3 Ambient(0.55f * H + 0.12f * (1.0f - H), 0.7f * H + 0.11f * (1.0f - H),
	                        0.95f * H + 0.1f * (1.0f - H));
	const glm::vec3 Color =
	    3.0f * D * Spec * F0 + (F0 * (1.0f - Grazing) + glm::vec3(Grazing)) * Ambient * (1.0f - 0.75f * R) +
	    0.5f * Diffuse * (0.45f * Ambient + glm::vec3(3.0f * D)) + Asset.Emissive * Asset.EmissiveIntensity;
	OutColor.R = ToByte(Color.r);
	OutColor.G = ToByte(Color.g);
	OutColor.B = ToByte(Color.b);
	OutColor.A = static_cast<std::uint8_t>(std::clamp(Asset.Opacity, 0.0f, 1.0f) * 255.0f);
	return true;
}

FSwatchColor GetSwatchCheckerColor(int Row, int Column)
{
	return (Row + Column) % 2 == 0 ? FSwatchColor{52, 55, 62, 255} : FSwatchColor{38, 40, 46, 255};
}

void DrawMaterialSwatch(ImDrawList& DrawList, const ImVec2& Origin, const FMaterialAsset& Asset)
{
	constexpr float Square = MaterialSwatchPixels / 8.0f;
	for (int Row = 0; Row < 8; ++Row)
	{
		for (int Column = 0; Column < 8; ++Column)
		{
			const ImVec2 Min(Origin.x + Column * Square, Origin.y + Row * Square);
			DrawList.AddRectFilled(Min, ImVec2(Min.x + Square, Min.y + Square),
			                       ToImColor(GetSwatchCheckerColor(Row, Column)));
		}
	}
	for (int Row = 0; Row < MaterialSwatchCells; ++Row)
	{
		for (int Column = 0; Column < MaterialSwatchCells; ++Column)
		{
			FSwatchColor Color;
			if (!ShadeSwatchCell(Asset, Row, Column, Color))
			{
				continue;
			}
			const ImVec2 Min(Origin.x + Column * MaterialSwatchCellPixels, Origin.y + Row * MaterialSwatchCellPixels);
			DrawList.AddRectFilled(Min, ImVec2(Min.x + MaterialSwatchCellPixels, Min.y + MaterialSwatchCellPixels),
			                       ToImColor(Color));
		}
	}
}
