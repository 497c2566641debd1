/*
 * Checks the calculations under the blend-space panes without drawing anything: column widths, the
 * plot's rectangle, the mapping between axis points and pixels, hovering, sample edits, texts, the
 * start point and the weights. The edit functions take a blend space and return a changed copy, so
 * the tests chain calls and compare the result with the input. Points made from pixels or by
 * adding samples are rounded to three decimals, so many of them are compared exactly.
 */
#include "KorvoEditorUi/Animation/BlendSpaceGraph.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A space with one axis still carries a y range. Its y minimum matters, because samples on a
// single axis are held there.
FBlendSpace MakeSpace(std::int32_t Dimensions, glm::vec2 Min, glm::vec2 Max)
{
	FBlendSpace Space;
	Space.Name = "Move";
	Space.Dimensions = Dimensions;
	Space.AxisXName = Dimensions == 2 ? "X" : "Speed";
	Space.AxisYName = Dimensions == 2 ? "Y" : "Direction";
	Space.Min = Min;
	Space.Max = Max;
	return Space;
}

FAnimationClip MakeClip(const char* Name, float Duration)
{
	FAnimationClip Clip;
	Clip.Name = Name;
	Clip.Duration = Duration;
	return Clip;
}
} // namespace

TEST(BlendSpaceGraph, ColumnsFollowTheWidthWithinTheirLimits)
{
	const struct
	{
		float Width;
		FBlendColumns Expected;
	} Cases[] = {
	    {500.0f, {240.0f, 150.0f, 230.0f}},   // graph raised to 240, samples kept at 150
	    {1000.0f, {380.0f, 364.0f, 240.0f}},  // both in between
	    {2000.0f, {520.0f, 1144.0f, 320.0f}}, // graph cut to 520
	};
	// With two gaps of 8 px, the two wider cases fill their width: 380 + 364 + 240 + 16 = 1000.
	// The narrow one adds up to 636, more than its 500, because the lower limits win over fitting.
	for (const auto& Case : Cases)
	{
		const FBlendColumns Columns = ComputeBlendColumns(Case.Width, 8.0f);
		EXPECT_FLOAT_EQ(Columns.Graph, Case.Expected.Graph) << Case.Width;
		EXPECT_FLOAT_EQ(Columns.Samples, Case.Expected.Samples) << Case.Width;
		EXPECT_FLOAT_EQ(Columns.Properties, Case.Expected.Properties) << Case.Width;
	}
	// Taken off the width are the first column, 70 px per axis, the remove button and three gaps
	// of 8 px, which leaves 166 px.
	EXPECT_FLOAT_EQ(ComputeSampleClipWidth(300.0f, 8.0f, 1, 20.0f), 300.0f - 20.0f - 70.0f - 20.0f - 24.0f);
	EXPECT_FLOAT_EQ(ComputeSampleClipWidth(300.0f, 8.0f, 2, 20.0f), 300.0f - 20.0f - 140.0f - 20.0f - 24.0f);
	// The sum would be negative here, so the lower limit of 70 px applies.
	EXPECT_FLOAT_EQ(ComputeSampleClipWidth(100.0f, 8.0f, 2, 20.0f), 70.0f);
}

TEST(BlendSpaceGraph, ThePlotIsASquareForTwoAxesAndABandForOne)
{
	// The plot keeps 30 px free on the left, 14 on the right, 10 above and 30 below, which leaves
	// 256 by 160. The square takes the smaller side, 160, and is centred across the width: 258 -
	// 80 = 178.
	const FBlendGraphRect Square = MakeBlendGraphRect({100.0f, 50.0f}, {300.0f, 200.0f}, 2);
	EXPECT_EQ(Square.Min, glm::vec2(178.0f, 60.0f));
	EXPECT_EQ(Square.Max, glm::vec2(338.0f, 220.0f));
	// A single axis uses the full 256 px of width and a band 44 px high around the middle, 140 -
	// 22 = 118.
	const FBlendGraphRect Band = MakeBlendGraphRect({100.0f, 50.0f}, {300.0f, 200.0f}, 1);
	EXPECT_EQ(Band.Min, glm::vec2(130.0f, 118.0f));
	EXPECT_EQ(Band.Max, glm::vec2(386.0f, 162.0f));
	const FBlendGraphRect Tiny = MakeBlendGraphRect({0.0f, 0.0f}, {60.0f, 50.0f}, 2);
	EXPECT_FLOAT_EQ(Tiny.Max.x - Tiny.Min.x, 40.0f) << "the square never shrinks below 40 px";
}

