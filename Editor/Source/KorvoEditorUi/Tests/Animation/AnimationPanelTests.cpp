/*
 * Drives the animation panel through simulated ImGui frames and checks what it draws, what it
 * writes to the animation component and what it leaves in the undo history. The fixture supplies
 * one Session, Renderer and Panel, which each test shares between its steps; Body(entity, seconds)
 * draws a frame of the panel and moves a running preview on by that many seconds. The preview
 * tests give the entity a component, let the panel settle, click a transport button and then run
 * timed frames, in that order. Other tests call the panel's own functions directly, such as
 * SnapTime and BuildRows.
 */
#include "KorvoEditorUi/Animation/AnimationPanel.h"

#include "AnimationPanelFixture.h"
#include "KorvoCore/SceneFile.h"
#include "KorvoTest/LogCapture.h"
#include "Support/ImguiQueries.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

using ::testing::HasSubstr;
using ::testing::Not;

namespace
{
// A failure is reported at the line inside this helper, so What has to tell which check of the
// test failed.
void ExpectNear(float Actual, float Expected, const char* What)
{
	EXPECT_NEAR(Actual, Expected, 1e-4f) << What;
}
} // namespace

// ---- What the panel says instead of a timeline

TEST_F(AnimationPanelFixture, SaysWhatTheShownEntityLacks)
{
	struct FCase
	{
		const char* Name;
		// Runs when the loop reaches the case, not when the table is built, so entities are made
		// one case after another.
		std::function<FEntity()> Arrange;
		// Each line is looked for as a substring, so the panel may draw other text around it.
		std::vector<std::string> Lines;
	};
	const std::vector<FCase> Cases = {
	    {"no entity", [] { return FEntity{}; }, {"Select an object with a model to see its animations."}},
	    {"entity without a model",
	     [this]
	     {
		     const TResult<FEntity> Made = Session.CreateWithComponents("Empty", {"Transform"});
		     return Made.Value;
	     },
	     {"Select an object with a model to see its animations."}},
	    {"model without clips",
	     [this] { return MakeModelEntity("Crate", "builtin:cube"); },
	     {"Crate", "This model has no animations yet. Use New Animation in the Animation Editor to make one."}},
	    {"one clip, no component",
	     [this] { return MakeModelEntity("Walker", LegsModel); },
	     {"Walker has 1 animation.", "Add an Animation component"}},
	    {"a blend space",
	     [this]
	     {
		     const FEntity Entity = MakeModelEntity("Blender", LegsModel);
		     // The component itself needs no clip of its own choosing here: a non-empty BlendSpace
		     // name is what brings up the blend space text.
		     AddAnimation(Entity).BlendSpace = "Mix";
		     return Entity;
	     },
	     {"Playing the blend space 'Mix'.", "Edit it in the Animation Editor (Window menu).", "Play a clip instead"}},
	    {"the rest pose",
	     [this]
	     {
		     const FEntity Entity = MakeModelEntity("Resting", LegsModel);
		     AddAnimation(Entity, "");
		     return Entity;
	     },
	     {"(rest pose)", "Choose a clip to preview it."}},
	};
	for (const FCase& Case : Cases)
	{
		const FEntity Entity = Case.Arrange();
		Imgui.RunFrames(2, Body(Entity));
		const std::string Text = TextOf(Body(Entity));
		for (const std::string& Line : Case.Lines)
		{
			EXPECT_THAT(Text, HasSubstr(Line)) << Case.Name;
		}
	}
}

// The model starts with one clip. A renamed copy of it makes two, and the sentence then takes the
// plural that the "Walker has 1 animation." case lacks.
TEST_F(AnimationPanelFixture, CountsTheModelsClipsWithAPluralFromTwo)
{
	std::vector<FAnimationClip> Clips = *Renderer->GetImportedClips(LegsIndex);
	Clips.push_back(Clips.front());
	Clips.back().Name = "Run";
	ASSERT_TRUE(Renderer->SetModelClips(LegsIndex, Clips));
	Imgui.RunFrames(2, Body(Legs));
	EXPECT_THAT(TextOf(Body(Legs)), HasSubstr("Legs has 2 animations."));
}

