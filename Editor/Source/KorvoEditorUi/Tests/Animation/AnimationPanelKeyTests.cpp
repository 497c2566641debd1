/*
 * Drives the animation panel with simulated mouse and keyboard input, then checks the edit model,
 * the panel's selection and the drawn or logged text. The fixture puts Walk on an entity, attaches
 * the edit model and draws until the layout settles; tests turn rows and times into screen points
 * and send input there. Clip edits are counted in EditModel.UndoStack, apart from the session's
 * scene history. Screen points are read from the drawn tracks window, so changes made directly on
 * the model are followed by Settle before the next click.
 */
#include "KorvoEditorUi/Animation/AnimationPanel.h"

#include "AnimationPanelFixture.h"
#include "KorvoAssets/AnimationCurve.h"
#include "KorvoTest/LogCapture.h"

#include <GLFW/glfw3.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace
{
// Rows while editing Walk: the events row, then the knee's translation and rotation, then curves.
constexpr int EventsRow = 0;
constexpr int TranslationRow = 1;
// Holds only while the knee has both channels: once the translation track is removed, the first
// curve moves up to row 2.
constexpr int CurveRow = 3;
// A node index, not a screen row. Panel.SelectedRow holds this value for both knee channels, and
// SelectedPath tells them apart.
constexpr int KneeNode = 2;

// The reference points into the model's clip vector, so call this again after an edit that may add
// clips instead of keeping the result.
const FAnimationClip& Walk(const FAnimationEditModel& Model)
{
	return Model.Clips[0];
}
} // namespace

class AnimationPanelKeyFixture : public AnimationPanelFixture
{
protected:
	void SetUp() override
	{
		AnimationPanelFixture::SetUp();
		// A skip or fatal failure in the base SetUp only returns from that function. Without this
		// check AttachEditModel would go on to dereference a null Renderer.
		if (IsSkipped() || HasFatalFailure())
		{
			return;
		}
		AddAnimation(Legs);
		AttachEditModel();
		// Has to come last: KeyX and RowY read the tracks window, and until a frame has drawn it
		// they fall back to a width and top of 0.
		Settle(Legs);
	}

	const std::vector<float>& TranslationTimes() const
	{
		// FindChannel's result is dereferenced unchecked, so the translation track must still
		// exist when this is called.
		return EditModel.FindChannel(0, KneeNode, EAnimationPath::Translation)->Times;
	}

	// A curve "Blink" on Walk with keys (time, value).
	void AddBlink(const std::vector<std::pair<float, float>>& Keys)
	{
		const TResult<int> Curve = EditModel.AddCurve(0, "Blink");
		ASSERT_TRUE(Curve.bOk) << Curve.Error;
		FAnimationCurve& Blink = EditModel.Clips[0].Curves[static_cast<std::size_t>(Curve.Value)];
		// Replaces whatever keys AddCurve created, so the curve holds exactly the given ones. They
		// are stored in the order passed, without sorting or snapping.
		Blink.Keys.clear();
		for (const auto& [Time, Value] : Keys)
		{
			Blink.Keys.push_back(FCurveKey{Time, Value, ECurveInterpolation::Linear});
		}
		// Drops the step AddCurve recorded, so a test that counts undo steps starts from zero.
		EditModel.UndoStack.clear();
		Settle(Legs);
	}

	// With the 1024 px timeline starting at x = 198, a key at 0.5 s lies at x = 710. Rows are 18
	// px high and the point is at their middle, so row 1 is 27 px below the top of the tracks.
	// KeyX assumes a duration of one second, which is Walk's length.
	ImVec2 Key(int Row, float Time) const { return ImVec2(KeyX(Time), RowY(Row)); }
};

// ---- Selecting and dragging keys

