/*
 * Draws the splash into a test ImGui context and reads the track's height back from the vertices,
 * then checks the moving block's left edge as a plain function of time.
 */
#include "KorvoEditorUi/MainWindow/Splash.h"

#include "Support/ImguiFixture.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

namespace
{
// The track is the one rectangle in the track colour: its top edge.
float FindTrackTop(ImDrawList* List)
{
	const ImU32 Track = IM_COL32(40, 44, 56, 255);
	for (const ImDrawVert& Vertex : List->VtxBuffer)
	{
		if (Vertex.col == Track)
		{
			return Vertex.pos.y;
		}
	}
	// No vertex had the track's colour; a negative value can't be mistaken for a height on screen.
	return -1.0f;
}
} // namespace

TEST(SplashTest, TheTrackKeepsItsPlaceWithoutAProjectAndNothingIsSaved)
{
	FImguiFixture Ui(ImVec2(1000.0f, 600.0f));
	FSplashInfo Info{"0.1.0", "Demo", "Loading the scene..."};
	Ui.RunFrames(2, [&] { DrawSplash(Info, 0.0); });
	const float WithProject = FindTrackTop(Ui.FindWindowDrawList("##Splash"));
	Info.ProjectName.clear();
	Ui.RunFrames(2, [&] { DrawSplash(Info, 0.0); });
	const float Without = FindTrackTop(Ui.FindWindowDrawList("##Splash"));
	// Without this check, two frames that drew no track would compare equal at -1.
	EXPECT_GT(WithProject, 0.0f);
	EXPECT_FLOAT_EQ(WithProject, Without);
	// 0.74 of the 600 pixel height is 444, give or take 2 pixels.
	EXPECT_NEAR(Without, 0.74f * 600.0f, 2.0f);
	ImGuiWindow* Window = Ui.FindWindow("##Splash");
	ASSERT_NE(Window, nullptr);
	EXPECT_TRUE(Window->Flags & ImGuiWindowFlags_NoSavedSettings) << "the splash never enters a settings file";

	// A window narrower than its text still draws.
	FImguiFixture Narrow(ImVec2(40.0f, 300.0f));
	Narrow.RunFrames(2, [&] { DrawSplash(Info, 0.3); });
	EXPECT_NE(Narrow.FindWindowDrawList("##Splash"), nullptr);
}

TEST(SplashTest, TheBlockSweepsBothWaysEveryOneAndAQuarterSeconds)
{
	EXPECT_FLOAT_EQ(GetSplashBlockLeft(100.0f, 200.0f, 0.0), 100.0f);
	// Half the period is the far end: 100 + 144 = 244, with 172 halfway there at 0.3125 s.
	EXPECT_NEAR(GetSplashBlockLeft(100.0f, 200.0f, 0.625), 100.0f + 0.72f * 200.0f, 1e-3f);
	EXPECT_NEAR(GetSplashBlockLeft(100.0f, 200.0f, 1.25), 100.0f, 1e-3f);
	EXPECT_NEAR(GetSplashBlockLeft(100.0f, 200.0f, 0.3125), 100.0f + 0.36f * 200.0f, 1e-3f);
}