TEST_F(AnimationPanelFixture, AsksToStopTheGameWhilePlayingAndStopsThePreview)
{
	// The start time is not zero, so a time that was put back can be told from one that was merely
	// reset.
	AddAnimation(Legs, "Walk", 0.1f);
	Settle(Legs);
	Imgui.Click(TransportButton(0), Body(Legs));
	ASSERT_TRUE(Panel.bPreviewing);
	Imgui.RunFrames(2, Body(Legs, 0.2f));

	// Setting the flag directly leaves the scene as it is, so the panel itself has to notice the
	// game at its next draw and end the preview. By then the preview has moved the time from 0.1
	// to 0.5 (two frames of 0.2 s).
	Session.bPlaying = true;
	const std::string Text = TextOf(Body(Legs, 0.2f));
	// Cleared before the checks, so a failing one does not leave the session marked as playing.
	Session.bPlaying = false;
	EXPECT_THAT(Text, HasSubstr("Stop the game to edit animations."));
	EXPECT_THAT(Text, Not(HasSubstr("Loop")));
	EXPECT_FALSE(Panel.bPreviewing);
	ExpectNear(Animation(Legs).Time, 0.1f, "the preview put the time back");
}

TEST_F(AnimationPanelFixture, AddsTheAnimationComponentAsOneUndoStep)
{
	Settle(Legs);
	const std::uint64_t Steps = Session.History.GetUndoStepCount();
	// The button stands on the second row: one line of text below the top padding, then half a
	// frame height down to its middle, and 40 px in from the left padding.
	Imgui.Click(ImVec2(Padding().x + 40.0f, Padding().y + ImGui::GetTextLineHeightWithSpacing() + FrameHeight() * 0.5f),
	            Body(Legs));
	ASSERT_TRUE(Session.Registry.Has<FAnimationComponent>(Legs));
	EXPECT_EQ(Session.History.GetUndoStepCount(), Steps + 1);
}

// ---- Preview

TEST_F(AnimationPanelFixture, PausingKeepsTheTimeReachedAndUndoGoesBackToTheStart)
{
	AddAnimation(Legs, "Walk", 0.1f);
	Settle(Legs);
	// A click draws the body with no seconds given, so it adds no time: 0.1 plus twice 0.25 is
	// exactly the 0.6 expected below.
	Imgui.Click(TransportButton(0), Body(Legs));
	ASSERT_TRUE(Panel.bPreviewing);
	EXPECT_FALSE(Animation(Legs).bPlaying) << "the preview advances the time itself";
	Imgui.RunFrames(2, Body(Legs, 0.25f));
	ExpectNear(Animation(Legs).Time, 0.6f, "two frames of 0.25 s");
	EXPECT_FALSE(Session.IsDirty()) << "preview frames are not edits";

	// The same button starts and pauses, depending on whether a preview is running.
	Imgui.Click(TransportButton(0), Body(Legs));
	EXPECT_FALSE(Panel.bPreviewing);
	ExpectNear(Animation(Legs).Time, 0.6f, "paused where it was");
	EXPECT_FALSE(Animation(Legs).bPlaying);
	ASSERT_TRUE(Session.Undo().bOk);
	ExpectNear(Animation(Legs).Time, 0.1f, "undoing the pause");
}

TEST_F(AnimationPanelFixture, StopGoesToTheStartThroughTheSavedTime)
{
	AddAnimation(Legs, "Walk", 0.3f);
	Settle(Legs);
	Imgui.Click(TransportButton(0), Body(Legs));
	Imgui.RunFrames(2, Body(Legs, 0.1f));
	// Stopping at 0.5 s (0.3 plus twice 0.1) must first give back the held 0.3 and then record the
	// move to 0. Recording straight from the previewed time would make undo return to 0.5, a time
	// the user never set.
	Imgui.Click(TransportButton(1), Body(Legs));
	EXPECT_FALSE(Panel.bPreviewing);
	ExpectNear(Animation(Legs).Time, 0.0f, "stopped at the start");
	ASSERT_TRUE(Session.Undo().bOk);
	ExpectNear(Animation(Legs).Time, 0.3f, "the time before Play");
}