TEST_F(AnimationPanelKeyFixture, ClickingAKeySelectsItAndMovesThePlayheadWithoutAnUndoStep)
{
	// Kept for comparison instead of expecting zero, because the fixture's own entity creation may
	// already have recorded steps.
	const std::uint64_t Steps = Session.History.GetUndoStepCount();
	Imgui.Click(Key(TranslationRow, 0.5f), Body(Legs));
	EXPECT_EQ(Panel.SelectedRow, KneeNode);
	EXPECT_EQ(Panel.SelectedPath, EAnimationPath::Translation);
	EXPECT_EQ(Panel.SelectedKey, 1);
	EXPECT_EQ(Panel.ClickedNode, KneeNode);
	EXPECT_FLOAT_EQ(Animation(Legs).Time, 0.5f);
	EXPECT_EQ(Session.History.GetUndoStepCount(), Steps) << "the window's playhead is not a scene edit";
	EXPECT_TRUE(EditModel.UndoStack.empty());
}

// The drag passes 0.5 s on a whole frame, where the neighbour lies: the neighbour stays.
TEST_F(AnimationPanelKeyFixture, DraggingAKeyPastItsNeighbourIsOneSnappedUndoStep)
{
	Imgui.Drag(Key(TranslationRow, 0.0f), Key(TranslationRow, 0.74f), Body(Legs), 6);
	EXPECT_EQ(Panel.SelectedKey, 1) << "the key moved past the one at 0.5 s";
	ASSERT_EQ(TranslationTimes().size(), 3u);
	EXPECT_FLOAT_EQ(TranslationTimes()[0], 0.5f);
	EXPECT_NEAR(TranslationTimes()[1] * 30.0f, std::round(TranslationTimes()[1] * 30.0f), 1e-3f) << "a whole frame";
	// 0.74 s is frame 22.2 at 30 frames per second, which snaps to frame 22, or 0.7333 s. The
	// tolerance is less than a frame, so frames 21 (0.7 s) and 23 (0.7667 s) would both fail.
	EXPECT_NEAR(TranslationTimes()[1], 0.7333f, 0.02f);
	EXPECT_EQ(EditModel.UndoStack.size(), 1u);
	EXPECT_FALSE(Panel.bKeyDragging);

	ASSERT_TRUE(EditModel.Undo().bOk);
	EXPECT_EQ(TranslationTimes(), (std::vector<float>{0.0f, 0.5f, 1.0f}));
}

TEST_F(AnimationPanelKeyFixture, TwoDragsOfOneKeyAreTwoUndoSteps)
{
	Imgui.Drag(Key(TranslationRow, 0.5f), Key(TranslationRow, 0.6f), Body(Legs), 4);
	// The second drag has to grab the key where the first left it. Undoing once must then give 0.6
	// s; a merged step would go back to 0.5 s.
	Imgui.Drag(Key(TranslationRow, 0.6f), Key(TranslationRow, 0.7f), Body(Legs), 4);
	EXPECT_EQ(EditModel.UndoStack.size(), 2u);
	ASSERT_TRUE(EditModel.Undo().bOk);
	EXPECT_NEAR(TranslationTimes()[1], 0.6f, 1e-4f);
}

TEST_F(AnimationPanelKeyFixture, TheLaterOfTwoEquallyNearKeysIsPicked)
{
	// The pixel positions below are fractions of 1024, so any other width would break the tie
	// between the two keys.
	ASSERT_FLOAT_EQ(TimelineWidth(), 1024.0f);
	// ImGui keeps the mouse on whole pixels: keys at 200.5 and 205.5 px put it between them at 203.
	const float First = 200.5f / 1024.0f;
	const float Second = 205.5f / 1024.0f;
	ASSERT_TRUE(EditModel.SetKey(0, KneeNode, EAnimationPath::Translation, First, glm::vec4(0.0f), false).bOk);
	ASSERT_TRUE(EditModel.SetKey(0, KneeNode, EAnimationPath::Translation, Second, glm::vec4(0.0f), false).bOk);
	Settle(Legs);
	Imgui.Click(ImVec2(KeyX(First) + 2.5f, RowY(TranslationRow)), Body(Legs));
	// Confirms that the mouse kept the exact midpoint, x = 198 + 203 = 401, which is 2.5 px from
	// both keys. Had it been rounded, one key would be nearer and the result would say nothing
	// about ties.
	ASSERT_FLOAT_EQ(Imgui.GetIo().MousePos.x, KeyX(First) + 2.5f);
	EXPECT_EQ(Panel.SelectedKey, 2) << "keys at 0 s, 200 px, 205 px, 0.5 s and 1 s";
}

