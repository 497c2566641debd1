/*
 * Checks the icon drawing through the vertices it leaves in an ImGui draw list, and the icon
 * button through simulated mouse input. Capture runs one frame and returns the corner points a
 * paint callback added, which HasPoint then searches with a small tolerance. The button tests
 * share FButtonScene, which puts one button at a fixed place so that the mouse positions in the
 * tests can be plain numbers. Their results are read from the click count, the tooltip window and
 * the theme colours found in the window's draw list.
 */
#include "KorvoEditorUi/Screen/UiEditorIcons.h"

#include "Support/ImguiFixture.h"
#include "Support/ImguiQueries.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace
{
using UiEditorIcons::EIcon;

constexpr ImU32 Ink = IM_COL32(10, 200, 30, 255);

// The vertices one call adds to a window's draw list, drawn without anti-aliasing so that the
// exact corners come out.
std::vector<ImVec2> Capture(FImguiFixture& Fixture, const std::function<void(ImDrawList*)>& Paint)
{
	std::vector<ImVec2> Points;
	Fixture.RunFrame(
	    [&]
	    {
		    ImGui::SetNextWindowPos(ImVec2(0, 0));
		    ImGui::SetNextWindowSize(ImVec2(400, 400));
		    ImGui::Begin("Canvas", nullptr, ImGuiWindowFlags_NoTitleBar);
		    ImDrawList* List = ImGui::GetWindowDrawList();
		    const ImDrawListFlags Flags = List->Flags;
		    // Anti-aliasing would add fringe vertices around each shape. The old flags come back
		    // before End, so only Paint draws without them.
		    List->Flags = ImDrawListFlags_None;
		    // Begin has already put the window's own background into this list, so only vertices
		    // from this index on belong to Paint.
		    const int First = List->VtxBuffer.Size;
		    Paint(List);
		    for (int Index = First; Index < List->VtxBuffer.Size; ++Index)
		    {
			    // Positions are copied out because ImGui refills the draw list in the next frame.
			    Points.push_back(List->VtxBuffer[Index].pos);
		    }
		    List->Flags = Flags;
		    ImGui::End();
	    });
	return Points;
}

bool HasPoint(const std::vector<ImVec2>& Points, ImVec2 Expected)
{
	return std::any_of(Points.begin(), Points.end(),
	                   [&](const ImVec2& Point)
	                   { return std::abs(Point.x - Expected.x) < 0.01f && std::abs(Point.y - Expected.y) < 0.01f; });
}

// The width is 0.07 of the side but at least 1.5 pixels: a side of 20 would give 1.4 and is raised
// to 1.5, while 28 gives 1.96 and is kept.
TEST(UiEditorIconsTests, StrokeWidthHasAFloorOfOneAndAHalfPixels)
{
	const struct
	{
		float Side;
		float Width;
	} Cases[] = {{10.0f, 1.5f}, {20.0f, 1.5f}, {28.0f, 1.96f}, {100.0f, 7.0f}};
	for (const auto& Case : Cases)
	{
		EXPECT_NEAR(UiEditorIcons::StrokeWidth(Case.Side), Case.Width, 1e-5f) << Case.Side;
	}
}

TEST(UiEditorIconsTests, EveryIconDrawsInsideItsSquareAndLooksDifferent)
{
	FImguiFixture Fixture;
	const ImVec2 TopLeft(50.0f, 60.0f);
	const float Side = 40.0f;
	// A stroke centred on the square's edge reaches half its width outside, and corners a little
	// further. Here the width is 0.07 x 40 = 2.8, so the margin is 4.48 and x may run from 45.52
	// to 94.48.
	const float Margin = UiEditorIcons::StrokeWidth(Side) * 1.6f;
	std::set<std::vector<std::pair<float, float>>> Shapes;
	for (int Value = 0; Value < UiEditorIcons::IconCount; ++Value)
	{
		const std::vector<ImVec2> Points = Capture(
		    Fixture, [&](ImDrawList* List) { UiEditorIcons::DrawIcon(List, EIcon(Value), TopLeft, Side, Ink); });
		ASSERT_FALSE(Points.empty()) << Value;
		std::vector<std::pair<float, float>> Shape;
		for (const ImVec2& Point : Points)
		{
			EXPECT_GE(Point.x, TopLeft.x - Margin) << Value;
			EXPECT_LE(Point.x, TopLeft.x + Side + Margin) << Value;
			EXPECT_GE(Point.y, TopLeft.y - Margin) << Value;
			EXPECT_LE(Point.y, TopLeft.y + Side + Margin) << Value;
			Shape.emplace_back(Point.x, Point.y);
		}
		// Sorted, the points no longer depend on the order of drawing, so two icons with the same
		// corners count as equal even if their strokes are drawn in a different order.
		std::sort(Shape.begin(), Shape.end());
		EXPECT_TRUE(Shapes.insert(Shape).second) << "icon " << Value << " repeats an earlier one";
	}
}

TEST(UiEditorIconsTests, ValuesOutsideTheSetDrawNothing)
{
	FImguiFixture Fixture;
	// One below the first value, the first one past the end, and one far outside.
	for (const int Value : {-1, UiEditorIcons::IconCount, 1000})
	{
		const std::vector<ImVec2> Points =
		    Capture(Fixture,
		            [&](ImDrawList* List) { UiEditorIcons::DrawIcon(List, EIcon(Value), ImVec2(10, 10), 30.0f, Ink); });
		EXPECT_TRUE(Points.empty()) << Value;
	}
}

// The direction points from the base to the tip. With the tip at (100, 100), direction (0, -1) and
// length 10, the base centre is (100, 110), and the half-width of 0.6 x 10 puts the corners at x =
// 94 and 106.
TEST(UiEditorIconsTests, ArrowHeadHasItsTipAndABaseOfOnePointTwoLengths)
{
	FImguiFixture Fixture;
	const struct
	{
		ImVec2 Direction;
		ImVec2 Left;
		ImVec2 Right;
	} Cases[] = {
	    {{0.0f, -1.0f}, {94.0f, 110.0f}, {106.0f, 110.0f}},
	    {{0.0f, 1.0f}, {94.0f, 90.0f}, {106.0f, 90.0f}},
	    {{1.0f, 0.0f}, {90.0f, 94.0f}, {90.0f, 106.0f}},
	};
	for (const auto& Case : Cases)
	{
		const std::vector<ImVec2> Points =
		    Capture(Fixture, [&](ImDrawList* List)
		            { UiEditorIcons::DrawArrowHead(List, ImVec2(100, 100), Case.Direction, 10.0f, Ink); });
		// Without anti-aliasing a filled triangle is exactly three vertices; more would mean that
		// something else was drawn too.
		ASSERT_EQ(Points.size(), 3u);
		EXPECT_TRUE(HasPoint(Points, ImVec2(100, 100)));
		EXPECT_TRUE(HasPoint(Points, Case.Left));
		EXPECT_TRUE(HasPoint(Points, Case.Right));
	}
}

TEST(UiEditorIconsTests, UndoAndRedoPointDownAtOppositeEndsOfTheArch)
{
	FImguiFixture Fixture;
	const ImVec2 TopLeft(0.0f, 0.0f);
	const float Side = 100.0f;
	const std::vector<ImVec2> Undo =
	    Capture(Fixture, [&](ImDrawList* List) { UiEditorIcons::DrawIcon(List, EIcon::Undo, TopLeft, Side, Ink); });
	const std::vector<ImVec2> Redo =
	    Capture(Fixture, [&](ImDrawList* List) { UiEditorIcons::DrawIcon(List, EIcon::Redo, TopLeft, Side, Ink); });
	// Tip at the given point, base centre 0.2 x side above it, base half-width 0.12 x side.
	EXPECT_TRUE(HasPoint(Undo, ImVec2(24, 70)));
	EXPECT_TRUE(HasPoint(Undo, ImVec2(12, 50)));
	EXPECT_TRUE(HasPoint(Undo, ImVec2(36, 50)));
	// Redo is Undo mirrored about x = 50: 24 becomes 76, 36 becomes 64 and 12 becomes 88, with the
	// heights unchanged.
	EXPECT_TRUE(HasPoint(Redo, ImVec2(76, 70)));
	EXPECT_TRUE(HasPoint(Redo, ImVec2(64, 50)));
	EXPECT_TRUE(HasPoint(Redo, ImVec2(88, 50)));
}

// A window with one icon button whose state a test changes between frames. The button starts at
// (20, 20) with size 24, so (32, 32) is its middle, while (120, 120) and (150, 150) are empty
// parts of the window.
struct FButtonScene
{
	bool bSelected = false;
	bool bEnabled = true;
	// Goes up once for each frame in which the button reports a click.
	int Clicks = 0;

	void Draw()
	{
		ImGui::SetNextWindowPos(ImVec2(0, 0));
		ImGui::SetNextWindowSize(ImVec2(200, 200));
		// A title would be drawn in the Text colour into this same draw list, and the check that a
		// disabled button leaves no Text colour would then fail.
		ImGui::Begin("Toolbar", nullptr, ImGuiWindowFlags_NoTitleBar);
		ImGui::SetCursorScreenPos(ImVec2(20, 20));
		if (UiEditorIcons::IconButton("save", EIcon::Save, "Save 100% of it", bSelected, bEnabled, 24.0f))
		{
			++Clicks;
		}
		ImGui::End();
	}
};

TEST(UiEditorIconsTests, IconButtonClicksOnlyWhenEnabled)
{
	for (const bool bEnabled : {true, false})
	{
		// A new fixture for each case, so no hover or click state carries over from the enabled
		// button to the disabled one.
		FImguiFixture Fixture;
		FButtonScene Scene;
		Scene.bEnabled = bEnabled;
		const auto Draw = [&]
		{
			Scene.Draw();
		};
		// ImGui finds the window under the mouse from the windows of the frame before, so the
		// button must have been drawn before it can be clicked.
		Fixture.RunFrames(2, Draw);
		Fixture.Click(ImVec2(32, 32), Draw);
		// A further frame would also show a click that is counted twice.
		Fixture.RunFrame(Draw);
		EXPECT_EQ(Scene.Clicks, bEnabled ? 1 : 0) << bEnabled;
		Fixture.Click(ImVec2(120, 120), Draw);
		EXPECT_EQ(Scene.Clicks, bEnabled ? 1 : 0) << "a click beside the button";
	}
}

TEST(UiEditorIconsTests, IconButtonShowsItsTooltipAsTextAlsoWhenDisabled)
{
	FImguiFixture Fixture;
	FButtonScene Scene;
	Scene.bEnabled = false;
	const auto Draw = [&]
	{
		Scene.Draw();
	};
	Fixture.RunFrames(2, Draw);
	EXPECT_FALSE(IsTooltipShown());
	Fixture.MoveMouse(ImVec2(32, 32));
	// ImGui keeps a new tooltip window hidden while it measures the contents, so one frame is not
	// enough.
	Fixture.RunFrames(3, Draw);
	ASSERT_TRUE(IsTooltipShown());
	const ImDrawList* List = ImGui::FindWindowByName("##Tooltip_00")->DrawList;
	// "%" in the text must not be taken as a format: the text drawn has as many glyph quads as
	// the tooltip has visible characters.
	int Glyphs = 0;
	for (const char Character : std::string("Save 100% of it"))
	{
		Glyphs += Character != ' ' ? 1 : 0;
	}
	int Quads = 0;
	for (const ImDrawCmd& Command : List->CmdBuffer)
	{
		// Each quad is two triangles, so six indices. The tooltip's background goes into the same
		// list, which is why the count is only compared as a minimum: at least 12 for this text.
		Quads += static_cast<int>(Command.ElemCount) / 6;
	}
	EXPECT_GE(Quads, Glyphs);
}

TEST(UiEditorIconsTests, IconButtonBackgroundAndInkFollowItsState)
{
	FImguiFixture Fixture;
	FButtonScene Scene;
	const auto Draw = [&]
	{
		Scene.Draw();
	};
	const ImU32 Active = ImGui::GetColorU32(ImGuiCol_ButtonActive);
	const ImU32 Hovered = ImGui::GetColorU32(ImGuiCol_ButtonHovered);
	const ImU32 Text = ImGui::GetColorU32(ImGuiCol_Text);
	const ImU32 Disabled = ImGui::GetColorU32(ImGuiCol_TextDisabled);

	Fixture.RunFrames(2, Draw);
	const ImDrawList* List = Fixture.FindWindowDrawList("Toolbar");
	EXPECT_FALSE(DrawListHasColour(*List, Active));
	EXPECT_FALSE(DrawListHasColour(*List, Hovered));
	EXPECT_TRUE(DrawListHasColour(*List, Text));

	Fixture.MoveMouse(ImVec2(32, 32));
	Fixture.RunFrames(2, Draw);
	EXPECT_TRUE(DrawListHasColour(*Fixture.FindWindowDrawList("Toolbar"), Hovered));

	Scene.bSelected = true;
	// The mouse leaves the button, so the Active colour can only come from the selection and not
	// from hovering or pressing.
	Fixture.MoveMouse(ImVec2(150, 150));
	Fixture.RunFrames(2, Draw);
	EXPECT_TRUE(DrawListHasColour(*Fixture.FindWindowDrawList("Toolbar"), Active));

	Scene.bSelected = false;
	Scene.bEnabled = false;
	// The mouse is back where the enabled button showed the Hovered colour, so its absence now
	// comes from bEnabled alone.
	Fixture.MoveMouse(ImVec2(32, 32));
	Fixture.RunFrames(2, Draw);
	List = Fixture.FindWindowDrawList("Toolbar");
	EXPECT_FALSE(DrawListHasColour(*List, Hovered)) << "a disabled button does not light up";
	EXPECT_TRUE(DrawListHasColour(*List, Disabled));
	EXPECT_FALSE(DrawListHasColour(*List, Text));
}
} // namespace