TEST_F(AnimationPanelFixture, PlayRestartsAFinishedClipOnlyWithoutLoop)
{
	struct FCase
	{
		bool bLoop;
		float Start;
		// The clip lasts one second. Without loop, a start at 1.0 or past it at 1.5 goes back to 0
		// and one frame gives 0.25. With loop, a start at 0.5 carries on to 0.75.
		float AfterOneFrame;
	};
	for (const FCase& Case : {FCase{false, 1.0f, 0.25f}, FCase{true, 0.5f, 0.75f}, FCase{false, 1.5f, 0.25f}})
	{
		ResetAnimation(Legs, "Walk", Case.Start, Case.bLoop);
		Settle(Legs);
		Imgui.Click(TransportButton(0), Body(Legs));
		Imgui.RunFrame(Body(Legs, 0.25f));
		ExpectNear(Animation(Legs).Time, Case.AfterOneFrame, Case.bLoop ? "looping" : "not looping");
		// Ends this case's preview, as the next click would otherwise pause it instead of starting
		// a new one.
		Panel.StopPreview(Session);
	}
}

TEST_F(AnimationPanelFixture, APreviewThatReachesTheEndPutsTheTimeBack)
{
	AddAnimation(Legs, "Walk", 0.5f, false);
	// Set to true because the preview holds this flag at false while it runs; only a true value
	// shows that the end of the clip restores the flag along with the time.
	Animation(Legs).bPlaying = true;
	Settle(Legs);
	Imgui.Click(TransportButton(0), Body(Legs));
	// From 0.5 s the second frame already reaches the end at 1.0, and the third makes sure that
	// the preview stays stopped and adds nothing more.
	Imgui.RunFrames(3, Body(Legs, 0.25f));
	EXPECT_FALSE(Panel.bPreviewing);
	ExpectNear(Animation(Legs).Time, 0.5f, "back to the time before Play");
	EXPECT_TRUE(Animation(Legs).bPlaying);
}

TEST_F(AnimationPanelFixture, ShowingAnotherEntityRestoresTheFirst)
{
	AddAnimation(Legs, "Walk", 0.2f);
	const FEntity Other = MakeModelEntity("Other", LegsModel);
	AddAnimation(Other, "Walk", 0.7f);
	Settle(Legs);
	Imgui.Click(TransportButton(0), Body(Legs));
	Imgui.RunFrames(2, Body(Legs, 0.1f));
	// One draw for another entity is enough to end the preview. The frame carries 0.1 s, so a
	// preview that wrongly moved over to Other would show up as 0.8 instead of 0.7.
	Imgui.RunFrame(Body(Other, 0.1f));
	EXPECT_FALSE(Panel.bPreviewing);
	ExpectNear(Animation(Legs).Time, 0.2f, "the first entity");
	ExpectNear(Animation(Other).Time, 0.7f, "the second entity is untouched");
}

// While a preview runs the component holds the previewed time, here 0.2 plus twice 0.3. Saving
// must write the 0.2 from before it and still leave 0.8 on screen.
TEST_F(AnimationPanelFixture, SavingDuringAPreviewStoresTheRealTime)
{
	AddAnimation(Legs, "Walk", 0.2f);
	Session.SetSavePath(Content.Get() / "Scene.kmap");
	Settle(Legs);
	Imgui.Click(TransportButton(0), Body(Legs));
	Imgui.RunFrames(2, Body(Legs, 0.3f));
	ASSERT_TRUE(Session.Save().bOk);
	ExpectNear(Animation(Legs).Time, 0.8f, "the preview goes on showing its time");
	EXPECT_TRUE(Panel.bPreviewing);

	// A second session reads the file, so the value checked cannot come from the memory of the
	// first one.
	FEditorSession Reloaded;
	ASSERT_TRUE(Reloaded.LoadScene(Content.Get() / "Scene.kmap").bOk);
	bool bFound = false;
	Reloaded.Registry.Each<FAnimationComponent>(
	    [&](FEntity, FAnimationComponent& Saved)
	    {
		    bFound = true;
		    EXPECT_NEAR(Saved.Time, 0.2f, 1e-5f) << "the file holds the time before the preview";
	    });
	// Without this the test would pass on a file with no animation component, since the check
	// inside Each would not run at all.
	EXPECT_TRUE(bFound);

	Panel.StopPreview(Session);
	// No field may stay held once the preview has ended.
	EXPECT_TRUE(Session.HeldFields.empty());
}