TEST_F(AnimationPanelKeyFixture, ARowReachesSixPixelsLeftOfTheTimeline)
{
	struct FCase
	{
		float Left;
		std::int32_t Key;
	};
	// The timeline starts at x = 198, where the key at 0 s lies: a click at 192 still picks it,
	// one at 191 picks nothing. The selection is reset for each case so that the miss can't
	// inherit the hit's result.
	for (const FCase& Case : {FCase{6.0f, 0}, FCase{7.0f, -1}})
	{
		Panel.SelectedRow = -1;
		Panel.SelectedKey = -1;
		Imgui.Click(ImVec2(LabelX() - Case.Left, RowY(TranslationRow)), Body(Legs));
		EXPECT_EQ(Panel.SelectedKey, Case.Key) << Case.Left << " px left";
		EXPECT_EQ(Panel.SelectedRow, Case.Key < 0 ? -1 : KneeNode) << Case.Left << " px left";
	}
}

TEST_F(AnimationPanelKeyFixture, DeleteRemovesTheSelectedKeyButNotWhileTyping)
{
	Imgui.Click(Key(TranslationRow, 1.0f), Body(Legs));
	ASSERT_EQ(Panel.SelectedKey, 2);

	// The filter follows the time readout, so its position depends on that text. The click above
	// moved the playhead to the end, hence "1.00 s" instead of the default readout.
	const ImVec2 FilterField(TransportItemLeft(6, "1.00 s / 1.00 s") + 20.0f, TransportRowY());
	Imgui.Click(FilterField, Body(Legs));
	Imgui.RunFrame(Body(Legs));
	ASSERT_TRUE(Imgui.GetIo().WantTextInput) << "the filter field has the keyboard";
	// Selects the key again by hand, so that Delete has a target and only the keyboard focus in
	// the filter can protect it.
	Panel.SelectedRow = KneeNode;
	Panel.SelectedPath = EAnimationPath::Translation;
	Panel.SelectedKey = 2;
	Imgui.TapKey(GLFW_KEY_DELETE, Body(Legs));
	EXPECT_EQ(TranslationTimes().size(), 3u) << "typing keeps the key";

	// Clicking in the tracks takes the keyboard from the filter field, after which Backspace
	// deletes just as Delete does.
	Imgui.Click(Key(TranslationRow, 1.0f), Body(Legs));
	Imgui.TapKey(GLFW_KEY_BACKSPACE, Body(Legs));
	EXPECT_EQ(TranslationTimes(), (std::vector<float>{0.0f, 0.5f}));
	EXPECT_EQ(Panel.SelectedKey, -1);
}

TEST_F(AnimationPanelKeyFixture, DoubleClickingAChannelRowKeysThePoseWhereItIs)
{
	// 0.3 s is a whole frame, so the snapped key lands there.
	const FDecomposedTransform Before = EditModel.EvaluateNode(0, KneeNode, 0.3f);
	Imgui.DoubleClick(Key(TranslationRow, 0.3f), Body(Legs));
	ASSERT_EQ(TranslationTimes().size(), 4u);
	EXPECT_FLOAT_EQ(TranslationTimes()[1], 0.3f);
	// Samples the same time as before the double click: the added key must hold the pose the clip
	// already had there, so the motion at that point doesn't change.
	const FDecomposedTransform After = EditModel.EvaluateNode(0, KneeNode, 0.3f);
	EXPECT_NEAR(After.Translation.x, Before.Translation.x, 1e-5f);
	EXPECT_NEAR(After.Translation.y, Before.Translation.y, 1e-5f);
	EXPECT_NEAR(After.Translation.z, Before.Translation.z, 1e-5f);
}

