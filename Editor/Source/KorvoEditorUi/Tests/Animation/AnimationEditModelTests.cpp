/*
 * Exercises the animation edit model by itself: a fixture opens it on a three-node rig with a clip
 * called Walk, and the tests work on that model directly. A successful edit leaves an undo step
 * unless it merges into the newest one, so many checks read the size of UndoStack next to the clip
 * data. Refusals come back as results with an error text, which is compared word for word. The
 * last test needs no model and checks the clip comparison used by the others.
 */
#include "KorvoEditorUi/Animation/AnimationEditModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
// A chain of three nodes: a parent index points to an earlier node and -1 marks the root. Rest
// translations are relative to the parent, so the head rests 1.5 above the hips.
FAnimationRig MakeModelRig()
{
	FAnimationRig Rig;
	Rig.NodeNames = {"Hips", "Spine", "Head"};
	Rig.Parents = {-1, 0, 1};
	Rig.RestTransforms.resize(3);
	Rig.RestTransforms[1].Translation = {0.0f, 1.0f, 0.0f};
	Rig.RestTransforms[2].Translation = {0.0f, 0.5f, 0.0f};
	return Rig;
}

// Two keys on the hips, x = 0 at 0 s and x = 2 at 1 s, in a clip of 2 s, so the last key holds for
// the second half. Times and Values run in parallel.
FAnimationClip MakeWalk()
{
	FAnimationClip Clip;
	Clip.Name = "Walk";
	Clip.Duration = 2.0f;
	FAnimationChannel Channel;
	Channel.NodeIndex = 0;
	Channel.Path = EAnimationPath::Translation;
	Channel.Times = {0.0f, 1.0f};
	Channel.Values = {glm::vec4(0.0f), glm::vec4(2.0f, 0.0f, 0.0f, 0.0f)};
	Clip.Channels.push_back(Channel);
	return Clip;
}

class FAnimationEditModelTest : public ::testing::Test
{
protected:
	// Walk goes into both clip lists, so clip 0 starts out as an unchanged clip of the model file.
	void SetUp() override { Model.Open("Models/Hero.glb", MakeModelRig(), {MakeWalk()}, {MakeWalk()}); }
	FAnimationEditModel Model;
};
} // namespace

TEST_F(FAnimationEditModelTest, FreshModelHasNothingToUndoOrRedo)
{
	const std::uint64_t Revision = Model.Revision;
	EXPECT_EQ(Model.Undo().Error, "Nothing to undo");
	EXPECT_EQ(Model.Redo().Error, "Nothing to redo");
	EXPECT_EQ(Model.Revision, Revision);
	EXPECT_EQ(Model.SavedRevision, Model.Revision);
}

// Going one past the limit of 100 drops the oldest snapshot, the one from before Clip 0 was made.
// A hundred undos therefore end with Walk and Clip 0, and Clip 0 can no longer be undone.
TEST_F(FAnimationEditModelTest, UndoKeepsAtMostAHundredSteps)
{
	for (int Index = 0; Index < 101; ++Index)
	{
		ASSERT_TRUE(Model.CreateClip("Clip " + std::to_string(Index), 1.0f).bOk);
	}
	EXPECT_EQ(Model.UndoStack.size(), 100u);
	for (int Index = 0; Index < 100; ++Index)
	{
		ASSERT_TRUE(Model.Undo().bOk);
	}
	ASSERT_EQ(Model.Clips.size(), 2u);
	EXPECT_EQ(Model.Clips[1].Name, "Clip 0");
	EXPECT_EQ(Model.Undo().Error, "Nothing to undo");
}

// A length change merges when the newest step is a length change of the same clip. Three changes
// of clip 0 make one step, clip 1 makes a second, and going back to clip 0 makes a third because
// its own step is no longer the newest.
TEST_F(FAnimationEditModelTest, LengthChangesOfOneClipMergeIntoOneStep)
{
	ASSERT_TRUE(Model.CreateClip("Run", 1.0f).bOk);
	const std::size_t Steps = Model.UndoStack.size();
	ASSERT_TRUE(Model.SetClipDuration(0, 3.0f).bOk);
	ASSERT_TRUE(Model.SetClipDuration(0, 4.0f).bOk);
	ASSERT_TRUE(Model.SetClipDuration(0, 5.0f).bOk);
	EXPECT_EQ(Model.UndoStack.size(), Steps + 1);
	ASSERT_TRUE(Model.SetClipDuration(1, 2.0f).bOk);
	ASSERT_TRUE(Model.SetClipDuration(0, 6.0f).bOk);
	EXPECT_EQ(Model.UndoStack.size(), Steps + 3);

	// The undo leaves Steps + 2 and the next change brings back Steps + 3; had it merged, the
	// count would have stayed at Steps + 2. The change also empties the redo list.
	ASSERT_TRUE(Model.Undo().bOk);
	ASSERT_TRUE(Model.SetClipDuration(0, 7.0f).bOk);
	EXPECT_EQ(Model.UndoStack.size(), Steps + 3) << "the first change after an undo takes a snapshot";
	EXPECT_EQ(Model.Redo().Error, "Nothing to redo");

	ASSERT_TRUE(Model.SetKey(0, 1, EAnimationPath::Scale, 0.5f, glm::vec4(1.0f), false).bOk);
	ASSERT_TRUE(Model.SetKey(0, 1, EAnimationPath::Scale, 0.5f, glm::vec4(2.0f), false).bOk);
	EXPECT_EQ(Model.UndoStack.size(), Steps + 5) << "a key edit without merging always takes a snapshot";
}

