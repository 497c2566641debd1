/*
 * Drives the foliage overlay frame by frame with simulated mouse and keys, against a session that
 * holds a terrain and one foliage type. A test changes the fixture's members or the input and then
 * runs a frame, which hands them to Overlay.Update; nothing takes effect before that. A stroke
 * goes through a hover frame, a press, frames with the button held and a release, and its writes
 * should form one undo step. Results are read from the overlay's state, the stored copies, the
 * undo history, the log and the colours drawn.
 */
#include "KorvoEditorUi/WorldTools/FoliageOverlay.h"

#include "BrushView.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Session/PaletteSpawn.h"
#include "KorvoEditorUi/WorldTools/EditorFoliage.h"

#include "KorvoCore/Components.h"
#include "KorvoCore/Foliage.h"
#include "KorvoTest/LogCapture.h"

#include "Support/ImguiFixture.h"
#include "Support/ImguiQueries.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <memory>

namespace
{
// The terrain is hit through this pixel and missed through SkyPixel, given the view from
// MakeBrushTestView. A change to that view can call for new pixels.
const ImVec2 GroundPixel(640.0f, 360.0f);
const ImVec2 SkyPixel(640.0f, 5.0f);
// DrawHasColour finds the overlay by these exact colours, so they must match what Draw uses. A
// running stroke's colour wins over the other two; Shift decides between those when idle.
const ImU32 StrokeColour = IM_COL32(255, 200, 60, 255);
const ImU32 EraseColour = IM_COL32(255, 90, 80, 255);
const ImU32 PaintColour = IM_COL32(110, 230, 120, 255);

class FoliageOverlayTest : public testing::Test
{
protected:
	FImguiFixture Imgui;
	FEditorSession Session;
	FFoliageOverlay Overlay;
	FFoliageSettings Settings;
	FViewBasis Basis = MakeBrushTestView();
	// A model measured with this reaches 0.5 above its origin at scale 1, which is where the
	// expected heights of 0.5 and 10 come from.
	FModelBoundsLookup Bounds = GetUnitCubeBounds;
	FEntity Type;
	// What the last Update returned: whether the tool claims the mouse.
	bool bOwned = false;
	bool bInputAllowed = true;
	bool bToolActive = true;

	void SetUp() override
	{
		// GoogleTest skips the test body after a fatal failure in SetUp, so the tests can rely on
		// Type and the terrain being there.
		ASSERT_TRUE(SpawnPaletteItem(Session, "terrain", glm::vec3(0.0f)));
		const TResult<FEntity> Created = CreateFoliageType(Session, "builtin:cube");
		ASSERT_TRUE(Created) << Created.Error;
		Type = Created.Value;
		Settings.FoliageType = Type;
		Settings.Brush.PaintDensity = 1.0f;
	}

	// The function reads the members when a frame runs and not when Frame() is called, so a test
	// can switch bToolActive or Settings between frames.
	FImguiFixture::FDrawFunction Frame()
	{
		return [this]()
		{
			bOwned = Overlay.Update(Session, Bounds, Basis, glm::vec2(0.0f), bInputAllowed, Settings, bToolActive);
		};
	}

	std::size_t CountCopies()
	{
		// The count comes from the text stored in the component, so it shows what was written to
		// the session and not what the overlay holds in memory.
		return GetFoliageInstanceCount(Session.Registry.Get<FFoliageComponent>(Type).Instances);
	}

	// Draws the overlay into a fresh list after an update.
	bool DrawHasColour(ImU32 Colour)
	{
		bool bFound = false;
		// The update before the drawing is a real one. Called with the button down, this moves the
		// stroke on and may paint or erase.
		DrawAloneAfter(Imgui, Frame(),
		               [&](ImDrawList& List)
		               {
			               Overlay.Draw(List, Basis, glm::vec2(0.0f), Settings, true);
			               bFound = DrawListHasColour(List, Colour);
		               });
		return bFound;
	}
};
} // namespace