// ---- Events

TEST_F(AnimationPanelKeyFixture, DoubleClickingTheEventsRowAddsAnEventAndAsksItsName)
{
	Imgui.DoubleClick(Key(EventsRow, 0.4f), Body(Legs));
	ASSERT_EQ(Walk(EditModel).Notifies.size(), 1u);
	EXPECT_EQ(Walk(EditModel).Notifies[0].Name, "Event");
	Imgui.RunFrames(2, Body(Legs));
	EXPECT_THAT(TextOf(Body(Legs)), HasSubstr("Name of the event"));

	// Selects the whole proposed name, so the typed text replaces "Event" instead of being added
	// to it.
	Imgui.SetModifiers(true, false);
	Imgui.TapKey(GLFW_KEY_A, Body(Legs));
	Imgui.SetModifiers(false, false);
	Imgui.TypeText("Footstep", Body(Legs));
	Imgui.TapKey(GLFW_KEY_ENTER, Body(Legs));
	Imgui.RunFrame(Body(Legs));
	EXPECT_EQ(Walk(EditModel).Notifies[0].Name, "Footstep");
	// 0.4 s is frame 12; the tolerance is half a frame.
	EXPECT_NEAR(Walk(EditModel).Notifies[0].Time, 0.4f, 1.0f / 60.0f);
	EXPECT_EQ(Panel.SelectedRow, EventsRowId);
	EXPECT_EQ(Panel.SelectedKey, 0);
	EXPECT_THAT(TextOf(Body(Legs)), Not(HasSubstr("Name of the event"))) << "the dialog closed";
}

TEST_F(AnimationPanelKeyFixture, TheEventDialogKeepsItsErrorUnderTheField)
{
	ASSERT_TRUE(EditModel.AddNotify(0, 0.5f, "Step").bOk);
	Settle(Legs);
	Imgui.DoubleClick(Key(EventsRow, 0.2f), Body(Legs));
	Imgui.RunFrames(2, Body(Legs));
	Imgui.SetModifiers(true, false);
	Imgui.TapKey(GLFW_KEY_A, Body(Legs));
	Imgui.SetModifiers(false, false);
	// Backspace also deletes the selected key in the panel. Here it must only empty the field, so
	// that Enter submits an empty name and the dialog stays open with an error.
	Imgui.TapKey(GLFW_KEY_BACKSPACE, Body(Legs));
	Imgui.TapKey(GLFW_KEY_ENTER, Body(Legs));
	ASSERT_FALSE(Panel.EventDialogError.empty());
	const std::string Text = TextOf(Body(Legs));
	EXPECT_THAT(Text, HasSubstr("Name of the event"));
	EXPECT_THAT(Text, HasSubstr(Panel.EventDialogError));
	EXPECT_EQ(Walk(EditModel).Notifies.size(), 2u) << "Backspace in the dialog removes no event";
}

TEST_F(AnimationPanelKeyFixture, AnEventDragsAndDeletesFromTheMenu)
{
	ASSERT_TRUE(EditModel.AddNotify(0, 0.2f, "Step").bOk);
	// Without this, the step from AddNotify would be counted together with the drag's.
	EditModel.UndoStack.clear();
	Settle(Legs);
	Imgui.Drag(Key(EventsRow, 0.2f), Key(EventsRow, 0.6f), Body(Legs), 4);
	EXPECT_NEAR(Walk(EditModel).Notifies[0].Time, 0.6f, 1e-4f);
	EXPECT_EQ(EditModel.UndoStack.size(), 1u);

	Imgui.Click(Key(EventsRow, 0.6f), Body(Legs), 1);
	const std::string Menu = TextOf(Body(Legs));
	EXPECT_THAT(Menu, HasSubstr("Event 'Step' at 0.60 s"));
	EXPECT_THAT(Menu, HasSubstr("Go to event"));
	EXPECT_THAT(Menu, HasSubstr("Rename..."));
	const ImGuiWindow* Popup = GImGui->OpenPopupStack.back().Window;
	ASSERT_NE(Popup, nullptr);
	const float Line = ImGui::GetTextLineHeightWithSpacing();
	// Header, Go to event and Rename... take three lines, so three line heights plus 6 px lands
	// inside the fourth, Delete event. Adding an item above it means changing this offset.
	Imgui.Click(ImVec2(Popup->Pos.x + 20.0f, Popup->Pos.y + Padding().y + 3.0f * Line + 6.0f), Body(Legs));
	EXPECT_TRUE(Walk(EditModel).Notifies.empty()) << "Delete event";
	EXPECT_EQ(Panel.SelectedKey, -1);
}