TEST(BlendSpaceGraph, AxisPointsAndGraphPixelsMapBothWays)
{
	const FBlendGraphRect Rect{{0.0f, 0.0f}, {200.0f, 200.0f}};
	const FBlendSpace Plane = MakeSpace(2, {-1.0f, -1.0f}, {1.0f, 1.0f});
	EXPECT_EQ(BlendPointToGraph(Plane, Rect, {-1.0f, -1.0f}), glm::vec2(0.0f, 200.0f)) << "the minimum is bottom left";
	EXPECT_EQ(BlendPointToGraph(Plane, Rect, {1.0f, 1.0f}), glm::vec2(200.0f, 0.0f));
	// Pixel y grows downwards while the axis grows upwards: x is -1 + 2 * 0.75 = 0.5 and y is 1 -
	// 2 * 0.25 = 0.5.
	EXPECT_EQ(GraphToBlendPoint(Plane, Rect, {150.0f, 50.0f}), glm::vec2(0.5f, 0.5f));
	EXPECT_EQ(GraphToBlendPoint(Plane, Rect, {-40.0f, 900.0f}), glm::vec2(-1.0f, -1.0f)) << "clamped to the axes";
	EXPECT_EQ(GraphToBlendPoint(Plane, Rect, {66.6667f, 0.0f}), glm::vec2(-0.333f, 1.0f)) << "rounded to 3 decimals";

	// A y minimum of 0.25 instead of 0 shows that the y handed back comes from the blend space and
	// not from the mouse.
	const FBlendSpace Line = MakeSpace(1, {0.0f, 0.25f}, {6.0f, 1.0f});
	EXPECT_EQ(BlendPointToGraph(Line, Rect, {3.0f, 0.9f}), glm::vec2(100.0f, 100.0f)) << "one axis draws on the middle";
	EXPECT_EQ(GraphToBlendPoint(Line, Rect, {50.0f, 10.0f}), glm::vec2(1.5f, 0.25f)) << "y stays the minimum";
}

TEST(BlendSpaceGraph, TheNearestSampleStrictlyInsideTheRadiusIsHovered)
{
	// The NaN point is never hit and doesn't keep the point after it from being found.
	const std::vector<glm::vec2> Points = {{0.0f, 0.0f}, {10.0f, 0.0f}, {NAN, NAN}, {4.0f, 0.0f}};
	const struct
	{
		glm::vec2 Mouse;
		std::int32_t Expected;
	} Cases[] = {
	    {{3.0f, 0.0f}, 3},    // nearest
	    {{7.0f, 0.0f}, 1},    // equal distance to 4 and 10: the earlier index is 1
	    {{-11.0f, 0.0f}, -1}, // exactly on the radius is outside
	    {{-10.9f, 0.0f}, 0},
	};
	for (const auto& Case : Cases)
	{
		EXPECT_EQ(PickBlendSample(Points, Case.Mouse, BlendSampleHoverRadius), Case.Expected) << Case.Mouse.x;
	}
}