TEST_F(FoliageOverlayTest, WithoutAUsableTypeTheToolStaysOut)
{
	const TResult<FEntity> Plain = Session.CreateWithComponents("Rock", {"Transform"});
	ASSERT_TRUE(Plain);
	// One choice is no entity at all, the other an entity that exists but has no Foliage
	// component.
	for (const FEntity Chosen : {FEntity(), Plain.Value})
	{
		Settings.FoliageType = Chosen;
		Imgui.MoveMouse(GroundPixel);
		Imgui.RunFrame(Frame());
		EXPECT_FALSE(bOwned);
		EXPECT_FALSE(Overlay.Ground) << "the ground is emptied";
		EXPECT_FALSE(DrawHasColour(PaintColour));
	}
}

TEST_F(FoliageOverlayTest, AClickOnTheGroundPaintsAtOnceAndTheStrokeIsOneUndoStep)
{
	// The sky: the click belongs to the tool but starts nothing.
	Imgui.Click(SkyPixel, Frame());
	EXPECT_TRUE(bOwned);
	EXPECT_FALSE(Overlay.bStroking);
	EXPECT_EQ(CountCopies(), 0u);

	// SetUp may already have left steps in the history, so the tests compare with this count and
	// not with zero.
	const std::uint64_t Steps = Session.History.GetUndoStepCount();
	Imgui.MoveMouse(GroundPixel);
	Imgui.RunFrame(Frame());
	Imgui.SetMouseButton(0, true);
	Imgui.RunFrame(Frame());
	ASSERT_TRUE(Overlay.bStroking);
	const std::size_t AfterClick = CountCopies();
	EXPECT_GT(AfterClick, 0u) << "the brush applies in the frame of the click";

	// Dragging across the ground adds more, still in the same step.
	for (int Step = 1; Step <= 8; ++Step)
	{
		Imgui.MoveMouse(ImVec2(GroundPixel.x + 40.0f * float(Step), GroundPixel.y));
		Imgui.RunFrame(Frame());
	}
	// Changing the button does nothing by itself; the stroke ends in the next frame, when Update
	// sees it released.
	Imgui.SetMouseButton(0, false);
	Imgui.RunFrame(Frame());
	EXPECT_FALSE(Overlay.bStroking) << "release ends the stroke";
	const std::size_t Painted = CountCopies();
	EXPECT_GT(Painted, AfterClick);
	EXPECT_EQ(Session.History.GetUndoStepCount(), Steps + 1);

	ASSERT_TRUE(Session.Undo());
	EXPECT_EQ(CountCopies(), 0u) << "one undo removes the whole stroke";
	ASSERT_TRUE(Session.Redo());
	EXPECT_EQ(CountCopies(), Painted);
}

TEST_F(FoliageOverlayTest, HeldStillTheBrushAppliesEveryFifthFrameAndMovingFastEveryFrame)
{
	Imgui.MoveMouse(GroundPixel);
	Imgui.RunFrame(Frame());
	Imgui.SetMouseButton(0, true);
	Imgui.RunFrame(Frame());
	ASSERT_TRUE(Overlay.bStroking);
	EXPECT_EQ(Overlay.SinceLastApply, 0.0f);
	int Applied = 0;
	for (int Step = 1; Step <= 10; ++Step)
	{
		Imgui.RunFrame(Frame());
		// SinceLastApply goes back to 0 in a frame that applies the brush, so 0 marks such a
		// frame. Five frames at 60 a second are about 0.083 seconds, which gives frames 5 and 10.
		Applied += Overlay.SinceLastApply == 0.0f ? 1 : 0;
		EXPECT_EQ(Overlay.SinceLastApply == 0.0f, Step % 5 == 0) << "frame " << Step << " at 60 frames a second";
	}
	EXPECT_EQ(Applied, 2);
	// 0.3 brush radii is 1.5 m here; 30 pixels a frame moves the ground point further.
	for (int Step = 1; Step <= 4; ++Step)
	{
		Imgui.MoveMouse(ImVec2(GroundPixel.x + 30.0f * float(Step), GroundPixel.y));
		Imgui.RunFrame(Frame());
		EXPECT_EQ(Overlay.SinceLastApply, 0.0f) << "moved frame " << Step;
	}
}

