/*
 * Checks clip editing in FAnimationEditModel: names and lengths, channel keys, curves and events,
 * together with the exact text of each refusal. The tests work mainly on clip 1, a two-second
 * "Wave" created through the model, while clip 0, "Idle", serves as a name to collide with. Clips,
 * keys, curves and events are addressed by index, and an edit that changes a time can reorder
 * them, so calls that move something return its new index. Undo merging is measured against a
 * stack size taken after the setup steps.
 */
#include "KorvoEditorUi/Animation/AnimationEditModel.h"
#include "KorvoTest/TestNumbers.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace
{

// Two nodes, with Head the child of Hips and -1 marking no parent. Valid node indices are
// therefore 0 and 1, and 2 serves as the missing node.
FAnimationRig MakeClipRig()
{
	FAnimationRig Rig;
	Rig.NodeNames = {"Hips", "Head"};
	Rig.Parents = {-1, 0};
	Rig.RestTransforms.resize(2);
	return Rig;
}

class FClipEditTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		FAnimationClip Idle;
		Idle.Name = "Idle";
		Idle.Duration = 2.0f;
		Model.Open("Models/Hero.glb", MakeClipRig(), {Idle}, {Idle});
		// This creation is itself an edit, so tests that count undo steps read the stack size
		// first instead of assuming zero. A failure here keeps the test body from running.
		ASSERT_TRUE(Model.CreateClip("Wave", 2.0f).bOk);
	}
	FAnimationEditModel Model;
};
} // namespace

TEST_F(FClipEditTest, ClipNamesAreChecked)
{
	struct FCase
	{
		std::string Name;
		std::string Error;
	};
	// An empty Error means the name is accepted. The 100 and 101 character names sit on both sides
	// of the limit, and the bytes C3 9F are a UTF-8 letter: bytes above 7F must not be taken for
	// control characters, though 7F itself is one.
	const FCase Cases[] = {
	    {"", "An animation needs a name"},
	    {std::string(100, 'a'), ""},
	    {std::string(101, 'a'), "An animation name can have at most 100 characters"},
	    {" Walk", "An animation name may not start or end with a space"},
	    {"Walk ", "An animation name may not start or end with a space"},
	    {"Wa\tlk", "An animation name may not contain control characters"},
	    {"Wa\x7Flk", "An animation name may not contain control characters"},
	    {"Gru\xC3\x9F", ""},
	    {"Idle", "There is already an animation named 'Idle'"},
	};
	for (const FCase& Case : Cases)
	{
		// -1 excludes no clip from the duplicate check; an index excludes that clip, as a rename
		// needs.
		EXPECT_EQ(Model.CheckName(Case.Name, -1).Error, Case.Error) << Case.Name;
	}
	EXPECT_TRUE(Model.CheckName("Idle", 0).bOk) << "its own clip is ignored";
}

TEST_F(FClipEditTest, ClipOperationsAndTheirMessages)
{
	const std::uint64_t Revision = Model.Revision;
	const std::size_t Steps = Model.UndoStack.size();
	EXPECT_TRUE(Model.RenameClip(1, "Wave").bOk);
	EXPECT_EQ(Model.UndoStack.size(), Steps) << "renaming to its own name takes no snapshot";
	EXPECT_EQ(Model.Revision, Revision);
	EXPECT_EQ(Model.RenameClip(1, "Idle").Error, "There is already an animation named 'Idle'");
	EXPECT_EQ(Model.RenameClip(5, "X").Error, "There is no such animation");
	EXPECT_EQ(Model.CreateClip("Long", 3600.5f).Error,
	          "The length of an animation must be more than 0 and at most 3600 seconds");
	EXPECT_EQ(Model.CreateClip("Zero", 0.0f).Error,
	          "The length of an animation must be more than 0 and at most 3600 seconds");
	EXPECT_TRUE(Model.CreateClip("Longest", 3600.0f).bOk);
	EXPECT_EQ(Model.DuplicateClip(-1, "Copy").Error, "There is no such animation");

	EXPECT_EQ(Model.MakeUniqueName("Walk"), "Walk");
	ASSERT_TRUE(Model.CreateClip("Walk", 1.0f).bOk);
	ASSERT_TRUE(Model.CreateClip("Walk 2", 1.0f).bOk);
	EXPECT_EQ(Model.MakeUniqueName("Walk"), "Walk 3");

	// The list was Idle, Wave, Longest, Walk, Walk 2, so removing index 1 brings Longest from 2 to
	// 1.
	ASSERT_TRUE(Model.DeleteClip(1).bOk);
	EXPECT_EQ(Model.FindClip("Wave"), -1);
	EXPECT_EQ(Model.FindClip("Longest"), 1) << "later clips move up";

	FAnimationEditModel Closed;
	EXPECT_EQ(Closed.CreateClip("A", 1.0f).Error, "No model is open");
}

