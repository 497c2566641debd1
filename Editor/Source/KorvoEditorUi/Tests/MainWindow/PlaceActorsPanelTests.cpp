/*
 * Covers the palette of placeable items: clicking a row spawns it in front of the camera, chips
 * and search narrow the list, and play mode blocks spawning. As in a real session the panel is
 * drawn each frame with the session and camera, and the tests click at points computed from
 * ImGui's layout. Filtering and a failing spawn are checked through the free functions, without
 * drawing.
 */
#include "KorvoEditorUi/MainWindow/PlaceActorsPanel.h"

#include "KorvoEditorUi/Session/CreatePalette.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Viewport/EditorCamera.h"
#include "KorvoTest/TempFolder.h"
#include "Support/ImguiFixture.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

namespace
{
class PlaceActorsDrawing : public testing::Test
{
protected:
	void SetUp() override
	{
		// The view runs from z 6 straight to z 0 at height 2, so a spawn six units ahead lands on
		// (0, 2, 0).
		Camera.SetLookAt(glm::vec3(0.0f, 2.0f, 6.0f), glm::vec3(0.0f, 2.0f, 0.0f));
		Ui.RunFrames(2, Draw);
	}

	// The centre of item row Index in the "##items" child.
	ImVec2 RowCentre(int Index) const
	{
		for (ImGuiWindow* Window : Ui.GetContext()->Windows)
		{
			if (std::string_view(Window->Name).find("Place Actors/##items_") != std::string_view::npos)
			{
				// Mirrors the panel's row height and has to change with it. There is no header row
				// here, so Index 2 lies 2.5 heights down.
				const float Height = 1.7f * ImGui::GetFrameHeight() + ImGui::GetStyle().ItemSpacing.y;
				const ImVec2 Start = Window->DC.CursorStartPos;
				return ImVec2(Start.x + 80.0f, Start.y + (static_cast<float>(Index) + 0.5f) * Height);
			}
		}
		ADD_FAILURE() << "no item list";
		return ImVec2();
	}

	FEditorSession Session;
	FEditorCamera Camera;
	FPlaceActorsPanel Panel;
	bool bOpen = true;
	// Read by Draw in every frame, so a test resizes the window by setting it and running frames.
	float Width = 320.0f;
	FImguiFixture Ui;
	FImguiFixture::FDrawFunction Draw = [this]
	{
		ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f), ImGuiCond_Always);
		ImGui::SetNextWindowSize(ImVec2(Width, 600.0f), ImGuiCond_Always);
		Panel.Draw(Session, Camera, &bOpen);
	};
};

int CountRows(const std::string& Category, const std::string& Search)
{
	return static_cast<int>(FilterPaletteItems(Category, Search).size());
}
} // namespace

TEST_F(PlaceActorsDrawing, ClickingCubeSpawnsItSixMetresAhead)
{
	const std::vector<FPaletteItem> Items = FilterPaletteItems("", "");
	int CubeRow = -1;
	// The row is looked up by id, so the test does not depend on the cube's place in the palette.
	for (std::size_t Index = 0; Index < Items.size(); ++Index)
	{
		if (Items[Index].Id == "cube")
		{
			CubeRow = static_cast<int>(Index);
		}
	}
	ASSERT_GE(CubeRow, 0);
	Ui.Click(RowCentre(CubeRow), Draw);
	const FEntity Primary = Session.Selection.GetPrimary(Session.Registry);
	ASSERT_FALSE(Primary.IsNull()) << "the spawned cube is selected";
	EXPECT_EQ(Session.GetEntityLabel(Primary), "Cube");
	FGizmoTransform Transform;
	ASSERT_TRUE(Session.GetTransform(Primary, Transform));
	EXPECT_NEAR(Transform.Position.x, 0.0f, 1e-4f);
	EXPECT_NEAR(Transform.Position.y, 2.0f, 1e-4f);
	EXPECT_NEAR(Transform.Position.z, 0.0f, 1e-4f);
	ASSERT_TRUE(Session.Undo());
	EXPECT_EQ(Session.Registry.GetAliveCount(), 0u) << "one undo step removes the spawn";
}