TEST_F(FoliageOverlayTest, ShiftErasesWithinTheSameStrokeAndStep)
{
	Settings.Brush.EraseDensity = 1.0f;
	const std::uint64_t Steps = Session.History.GetUndoStepCount();
	Imgui.MoveMouse(GroundPixel);
	Imgui.RunFrame(Frame());
	Imgui.SetMouseButton(0, true);
	Imgui.RunFrame(Frame());
	ASSERT_GT(CountCopies(), 0u);
	EXPECT_FALSE(DrawHasColour(EraseColour));
	Imgui.SetModifiers(false, true);
	// Six frames outlast the five-frame wait of a brush held still, so erasing applies at least
	// once without the mouse moving.
	Imgui.RunFrames(6, Frame());
	EXPECT_TRUE(Overlay.bErasing);
	EXPECT_TRUE(Overlay.bStroking);
	EXPECT_EQ(CountCopies(), 0u) << "erasing with density 1 clears the brush";
	EXPECT_TRUE(DrawHasColour(StrokeColour)) << "a running stroke is drawn in its own colour, erasing or not";
	// Shift released: the same stroke paints again elsewhere.
	Imgui.SetModifiers(false, false);
	// The move takes the brush to ground away from the spot just erased, and is long enough to
	// apply without waiting.
	Imgui.MoveMouse(ImVec2(GroundPixel.x + 200.0f, GroundPixel.y));
	Imgui.RunFrames(2, Frame());
	EXPECT_GT(CountCopies(), 0u);
	Imgui.SetModifiers(false, true);
	Imgui.SetMouseButton(0, false);
	Imgui.RunFrame(Frame());
	EXPECT_TRUE(DrawHasColour(EraseColour)) << "idle with Shift held shows the erase colour";
	Imgui.SetModifiers(false, false);
	EXPECT_TRUE(DrawHasColour(PaintColour));
	EXPECT_EQ(Session.History.GetUndoStepCount(), Steps + 1) << "painting and erasing were one step";
	ASSERT_TRUE(Session.Undo());
	EXPECT_EQ(CountCopies(), 0u);
}

TEST_F(FoliageOverlayTest, TheStrokeEndsWhenTheToolTheTypeOrPlayChanges)
{
	const TResult<FEntity> Other = CreateFoliageType(Session, "builtin:cube");
	ASSERT_TRUE(Other);
	const auto StartStroke = [&]()
	{
		// The overlay may have ended the last stroke with the button still down. A stroke starts
		// only on a new press, so the button has to come up first.
		Imgui.SetMouseButton(0, false);
		Imgui.MoveMouse(GroundPixel);
		Imgui.RunFrame(Frame());
		Imgui.SetMouseButton(0, true);
		Imgui.RunFrame(Frame());
		ASSERT_TRUE(Overlay.bStroking);
	};
	StartStroke();
	bToolActive = false;
	Imgui.RunFrame(Frame());
	EXPECT_FALSE(Overlay.bStroking) << "the tool mode changed";
	EXPECT_FALSE(bOwned);
	// Zero means that no undo group is open.
	EXPECT_EQ(Session.History.GetCurrentGroup(), 0u) << "the stroke's group is closed";
	bToolActive = true;

	StartStroke();
	Settings.FoliageType = Other.Value;
	Imgui.RunFrame(Frame());
	// The check is only that the old type is no longer being painted; it leaves open whether a
	// stroke on the new type follows.
	EXPECT_NE(Overlay.StrokeEntity, Type) << "another type was chosen";
	Settings.FoliageType = Type;

	StartStroke();
	Session.bPlaying = true;
	Imgui.RunFrame(Frame());
	EXPECT_FALSE(Overlay.bStroking) << "play started";
	EXPECT_EQ(Session.History.GetCurrentGroup(), 0u);
	Session.bPlaying = false;

	// Leaving the viewport with the button held goes on painting; releasing outside ends it.
	StartStroke();
	// Input is now refused, but a stroke that is already running keeps the mouse until the button
	// comes up.
	bInputAllowed = false;
	Imgui.RunFrame(Frame());
	EXPECT_TRUE(Overlay.bStroking);
	EXPECT_TRUE(bOwned);
	Imgui.SetMouseButton(0, false);
	Imgui.RunFrame(Frame());
	EXPECT_FALSE(Overlay.bStroking);
	EXPECT_FALSE(bOwned);
	EXPECT_EQ(Session.History.GetCurrentGroup(), 0u);
}