// A key dragged over frames merges under one key; after an undo, or an undo and a redo, the
// drag's next frame never lands in the older step.
TEST_F(FAnimationEditModelTest, AfterAnUndoAMergedKeyEditStartsAStepOfItsOwn)
{
	// An ASSERT inside a lambda returns from the lambda alone, so a failed SetKey is reported but
	// the test runs on.
	const auto SetX = [&](float X, bool bMerge)
	{
		ASSERT_TRUE(Model.SetKey(0, 1, EAnimationPath::Scale, 0.5f, glm::vec4(X), bMerge).bOk);
	};
	SetX(1.0f, false);
	SetX(2.0f, false);
	SetX(3.0f, true);
	const std::size_t Steps = Model.UndoStack.size();
	ASSERT_TRUE(Model.Undo().bOk);
	// The undo has left Steps - 1, so a count of Steps means that 4 went into a new step. After
	// the next undo and redo the value is 4 again, and 5 must add a step, so that undoing it gives
	// back 4.
	SetX(4.0f, true);
	EXPECT_EQ(Model.UndoStack.size(), Steps) << "a new step in place of the one undone";
	ASSERT_TRUE(Model.Undo().bOk);
	ASSERT_TRUE(Model.Redo().bOk);
	SetX(5.0f, true);
	EXPECT_EQ(Model.UndoStack.size(), Steps + 1);
	ASSERT_TRUE(Model.Undo().bOk);
	EXPECT_EQ(glm::vec3(Model.FindChannel(0, 1, EAnimationPath::Scale)->Values.back()), glm::vec3(4.0f));
}

TEST_F(FAnimationEditModelTest, UndoThenRedoRestoresTheExactState)
{
	ASSERT_TRUE(Model.SetKey(0, 2, EAnimationPath::Rotation, 0.5f, glm::vec4(0, 0, 1, 1), false).bOk);
	ASSERT_TRUE(Model.CreateBlendSpace("Move", 1).bOk);
	const auto ClipsBefore = Model.Clips;
	const auto SpacesBefore = Model.BlendSpaces;
	const std::uint64_t Revision = Model.Revision;
	ASSERT_TRUE(Model.Undo().bOk);
	ASSERT_TRUE(Model.Redo().bOk);
	// Undo and redo each raise the revision by one instead of restoring an old number, so a reader
	// that compares revisions notices both.
	EXPECT_EQ(Model.Revision, Revision + 2);
	ASSERT_EQ(Model.Clips.size(), ClipsBefore.size());
	for (std::size_t Index = 0; Index < ClipsBefore.size(); ++Index)
	{
		EXPECT_TRUE(AreClipsEqual(Model.Clips[Index], ClipsBefore[Index]));
	}
	ASSERT_EQ(Model.BlendSpaces.size(), 1u);
	EXPECT_TRUE(AreBlendSpacesEqual(Model.BlendSpaces[0], SpacesBefore[0]));
}

