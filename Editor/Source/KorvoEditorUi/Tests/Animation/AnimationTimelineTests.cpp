/*
 * Checks the functions behind the animation timeline and the node picking with plain numbers,
 * without drawing a window. They cover tick layout, the mapping between time and pixels, the
 * advance of the preview time, labels, the node tree built from parent indices, and the nearest
 * point to the mouse. Much of the input is deliberately bad, such as NaN, infinity, zero lengths
 * and parent cycles, and the expected results show the fallback for each.
 */
#include "KorvoEditorUi/Animation/AnimationTimeline.h"
#include "KorvoTest/TestNumbers.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

TEST(AnimationTimeline, TicksUseRoundStepsAndEndOnTheDuration)
{
	struct FCase
	{
		float Duration, Width, Spacing;
		std::size_t Count;
		float Minor;
		std::size_t MajorEvery;
	};
	// The major step is a round time at least Spacing pixels wide. For 2 s over 1000 px, 70 px are
	// 0.14 s, so it becomes 0.2 s, split into four minor steps of 0.05 s. That makes 2 / 0.05 + 1
	// = 41 ticks, counting both ends.
	const FCase Cases[] = {
	    {10.0f, 700.0f, 70.0f, 51, 0.2f, 5},
	    {2.0f, 1000.0f, 70.0f, 41, 0.05f, 4},
	    {1.0f, 100.0f, 70.0f, 6, 0.2f, 5},
	};
	for (const FCase& Case : Cases)
	{
		const std::vector<FTimelineTick> Ticks = MakeTimelineTicks(Case.Duration, Case.Width, Case.Spacing);
		ASSERT_EQ(Ticks.size(), Case.Count) << Case.Duration;
		EXPECT_NEAR(Ticks[1].Time, Case.Minor, 1e-6f);
		EXPECT_EQ(Ticks.back().Time, Case.Duration) << "the last tick is pinned to the end";
		EXPECT_TRUE(Ticks.back().bMajor);
		for (std::size_t Index = 0; Index < Ticks.size(); ++Index)
		{
			EXPECT_EQ(Ticks[Index].bMajor, Index % Case.MajorEvery == 0);
		}
	}
	EXPECT_TRUE(MakeTimelineTicks(0.0f, 500.0f, 70.0f).empty());
	EXPECT_TRUE(MakeTimelineTicks(1.0f, -5.0f, 70.0f).empty());
	EXPECT_TRUE(MakeTimelineTicks(1.0f, 500.0f, NaN).empty());
	// So wide a timeline would ask for many thousands of ticks, and the count is capped at 2000.
	EXPECT_EQ(MakeTimelineTicks(1.0f, 1000000.0f, 70.0f).size(), 2000u);
}

TEST(AnimationTimeline, PositionsAndPreviewTime)
{
	EXPECT_EQ(TimeToTimelineX(-1.0f, 10.0f, 500.0f), 0.0f);
	EXPECT_EQ(TimeToTimelineX(12.0f, 10.0f, 500.0f), 500.0f);
	// A zero duration gives the left edge instead of a division by zero.
	EXPECT_EQ(TimeToTimelineX(5.0f, 0.0f, 500.0f), 0.0f);
	EXPECT_EQ(TimeToTimelineX(2.5f, 10.0f, 500.0f), 125.0f);
	EXPECT_EQ(TimelineXToTime(250.0f, 10.0f, 500.0f), 5.0f);
	EXPECT_EQ(TimelineXToTime(900.0f, 10.0f, 500.0f), 10.0f);
	EXPECT_EQ(TimelineXToTime(NaN, 10.0f, 500.0f), 0.0f);

	bool bFinished = false;
	// The arguments are time, speed, elapsed seconds, duration and loop. 0.9 + 0.2 = 1.1 passes
	// the end, so playback stops at 1.0, or wraps to 0.1 when looping.
	EXPECT_EQ(AdvancePreviewTime(0.9f, 1.0f, 0.2f, 1.0f, false, &bFinished), 1.0f);
	EXPECT_TRUE(bFinished);
	EXPECT_NEAR(AdvancePreviewTime(0.9f, 1.0f, 0.2f, 1.0f, true, &bFinished), 0.1f, 1e-5f);
	EXPECT_FALSE(bFinished);
	// Backwards, 0.1 - 0.2 = -0.1 stops at the start, or wraps to 0.9 when looping.
	EXPECT_EQ(AdvancePreviewTime(0.1f, -1.0f, 0.2f, 1.0f, false, &bFinished), 0.0f);
	EXPECT_TRUE(bFinished);
	EXPECT_NEAR(AdvancePreviewTime(0.1f, -1.0f, 0.2f, 1.0f, true, nullptr), 0.9f, 1e-5f);
	EXPECT_EQ(AdvancePreviewTime(0.5f, 1.0f, 0.2f, 0.0f, false, &bFinished), 0.0f);
	EXPECT_TRUE(bFinished);
	EXPECT_EQ(AdvancePreviewTime(NaN, 1.0f, Infinity, 1.0f, false, &bFinished), 0.0f);
	// The flag was true from the call before, so this shows that it is written as false too, not
	// just set.
	EXPECT_FALSE(bFinished);
	EXPECT_EQ(AdvancePreviewTime(0.9f, 1.0f, 0.2f, 1.0f, false, nullptr), 1.0f);
}