TEST_F(FoliageOverlayTest, DamagedCopiesAreReportedAtEveryClickAndLeftAlone)
{
	// The text goes straight into the registry, past the session's own writes. It is not valid
	// base64 because of the space and the exclamation mark.
	Session.Registry.Get<FFoliageComponent>(Type).Instances = "not base64!";
	FLogCapture Log;
	Imgui.Click(GroundPixel, Frame());
	Imgui.Click(GroundPixel, Frame());
	const std::vector<FCapturedLine> Lines = Log.Take();
	// Two clicks give exactly two lines: the warning is repeated for a new click, but not for each
	// frame of it.
	ASSERT_EQ(Lines.size(), 2u);
	EXPECT_EQ(Lines[0].Verbosity, ELogVerbosity::Warning);
	EXPECT_EQ(Lines[0].Category, "Editor");
	EXPECT_EQ(Lines[0].Message, "Cannot paint on this foliage type: the foliage instances are not valid base64 text. "
	                            "Use \"Remove all copies\" to start again.");
	EXPECT_FALSE(Overlay.bStroking);
	EXPECT_EQ(Session.Registry.Get<FFoliageComponent>(Type).Instances, "not base64!");
}

TEST_F(FoliageOverlayTest, WithNoGroundSwitchedOnNothingIsHitOrDrawn)
{
	Settings.bPaintOnLandscape = false;
	Settings.bPaintOnStaticMeshes = false;
	Imgui.Click(GroundPixel, Frame());
	EXPECT_FALSE(Overlay.bHasHit);
	EXPECT_FALSE(Overlay.bStroking);
	EXPECT_FALSE(DrawHasColour(PaintColour));

	// A visible model is ground of its own when static meshes are on; a hidden one is not.
	Settings.bPaintOnStaticMeshes = true;
	const TResult<FEntity> Block = Session.CreateWithComponents("Block", {"Transform", "Model"});
	ASSERT_TRUE(Block);
	// The scale is set before the next frame, so the ground is gathered with it. The cube's top at
	// 0.5 becomes 0.5 * 20 = 10.
	Session.Registry.Get<FTransformComponent>(Block.Value).Scale = glm::vec3(20.0f);
	Imgui.MoveMouse(GroundPixel);
	Imgui.RunFrame(Frame());
	ASSERT_TRUE(Overlay.bHasHit);
	EXPECT_NEAR(Overlay.HitPoint.y, 10.0f, 1e-3f) << "the top of the block";
	// Landscape painting is still off, so once the block is hidden there is nothing left to hit.
	ASSERT_TRUE(Session.SetField(Block.Value, "Model", "Visible", false, false));
	Imgui.RunFrame(Frame());
	EXPECT_FALSE(Overlay.bHasHit);
}

