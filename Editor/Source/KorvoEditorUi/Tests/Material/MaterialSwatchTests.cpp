/*
 * Checks the material preview ball in two ways: single cells shaded as plain numbers, then a whole
 * swatch drawn through ImGui. The second test counts ball cells with the same shading call that
 * the first one pins to fixed bytes, so a shading error is best looked for in the first.
 */
#include "KorvoEditorUi/Material/MaterialSwatch.h"

#include "Support/ImguiFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
FMaterialAsset MakeAsset(glm::vec3 Base, float Metallic, float Roughness, glm::vec3 Emissive, float Intensity,
                         float Opacity)
{
	FMaterialAsset Asset;
	Asset.BaseColor = Base;
	Asset.Metallic = Metallic;
	Asset.Roughness = Roughness;
	Asset.Emissive = Emissive;
	Asset.EmissiveIntensity = Intensity;
	Asset.Opacity = Opacity;
	return Asset;
}
} // namespace

// Expected bytes were worked out from the shading formula separately, in double precision.
TEST(MaterialSwatch, CellsFollowTheShadingFormula)
{
	struct FCase
	{
		FMaterialAsset Asset;
		int Row;
		int Column;
		FSwatchColor Expected;
	};
	// Alpha is compared exactly and shows that opacity is cut, not rounded: 0.5 * 255 = 127.5
	// gives 127.
	const FCase Cases[] = {
	    {FMaterialAsset(), 22, 22, {203, 204, 205, 255}},
	    {FMaterialAsset(), 13, 13, {225, 225, 227, 255}},
	    // Roughness 0 shades as 0.045: the highlight sits at the half vector.
	    {MakeAsset({1.0f, 0.2f, 0.1f}, 1.0f, 0.0f, {0, 0, 0}, 1.0f, 0.5f), 14, 15, {255, 249, 221, 127}},
	    {MakeAsset({0, 0, 0}, 0.0f, 1.0f, {0.2f, 0.5f, 0.0f}, 2.0f, 1.0f), 35, 22, {165, 213, 20, 255}},
	};
	for (const FCase& Case : Cases)
	{
		FSwatchColor Color;
		// The return value tells whether the cell lies on the ball; for a corner or edge cell it
		// is false, as checked after the loop.
		ASSERT_TRUE(ShadeSwatchCell(Case.Asset, Case.Row, Case.Column, Color));
		EXPECT_LE(std::abs(Color.R - Case.Expected.R), 1) << Case.Row << "," << Case.Column;
		EXPECT_LE(std::abs(Color.G - Case.Expected.G), 1) << Case.Row << "," << Case.Column;
		EXPECT_LE(std::abs(Color.B - Case.Expected.B), 1) << Case.Row << "," << Case.Column;
		EXPECT_EQ(Color.A, Case.Expected.A);
	}
	FSwatchColor Outside;
	EXPECT_FALSE(ShadeSwatchCell(FMaterialAsset(), 40, 40, Outside));
	EXPECT_FALSE(ShadeSwatchCell(FMaterialAsset(), 0, 22, Outside));
	// The two checker shades alternate: row 0, column 0 is the lighter one, and row 3, column 4
	// the darker.
	EXPECT_EQ(GetSwatchCheckerColor(0, 0), (FSwatchColor{52, 55, 62, 255}));
	EXPECT_EQ(GetSwatchCheckerColor(3, 4), (FSwatchColor{38, 40, 46, 255}));
}

TEST(MaterialSwatch, DrawsCheckerThenBallCells)
{
	FImguiFixture Imgui;
	Imgui.RunFrame(
	    []
	    {
		    ImGui::Begin("Swatch");
		    DrawMaterialSwatch(*ImGui::GetWindowDrawList(), ImVec2(10.0f, 20.0f), FMaterialAsset());
		    ImGui::End();
	    });
	const ImDrawList* List = Imgui.FindWindowDrawList("Swatch");
	ASSERT_NE(List, nullptr);
	// Only cells on the ball add a rectangle, on top of the 64 squares of the checker behind it.
	int BallCells = 0;
	for (int Row = 0; Row < MaterialSwatchCells; ++Row)
	{
		for (int Column = 0; Column < MaterialSwatchCells; ++Column)
		{
			FSwatchColor Color;
			BallCells += ShadeSwatchCell(FMaterialAsset(), Row, Column, Color) ? 1 : 0;
		}
	}
	// Each filled rectangle is four vertices; the window adds its own background first.
	EXPECT_GE(List->VtxBuffer.Size, (64 + BallCells) * 4);
	// The checker's first square must start exactly at the position passed in, (10, 20), in the
	// shade of checker cell (0, 0).
	bool bFoundChecker = false;
	for (const ImDrawVert& Vertex : List->VtxBuffer)
	{
		bFoundChecker |= Vertex.pos.x == 10.0f && Vertex.pos.y == 20.0f && Vertex.col == IM_COL32(52, 55, 62, 255);
	}
	EXPECT_TRUE(bFoundChecker);
}
