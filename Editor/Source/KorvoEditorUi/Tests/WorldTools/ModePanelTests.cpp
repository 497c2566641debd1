/*
 * Runs the mode panel in simulated frames to create a terrain, fill a paint layer, clamp the
 * brush, edit a layer's tile size and read the slider labels. Each test builds its own fixture,
 * session and panel and passes a callback that draws the panel. Input comes from the mouse and
 * keyboard or is set directly in the panel's sculpt settings, and the outcome is read from the
 * terrain component, the undo history or the drawn form. The terrain under test is the selected
 * entity, either because the panel has just created it or because the test selects it.
 */
#include "KorvoEditorUi/WorldTools/ModePanel.h"

#include "KorvoEditorUi/Session/EditorSession.h"

#include "KorvoCore/Components.h"
#include "KorvoCore/TerrainPaint.h"

#include "Shell/EditorLook.h"
#include "Support/ImguiFixture.h"
#include "Support/ImguiQueries.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// A new session gives 0, so a count of 1 tells that a click has hit the button that creates a
// terrain.
std::size_t CountTerrains(FEditorSession& Session)
{
	std::size_t Count = 0;
	Session.Registry.Each<FTerrainComponent>([&Count](FEntity, FTerrainComponent&) { ++Count; });
	return Count;
}

// Clicks down a column of the panel, from the bottom up, until Done holds.
bool ClickUntil(FImguiFixture& Imgui, const FImguiFixture::FDrawFunction& Draw, const std::function<bool()>& Done)
{
	// Goes from 700 up to 24 in steps of 4 pixels. Controls passed on the way are clicked as well,
	// so other settings may change before Done holds. Testing after each click stops the walk
	// before the same button is hit twice.
	for (float Y = 700.0f; Y > 20.0f; Y -= 4.0f)
	{
		Imgui.Click(ImVec2(40.0f, Y), Draw);
		if (Done())
		{
			return true;
		}
	}
	return false;
}
} // namespace

TEST(ModePanelTest, CreateATerrainThenFillALayer)
{
	FImguiFixture Imgui;
	FEditorSession Session;
	FModePanel Panel;
	const auto Draw = [&]()
	{
		// Terrain mode gets by with empty values for the model queries and content folder that the
		// foliage section needs.
		Panel.Draw(Session, EToolMode::Terrain, glm::vec2(0.0f), glm::vec2(1280.0f, 720.0f), {}, {});
	};
	Imgui.RunFrames(2, Draw);

	ASSERT_TRUE(ClickUntil(Imgui, Draw, [&]() { return CountTerrains(Session) == 1; }));
	// Creating the terrain also selected it, so the primary selection leads to the new entity.
	const FEntity Terrain = Session.Selection.GetPrimary(Session.Registry);
	ASSERT_TRUE(Session.Registry.Has<FTerrainComponent>(Terrain));

	Panel.Sculpt.bPaint = true;
	Panel.Sculpt.Layer = 3;
	Imgui.RunFrames(2, Draw);
	// The weights are empty until a layer is filled, so the first text in them ends the walk. The
	// clicks before that must leave the layer at 3 for the comparison below to hold.
	ASSERT_TRUE(
	    ClickUntil(Imgui, Draw, [&]() { return !Session.Registry.Get<FTerrainComponent>(Terrain).Weights.empty(); }));
	const FTerrainComponent& Filled = Session.Registry.Get<FTerrainComponent>(Terrain);
	// The expected text comes from the same fill and encoding functions of the core library, so
	// the stored string has to match in full.
	EXPECT_EQ(Filled.Weights, EncodeTerrainWeights(MakeFilledWeightGrid(Filled, 3)));
	ASSERT_TRUE(Session.Undo());
	EXPECT_EQ(Session.Registry.Get<FTerrainComponent>(Terrain).Weights, "");
}

TEST(ModePanelTest, BrushIsKeptInRangeAndSelectModeDrawsNothing)
{
	FImguiFixture Imgui;
	FEditorSession Session;
	FModePanel Panel;
	// One value above its range and one below: 5000 comes back as 1000 and -1 as 0.
	Panel.Sculpt.Brush.Radius = 5000.0f;
	Panel.Sculpt.Brush.Strength = -1.0f;
	Imgui.RunFrame([&]()
	               { Panel.Draw(Session, EToolMode::Select, glm::vec2(0.0f), glm::vec2(1280.0f, 720.0f), {}, {}); });
	// Checked before terrain mode is drawn, because ImGui keeps a window once it has been made.
	EXPECT_EQ(Imgui.FindWindow("##modepanel"), nullptr);

	const TResult<FEntity> Terrain = Session.CreateWithComponents("Ground", {"Transform", "Terrain"});
	ASSERT_TRUE(Terrain);
	Session.Selection.SelectOnly(Terrain.Value);
	Imgui.RunFrames(2, [&]()
	                { Panel.Draw(Session, EToolMode::Terrain, glm::vec2(0.0f), glm::vec2(1280.0f, 720.0f), {}, {}); });
	EXPECT_NE(Imgui.FindWindow("##modepanel"), nullptr);
	EXPECT_EQ(Panel.Sculpt.Brush.Radius, 1000.0f);
	EXPECT_EQ(Panel.Sculpt.Brush.Strength, 0.0f);
}

