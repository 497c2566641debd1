/*
 * Checks the stroke width and vertex output of the animation icons, then the icon button inside a
 * headless ImGui window. FButtonScene keeps the button's flags between frames and counts the
 * frames that reported a click. The button tests change the scene, let the fixture draw, then
 * search the window's draw list for exact theme colours, so a frame must run between a change and
 * its check.
 */
#include "KorvoEditorUi/Animation/AnimationIcons.h"

#include "Support/ImguiFixture.h"
#include "Support/ImguiQueries.h"

#include <gtest/gtest.h>

namespace
{
struct FButtonScene
{
	bool bEnabled = true;
	bool bBadge = false;
	bool bActive = false;
	int Clicks = 0;

	void Draw()
	{
		ImGui::SetNextWindowPos(ImVec2(0, 0));
		ImGui::SetNextWindowSize(ImVec2(200, 200));
		// A title bar would paint "Icons" in ImGuiCol_Text into this same draw list, and the
		// disabled button's check that this colour is absent would then fail.
		ImGui::Begin("Icons", nullptr, ImGuiWindowFlags_NoTitleBar);
		ImGui::SetCursorScreenPos(ImVec2(20, 20));
		if (AnimationIconButton("save", EAnimationIcon::Save, "Save the animations", bEnabled, bBadge, bActive))
		{
			++Clicks;
		}
		ImGui::End();
	}
};

bool HasColour(const FImguiFixture& Fixture, ImU32 Colour)
{
	return DrawListHasColour(*Fixture.FindWindowDrawList("Icons"), Colour);
}

int CountVertices(EAnimationIcon Icon)
{
	FImguiFixture Fixture;
	// Stays -1 if the draw function never runs, which fails both the "more than 0" and the
	// "exactly 0" expectations.
	int Count = -1;
	Fixture.RunFrame(
	    [&]
	    {
		    ImDrawList* DrawList = ImGui::GetForegroundDrawList();
		    const int Before = DrawList->VtxBuffer.Size;
		    AnimationIcons::Draw(DrawList, Icon, ImVec2(10, 10), 32.0f, IM_COL32(200, 200, 200, 255));
		    Count = DrawList->VtxBuffer.Size - Before;
	    });
	return Count;
}
} // namespace

TEST(AnimationIcons, LinesScaleWithTheSquareButNeverGetThin)
{
	// In proportion to 3 px at 40, a 16 px square would get 1.2 px, so the 1.5 expected here is
	// the minimum.
	EXPECT_EQ(AnimationIcons::LineWidth(16.0f), 1.5f);
	EXPECT_FLOAT_EQ(AnimationIcons::LineWidth(40.0f), 3.0f);
}

TEST(AnimationIcons, EveryIconDrawsAndUnknownValuesDrawNothing)
{
	for (int Value = 0; Value < 20; ++Value)
	{
		EXPECT_GT(CountVertices(static_cast<EAnimationIcon>(Value)), 0) << Value;
	}
	EXPECT_EQ(CountVertices(static_cast<EAnimationIcon>(20)), 0);
	EXPECT_EQ(CountVertices(static_cast<EAnimationIcon>(255)), 0);
}

TEST(AnimationIconButton, DisabledButtonShowsItsTooltipButReportsNoClick)
{
	FImguiFixture Fixture;
	FButtonScene Scene;
	Scene.bEnabled = false;
	const auto Draw = [&]
	{
		Scene.Draw();
	};
	Fixture.RunFrames(2, Draw);
	Fixture.MoveMouse(ImVec2(25, 25));
	// The mouse rests on the button for many frames, so a tooltip that waits for a hover delay has
	// time to appear.
	Fixture.RunFrames(40, Draw);
	EXPECT_TRUE(IsTooltipShown());
	EXPECT_FALSE(HasColour(Fixture, ImGui::GetColorU32(ImGuiCol_ButtonHovered)));
	EXPECT_TRUE(HasColour(Fixture, ImGui::GetColorU32(ImGuiCol_TextDisabled)));
	EXPECT_FALSE(HasColour(Fixture, ImGui::GetColorU32(ImGuiCol_Text)));
	Fixture.Click(ImVec2(25, 25), Draw);
	EXPECT_EQ(Scene.Clicks, 0);

	Scene.bEnabled = true;
	Fixture.RunFrame(Draw);
	EXPECT_TRUE(HasColour(Fixture, ImGui::GetColorU32(ImGuiCol_ButtonHovered)));
	Fixture.Click(ImVec2(25, 25), Draw);
	EXPECT_EQ(Scene.Clicks, 1);
}

TEST(AnimationIconButton, ActiveBackgroundAndBadgeWithoutHover)
{
	FImguiFixture Fixture;
	FButtonScene Scene;
	const auto Draw = [&]
	{
		Scene.Draw();
	};
	// Inside the window but off the button, so ButtonActive can only come from bActive and not
	// from a press.
	Fixture.MoveMouse(ImVec2(150, 150));
	Fixture.RunFrames(2, Draw);
	EXPECT_FALSE(HasColour(Fixture, ImGui::GetColorU32(ImGuiCol_ButtonActive)));
	EXPECT_FALSE(HasColour(Fixture, IM_COL32(255, 160, 40, 255)));
	Scene.bActive = true;
	Scene.bBadge = true;
	Fixture.RunFrame(Draw);
	EXPECT_TRUE(HasColour(Fixture, ImGui::GetColorU32(ImGuiCol_ButtonActive)));
	EXPECT_TRUE(HasColour(Fixture, IM_COL32(255, 160, 40, 255)));
	EXPECT_FALSE(IsTooltipShown());
}