// ---- Curves

TEST_F(AnimationPanelKeyFixture, TheLastKeyOfACurveCannotBeDeleted)
{
	AddBlink({{0.5f, 1.0f}});
	// Created before the key press so that it catches the refusal; ElementsAre then demands that
	// this is the only message.
	FLogCapture Log;
	Imgui.Click(Key(CurveRow, 0.5f), Body(Legs));
	ASSERT_EQ(Panel.SelectedRow, FirstCurveRowId);
	ASSERT_EQ(Panel.SelectedKey, 0);
	Imgui.TapKey(GLFW_KEY_DELETE, Body(Legs));
	EXPECT_EQ(Walk(EditModel).Curves[0].Keys.size(), 1u);
	EXPECT_THAT(Log.TakeMessages(),
	            ElementsAre("Could not remove the key: A curve needs at least one key: delete the curve instead"));
}

TEST_F(AnimationPanelKeyFixture, ACurveOfEqualValuesGraphsAWidenedRange)
{
	AddBlink({{0.0f, 3.0f}, {0.5f, 3.0f}, {1.0f, 3.0f}});
	Imgui.Click(Key(CurveRow, 0.5f), Body(Legs));
	Imgui.RunFrames(2, Body(Legs));
	ASSERT_THAT(TextOf(Body(Legs)), HasSubstr("Curve 'Blink'"));

	// The graph's plot band runs from 8 to 112 px below its top; value 3 lies at its middle.
	const ImGuiWindow* Tracks = TracksWindow();
	ASSERT_NE(Tracks, nullptr);
	// The graph starts below the tracks, after a gap, one row a frame high and another gap. It is
	// measured once the graph is showing, so the tracks window has the size that goes with it.
	const float GraphTop = Tracks->Pos.y + Tracks->Size.y + Spacing().y + FrameHeight() + Spacing().y;
	Imgui.SetMouseButton(0, true);
	Imgui.MoveMouse(ImVec2(KeyX(0.5f), GraphTop + 60.0f));
	Imgui.RunFrame(Body(Legs));
	Imgui.SetMouseButton(0, false);
	Imgui.RunFrame(Body(Legs));
	// Equal values leave a range of zero height to scale by. The expected one is 3 plus and minus
	// 0.5, then 15% of that span on each side: 2.5 - 0.15 = 2.35 and 3.5 + 0.15 = 3.65.
	EXPECT_NEAR(Panel.GraphRange.first, 2.35f, 1e-4f);
	EXPECT_NEAR(Panel.GraphRange.second, 3.65f, 1e-4f);
	EXPECT_EQ(Panel.SelectedKey, 1);
}