TEST_F(FoliageOverlayTest, ARefusedWriteIsReportedAndStopsTheStroke)
{
	// The session refuses every write of the copies from now on.
	for (const std::unique_ptr<FComponentInfo>& Info : Session.TypeRegistry.GetAll())
	{
		for (FFieldInfo& Field : Info->Fields)
		{
			if (Info->Name == "Foliage" && Field.Name == "Instances")
			{
				// This changes the type registry of this test's own session, so the other tests
				// keep the normal setter.
				Field.Set = [](void*, const FFieldValue&)
				{
					return false;
				};
			}
		}
	}
	FLogCapture Log;
	Imgui.MoveMouse(GroundPixel);
	Imgui.RunFrame(Frame());
	Imgui.SetMouseButton(0, true);
	Imgui.RunFrame(Frame());
	EXPECT_FALSE(Overlay.bStroking) << "the stroke cannot go on without storing what it paints";
	EXPECT_EQ(Session.History.GetCurrentGroup(), 0u);
	bool bReported = false;
	for (const FCapturedLine& Line : Log.Take())
	{
		// Searching backwards from position 0 can match only at the start, so this tests for a
		// prefix. The text after it may vary, and other lines may be in the log.
		bReported = bReported || Line.Message.rfind("The foliage stroke stopped: ", 0) == 0;
	}
	EXPECT_TRUE(bReported);
	// The button is still down, and six frames are enough for a held brush to apply again if the
	// stroke had survived.
	Imgui.RunFrames(6, Frame());
	EXPECT_FALSE(Overlay.bStroking) << "holding the button does not start another stroke";
	EXPECT_EQ(CountCopies(), 0u);
}

TEST_F(FoliageOverlayTest, TheGroundIsGatheredAgainOnlyWhenTheSceneChanges)
{
	const TResult<FEntity> Block = Session.CreateWithComponents("Block", {"Transform", "Model"});
	ASSERT_TRUE(Block);
	Session.Registry.Get<FModelComponent>(Block.Value).Asset = "Models/Block.glb";
	Session.Registry.Get<FTransformComponent>(Block.Value).Position = glm::vec3(30.0f, 0.0f, 0.0f);
	// The asset and position were written past the session, so it has to be told that the scene
	// changed.
	Session.MarkChanged();
	int BlockLookups = 0;
	// The wrapper needs its own copy of the old lookup. Calling Bounds from inside would call the
	// wrapper itself without end.
	const FModelBoundsLookup Cube = Bounds;
	Bounds = [&BlockLookups, Cube](std::string_view Asset, glm::vec3& OutMin, glm::vec3& OutMax)
	{
		// Only the block's own asset name is counted, so lookups for other models do not disturb
		// the result.
		BlockLookups += Asset == "Models/Block.glb" ? 1 : 0;
		return Cube(Asset, OutMin, OutMax);
	};
	// Hovering and a whole stroke over many frames measure the scene's models once.
	Imgui.MoveMouse(GroundPixel);
	Imgui.RunFrames(3, Frame());
	Imgui.Drag(GroundPixel, ImVec2(GroundPixel.x + 200.0f, GroundPixel.y), Frame(), 10);
	// Makes sure that copies were really written during the drag. Otherwise the single lookup
	// would not show that painting leaves the gathered ground in use.
	ASSERT_GT(CountCopies(), 0u);
	EXPECT_EQ(BlockLookups, 1);

	// The edit goes through the session, which marks the change itself. The block moves from X 30
	// to the origin, so its top lies at 0.5 under the mouse.
	ASSERT_TRUE(Session.SetField(Block.Value, "Transform", "Position", glm::vec3(0.0f, 0.0f, 0.0f), false));
	Imgui.MoveMouse(GroundPixel);
	Imgui.RunFrame(Frame());
	EXPECT_EQ(BlockLookups, 2) << "an edit elsewhere gathers the ground again";
	EXPECT_NEAR(Overlay.HitPoint.y, 0.5f, 1e-3f) << "the moved block is under the mouse now";
}