TEST_F(AnimationPanelFixture, PlayingDuringAPreviewComesBackToTheRealTime)
{
	AddAnimation(Legs, "Walk", 0.2f);
	Settle(Legs);
	Imgui.Click(TransportButton(0), Body(Legs));
	Imgui.RunFrames(2, Body(Legs, 0.3f));
	// The game starts with the preview still running, so the scene kept for StopPlay has to be the
	// one with 0.2 and not the previewed 0.8.
	ASSERT_TRUE(Session.StartPlay().bOk);
	Imgui.RunFrame(Body(Legs));
	EXPECT_FALSE(Panel.bPreviewing);
	ASSERT_TRUE(Session.StopPlay().bOk);
	int Count = 0;
	Session.Registry.Each<FAnimationComponent>(
	    [&](FEntity, FAnimationComponent& Restored)
	    {
		    ++Count;
		    EXPECT_NEAR(Restored.Time, 0.2f, 1e-5f) << "the scene as it was before the preview";
	    });
	// Looking the component up through Each does not depend on the Legs handle; the count shows
	// that the restored scene has it exactly once.
	EXPECT_EQ(Count, 1);
}

// ---- Transport fields and the ruler

TEST_F(AnimationPanelFixture, EachSpeedDragIsOneUndoStepInBothPanels)
{
	// The read-only pass comes first, because the edit model stays attached from the second pass
	// on.
	for (const bool bEditing : {false, true})
	{
		SCOPED_TRACE(bEditing ? "with an edit model" : "read-only");
		if (bEditing)
		{
			AttachEditModel();
		}
		ResetAnimation(Legs).Speed = 1.0f;
		Imgui.RunFrames(30, Body(Legs));
		const std::uint64_t Steps = Session.History.GetUndoStepCount();
		// The press lands 50 px inside the field, and both drags start from the same point, so
		// each changes the speed by its own distance: +100 px gives +1.0 and -50 px gives -0.5.
		const ImVec2 From(SpeedField().x + 50.0f, SpeedField().y);
		Imgui.Drag(From, ImVec2(From.x + 100.0f, From.y), Body(Legs), 5);
		ExpectNear(Animation(Legs).Speed, 2.0f, "dragged by 100 px at 0.01 per px");
		// Past the double-click time, which would turn the next press into typing.
		Imgui.RunFrames(30, Body(Legs));
		Imgui.Drag(From, ImVec2(From.x - 50.0f, From.y), Body(Legs), 5);
		ExpectNear(Animation(Legs).Speed, 1.5f, "the second drag");
		// Each drag spans several frames that change the value, yet it has to count as one step,
		// so two drags add two.
		EXPECT_EQ(Session.History.GetUndoStepCount(), Steps + 2);
		ASSERT_TRUE(Session.Undo().bOk);
		ExpectNear(Animation(Legs).Speed, 2.0f, "the second drag undone alone");
		ASSERT_TRUE(Session.Undo().bOk);
		ExpectNear(Animation(Legs).Speed, 1.0f, "the first drag undone");
	}
}