TEST_F(AnimationPanelKeyFixture, DraggingAGraphKeyChangesItsValueAsOneUndoStep)
{
	AddBlink({{0.0f, 0.0f}, {1.0f, 1.0f}});
	Imgui.Click(Key(CurveRow, 1.0f), Body(Legs));
	Imgui.RunFrames(2, Body(Legs));
	const ImGuiWindow* Tracks = TracksWindow();
	ASSERT_NE(Tracks, nullptr);
	const float GraphTop = Tracks->Pos.y + Tracks->Size.y + Spacing().y + FrameHeight() + Spacing().y;
	// Range -0.15 .. 1.15 over 104 px: value 1 is 8 + 0.15 / 1.3 * 104 = 20 px down.
	const ImVec2 From(KeyX(1.0f), GraphTop + 20.0f);
	// 40 px down is 40 / 104 * 1.3 = 0.5, which takes the value from 1 to 0.5. This holds only
	// while the range stays as it was at the press; refitting it to the falling maximum during the
	// drag would give another value.
	Imgui.Drag(From, ImVec2(From.x, From.y + 40.0f), Body(Legs), 4);
	EXPECT_NEAR(Walk(EditModel).Curves[0].Keys[1].Value, 0.5f, 1e-3f);
	EXPECT_FLOAT_EQ(Walk(EditModel).Curves[0].Keys[1].Time, 1.0f);
	EXPECT_EQ(EditModel.UndoStack.size(), 1u);
}

TEST_F(AnimationPanelKeyFixture, ChangingTheClipClearsACurveSelectionAndHidesTheGraph)
{
	AddBlink({{0.5f, 1.0f}});
	// The renderer and the edit model keep separate clip lists, so "Run" is added to both before
	// the entity switches to it. Blink exists only in the edit model.
	std::vector<FAnimationClip> Clips = *Renderer->GetImportedClips(LegsIndex);
	Clips.push_back(Clips.front());
	Clips.back().Name = "Run";
	ASSERT_TRUE(Renderer->SetModelClips(LegsIndex, Clips));
	ASSERT_TRUE(EditModel.DuplicateClip(0, "Run").bOk);
	Settle(Legs);
	Imgui.Click(Key(CurveRow, 0.5f), Body(Legs));
	Imgui.RunFrame(Body(Legs));
	ASSERT_THAT(TextOf(Body(Legs)), HasSubstr("Curve 'Blink'"));

	// Set on the component, not through the panel, so the panel has to notice the change itself
	// while drawing.
	Animation(Legs).Clip = "Run";
	Imgui.RunFrames(2, Body(Legs));
	EXPECT_EQ(Panel.SelectedRow, -1);
	EXPECT_EQ(Panel.SelectedKey, -1);
	EXPECT_THAT(TextOf(Body(Legs)), Not(HasSubstr("Curve 'Blink'")));
}

TEST_F(AnimationPanelKeyFixture, NewCurveProposesAFreeNameAndSelectsTheNewCurve)
{
	AddBlink({{0.5f, 1.0f}});
	// Together with "Curve2" below this takes the first two names, which leaves "Curve3" as the
	// free one.
	EditModel.Clips[0].Curves[0].Name = "Curve";
	ASSERT_TRUE(EditModel.AddCurve(0, "Curve2").bOk);
	Settle(Legs);
	Imgui.Click(ImVec2(TransportItemLeft(8) + 10.0f, TransportRowY()), Body(Legs));
	EXPECT_STREQ(Panel.CurveName, "Curve3");
	Imgui.RunFrames(2, Body(Legs));
	EXPECT_THAT(TextOf(Body(Legs)), HasSubstr("Name of the new curve"));
	Imgui.TapKey(GLFW_KEY_ENTER, Body(Legs));
	ASSERT_EQ(Walk(EditModel).Curves.size(), 3u);
	EXPECT_EQ(Walk(EditModel).Curves[2].Name, "Curve3");
	// Curve row ids count downwards from FirstCurveRowId, so the curve at index 2 has that id
	// minus 2.
	EXPECT_EQ(Panel.SelectedRow, FirstCurveRowId - 2);
	EXPECT_EQ(Panel.SelectedKey, 0);
}

// ---- The track menu