TEST(AnimationTimeline, Texts)
{
	EXPECT_EQ(MakeTrackLabel("Hips", EAnimationPath::Rotation), "Hips  Rotation");
	EXPECT_EQ(MakeTrackLabel("Hips", EAnimationPath::Translation), "Hips  Translation");
	EXPECT_EQ(MakeTrackLabel("Hips", static_cast<EAnimationPath>(3)), "Hips  ?");
	EXPECT_EQ(FormatClipTime(1.5f), "1.50 s");
	EXPECT_EQ(FormatClipTime(Infinity), "0.00 s");
}

TEST(AnimationTimeline, NodeHierarchy)
{
	const std::vector<std::int32_t> Tree = {-1, 0, 0, 1};
	const FNodeHierarchy Hierarchy = BuildNodeHierarchy(Tree);
	EXPECT_EQ(Hierarchy.Roots, std::vector<std::int32_t>{0});
	EXPECT_EQ(Hierarchy.Children[0], (std::vector<std::int32_t>{1, 2}));
	EXPECT_EQ(Hierarchy.Children[1], std::vector<std::int32_t>{3});
	const std::vector<std::int32_t> Cycle = {1, 0};
	EXPECT_TRUE(BuildNodeHierarchy(Cycle).Roots.empty());
	// A parent out of range, a node that is its own parent, and a negative value other than -1.
	const std::vector<std::int32_t> Odd = {5, 1, -3};
	EXPECT_EQ(BuildNodeHierarchy(Odd).Roots, (std::vector<std::int32_t>{0, 1, 2})) << "bad parents make roots";

	const std::vector<std::int32_t> Chain = {-1, 0, 1};
	EXPECT_EQ(ComputeNodeDepths(Chain), (std::vector<std::int32_t>{0, 1, 2}));
	EXPECT_EQ(ComputeNodeDepths(Cycle), (std::vector<std::int32_t>{0, 0}));
	EXPECT_TRUE(IsNodeInSubtree(Chain, 0, 2));
	EXPECT_FALSE(IsNodeInSubtree(Chain, 2, 0));
	EXPECT_TRUE(IsNodeInSubtree(Chain, 1, 1));
	EXPECT_FALSE(IsNodeInSubtree(Chain, 0, 3));
	// Nodes 1 and 2 are each other's parent, so a walk up from 1 never meets 0 and has to stop by
	// itself.
	const std::vector<std::int32_t> Loop = {-1, 2, 1};
	EXPECT_FALSE(IsNodeInSubtree(Loop, 0, 1)) << "a cycle ends the walk";
}

TEST(AnimationTimeline, PickNearestNode)
{
	const std::vector<glm::vec2> Points = {{0.0f, 0.0f}, {10.0f, 0.0f}, {NaN, 5.0f}};
	// The radius is inclusive here: both points are exactly 5 away and still count.
	EXPECT_EQ(PickNearestNode(Points, {5.0f, 0.0f}, 5.0f), 0) << "equal distances keep the earlier point";
	EXPECT_EQ(PickNearestNode(Points, {5.0f, 0.0f}, 4.0f), -1);
	EXPECT_EQ(PickNearestNode(Points, {9.0f, 0.0f}, 12.0f), 1);
	EXPECT_EQ(PickNearestNode(Points, {10.0f, 0.0f}, 0.0f), 1);
	EXPECT_EQ(PickNearestNode(Points, {0.0f, 0.0f}, -1.0f), -1);
	EXPECT_EQ(PickNearestNode(Points, {NaN, 0.0f}, 5.0f), -1);
	EXPECT_EQ(PickNearestNode({}, {0.0f, 0.0f}, 5.0f), -1);
}
