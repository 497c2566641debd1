/*
 * Runs the sculpt overlay with simulated mouse input over a selected terrain and checks strokes,
 * undo grouping and brush drawing. Each frame makes one update and keeps its result, which tells
 * whether the overlay claims the mouse. A stroke lasts over several frames, from the press until
 * the release or a change of selection, and is undone as one step. It writes the terrain's heights
 * or weights, which the tests compare as encoded text.
 */
#include "KorvoEditorUi/WorldTools/SculptOverlay.h"

#include "BrushView.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Session/PaletteSpawn.h"

#include "Support/ImguiFixture.h"

#include <gtest/gtest.h>

namespace
{
class SculptOverlayTest : public testing::Test
{
protected:
	FImguiFixture Imgui;
	FEditorSession Session;
	FSculptOverlay Overlay;
	FSculptSettings Settings;
	FViewBasis Basis = MakeBrushTestView();
	FEntity Terrain;
	bool bOwned = false;

	void SetUp() override
	{
		const TResult<FEntity> Spawned = SpawnPaletteItem(Session, "terrain", glm::vec3(0.0f));
		// A fatal failure here keeps the test body from running, so the tests can rely on Terrain.
		ASSERT_TRUE(Spawned) << Spawned.Error;
		Terrain = Spawned.Value;
		Session.Selection.SelectOnly(Terrain);
		Imgui.GetIo().DeltaTime = 1.0f / 30.0f;
	}

	FImguiFixture::FDrawFunction Frame()
	{
		return [this]()
		{
			bOwned = Overlay.Update(Session, Basis, glm::vec2(0.0f), true, Settings, true);
		};
	}

	// Returns a reference to the live component, so tests copy Heights before an edit they want to
	// compare with.
	const FTerrainComponent& GetTerrain() { return Session.Registry.Get<FTerrainComponent>(Terrain); }
};
} // namespace

TEST_F(SculptOverlayTest, OneStrokeIsOneUndoStep)
{
	const std::string Before = GetTerrain().Heights;
	Imgui.Drag(ImVec2(640.0f, 360.0f), ImVec2(700.0f, 380.0f), Frame(), 6);
	EXPECT_TRUE(bOwned);
	// The stroke may still be open in the frame of the release; it must not be open with the
	// button held.
	EXPECT_FALSE(Overlay.IsStroking() && ImGui::IsMouseDown(0));
	const std::string After = GetTerrain().Heights;
	EXPECT_NE(After, Before);

	// Releasing ended the stroke: the next frame closes it and no further writes happen.
	Imgui.RunFrame(Frame());
	EXPECT_FALSE(Overlay.IsStroking());
	EXPECT_EQ(GetTerrain().Heights, After);

	ASSERT_TRUE(Session.Undo());
	EXPECT_EQ(GetTerrain().Heights, Before);
	ASSERT_TRUE(Session.Redo());
	EXPECT_EQ(GetTerrain().Heights, After);
}

TEST_F(SculptOverlayTest, PaintStrokeWritesWeightsAndSkyClicksStartNothing)
{
	// The sky above the horizon: the click is kept from selecting, but nothing is edited.
	const std::uint64_t Changes = Session.ChangeCounter;
	Imgui.Click(ImVec2(640.0f, 5.0f), Frame());
	EXPECT_TRUE(bOwned);
	EXPECT_FALSE(Overlay.IsStroking());
	EXPECT_EQ(Session.ChangeCounter, Changes);

	Settings.bPaint = true;
	Settings.Layer = 2;
	Settings.Brush.Strength = 1.0f;
	Imgui.Drag(ImVec2(640.0f, 360.0f), ImVec2(650.0f, 360.0f), Frame(), 4);
	Imgui.RunFrame(Frame());
	EXPECT_FALSE(GetTerrain().Weights.empty());
	// Painting fills the weights and leaves the heights as empty as they were.
	EXPECT_EQ(GetTerrain().Heights, "");
	ASSERT_TRUE(Session.Undo());
	EXPECT_EQ(GetTerrain().Weights, "");
}

TEST_F(SculptOverlayTest, SelectionChangeEndsTheStrokeAndTheBrushIsDrawn)
{
	Imgui.MoveMouse(ImVec2(640.0f, 360.0f));
	Imgui.RunFrame(Frame());
	ASSERT_TRUE(Overlay.bHasHit);
	int Vertices = 0;
	DrawAloneAfter(Imgui, Frame(),
	               [&](ImDrawList& List)
	               {
		               Overlay.Draw(List, Session, Basis, glm::vec2(0.0f), Settings, true);
		               Vertices = List.VtxBuffer.Size;
	               });
	EXPECT_GT(Vertices, 0);

	// The button stays down while the selection is cleared, so only the selection can end the
	// stroke.
	Imgui.SetMouseButton(0, true);
	Imgui.RunFrame(Frame());
	ASSERT_TRUE(Overlay.IsStroking());
	Session.Selection.Clear();
	Imgui.RunFrame(Frame());
	EXPECT_FALSE(Overlay.IsStroking());
	EXPECT_FALSE(bOwned);
	Imgui.SetMouseButton(0, false);
	Imgui.RunFrame(Frame());
	// The group was closed: a later edit is a step of its own.
	const std::string Sculpted = GetTerrain().Heights;
	// If the stroke's group were still open, this edit would join it and the undo would take the
	// sculpting back too.
	ASSERT_TRUE(Session.SetField(Terrain, "Terrain", "Size", 50.0f, false));
	ASSERT_TRUE(Session.Undo());
	EXPECT_EQ(GetTerrain().Heights, Sculpted);
}