TEST_F(FClipEditTest, LengthIsNotShortenedPastAKeyOrEvent)
{
	// An event exactly at the clip's end is allowed, and it then sets the shortest length the clip
	// can take.
	ASSERT_TRUE(Model.AddNotify(1, 2.0f, "Step").bOk);
	EXPECT_EQ(Model.SetClipDuration(1, 1.5f).Error,
	          "The animation has a key or an event at 2.00 s: move or delete it first");
	// 1.99995 is only 0.00005 s short of the event, which is within the tolerance, so the call
	// succeeds but stores 2.0 instead of the requested length.
	ASSERT_TRUE(Model.SetClipDuration(1, 1.99995f).bOk);
	EXPECT_EQ(Model.Clips[1].Duration, 2.0f) << "a key just past the length extends it to that key";
	EXPECT_TRUE(Model.SetClipDuration(1, 3600.0f).bOk);
	EXPECT_EQ(Model.SetClipDuration(1, NaN).Error,
	          "The length of an animation must be more than 0 and at most 3600 seconds");
	EXPECT_EQ(Model.SetClipDuration(9, 1.0f).Error, "There is no such animation");
}

TEST_F(FClipEditTest, ChannelKeys)
{
	const auto Path = EAnimationPath::Rotation;
	EXPECT_EQ(Model.SetKey(9, 0, Path, 0, glm::vec4(0, 0, 0, 1), false).Error, "There is no such animation");
	EXPECT_EQ(Model.SetKey(1, 2, Path, 0, glm::vec4(0, 0, 0, 1), false).Error, "There is no such node");
	EXPECT_EQ(Model.SetKey(1, 0, Path, NaN, glm::vec4(0, 0, 0, 1), false).Error,
	          "A key needs a time and a value that are numbers");
	EXPECT_EQ(Model.SetKey(1, 0, Path, 0, glm::vec4(0, NaN, 0, 1), false).Error,
	          "A key needs a time and a value that are numbers");
	EXPECT_EQ(Model.SetKey(1, 0, Path, 0, glm::vec4(0.0f), false).Error, "A rotation cannot be all zeros");

	// Both inputs are adjusted rather than refused: time -1 is clamped to 0 and the quaternion of
	// length 2 is normalised to (0, 0, 0, 1).
	ASSERT_TRUE(Model.SetKey(1, 0, Path, -1.0f, glm::vec4(0, 0, 0, 2), false).bOk);
	const FAnimationChannel* Channel = Model.FindChannel(1, 0, Path);
	ASSERT_NE(Channel, nullptr);
	EXPECT_EQ(Channel->Interpolation, EAnimationInterpolation::Linear);
	EXPECT_EQ(Channel->Times, std::vector<float>{0.0f});
	EXPECT_EQ(Channel->Values[0], glm::vec4(0, 0, 0, 1));

	// A translation uses three components, so the 9 in w is stored as 0.
	ASSERT_TRUE(Model.SetKey(1, 0, EAnimationPath::Translation, 1.0f, glm::vec4(1, 2, 3, 9), false).bOk);
	ASSERT_TRUE(Model.SetKey(1, 0, EAnimationPath::Translation, 1.00005f, glm::vec4(4, 5, 6, 9), false).bOk);
	// Looked up again after each group of edits, because a pointer into the clip's channels may
	// not survive them.
	Channel = Model.FindChannel(1, 0, EAnimationPath::Translation);
	ASSERT_EQ(Channel->Times.size(), 1u);
	EXPECT_EQ(Channel->Times[0], 1.0f) << "a key within the tolerance keeps its time";
	EXPECT_EQ(Channel->Values[0], glm::vec4(4, 5, 6, 0));
	// Lands before the key at 1.0 and becomes index 0, the key that the move below drags onto its
	// neighbour.
	ASSERT_TRUE(Model.SetKey(1, 0, EAnimationPath::Translation, 0.5f, glm::vec4(7, 0, 0, 0), false).bOk);

	EXPECT_EQ(Model.MoveKey(1, 0, EAnimationPath::Translation, 5, 0.0f, false).Error, "There is no such key");
	EXPECT_EQ(Model.MoveKey(1, 0, EAnimationPath::Translation, 0, NaN, false).Error,
	          "A key needs a time that is a number");
	// The keys are at 0.5 and 1.0. Moving the first to 1.0 removes the one already there, so the
	// moved value (7, 0, 0) remains at index 0.
	const TResult<int> Dropped = Model.MoveKey(1, 0, EAnimationPath::Translation, 0, 1.0f, false);
	ASSERT_TRUE(Dropped.bOk);
	EXPECT_EQ(Dropped.Value, 0);
	Channel = Model.FindChannel(1, 0, EAnimationPath::Translation);
	ASSERT_EQ(Channel->Times.size(), 1u) << "a key dropped onto another replaces it";
	EXPECT_EQ(Channel->Values[0], glm::vec4(7, 0, 0, 0));

	EXPECT_EQ(Model.SetInterpolation(1, 1, Path, EAnimationInterpolation::Step).Error, "There is no such track");
	ASSERT_TRUE(Model.SetInterpolation(1, 0, Path, EAnimationInterpolation::Step).bOk);
	EXPECT_EQ(Model.FindChannel(1, 0, Path)->Interpolation, EAnimationInterpolation::Step);

	ASSERT_TRUE(Model.RemoveKey(1, 0, Path, 0).bOk);
	EXPECT_EQ(Model.FindChannel(1, 0, Path), nullptr) << "an emptied channel goes";
	EXPECT_EQ(Model.RemoveKey(1, 0, Path, 0).Error, "There is no such key");
	ASSERT_TRUE(Model.RemoveChannel(1, 0, EAnimationPath::Translation).bOk);
	// Also confirms that the rotation channel went with its last key, since only the translation
	// channel was removed by name.
	EXPECT_TRUE(Model.Clips[1].Channels.empty());
	EXPECT_EQ(Model.RemoveChannel(1, 0, EAnimationPath::Translation).Error, "There is no such track");
}