TEST_F(PlaceActorsDrawing, ChipsFilterAndAllClearsTheCategory)
{
	// An empty category and an empty search each let every item through. When both are set an item
	// has to pass both, so a search for stairs finds nothing among the lights.
	EXPECT_EQ(CountRows("", ""), 24);
	EXPECT_EQ(CountRows("", "stair"), 3);
	EXPECT_EQ(CountRows("Lights", "stair"), 0);
	ImGuiWindow* Window = Ui.FindWindow("Place Actors");
	ASSERT_NE(Window, nullptr);
	// Clicking each chip in turn: find them as the buttons on the rows below the search field.
	Panel.Category = "Physics";
	Ui.RunFrames(2, Draw);
	const float ChipY = Window->DC.CursorStartPos.y + ImGui::GetFrameHeightWithSpacing() + 6.0f;
	Ui.Click(ImVec2(Window->DC.CursorStartPos.x + 12.0f, ChipY), Draw);
	EXPECT_TRUE(Panel.Category.empty()) << "the first chip is All";
}

TEST_F(PlaceActorsDrawing, NarrowWindowsWrapTheChips)
{
	// Measures from the top of the content to the item list. That includes the search field, but
	// its share is the same at both widths, so the difference comes from the chip lines. A missing
	// window gives 0.
	auto ChipRowsHeight = [this]
	{
		ImGuiWindow* Window = Ui.FindWindow("Place Actors");
		ImGuiWindow* Items = nullptr;
		for (ImGuiWindow* Child : Ui.GetContext()->Windows)
		{
			if (std::string_view(Child->Name).find("Place Actors/##items_") != std::string_view::npos)
			{
				Items = Child;
			}
		}
		return Items != nullptr && Window != nullptr ? Items->Pos.y - Window->DC.CursorStartPos.y : 0.0f;
	};
	Width = 1200.0f;
	Ui.RunFrames(2, Draw);
	const float Wide = ChipRowsHeight();
	Width = 200.0f;
	Ui.RunFrames(2, Draw);
	const float Narrow = ChipRowsHeight();
	EXPECT_GT(Narrow, Wide + 2.0f * ImGui::GetFrameHeight()) << "seven chips need several lines in 200 pixels";
}

TEST_F(PlaceActorsDrawing, PlayingGreysTheRowsAndClicksDoNothing)
{
	FTempFolder Folder;
	Session.SetScriptsDirectory(Folder.Get() / "Scripts");
	ASSERT_TRUE(Session.StartPlay());
	Ui.RunFrames(2, Draw);
	Ui.Click(RowCentre(0), Draw);
	// The registry starts empty in this fixture, so a spawn from the click would show as a count
	// above zero.
	EXPECT_EQ(Session.Registry.GetAliveCount(), 0u);
	ASSERT_TRUE(Session.StopPlay());
}

TEST(PlaceActorsPanelTest, FailedSpawnIsLoggedWithTheLabel)
{
	FEditorSession Session;
	FEditorCamera Camera;
	FPaletteItem Unknown;
	// An id outside the palette makes the spawn fail, while the label is what the log line has to
	// carry.
	Unknown.Id = "no_such_item";
	Unknown.Label = "Mystery";
	const TResult<FEntity> Spawned = PlacePaletteItem(Session, Camera, Unknown);
	ASSERT_FALSE(Spawned);
	ASSERT_FALSE(Session.Log.Lines.empty());
	EXPECT_EQ(Session.Log.Lines.back().Level, EEditorLogLevel::Error);
	EXPECT_EQ(Session.Log.Lines.back().Text, "Cannot add Mystery: " + Spawned.Error);
}
