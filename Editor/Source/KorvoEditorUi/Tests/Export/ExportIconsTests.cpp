/*
 * Checks the icon geometry at three levels: the index lists the triangulator returns, the shape
 * tables of the export targets, and the vertices a finished icon adds to an ImGui draw list. The
 * shape test feeds the tables' filled polygons through the same triangulator, so a polygon it
 * cannot split fully fails here and not as a hole on screen.
 */
#include "KorvoEditorUi/Export/ExportIcons.h"
#include "KorvoEditorUi/Export/PlatformIconDrawing.h"

#include "Support/ImguiFixture.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(ExportIcons, TriangulationClipsEarsInThePolygonsWinding)
{
	using FIndices = std::vector<std::uint32_t>;
	// Coordinates are x,y pairs and a lone last number is ignored: seven values make three points.
	// Both windings of the square give {3, 0, 1, 1, 2, 3}, the ear at corner 0 and then what is
	// left. In the concave case (1, 1) sits on the line from (0, 2) to (2, 0), which blocks the
	// ear at corner 0.
	const struct
	{
		std::vector<float> Coordinates;
		FIndices Triangles;
	} Cases[] = {
	    {{0, 0, 1, 0}, {}},
	    {{0, 0, 1, 0, 1, 1, 7}, {0, 1, 2}},
	    {{0, 0, 1, 0, 2, 0}, {0, 1, 2}},
	    {{0, 0, 1, 0, 1, 1, 0, 1}, {3, 0, 1, 1, 2, 3}},
	    {{0, 0, 0, 1, 1, 1, 1, 0}, {3, 0, 1, 1, 2, 3}},
	    {{0, 0, 1, 0, 2, 0, 3, 0}, {1, 2, 3}},
	    // The concave corner at index 3 lies in the first two candidate ears, one of them on its edge.
	    {{0, 0, 2, 0, 2, 2, 1, 1, 0, 2}, {1, 2, 3, 0, 1, 3, 0, 3, 4}},
	};
	for (const auto& Case : Cases)
	{
		EXPECT_EQ(TriangulatePolygon(Case.Coordinates), Case.Triangles) << ::testing::PrintToString(Case.Coordinates);
	}
}

TEST(ExportIcons, EveryTargetHasItsShapesInsideTheFrame)
{
	// Indexed by the target's number, so a new target needs its count at the same place.
	const std::size_t Counts[] = {4, 2, 4, 5, 3};
	for (int Target = 0; Target < ExportTargetCount; ++Target)
	{
		const auto Shapes = GetPlatformIconShapes(static_cast<EExportTarget>(Target));
		EXPECT_EQ(Shapes.size(), Counts[Target]);
		for (const FIconShape& Shape : Shapes)
		{
			for (const FIconPoint& Point : {Shape.P0, Shape.P2})
			{
				// Shape coordinates are fractions of the icon's size around its centre: 0.47
				// becomes 18.8 pixels at size 40.
				EXPECT_LE(std::abs(Point.X), 0.47f);
				EXPECT_LE(std::abs(Point.Y), 0.47f);
			}
			if (Shape.Type == EIconShapeType::FilledPolygon)
			{
				const std::span<const float> Coordinates(Shape.Points, static_cast<std::size_t>(Shape.PointCount) * 2);
				// A polygon of n points splits into n - 2 triangles, so 65 points give 189
				// indices. The four points on one line above gave 3 instead of 6, the shortfall
				// this catches.
				EXPECT_EQ(TriangulatePolygon(Coordinates).size(), 3u * static_cast<std::size_t>(Shape.PointCount - 2));
			}
		}
	}
	EXPECT_EQ(GetPlatformIconShapes(EExportTarget::Mac)[0].PointCount, 65);
	EXPECT_EQ(GetPlatformIconShapes(EExportTarget::Mac)[1].PointCount, 37);
	EXPECT_TRUE(GetPlatformIconShapes(static_cast<EExportTarget>(5)).empty());
}

TEST(ExportIcons, DrawingPutsTheLogoAroundItsCentre)
{
	FImguiFixture Fixture;
	Fixture.RunFrame(
	    []
	    {
		    ImDrawList* DrawList = ImGui::GetForegroundDrawList();
		    // The list may already hold vertices, so only those added from here on are measured.
		    const int Before = DrawList->VtxBuffer.Size;
		    DrawPlatformIcon(DrawList, EExportTarget::Mac, ImVec2(100, 100), 40.0f, IM_COL32(255, 255, 255, 255));
		    // Without this the loop below would pass on an icon that drew nothing.
		    ASSERT_GT(DrawList->VtxBuffer.Size, Before);
		    for (int Index = Before; Index < DrawList->VtxBuffer.Size; ++Index)
		    {
			    const ImVec2 Position = DrawList->VtxBuffer[Index].pos;
			    EXPECT_NEAR(Position.x, 100.0f, 21.0f); // 0.47 of 40 pixels plus the outline's fringe
			    EXPECT_NEAR(Position.y, 100.0f, 21.0f);
		    }
		    const int AfterMac = DrawList->VtxBuffer.Size;
		    DrawPlatformIcon(DrawList, static_cast<EExportTarget>(9), ImVec2(0, 0), 40.0f,
		                     IM_COL32(255, 255, 255, 255));
		    EXPECT_EQ(DrawList->VtxBuffer.Size, AfterMac);
	    });
}