TEST_F(AnimationPanelFixture, ScrubbingIsAnUndoStepOnlyWithoutAnEditModel)
{
	AddAnimation(Legs);
	for (const bool bEditing : {false, true})
	{
		SCOPED_TRACE(bEditing ? "with an edit model" : "read-only");
		if (bEditing)
		{
			AttachEditModel();
		}
		// Written directly, past the undo history, so both passes start at 0 with no step added.
		Animation(Legs).Time = 0.0f;
		Settle(Legs);
		const std::uint64_t Steps = Session.History.GetUndoStepCount();
		const float Y = RulerTop() + 11.0f;
		// The press at 0.2 s and the release at 0.5 s are places on the ruler, turned into pixels
		// by KeyX; the time ends at the release point, not at 0.3, the distance dragged.
		Imgui.Drag(ImVec2(KeyX(0.2f), Y), ImVec2(KeyX(0.5f), Y), Body(Legs), 4);
		ExpectNear(Animation(Legs).Time, 0.5f, "the playhead follows the mouse");
		EXPECT_EQ(Session.History.GetUndoStepCount(), Steps + (bEditing ? 0 : 1));
	}
}

// At 30 frames a second, 0.51 s is frame 15.3 and becomes 15, or 0.5 s. Half a frame goes to 1 and
// minus half a frame to -1. At 10 frames a second, 0.26 s is frame 2.6 and becomes 0.3 s. With
// snapping off or a rate of 0 the time comes back unchanged.
TEST_F(AnimationPanelFixture, SnapRoundsToWholeFramesHalvesAwayFromZero)
{
	struct FCase
	{
		bool bSnap;
		float Fps;
		float Time;
		float Expected;
	};
	const float Nan = std::numeric_limits<float>::quiet_NaN();
	for (const FCase& Case : {FCase{true, 30.0f, 0.51f, 0.5f}, FCase{true, 30.0f, 0.5f / 30.0f, 1.0f / 30.0f},
	                          FCase{true, 30.0f, -0.5f / 30.0f, -1.0f / 30.0f}, FCase{false, 30.0f, 0.51f, 0.51f},
	                          FCase{true, 0.0f, 0.51f, 0.51f}, FCase{true, 10.0f, 0.26f, 0.3f}})
	{
		Panel.bSnap = Case.bSnap;
		Panel.FramesPerSecond = Case.Fps;
		EXPECT_FLOAT_EQ(Panel.SnapTime(Case.Time), Case.Expected) << Case.Time << " at " << Case.Fps;
	}
	Panel.bSnap = true;
	// NaN does not compare equal to itself, so it needs a check of its own outside the table.
	EXPECT_TRUE(std::isnan(Panel.SnapTime(Nan)));
}

// ---- Rows

TEST_F(AnimationPanelFixture, TheFilterIgnoresCaseAndKeepsTheEventsRow)
{
	AddAnimation(Legs);
	Settle(Legs);
	struct FCase
	{
		const char* Filter;
		std::vector<std::string> Labels;
	};
	// Reads the rows straight from BuildRows, so a filter takes effect here without a frame being
	// drawn after it.
	const auto LabelsOf = [this]()
	{
		std::vector<std::string> Labels;
		for (const FAnimationPanel::FRow& Row : Panel.BuildRows())
		{
			Labels.push_back(Row.Label);
		}
		return Labels;
	};
	for (const FCase& Case :
	     {FCase{"", {"Knee  Translation", "Knee  Rotation"}}, FCase{"ROT", {"Knee  Rotation"}}, FCase{"zzz", {}}})
	{
		CopyFilter(Case.Filter);
		EXPECT_EQ(LabelsOf(), Case.Labels) << "read-only, filter '" << Case.Filter << "'";
	}
	CopyFilter("zzz");
	EXPECT_THAT(TextOf(Body(Legs)), HasSubstr("No track matches the filter."));

	// With an edit model the list gains an events row, which stays whatever the filter says, and a
	// row for each curve, which is filtered by its label like the channels.
	AttachEditModel();
	ASSERT_TRUE(EditModel.AddCurve(0, "Blink").bOk);
	Imgui.RunFrame(Body(Legs));
	for (const FCase& Case :
	     {FCase{"", {"Events", "Knee  Translation", "Knee  Rotation", "Curve: Blink"}},
	      FCase{"BLINK", {"Events", "Curve: Blink"}}, FCase{"knee", {"Events", "Knee  Translation", "Knee  Rotation"}}})
	{
		CopyFilter(Case.Filter);
		EXPECT_EQ(LabelsOf(), Case.Labels) << "editing, filter '" << Case.Filter << "'";
	}
	// The same filter that gave "No track matches the filter." in read-only mode leads to another
	// text while editing.
	CopyFilter("zzz");
	EXPECT_THAT(TextOf(Body(Legs)),
	            HasSubstr("This animation has no keys yet. Edit a node's position, rotation or scale to add some."));
}