TEST(BlendSpaceGraph, NewSamplesTakeAnUnusedClipAndStepAlongTheDiagonal)
{
	const std::vector<FAnimationClip> Clips = {MakeClip("Idle", 1.0f), MakeClip("Walk", 1.0f)};
	FBlendSpace Line = MakeSpace(1, {0.0f, 0.0f}, {6.0f, 1.0f});
	// Without clips there is no name to offer, and the empty result tells the caller so.
	EXPECT_EQ(PickNewSampleClip(Line, {}), "");
	EXPECT_EQ(PickNewSampleClip(Line, Clips), "Idle");
	Line = AddBlendSampleOnDiagonal(Line, PickNewSampleClip(Line, Clips));
	EXPECT_EQ(PickNewSampleClip(Line, Clips), "Walk");
	Line = AddBlendSampleOnDiagonal(Line, PickNewSampleClip(Line, Clips));
	EXPECT_EQ(PickNewSampleClip(Line, Clips), "Idle") << "every clip used: the first again";
	ASSERT_EQ(Line.Samples.size(), 2u);
	EXPECT_EQ(Line.Samples[0].Point, glm::vec2(3.0f, 0.0f)) << "f = 1/2";
	EXPECT_EQ(Line.Samples[1].Point, glm::vec2(4.0f, 0.0f)) << "f = 2/3";

	FBlendSpace Plane = MakeSpace(2, {-1.0f, -1.0f}, {1.0f, 1.0f});
	Plane = AddBlendSampleOnDiagonal(AddBlendSampleOnDiagonal(Plane, "Idle"), "Walk");
	// The second sample goes two thirds of the way on both axes: -1 + 2 * 2/3 = 0.3333, rounded to
	// 0.333.
	EXPECT_EQ(Plane.Samples[1].Point, glm::vec2(0.333f, 0.333f));
	EXPECT_EQ(AddBlendSample(Line, "Run", {5.0f, 0.8f}).Samples[2].Point, glm::vec2(5.0f, 0.0f))
	    << "one axis keeps y at the minimum";
}

TEST(BlendSpaceGraph, MovingAndRemovingChangeOnlyTheAddressedSample)
{
	FBlendSpace Line = MakeSpace(1, {0.0f, 0.5f}, {6.0f, 1.0f});
	Line.Samples = {{"Idle", {0.0f, 0.5f}}, {"Walk", {3.0f, 0.5f}}};
	const FBlendSpace Moved = MoveBlendSample(Line, 1, {2.0f, 0.9f});
	// The x is taken over, but the y of 0.9 gives way to the minimum of 0.5 because there is one
	// axis.
	EXPECT_EQ(Moved.Samples[1].Point, glm::vec2(2.0f, 0.5f));
	EXPECT_EQ(Moved.Samples[0].Point, Line.Samples[0].Point);
	FBlendSpace Plane = MakeSpace(2, {-1.0f, -1.0f}, {1.0f, 1.0f});
	Plane.Samples = {{"Idle", {0.0f, 0.0f}}};
	EXPECT_EQ(MoveBlendSample(Plane, 0, {0.5f, -0.5f}).Samples[0].Point, glm::vec2(0.5f, -0.5f));
	// Index 2 is just past the last sample. Removing at -1 below is ignored in the same way.
	EXPECT_TRUE(AreBlendSpacesEqual(MoveBlendSample(Line, 2, {1.0f, 1.0f}), Line)) << "a bad index changes nothing";

	const FBlendSpace Removed = RemoveBlendSample(Line, 0);
	ASSERT_EQ(Removed.Samples.size(), 1u);
	EXPECT_EQ(Removed.Samples[0].Clip, "Walk");
	EXPECT_TRUE(AreBlendSpacesEqual(RemoveBlendSample(Line, -1), Line));
}

