/*
 * Draws gizmo handles into an ImGui window and judges them by the number of vertices in each
 * colour. DrawAndCount renders the gizmo, blanks the vertices the window had before it, and
 * tallies the rest. The tests then compare counts between axes, modes and highlights, so they do
 * not depend on how many vertices a line or arrow takes.
 */
#include "KorvoEditorUi/Viewport/GizmoDrawing.h"

#include "Support/ImguiFixture.h"
#include "KorvoTest/TestNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace
{
// Counts are keyed by the whole packed colour, alpha included, so this must equal the dot's fill
// exactly.
constexpr ImU32 DotFill = IM_COL32(255, 255, 255, 235);

// Eye (0, 0, 5) looking at the origin, 90 degrees, 200 x 100: 96 pixels at depth 5 are 9.6 units.
FViewBasis MakeGizmoBasis()
{
	// At depth 5 a 90 degree view is 2 * 5 * tan 45 = 10 units high over 100 pixels, so a pixel
	// covers 0.1 units.
	return MakeViewBasis(glm::vec3(0, 0, 5), glm::vec3(0.0f), glm::vec3(0, 1, 0), QuarterTurn, glm::vec2(200, 100));
}

// Vertex counts per colour of what DrawGizmoHandles added to a window's list.
std::map<ImU32, int> DrawAndCount(const FGizmo& Gizmo, const FGizmoTransform& Transform, int Highlight)
{
	FImguiFixture Imgui;
	const FViewBasis Basis = MakeGizmoBasis();
	Imgui.RunFrames(2,
	                [&]()
	                {
		                ImGui::SetNextWindowPos(ImVec2(0, 0));
		                ImGui::SetNextWindowSize(ImVec2(400, 300));
		                ImGui::Begin("Gizmo", nullptr, ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoDecoration);
		                ImDrawList* List = ImGui::GetWindowDrawList();
		                const int Before = List->VtxBuffer.Size;
		                DrawGizmoHandles(List, Gizmo, Basis, ImVec2(10, 20), Transform, Highlight, GizmoHandlePixels);
		                // Keep only what the gizmo added, by moving the window's own vertices out of the count.
		                for (int Index = 0; Index < Before; ++Index)
		                {
			                // Colour 0 marks a vertex to be ignored below. Erasing it instead
			                // would shift the vertices that the index buffer refers to.
			                List->VtxBuffer[Index].col = 0;
		                }
		                ImGui::End();
	                });
	std::map<ImU32, int> Counts;
	const ImDrawList* List = Imgui.FindWindowDrawList("Gizmo");
	if (List == nullptr)
	{
		return Counts;
	}
	for (const ImDrawVert& Vertex : List->VtxBuffer)
	{
		EXPECT_TRUE(std::isfinite(Vertex.pos.x) && std::isfinite(Vertex.pos.y));
		// ImGui's anti-aliased edges fade to the same colour with zero alpha. Those vertices would
		// otherwise form extra entries in the map.
		if (Vertex.col != 0 && (Vertex.col & IM_COL32_A_MASK) != 0)
		{
			++Counts[Vertex.col];
		}
	}
	return Counts;
}
} // namespace

TEST(GizmoDrawingTests, MoveHandlesShowTheirAxisColoursAndAHeadOnAxisGetsNoArrow)
{
	FGizmo Gizmo;
	// The map is not const because operator[] adds a 0 for a missing colour, which is what the
	// checks for 0 read.
	std::map<ImU32, int> Counts = DrawAndCount(Gizmo, FGizmoTransform{}, -1);
	EXPECT_GT(Counts[GizmoAxisColors[0]], 0);
	EXPECT_GT(Counts[GizmoAxisColors[1]], 0);
	EXPECT_EQ(Counts[GizmoHighlightColor], 0);
	EXPECT_GT(Counts[DotFill], 0) << "the centre dot";
	EXPECT_EQ(Counts[GizmoAxisColors[0]], Counts[GizmoAxisColors[1]]) << "x and y both have a line and an arrow";
	EXPECT_LT(Counts[GizmoAxisColors[2]], Counts[GizmoAxisColors[0]])
	    << "z points at the eye: its line is under a pixel and it has no arrow head";

	Counts = DrawAndCount(Gizmo, FGizmoTransform{}, 1);
	EXPECT_EQ(Counts[GizmoAxisColors[1]], 0) << "the highlighted axis takes the highlight colour";
	EXPECT_GT(Counts[GizmoHighlightColor], 0);
}

TEST(GizmoDrawingTests, NothingIsDrawnForACentreBehindTheEye)
{
	FGizmo Gizmo;
	FGizmoTransform Behind;
	// The eye is at z = 5 and looks towards -z, so this centre is 5 units behind it. An empty map
	// means that even the centre dot is left out.
	Behind.Position = glm::vec3(0, 0, 10);
	for (EGizmoMode Mode : {EGizmoMode::Move, EGizmoMode::Rotate, EGizmoMode::Scale})
	{
		Gizmo.Mode = Mode;
		EXPECT_TRUE(DrawAndCount(Gizmo, Behind, -1).empty()) << "mode " << int(Mode);
	}
}

TEST(GizmoDrawingTests, AnAxisWhoseEndIsBehindTheEyeIsSkipped)
{
	// 9.6 units along +z from z = -4 ends behind the eye at z = 5.
	FGizmo Gizmo;
	FGizmoTransform Transform;
	// The centre is 9 units in front of the eye, so the x and y handles stay visible. The offset
	// of 1 in x keeps the z handle from being seen end-on.
	Transform.Position = glm::vec3(1, 0, -4);
	std::map<ImU32, int> Counts = DrawAndCount(Gizmo, Transform, -1);
	EXPECT_GT(Counts[GizmoAxisColors[0]], 0);
	EXPECT_GT(Counts[GizmoAxisColors[1]], 0);
	EXPECT_EQ(Counts[GizmoAxisColors[2]], 0);
}

TEST(GizmoDrawingTests, RingsAndScaleBoxesAreDrawnWithTheirModes)
{
	FGizmo Gizmo;
	Gizmo.Mode = EGizmoMode::Rotate;
	// The eye lies inside the rings' 9.6-unit radius, so the x and y rings cross the eye plane.
	std::map<ImU32, int> Counts = DrawAndCount(Gizmo, FGizmoTransform{}, -1);
	for (int Axis = 0; Axis < 3; ++Axis)
	{
		EXPECT_GT(Counts[GizmoAxisColors[Axis]], 0) << "ring " << Axis;
	}
	// The z ring lies wholly at depth 5, while the x ring reaches z = 9.6, past the eye, and loses
	// that part.
	EXPECT_GT(Counts[GizmoAxisColors[2]], Counts[GizmoAxisColors[0]]) << "the z ring faces the eye whole";

	Gizmo.Mode = EGizmoMode::Scale;
	const std::map<ImU32, int> Plain = DrawAndCount(Gizmo, FGizmoTransform{}, -1);
	const std::map<ImU32, int> Lit = DrawAndCount(Gizmo, FGizmoTransform{}, 0);
	// With axis 0 highlighted, the vertices that had the x colour move to the highlight colour. A
	// colour missing from either map makes at() throw, which fails the test.
	EXPECT_EQ(Lit.at(GizmoHighlightColor), Plain.at(GizmoAxisColors[0])) << "a highlighted box is the same shape";
}