// The window changes the model's clips only while the strip is hidden, and the owner stops the
// strip's preview every hidden frame: the strip then lists the clip's tracks as they are now.
TEST_F(AnimationPanelFixture, TheTracksAreFetchedAgainAfterThePanelWasHidden)
{
	AddAnimation(Legs);
	Settle(Legs);
	ASSERT_EQ(Panel.Tracks.size(), 2u);
	std::vector<FAnimationClip> Clips = *Renderer->GetImportedClips(LegsIndex);
	// Takes one of the clip's two channels away while the model and the clip's name stay the same,
	// so nothing the panel compares has changed.
	Clips.front().Channels.pop_back();
	ASSERT_TRUE(Renderer->SetModelClips(LegsIndex, Clips));
	Imgui.RunFrame(Body(Legs));
	EXPECT_EQ(Panel.Tracks.size(), 2u) << "the same model and clip keep the cached tracks";
	// Stopping the preview also drops the cached tracks, even though none was running, and the
	// next frame fetches the single remaining one.
	Panel.StopPreview(Session);
	Imgui.RunFrame(Body(Legs));
	EXPECT_EQ(Panel.Tracks.size(), 1u);
}

TEST_F(AnimationPanelFixture, SelectedNodeOnlyKeepsThatNodesChannelsWithTheEventsAndCurves)
{
	AddAnimation(Legs);
	AttachEditModel();
	ASSERT_TRUE(EditModel.AddCurve(0, "Blink").bOk);
	Settle(Legs);
	// Node 1 has no channels in this clip, so what remains are the rows that belong to no node:
	// the events and the curve.
	Panel.SelectedNode = 1;
	Panel.bSelectedNodeOnly = true;
	std::vector<std::int32_t> Ids;
	for (const FAnimationPanel::FRow& Row : Panel.BuildRows())
	{
		Ids.push_back(Row.Id);
	}
	EXPECT_EQ(Ids, (std::vector<std::int32_t>{EventsRowId, FirstCurveRowId})) << "the knee is node 2";
	Panel.SelectedNode = 2;
	const std::vector<FAnimationPanel::FRow> Rows = Panel.BuildRows();
	// The events row, the knee's translation and rotation, and the curve. Row 1 is therefore the
	// translation, whose key times are checked below.
	ASSERT_EQ(Rows.size(), 4u);
	EXPECT_TRUE(Rows[1].bHighlighted);
	EXPECT_EQ(Rows[1].Times, (std::vector<float>{0.0f, 0.5f, 1.0f}));
}