// Each drag of a layer's tile size is an undo step of its own, and so is a value typed into it.
TEST(ModePanelTest, EachDragOfALayerSettingAndEachTypedValueIsAStep)
{
	FImguiFixture Imgui;
	FEditorSession Session;
	FModePanel Panel;
	Panel.Sculpt.bPaint = true;
	const FEntity Terrain = Session.CreateWithComponents("Ground", {"Transform", "Terrain"}).Value;
	Session.Selection.SelectOnly(Terrain);
	const auto Draw = [&]()
	{
		Panel.Draw(Session, EToolMode::Terrain, glm::vec2(0.0f), glm::vec2(1280.0f, 720.0f), {}, {});
	};
	Imgui.RunFrames(2, Draw);
	ImGuiWindow* Window = Imgui.FindWindow("##modepanel");
	ASSERT_NE(Window, nullptr);
	const std::int32_t Layer = 0;
	// Rebuilds the id of the field under PushID(layer): the number is hashed with the window's id
	// and the result seeds the label. The number needs the four bytes of an int, or the hash would
	// differ.
	const ImGuiID Tile = ImHashStr("##tile", 0, ImHashData(&Layer, sizeof(Layer), Window->ID));
	const std::optional<ImVec2> Point = FindItemPoint(Imgui, Draw, Tile, 40.0f, 20.0f, 700.0f);
	ASSERT_TRUE(Point.has_value());
	const auto TileSize = [&]()
	{
		return Session.Registry.Get<FTerrainComponent>(Terrain).LayerSize0;
	};
	const float Original = TileSize();
	const std::uint64_t Steps = Session.History.GetUndoStepCount();

	Imgui.Drag(*Point, ImVec2(Point->x + 60.0f, Point->y), Draw, 8);
	// These idle frames must not add a step, as the count below allows one for each drag.
	Imgui.RunFrames(30, Draw);
	const float AfterFirst = TileSize();
	Imgui.Drag(*Point, ImVec2(Point->x + 100.0f, Point->y), Draw, 8);
	Imgui.RunFrames(30, Draw);
	// If the second drag changed nothing, the step count would say nothing about merging.
	ASSERT_NE(TileSize(), AfterFirst);
	EXPECT_EQ(Session.History.GetUndoStepCount(), Steps + 2) << "a second drag is a second step";

	Imgui.SetModifiers(true, false);
	Imgui.Click(*Point, Draw);
	Imgui.SetModifiers(false, false);
	// The digits arrive separately, so a field that stored each key would leave a step for 1 and
	// another for 12.
	Imgui.TypeText("1", Draw);
	Imgui.TypeText("2", Draw);
	Imgui.TapKey(GLFW_KEY_ENTER, Draw);
	EXPECT_EQ(TileSize(), 12.0f);
	EXPECT_EQ(Session.History.GetUndoStepCount(), Steps + 3) << "a typed value is one step, not one a key";
	// Takes back the typed 12 and then the second drag. The third undo below takes back the first.
	ASSERT_TRUE(Session.Undo());
	ASSERT_TRUE(Session.Undo());
	EXPECT_EQ(TileSize(), AfterFirst);
	ASSERT_TRUE(Session.Undo());
	EXPECT_EQ(TileSize(), Original);
}

// In the editor's font on the smallest main window and the default one, sculpting and painting:
// the brush's sliders read with their labels before them and no word of the panel is cut.
TEST(ModePanelTest, TheBrushSlidersReadWithTheirLabelsBeforeThem)
{
	FImguiFixture Imgui;
	ASSERT_NO_FATAL_FAILURE(UseEditorLook(Imgui));
	// A skip inside the helper ends only the helper, so the test returns here.
	if (testing::Test::IsSkipped())
	{
		return;
	}
	FEditorSession Session;
	FModePanel Panel;
	const FEntity Terrain = Session.CreateWithComponents("Ground", {"Transform", "Terrain"}).Value;
	Session.Selection.SelectOnly(Terrain);
	Panel.Sculpt.Brush.Radius = 12.0f;
	Panel.Sculpt.Brush.Falloff = 0.5f;
	Panel.Sculpt.Brush.Strength = 0.25f;
	const std::vector<FLabelledField> Fields = {
	    {"Brush Size", "12.0 m"}, {"Brush Falloff", "0.50"}, {"Tool Strength", "0.25"}};
	for (const ImVec2 MainWindow : {ImVec2(1280.0f, 720.0f), ImVec2(1600.0f, 900.0f)})
	{
		for (const bool bPaint : {false, true})
		{
			SCOPED_TRACE(testing::Message() << MainWindow.x << "x" << MainWindow.y << (bPaint ? " painting" : ""));
			Imgui.GetIo().DisplaySize = MainWindow;
			Panel.Sculpt.bPaint = bPaint;
			// Made anew in each pass because it hands the current window size to the panel.
			const auto Draw = [&]()
			{
				Panel.Draw(Session, EToolMode::Terrain, glm::vec2(0.0f), glm::vec2(MainWindow.x, MainWindow.y), {}, {});
			};
			Imgui.RunFrames(2, Draw);
			ImGuiWindow* Tools = Imgui.FindWindow("##modepanel");
			ASSERT_NE(Tools, nullptr);
			const FFormReading Read = ReadForm(Imgui, Draw, Tools, Fields);
			for (const FLabelledField& Field : Fields)
			{
				EXPECT_TRUE(Read.LabelsBeforeFields.contains(Field.Label))
				    << Field.Label << " does not stand readably before " << Field.Value;
			}
			// A failure for each cut word lets one run name them all.
			for (const std::string& Word : Read.CutWords)
			{
				ADD_FAILURE() << "the word " << Word << " is cut";
			}
		}
	}
}
