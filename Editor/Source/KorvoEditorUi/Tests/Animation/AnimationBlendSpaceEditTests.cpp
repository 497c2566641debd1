/*
 * Checks how FAnimationEditModel creates, replaces, copies, renames and deletes blend spaces, and
 * which message each refusal gives. Every test starts from a freshly opened model holding one
 * clip, "Walk", and addresses blend spaces by their position in the model's list. Undo grouping is
 * observed from outside, through the size of UndoStack and the Revision counter.
 */
#include "KorvoEditorUi/Animation/AnimationEditModel.h"

#include <gtest/gtest.h>

namespace
{
class FBlendSpaceEditTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		FAnimationClip Walk;
		Walk.Name = "Walk";
		Walk.Duration = 1.0f;
		Model.Open("Hero.glb", FAnimationRig{}, {}, {Walk});
	}
	FAnimationEditModel Model;
};
} // namespace

TEST_F(FBlendSpaceEditTest, CreateUsesTheDefaultsOfItsDimensions)
{
	const TResult<int> Line = Model.CreateBlendSpace("Move", 1);
	ASSERT_TRUE(Line.bOk);
	// Refers into the model's own list, so every check on it comes before the next creation, which
	// may move the elements.
	const FBlendSpace& Move = Model.BlendSpaces[static_cast<std::size_t>(Line.Value)];
	EXPECT_EQ(Move.AxisXName, "Speed");
	EXPECT_EQ(Move.AxisYName, "Direction");
	EXPECT_EQ(Move.Max, glm::vec2(6.0f, 1.0f));
	const TResult<int> Plane = Model.CreateBlendSpace("Aim", 2);
	ASSERT_TRUE(Plane.bOk);
	const FBlendSpace& Aim = Model.BlendSpaces[static_cast<std::size_t>(Plane.Value)];
	EXPECT_EQ(Aim.AxisXName, "X");
	EXPECT_EQ(Aim.Min, glm::vec2(-1.0f, -1.0f));
	EXPECT_EQ(Aim.Max, glm::vec2(1.0f, 1.0f));
	EXPECT_EQ(Aim.Length, 1.0f);

	EXPECT_EQ(Model.CreateBlendSpace("", 1).Error, "A blend space needs a name");
	EXPECT_EQ(Model.CreateBlendSpace("Cube", 3).Error, "A blend space has 1 or 2 dimensions");
	// Two dimensions are valid, so the taken name is the one thing left to refuse.
	EXPECT_EQ(Model.CreateBlendSpace("Move", 2).Error, "There is already a blend space named 'Move'");
	FAnimationEditModel Closed;
	EXPECT_EQ(Closed.CreateBlendSpace("Move", 1).Error, "No model is open");
}

TEST_F(FBlendSpaceEditTest, SetMergesPerBlendSpaceAndSkipsEqualContent)
{
	ASSERT_TRUE(Model.CreateBlendSpace("Move", 1).bOk);
	ASSERT_TRUE(Model.CreateBlendSpace("Aim", 2).bOk);
	// Taken after both creations, so the counts below cover the SetBlendSpace calls alone.
	const std::size_t Steps = Model.UndoStack.size();
	const std::uint64_t Revision = Model.Revision;
	EXPECT_TRUE(Model.SetBlendSpace(0, Model.BlendSpaces[0], false).bOk);
	EXPECT_EQ(Model.Revision, Revision) << "equal content is no change";
	EXPECT_EQ(Model.UndoStack.size(), Steps);

	FBlendSpace Move = Model.BlendSpaces[0];
	Move.Samples.push_back({"Walk", {2.0f, 0.0f}});
	ASSERT_TRUE(Model.SetBlendSpace(0, Move, false).bOk);
	// The last argument asks to merge with the previous step: 2 to 3 on the same blend space adds
	// nothing to the stack.
	Move.Samples[0].Point.x = 3.0f;
	ASSERT_TRUE(Model.SetBlendSpace(0, Move, true).bOk);
	EXPECT_EQ(Model.UndoStack.size(), Steps + 1) << "one drag, one step";
	FBlendSpace Aim = Model.BlendSpaces[1];
	Aim.Length = 2.0f;
	ASSERT_TRUE(Model.SetBlendSpace(1, Aim, true).bOk);
	EXPECT_EQ(Model.UndoStack.size(), Steps + 2) << "another blend space starts a new step";

	Move.Name = "Aim";
	EXPECT_EQ(Model.SetBlendSpace(0, Move, false).Error, "There is already a blend space named 'Aim'");
	Move.Name = "Move";
	// The X axis made by CreateBlendSpace ends at 6, so 9 is outside. The message counts samples
	// from 1, the list from 0.
	Move.Samples[0].Point.x = 9.0f;
	EXPECT_EQ(Model.SetBlendSpace(0, Move, false).Error, "Sample 1 ('Walk') is outside the axes");
	// Move still holds the bad sample, so this also shows that the index is checked before the
	// content.
	EXPECT_EQ(Model.SetBlendSpace(5, Move, false).Error, "There is no such blend space");
}

TEST_F(FBlendSpaceEditTest, DuplicateDeleteAndUniqueNames)
{
	EXPECT_EQ(Model.MakeUniqueBlendSpaceName("Walk"), "Walk") << "clip names do not count";
	ASSERT_TRUE(Model.CreateBlendSpace("Move", 1).bOk);
	EXPECT_EQ(Model.MakeUniqueBlendSpaceName("Move"), "Move 2");
	const TResult<int> Copy = Model.DuplicateBlendSpace(0, "Move 2");
	ASSERT_TRUE(Copy.bOk);
	EXPECT_EQ(Copy.Value, 1);
	EXPECT_EQ(Model.DuplicateBlendSpace(0, "Move").Error, "There is already a blend space named 'Move'");
	EXPECT_EQ(Model.DuplicateBlendSpace(4, "X").Error, "There is no such blend space");
	EXPECT_EQ(Model.MakeUniqueBlendSpaceName("Move"), "Move 3");

	FBlendSpace Move = Model.BlendSpaces[0];
	Move.Samples.push_back({"Walk", {1.0f, 0.0f}});
	ASSERT_TRUE(Model.SetBlendSpace(0, Move, false).bOk);
	ASSERT_TRUE(Model.RenameClip(0, "Stroll").bOk);
	EXPECT_EQ(Model.BlendSpaces[0].Samples[0].Clip, "Walk") << "clip edits leave samples alone";

	// The copy moves from index 1 to 0, which leaves index 1 out of range for the second delete.
	ASSERT_TRUE(Model.DeleteBlendSpace(0).bOk);
	EXPECT_EQ(Model.BlendSpaces[0].Name, "Move 2");
	EXPECT_EQ(Model.DeleteBlendSpace(1).Error, "There is no such blend space");
}
