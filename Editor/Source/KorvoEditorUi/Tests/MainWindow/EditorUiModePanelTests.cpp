/*
 * Draws the editor window in headless frames and checks when the mode panel shows, where it lies
 * and what its create button does. Tests set Session.ToolMode directly, run frames, then look the
 * panel up and read its ImGui geometry, which describes the last drawn frame. Clicks are aimed
 * from that geometry, so the panel has to be drawn before it can be clicked.
 */
#include "KorvoEditorUi/MainWindow/EditorUi.h"

#include "MainWindow/EditorUiFixture.h"

#include "KorvoCore/Components.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

namespace
{
// The editor window over a blank project scene, drawn by a headless ImGui frame.
class EditorUiModePanel : public EditorUiFixture
{
protected:
	void SetUp() override
	{
		ASSERT_NO_FATAL_FAILURE(OpenDemoProject());
		OpenWindow();
		Ui.RunFrames(2, Draw);
	}

	// Null means the panel is not shown, which the tests use as the sign that it is hidden.
	ImGuiWindow* FindPanel() const { return FindShownWindow("##modepanel"); }

	int CountTerrains()
	{
		int Count = 0;
		Session.Registry.Each<FTerrainComponent>([&Count](FEntity, FTerrainComponent&) { ++Count; });
		return Count;
	}
};
} // namespace

TEST_F(EditorUiModePanel, TerrainModeShowsThePanelAndItsCreateButtonMakesOneUndoableTerrain)
{
	EXPECT_EQ(FindPanel(), nullptr) << "Select mode has no panel";

	Session.ToolMode = EToolMode::Terrain;
	Ui.RunFrames(2, Draw);
	ImGuiWindow* Panel = FindPanel();
	ASSERT_NE(Panel, nullptr);
	EXPECT_GE(Panel->Pos.x, Window->Viewport.ImageMin.x) << "the panel sits on the viewport image";
	EXPECT_GE(Panel->Pos.y, Window->Viewport.ImageMin.y);

	// "Create a terrain" is the panel's last row; it must be clickable over the viewport window.
	const ImVec2 Button(Panel->DC.CursorStartPos.x + 20.0f, Panel->DC.CursorMaxPos.y - ImGui::GetFrameHeight() * 0.5f);
	const std::size_t EntitiesBefore = Session.Commands.ListEntities().size();
	// With content ending at y 300 and rows 20 high, the click lands at y 290, the middle of the
	// last row, 20 pixels in from the content's left edge.
	Ui.Click(Button, Draw);
	ASSERT_EQ(CountTerrains(), 1);
	EXPECT_EQ(Session.Commands.ListEntities().size(), EntitiesBefore + 1);

	ASSERT_TRUE(Session.Undo());
	EXPECT_EQ(CountTerrains(), 0) << "one undo step removes the whole creation";
	EXPECT_EQ(Session.Commands.ListEntities().size(), EntitiesBefore);
}

TEST_F(EditorUiModePanel, PlayingHidesThePanelOfTheCurrentMode)
{
	ASSERT_TRUE(Session.CreateCube());
	ASSERT_TRUE(Session.Save());
	Session.ToolMode = EToolMode::Terrain;
	Ui.RunFrames(2, Draw);
	ASSERT_NE(FindPanel(), nullptr);

	ASSERT_TRUE(Session.StartPlay());
	Ui.RunFrames(2, Draw);
	EXPECT_EQ(FindPanel(), nullptr);
	// The tool mode itself is untouched by play, so the panel can return after StopPlay without
	// the mode being set again.
	EXPECT_EQ(Session.ToolMode, EToolMode::Terrain) << "the mode comes back after play";

	ASSERT_TRUE(Session.StopPlay());
	Ui.RunFrames(2, Draw);
	EXPECT_NE(FindPanel(), nullptr);
}

TEST_F(EditorUiModePanel, AtTheDefaultWindowSizesPanelsHaveOneTitleAndTheModePanelStaysInTheViewport)
{
	Session.ToolMode = EToolMode::Terrain;
	Ui.RunFrames(2, Draw);
	ImGuiWindow* Panel = FindPanel();
	ASSERT_NE(Panel, nullptr);
	Ui.Click(ImVec2(Panel->DC.CursorStartPos.x + 20.0f, Panel->DC.CursorMaxPos.y - ImGui::GetFrameHeight() * 0.5f),
	         Draw);
	ASSERT_EQ(CountTerrains(), 1);
	for (const ImVec2 Size : {ImVec2(1600.0f, 900.0f), ImVec2(1280.0f, 720.0f)})
	{
		Ui.GetIo().DisplaySize = Size;
		for (const EToolMode Mode : {EToolMode::Terrain, EToolMode::Foliage})
		{
			Session.ToolMode = Mode;
			// The display size and the mode may both have changed, so positions are read only
			// after new frames have laid the windows out.
			Ui.RunFrames(4, Draw);
			for (const char* Name : {"Viewport", "Content Browser"})
			{
				const ImGuiWindow* Shown = FindShownWindow(Name);
				ASSERT_NE(Shown, nullptr) << Name;
				EXPECT_NE(Shown->Flags & ImGuiWindowFlags_NoTitleBar, 0) << Name << ": its slot's tab is its title";
			}
			const ImGuiWindow* ViewportWindow = FindShownWindow("Viewport");
			Panel = FindPanel();
			ASSERT_NE(Panel, nullptr);
			// If the viewport spans y 50 to 550, a panel starting at y 100 may be at most 450
			// high.
			EXPECT_LE(Panel->Pos.y + Panel->Size.y, ViewportWindow->Pos.y + ViewportWindow->Size.y)
			    << "the mode panel ends inside the viewport at " << Size.x << "x" << Size.y;
			EXPECT_LE(Panel->Pos.x + Panel->Size.x, ViewportWindow->Pos.x + ViewportWindow->Size.x);
		}
	}
}