TEST_F(FClipEditTest, KeyDragsMergeIntoOneStep)
{
	ASSERT_TRUE(Model.SetKey(1, 0, EAnimationPath::Scale, 0.0f, glm::vec4(1), false).bOk);
	ASSERT_TRUE(Model.SetKey(1, 0, EAnimationPath::Scale, 1.0f, glm::vec4(1), false).bOk);
	const std::size_t Steps = Model.UndoStack.size();
	TResult<int> Key = Model.MoveKey(1, 0, EAnimationPath::Scale, 0, 1.5f, false);
	ASSERT_TRUE(Key.bOk);
	EXPECT_EQ(Key.Value, 1) << "dragged past its neighbour";
	// The drag continues with the returned index. The step merges although the key's index went
	// from 0 to 1 in between.
	Key = Model.MoveKey(1, 0, EAnimationPath::Scale, Key.Value, 1.75f, true);
	ASSERT_TRUE(Key.bOk);
	EXPECT_EQ(Model.UndoStack.size(), Steps + 1);
	// One undo takes back both moves, to the times before the drag began.
	ASSERT_TRUE(Model.Undo().bOk);
	EXPECT_EQ(Model.FindChannel(1, 0, EAnimationPath::Scale)->Times, (std::vector<float>{0.0f, 1.0f}));
}