TEST_F(FAnimationEditModelTest, OriginsFollowEditsUndoAndRevert)
{
	EXPECT_EQ(Model.GetOrigin(0), EAnimationClipOrigin::ModelFile);
	EXPECT_EQ(Model.RevertClip(0).Error, "This animation has no changes to revert");
	ASSERT_TRUE(Model.SetKey(0, 0, EAnimationPath::Translation, 1.0f, glm::vec4(5, 0, 0, 0), false).bOk);
	EXPECT_EQ(Model.GetOrigin(0), EAnimationClipOrigin::EditedModelFile);
	ASSERT_EQ(Model.GetAuthoredClips().size(), 1u);
	ASSERT_TRUE(Model.Undo().bOk);
	EXPECT_EQ(Model.GetOrigin(0), EAnimationClipOrigin::ModelFile);
	EXPECT_TRUE(Model.GetAuthoredClips().empty());

	// The edit comes back first, so that the delete is refused for an edited clip as well as for
	// an unchanged one, and Revert has something to undo.
	ASSERT_TRUE(Model.Redo().bOk);
	EXPECT_EQ(Model.DeleteClip(0).Error,
	          "An animation of the model file cannot be deleted. Revert it to undo your changes.");
	ASSERT_TRUE(Model.RevertClip(0).bOk);
	EXPECT_EQ(Model.GetOrigin(0), EAnimationClipOrigin::ModelFile);
	EXPECT_TRUE(AreClipsEqual(Model.Clips[0], MakeWalk()));
	EXPECT_EQ(Model.DeleteClip(0).Error,
	          "An animation of the model file cannot be deleted. Revert it to undo your changes.");
	EXPECT_EQ(Model.RenameClip(0, "Stroll").Error,
	          "An animation of the model file cannot be renamed. Duplicate it to make a copy with another name.");

	const TResult<int> Copy = Model.DuplicateClip(0, "Stroll");
	ASSERT_TRUE(Copy.bOk);
	EXPECT_EQ(Model.GetOrigin(Copy.Value), EAnimationClipOrigin::New);
	EXPECT_EQ(Model.RevertClip(Copy.Value).Error, "This animation has no changes to revert");
	EXPECT_EQ(Model.GetOrigin(9), EAnimationClipOrigin::New);
	Model.Close();
	EXPECT_EQ(Model.GetOrigin(0), EAnimationClipOrigin::New);
	EXPECT_EQ(Model.RevertClip(0).Error, "There is no such animation");
}

TEST_F(FAnimationEditModelTest, LookupsAndEvaluation)
{
	// Both keys lie exactly 0.5 s from 1 s, which floats hold without rounding: a tolerance of 0.5
	// still counts, and 0.4 finds none.
	Model.Clips[0].Channels[0].Times = {0.5f, 1.5f};
	EXPECT_EQ(Model.FindKeyAt(0, 0, EAnimationPath::Translation, 1.0f, 0.5f), 1) << "equal distances: later key";
	EXPECT_EQ(Model.FindKeyAt(0, 0, EAnimationPath::Translation, 1.0f, 0.4f), -1);
	EXPECT_EQ(Model.FindKeyAt(0, 1, EAnimationPath::Translation, 1.0f, 0.5f), -1);
	EXPECT_EQ(Model.FindClip("Walk"), 0);
	EXPECT_EQ(Model.FindClip("walk"), -1);

	const FDecomposedTransform Identity = Model.EvaluateNode(0, -1, 0.0f);
	EXPECT_EQ(Identity.Translation, glm::vec3(0.0f));
	EXPECT_EQ(Identity.Rotation, glm::quat(1, 0, 0, 0));
	EXPECT_EQ(Model.EvaluateNode(-1, 1, 0.0f).Translation, glm::vec3(0, 1, 0)) << "rest transform";
	// With keys at 0.5 s and 1.5 s, looping 9 s in a 2 s clip would land on 1 s and give x = 1;
	// clamping holds the last key's 2.
	EXPECT_EQ(Model.EvaluateNode(0, 0, 9.0f).Translation, glm::vec3(2, 0, 0)) << "clamped, not looped";

	const FDecomposedTransform Rest = Model.Rig.RestTransforms[1];
	EXPECT_EQ(GetTransformProperty(Rest, EAnimationPath::Translation), glm::vec4(0, 1, 0, 0));
	// Properties are laid out as x, y, z, w, while the glm::quat constructor above takes w first.
	EXPECT_EQ(GetTransformProperty(Rest, EAnimationPath::Rotation), glm::vec4(0, 0, 0, 1));
	EXPECT_EQ(GetTransformProperty(Rest, EAnimationPath::Scale), glm::vec4(1, 1, 1, 0));
	EXPECT_EQ(GetTransformProperty(Rest, static_cast<EAnimationPath>(7)), glm::vec4(0.0f));
}

TEST(AnimationClipEquality, ComparesEveryPartInOrder)
{
	const FAnimationClip Walk = MakeWalk();
	FAnimationClip NaNClip = Walk;
	// NaN is unequal to itself, so a clip with such a length does not even equal itself.
	NaNClip.Duration = std::numeric_limits<float>::quiet_NaN();
	FAnimationClip Reordered = Walk;
	FAnimationChannel Second = Walk.Channels[0];
	Second.Path = EAnimationPath::Scale;
	// Reordered and Extended hold the same two channels, with Scale first in one and last in the
	// other.
	Reordered.Channels.insert(Reordered.Channels.begin(), Second);
	FAnimationClip Extended = Walk;
	Extended.Channels.push_back(Second);
	FAnimationClip Moved = Walk;
	// w counts in the comparison although a translation uses x, y and z.
	Moved.Channels[0].Values[1].w = 1.0f;
	EXPECT_TRUE(AreClipsEqual(Walk, MakeWalk()));
	EXPECT_FALSE(AreClipsEqual(NaNClip, NaNClip));
	EXPECT_FALSE(AreClipsEqual(Reordered, Extended)) << "channel order matters";
	EXPECT_FALSE(AreClipsEqual(Walk, Moved));
}