TEST_F(AnimationPanelKeyFixture, TheTrackMenuOffersWhatTheRowAndKeyAllow)
{
	AddBlink({{0.5f, 1.0f}});
	struct FCase
	{
		const char* Name;
		ImVec2 At;
		std::vector<std::string> Items;
	};
	const std::vector<FCase> Cases = {
	    {"a channel key",
	     Key(TranslationRow, 0.5f),
	     {"Key at 0.50 s", "Go to key", "Copy to the playhead", "Delete key", "Smooth (linear)", "Hold (step)",
	      "Delete track"}},
	    {"a channel row", Key(TranslationRow, 0.25f), {"Add key here", "Smooth (linear)", "Delete track"}},
	    {"a curve key",
	     Key(CurveRow, 0.5f),
	     {"Key at 0.50 s, value 1", "Go to key", "Copy to the playhead", "Linear", "Hold (step)", "Smooth",
	      "Delete key", "Rename curve...", "Delete curve"}},
	    {"a curve row", Key(CurveRow, 0.25f), {"Add key here", "Rename curve...", "Delete curve"}},
	    {"the events row", Key(EventsRow, 0.25f), {"Add event here"}},
	};
	for (const FCase& Case : Cases)
	{
		Imgui.Click(Case.At, Body(Legs), 1);
		const std::string Menu = TextOf(Body(Legs));
		for (const std::string& Item : Case.Items)
		{
			EXPECT_THAT(Menu, HasSubstr(Item)) << Case.Name;
		}
		// Closes the menu without choosing anything, so the model stays the same and the points
		// computed before the loop still fit the next case.
		Imgui.TapKey(GLFW_KEY_ESCAPE, Body(Legs));
		Imgui.RunFrames(30, Body(Legs));
	}
}

TEST_F(AnimationPanelKeyFixture, TheTrackMenuSaysWhenItsRowIsGone)
{
	AddBlink({{0.5f, 1.0f}});
	struct FCase
	{
		ImVec2 At;
		std::function<void()> Remove;
		const char* Line;
	};
	// The order matters: the first case removes the translation track, which moves the curve from
	// row 3 to row 2, hence CurveRow - 1 in the second.
	const std::vector<FCase> Cases = {
	    {Key(TranslationRow, 0.5f), [this] { EditModel.RemoveChannel(0, KneeNode, EAnimationPath::Translation); },
	     "The track is gone."},
	    {Key(CurveRow - 1, 0.5f), [this] { EditModel.RemoveCurve(0, 0); }, "The curve is gone."},
	};
	for (const FCase& Case : Cases)
	{
		Imgui.Click(Case.At, Body(Legs), 1);
		// The track or curve disappears while its menu is open, so the next frame draws a menu
		// whose target no longer exists.
		Case.Remove();
		EXPECT_THAT(TextOf(Body(Legs)), HasSubstr(Case.Line));
		Imgui.TapKey(GLFW_KEY_ESCAPE, Body(Legs));
		Imgui.RunFrames(30, Body(Legs));
	}
}

TEST_F(AnimationPanelKeyFixture, AMenuChoiceSetsTheChannelsInterpolation)
{
	Imgui.Click(Key(TranslationRow, 0.5f), Body(Legs), 1);
	const ImGuiWindow* Popup = GImGui->OpenPopupStack.back().Window;
	ASSERT_NE(Popup, nullptr);
	// Header, Go to key, Copy to the playhead, Delete key, a separator, Smooth, Hold.
	const float Line = ImGui::GetTextLineHeightWithSpacing();
	const float Separator = Spacing().y + 1.0f;
	// Five items and a separator lie above Hold (step), and the extra 6 px puts the click inside
	// it. Without the separator's height the click would fall short of that point.
	Imgui.Click(ImVec2(Popup->Pos.x + 20.0f, Popup->Pos.y + Padding().y + 5.0f * Line + Separator + 6.0f), Body(Legs));
	EXPECT_EQ(EditModel.FindChannel(0, KneeNode, EAnimationPath::Translation)->Interpolation,
	          EAnimationInterpolation::Step);
	EXPECT_EQ(EditModel.UndoStack.size(), 1u);
}