TEST_F(AnimationPanelFixture, ANarrowTimelineStillDrawsItsKeysOverFiftyPixels)
{
	AddAnimation(Legs);
	const auto Narrow = [this]()
	{
		ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
		// At 120 px the window is narrower than the 190 px that come before the timeline, so no
		// width is left over and the minimum of 50 px applies.
		ImGui::SetNextWindowSize(ImVec2(120.0f, 300.0f));
		ImGui::Begin("Narrow", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoSavedSettings);
		Panel.DrawBody(Session, *Renderer, Legs, 0.0f);
		ImGui::End();
	};
	Imgui.RunFrames(3, Narrow);
	ImGuiWindow* Tracks = nullptr;
	for (ImGuiWindow* Window : GImGui->Windows)
	{
		// ImGui names a child window after its parent, followed by its own name and an id, so only
		// the start of the name can be compared.
		if (std::string_view(Window->Name).starts_with("Narrow/##tracks"))
		{
			Tracks = Window;
		}
	}
	ASSERT_NE(Tracks, nullptr);
	const float Left = Tracks->Pos.x + 190.0f;
	// The limits start inverted, so if no vertex has the key colour both checks below fail.
	float MinX = 1e9f;
	float MaxX = -1e9f;
	for (const ImDrawVert& Vertex : Tracks->DrawList->VtxBuffer)
	{
		if (Vertex.col == IM_COL32(240, 190, 70, 255))
		{
			MinX = std::min(MinX, Vertex.pos.x);
			MaxX = std::max(MaxX, Vertex.pos.x);
		}
	}
	// A key reaches 4 px to either side of its time, so the keys at 0 s and at the end span from 4
	// px before the timeline to 4 px after its 50.
	EXPECT_NEAR(MinX, Left - 4.0f, 1.0f) << "a key at 0 s";
	EXPECT_NEAR(MaxX, Left + 50.0f + 4.0f, 1.0f) << "a key at the end, 50 px on";
}

// ---- The viewport strip and the blend-space transport

TEST_F(AnimationPanelFixture, TheStripDocksToTheBottomOfTheViewportImage)
{
	AddAnimation(Legs);
	Session.Selection.SelectOnly(Legs);
	struct FCase
	{
		ImVec2 Pos;
		ImVec2 Size;
		ImVec2 WindowPos;
		ImVec2 WindowSize;
	};
	// The strip keeps 12 px from the image's edges and is 300 px high. In the first case x is 100
	// + 12, the width 800 - 24 and y 50 + 600 - 12 - 300 = 338. In the second the width stops at a
	// minimum of 320, and y, which would be -212, is held at the top margin of 12.
	for (const FCase& Case : {FCase{{100.0f, 50.0f}, {800.0f, 600.0f}, {112.0f, 338.0f}, {776.0f, 300.0f}},
	                          FCase{{0.0f, 0.0f}, {200.0f, 100.0f}, {12.0f, 12.0f}, {320.0f, 300.0f}}})
	{
		Imgui.RunFrames(2, [&] { Panel.Draw(Session, *Renderer, Case.Pos, Case.Size, 0.0f); });
		const ImGuiWindow* Strip = Imgui.FindWindow("##animationtimeline");
		ASSERT_NE(Strip, nullptr);
		EXPECT_FLOAT_EQ(Strip->Pos.x, Case.WindowPos.x);
		EXPECT_FLOAT_EQ(Strip->Pos.y, Case.WindowPos.y);
		EXPECT_FLOAT_EQ(Strip->Size.x, Case.WindowSize.x);
		EXPECT_FLOAT_EQ(Strip->Size.y, Case.WindowSize.y);
	}
	EXPECT_EQ(Panel.Tracks.size(), 2u) << "the strip shows the selected entity's tracks";
}

TEST_F(AnimationPanelFixture, TheBlendSpaceTransportHasOnlyThePlayControls)
{
	AddAnimation(Legs);
	// An edit model and a selected node are in place, so the controls missing below are not
	// missing for want of either.
	AttachEditModel();
	Panel.SelectedNode = 1;
	const auto Blend = [this]()
	{
		BeginHost();
		Panel.DrawBlendPreview(Session, Legs, "Mix", 2.0f, 0.0f);
		EndHost();
	};
	Imgui.RunFrames(2, Blend);
	const std::string Text = TextOf(Blend);
	for (const char* Shown : {"Loop", "Speed", "Blend", "0.00 s / 2.00 s"})
	{
		EXPECT_THAT(Text, HasSubstr(Shown));
	}
	for (const char* Hidden : {"Selected node only", "Snap", "New curve...", "Clip"})
	{
		EXPECT_THAT(Text, Not(HasSubstr(Hidden)));
	}
	// The flag must be off after the call, or the next ordinary draw of the panel would lose its
	// rows.
	EXPECT_FALSE(Panel.bTransportOnly);
}