TEST_F(FClipEditTest, Curves)
{
	EXPECT_EQ(Model.AddCurve(9, "Blink").Error, "There is no such animation");
	EXPECT_EQ(Model.AddCurve(1, "").Error, "A curve needs a name");
	const TResult<int> Curve = Model.AddCurve(1, "Blink");
	ASSERT_TRUE(Curve.bOk);
	ASSERT_EQ(Model.Clips[1].Curves[0].Keys.size(), 1u);
	EXPECT_EQ(Model.Clips[1].Curves[0].Keys[0].Time, 0.0f);
	EXPECT_EQ(Model.AddCurve(1, "Blink").Error, "The animation already has a curve named 'Blink'");
	// A curve keeps at least one key, whereas a channel disappears with its last one.
	EXPECT_EQ(Model.RemoveCurveKey(1, 0, 0).Error, "A curve needs at least one key: delete the curve instead");

	EXPECT_EQ(Model.AddCurveKey(1, 3, 1.0f, 1.0f, ECurveInterpolation::Step).Error, "There is no such curve");
	EXPECT_EQ(Model.AddCurveKey(1, 0, 1.0f, NaN, ECurveInterpolation::Step).Error,
	          "A key needs a time and a value that are numbers");
	EXPECT_EQ(Model.AddCurveKey(1, 0, 1.0f, 1.0f, static_cast<ECurveInterpolation>(5)).Error,
	          "A key has an unknown interpolation");
	ASSERT_EQ(Model.AddCurveKey(1, 0, 1.0f, 1.0f, ECurveInterpolation::Step).Value, 1);
	ASSERT_EQ(Model.AddCurveKey(1, 0, 9.0f, 3.0f, ECurveInterpolation::Linear).Value, 2) << "clamped to the end";
	EXPECT_EQ(Model.Clips[1].Curves[0].Keys[2].Time, 2.0f);

	// Only 0.00005 s from the key at 1.0, so it counts as the same time. Curve keys refuse this,
	// where a channel key would replace the other.
	EXPECT_EQ(Model.SetCurveKey(1, 0, 2, 1.00005f, 1.0f, false).Error, "Another key is at that time");
	EXPECT_EQ(Model.SetCurveKey(1, 0, 7, 1.0f, 1.0f, false).Error, "There is no such key");
	// The keys are at 0, 1 and 2; moving the first to 1.5 gives 1, 1.5 and 2, hence index 1.
	const TResult<int> Moved = Model.SetCurveKey(1, 0, 0, 1.5f, 0.5f, false);
	ASSERT_TRUE(Moved.bOk);
	EXPECT_EQ(Moved.Value, 1) << "dragged past its neighbour";
	EXPECT_EQ(Model.Clips[1].Curves[0].Keys[1].Interpolation, ECurveInterpolation::Linear) << "keeps its own";

	ASSERT_TRUE(Model.SetCurveKeyInterpolation(1, 0, 1, ECurveInterpolation::Smooth).bOk);
	EXPECT_EQ(Model.Clips[1].Curves[0].Keys[1].Interpolation, ECurveInterpolation::Smooth);
	EXPECT_EQ(Model.SetCurveKeyInterpolation(1, 0, 9, ECurveInterpolation::Smooth).Error, "There is no such key");
	ASSERT_TRUE(Model.RemoveCurveKey(1, 0, 1).bOk);

	ASSERT_TRUE(Model.AddCurve(1, "Jaw").bOk);
	EXPECT_EQ(Model.RenameCurve(1, 1, "Blink").Error, "The animation already has a curve named 'Blink'");
	EXPECT_EQ(Model.RenameCurve(1, 1, std::string(129, 'x')).Error,
	          "The name of a curve may have at most 128 characters");
	ASSERT_TRUE(Model.RenameCurve(1, 1, "Mouth").bOk);
	EXPECT_EQ(Model.RenameCurve(1, 4, "Mouth").Error, "There is no such curve");
	ASSERT_TRUE(Model.RemoveCurve(1, 0).bOk);
	EXPECT_EQ(Model.Clips[1].Curves[0].Name, "Mouth");
	EXPECT_EQ(Model.RemoveCurve(1, 1).Error, "There is no such curve");

	// One curve, "Mouth", is left, so 63 more reach the limit of 64 and the next is refused.
	for (int Index = 1; Index < 64; ++Index)
	{
		ASSERT_TRUE(Model.AddCurve(1, "C" + std::to_string(Index)).bOk);
	}
	EXPECT_EQ(Model.AddCurve(1, "Overflow").Error, "An animation may have at most 64 curves");
}

TEST_F(FClipEditTest, Events)
{
	ASSERT_EQ(Model.AddNotify(1, 1.0f, "Left").Value, 0);
	ASSERT_EQ(Model.AddNotify(1, 1.0f, "Right").Value, 1) << "after events at the same time";
	// An event past the end is refused, not clamped to it as a curve key is.
	EXPECT_EQ(Model.AddNotify(1, 2.5f, "Late").Error, "An event must be at a time from 0 to 2 seconds");
	EXPECT_EQ(Model.AddNotify(9, 0.0f, "X").Error, "There is no such animation");

	const std::size_t Steps = Model.UndoStack.size();
	// "Left" passes "Right" at 1.0 and becomes index 1; the merged move to 0.5 brings it back to 0
	// within the same undo step.
	TResult<int> Event = Model.SetNotify(1, 0, 1.5f, "Left", false);
	ASSERT_TRUE(Event.bOk);
	EXPECT_EQ(Event.Value, 1);
	Event = Model.SetNotify(1, Event.Value, 0.5f, "Left", true);
	EXPECT_EQ(Event.Value, 0);
	EXPECT_EQ(Model.UndoStack.size(), Steps + 1);
	EXPECT_EQ(Model.SetNotify(1, 5, 0.5f, "Left", false).Error, "There is no such event");
	EXPECT_EQ(Model.SetNotify(1, 0, 0.5f, "", false).Error, "An event needs a name");

	ASSERT_TRUE(Model.RemoveNotify(1, 0).bOk);
	EXPECT_EQ(Model.Clips[1].Notifies[0].Name, "Right");
	EXPECT_EQ(Model.RemoveNotify(1, 3).Error, "There is no such event");

	// "Right" remains, so 255 more make 256. They share one name and one time, which events may
	// do.
	for (int Index = 1; Index < 256; ++Index)
	{
		ASSERT_TRUE(Model.AddNotify(1, 0.0f, "E").bOk);
	}
	EXPECT_EQ(Model.AddNotify(1, 0.0f, "E").Error, "An animation may have at most 256 events");
}