TEST(BlendSpaceGraph, MatchingTheLengthAveragesTheClipsTheSamplesName)
{
	const std::vector<FAnimationClip> Clips = {MakeClip("Idle", 1.0f), MakeClip("Walk", 0.8f), MakeClip("Pose", 0.0f)};
	FBlendSpace Space = MakeSpace(1, {0.0f, 0.0f}, {6.0f, 1.0f});
	Space.Samples = {{"Idle", {0.0f, 0.0f}}, {"Walk", {3.0f, 0.0f}}, {"Gone", {6.0f, 0.0f}}};
	const TResult<float> Matched = MatchBlendLength(Space, Clips);
	ASSERT_TRUE(Matched.bOk);
	// (1 + 0.8) / 2 = 0.9. Dividing by all three samples would give 0.6.
	EXPECT_FLOAT_EQ(Matched.Value, 0.9f) << "the sample without a clip is skipped";
	Space.Samples = {{"Gone", {0.0f, 0.0f}}};
	EXPECT_EQ(MatchBlendLength(Space, Clips).Error, "The samples have no animation to take the length from");
	// Pose exists but is 0 s long, so it counts as no animation and the match fails rather than
	// giving a length of zero.
	Space.Samples = {{"Pose", {0.0f, 0.0f}}};
	EXPECT_EQ(MatchBlendLength(Space, Clips).Error, "The samples have no animation to take the length from");
}

TEST(BlendSpaceGraph, TextsOfTheListTheDotsAndTheReadout)
{
	FBlendSpace Line = MakeSpace(1, {0.0f, 0.0f}, {6.0f, 1.0f});
	Line.Samples = {{"Walk", {3.0f, 0.0f}}};
	// ImGui hides what follows ## but uses it for the widget's id, so the row index keeps two rows
	// with the same visible text apart.
	EXPECT_EQ(MakeBlendSpaceRowLabel(Line, 2), "Move  (1D, 1 sample)##blend2");
	Line.Samples.push_back({"Run", {6.0f, 0.0f}});
	EXPECT_EQ(MakeBlendSpaceRowLabel(Line, 0), "Move  (1D, 2 samples)##blend0");
	EXPECT_EQ(MakeBlendSampleLabel(Line.Samples[0], 0.254f), "Walk  25%");
	// 0.4 % would round to 0 %, so the share is left out.
	EXPECT_EQ(MakeBlendSampleLabel(Line.Samples[0], 0.004f), "Walk");
	EXPECT_EQ(MakeBlendPointReadout(Line, {4.5f, 0.0f}), "Speed 4.50");
	const FBlendSpace Plane = MakeSpace(2, {-1.0f, -1.0f}, {1.0f, 1.0f});
	EXPECT_EQ(MakeBlendPointReadout(Plane, {0.25f, -1.0f}), "X 0.25   Y -1.00");
	EXPECT_EQ(FormatBlendAxisValue(-1.0f + 0.5f * 2.0f), "0");
	EXPECT_EQ(FormatBlendAxisValue(1.5f), "1.5");
	EXPECT_EQ(FormatBlendAxisValue(1.0f / 3.0f), "0.333");
	// Rounds to zero and must not show up as -0.
	EXPECT_EQ(FormatBlendAxisValue(-0.0001f), "0");
}

TEST(BlendSpaceGraph, ChoosingStartsAtTheFirstSampleOrTheMinimum)
{
	FBlendSpace Plane = MakeSpace(2, {-1.0f, -0.5f}, {1.0f, 1.0f});
	EXPECT_EQ(GetStartBlendPoint(Plane), glm::vec2(-1.0f, -0.5f));
	Plane.Samples = {{"Idle", {0.25f, 0.5f}}, {"Walk", {1.0f, 1.0f}}};
	EXPECT_EQ(GetStartBlendPoint(Plane), glm::vec2(0.25f, 0.5f));
	// One weight per sample, in the order of the samples.
	const std::vector<float> Weights = GetBlendSampleWeights(Plane, {0.25f, 0.5f});
	ASSERT_EQ(Weights.size(), 2u);
	EXPECT_NEAR(Weights[0], 1.0f, 1e-4f) << "a point on a sample plays only that sample";
	EXPECT_NEAR(Weights[1], 0.0f, 1e-4f);
}
