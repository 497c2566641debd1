/*
 * Pins down the catalogue behind the editor's create palette: its categories, the order of its
 * entries, how they are filtered, and the lookup from a brush entry's id to its shape. Most checks
 * compare lists of ids, so both a missing entry and a changed order fail.
 */
#include "KorvoEditorUi/Session/CreatePalette.h"

#include "Session/PaletteBrushItems.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::string> GetIds(const std::vector<FPaletteItem>& Items)
{
	std::vector<std::string> Ids;
	for (const FPaletteItem& Item : Items)
	{
		Ids.push_back(Item.Id);
	}
	return Ids;
}
} // namespace

TEST(CreatePaletteTests, CatalogueHoldsTheEntriesInDisplayOrder)
{
	EXPECT_EQ(GetPaletteCategories(),
	          (std::vector<std::string>{"Basic", "Geometry", "Lights", "Physics", "Audio", "Scripting"}));
	// The checks below pick entries by position (13, 15 and 19), so adding an entry here may mean
	// moving those numbers too.
	const std::vector<std::string> Expected = {
	    "empty",
	    "cube",
	    "sea",
	    "camera",
	    "fog",
	    "reflection_probe",
	    "nimbra_volume",
	    "brush_box",
	    "brush_cylinder",
	    "brush_cone",
	    "brush_sphere",
	    "brush_linear_stair",
	    "brush_curved_stair",
	    "brush_spiral_stair",
	    "terrain",
	    "foliage",
	    "directional_light",
	    "point_light",
	    "spot_light",
	    "environment",
	    "physics_box",
	    "static_floor",
	    "audio_source",
	    "script",
	};
	EXPECT_EQ(GetIds(GetPaletteItems()), Expected);
	const FPaletteItem& Spiral = GetPaletteItems()[13];
	EXPECT_EQ(Spiral.Label, "Spiral Stair");
	EXPECT_EQ(Spiral.Category, "Geometry");
	EXPECT_EQ(Spiral.Description, "Floating steps that wind upwards around a point");
	EXPECT_EQ(GetPaletteItems()[15].Description,
	          "Copies of one model (trees, bushes, rocks) that can be painted onto the ground; pick the model in the "
	          "Details");
	EXPECT_EQ(GetPaletteItems()[19].Label, "Sky and Environment");
}

TEST(CreatePaletteTests, FilterByCategoryAndText)
{
	struct FCase
	{
		const char* Category;
		const char* Search;
		std::vector<std::string> Expected;
	};
	const std::vector<std::string> All = GetIds(GetPaletteItems());
	// An empty category and "All" both mean no restriction, while a real category must match in
	// case. The search ignores case and does not look at ids: "brush_" finds nothing, and "cube"
	// finds physics_box through its other text. With both given, an entry has to pass both.
	const FCase Cases[] = {
	    {"", "", All},
	    {"All", "", All},
	    {"Lights", "", {"directional_light", "point_light", "spot_light", "environment"}},
	    {"lights", "", {}},
	    {"", "LiGhT", {"fog", "nimbra_volume", "directional_light", "point_light", "spot_light", "environment"}},
	    {"", "cube", {"cube", "physics_box"}},
	    {"", "brush_", {}},
	    {"Geometry", "stair", {"brush_linear_stair", "brush_curved_stair", "brush_spiral_stair"}},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(GetIds(FilterPaletteItems(Case.Category, Case.Search)), Case.Expected)
		    << "'" << Case.Category << "' / '" << Case.Search << "'";
	}
}

TEST(CreatePaletteTests, BrushRowsAreFoundByExactId)
{
	const FBrushItem* Box = FindBrushItem("brush_box");
	// Stops the test on a null result, since the next line reads through the pointer.
	ASSERT_NE(Box, nullptr);
	EXPECT_STREQ(Box->Shape, "Box");
	EXPECT_STREQ(FindBrushItem("brush_linear_stair")->Shape, "LinearStair");
	// An id of another entry, a different case, a cut-off id and a trailing blank must all give
	// null, so a near match never picks a shape.
	for (const char* Other : {"cube", "Brush_box", "brush_bo", "brush_box "})
	{
		EXPECT_EQ(FindBrushItem(Other), nullptr) << Other;
	}
}
