/*
 * Sculpts small height grids and compares the result with values worked out by hand. A test builds
 * a flat grid, starts a stroke on it with Begin, feeds it timed steps through Apply, and reads the
 * outcome from the grid the stroke holds. Apply's return value matters as much as the samples: it
 * tells whether a stored sample moved. Expected heights go through the same encoding as the
 * stroke's own, so the comparisons are exact and need no tolerance.
 */
#include "KorvoCore/TerrainSculpt.h"
#include "KorvoTest/TestNumbers.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace
{

// 5 x 5 samples over a side of 4: cell 1, sample (x, z) at (x - 2, z - 2); one sample step is
// 1/1024 of a unit with HeightRange 64.
FHeightGrid MakeGrid()
{
	// The sample count must equal Resolution squared; a grid one sample short is refused by Apply,
	// as the "missing samples" case below shows.
	FHeightGrid Grid;
	Grid.Resolution = 5;
	Grid.Size = 4.0f;
	Grid.HeightRange = 64.0f;
	Grid.Samples.assign(25, TerrainFlatSample);
	return Grid;
}

// Samples lie row by row along X, so (2, 2) is index 2 * 5 + 2 = 12. The row length 5 is fixed
// here, which ties this helper to grids from MakeGrid.
void SetHeight(FHeightGrid& Grid, std::int32_t X, std::int32_t Z, float Height)
{
	Grid.Samples[static_cast<std::size_t>(Z) * 5 + X] = HeightToSample(Height, Grid.HeightRange);
}

std::uint16_t Sample(float Height)
{
	return HeightToSample(Height, 64.0f);
}

struct FSampleChange
{
	std::int32_t X;
	std::int32_t Z;
	std::uint16_t Sample;
};
} // namespace

TEST(TerrainSculptTests, BrushWeightsFallOffSmoothly)
{
	const FTerrainBrush Default;
	EXPECT_EQ(GetBrushWeight(0.0f, Default), 1.0f);
	EXPECT_EQ(GetBrushWeight(5.0f, Default), 1.0f);
	// The weight is full up to 5 and zero from 10; 7.5 is the middle of that band, where the curve
	// gives one half.
	EXPECT_EQ(GetBrushWeight(7.5f, Default), 0.5f);
	EXPECT_EQ(GetBrushWeight(10.0f, Default), 0.0f);
	EXPECT_EQ(GetBrushWeight(12.0f, Default), 0.0f);
	const FTerrainBrush Hard{10.0f, 0.0f, 0.3f};
	EXPECT_EQ(GetBrushWeight(9.99f, Hard), 1.0f);
	// The radius itself is already outside, even without falloff. The step cases below rely on
	// this: a hard brush of radius 1 misses the neighbours at distance 1.
	EXPECT_EQ(GetBrushWeight(10.0f, Hard), 0.0f);
	const FTerrainBrush Soft{10.0f, 1.0f, 0.3f};
	EXPECT_EQ(GetBrushWeight(0.0f, Soft), 1.0f);
	EXPECT_EQ(GetBrushWeight(5.0f, Soft), 0.5f);
	EXPECT_LT(GetBrushWeight(1.0f, Soft), 1.0f);

	// Non-finite input falls back to a default while finite input is clamped: NaN becomes 10, 2
	// becomes 1 and -1 becomes 0. A zero radius is raised to 0.1.
	const FTerrainBrush Sanitised = SanitizeTerrainBrush({NaN, 2.0f, -1.0f});
	EXPECT_EQ(Sanitised.Radius, 10.0f);
	EXPECT_EQ(Sanitised.Falloff, 1.0f);
	EXPECT_EQ(Sanitised.Strength, 0.0f);
	EXPECT_EQ(SanitizeTerrainBrush({0.0f, 0.5f, 0.3f}).Radius, 0.1f);
}

TEST(TerrainSculptTests, ToolNames)
{
	EXPECT_EQ(GetTerrainToolName(ETerrainTool::Raise), "Raise");
	EXPECT_EQ(GetTerrainToolName(ETerrainTool::Lower), "Lower");
	EXPECT_EQ(GetTerrainToolName(ETerrainTool::Smooth), "Smooth");
	EXPECT_EQ(GetTerrainToolName(ETerrainTool::Flatten), "Flatten");
	// A value outside the enum still yields a name, that of the first tool.
	EXPECT_EQ(GetTerrainToolName(static_cast<ETerrainTool>(9)), "Raise");
}

TEST(TerrainSculptTests, StepsChangeExactlyTheHandComputedSamples)
{
	struct FCase
	{
		const char* Name;
		// Runs before the expected samples are copied, so heights set here count as the starting
		// state and not as changes.
		std::function<void(FHeightGrid&)> Prepare;
		ETerrainTool Tool;
		FTerrainBrush Brush;
		// Start is passed to Begin and At to Apply. They differ in the flatten case, where the
		// height under Start is the target while the sample under At moves.
		glm::vec2 Start;
		glm::vec2 At;
		float DeltaSeconds;
		bool bInvert;
		std::vector<FSampleChange> Changes; // every other sample keeps its value
	};
	const auto Flat = [](FHeightGrid&) {
	};
	const FCase Cases[] = {
	    // A hard brush of radius 1 reaches only the centre: 0.3 * 8 * 0.1 = 0.24 units up.
	    {"raise at the centre",
	     Flat,
	     ETerrainTool::Raise,
	     {1.0f, 0.0f, 0.3f},
	     {0, 0},
	     {0, 0},
	     0.1f,
	     false,
	     {{2, 2, Sample(0.24f)}}},
	    {"inverted raise lowers",
	     Flat,
	     ETerrainTool::Raise,
	     {1.0f, 0.0f, 0.3f},
	     {0, 0},
	     {0, 0},
	     0.1f,
	     true,
	     {{2, 2, Sample(-0.24f)}}},
	    {"inverted lower raises",
	     Flat,
	     ETerrainTool::Lower,
	     {1.0f, 0.0f, 0.3f},
	     {0, 0},
	     {0, 0},
	     0.1f,
	     true,
	     {{2, 2, Sample(0.24f)}}},
	    // Falloff 1, radius 2: weight 1 at the centre, 0.5 at distance 1, 1 - 0.5 * (3 - sqrt 2)
	    // at the diagonals, 0 at distance 2; full strength for 0.25 s moves 2 units at most.
	    {"raise with a soft brush",
	     Flat,
	     ETerrainTool::Raise,
	     {2.0f, 1.0f, 1.0f},
	     {0, 0},
	     {0, 0},
	     0.25f,
	     false,
	     {{2, 2, Sample(2.0f)},
	      {1, 2, Sample(1.0f)},
	      {3, 2, Sample(1.0f)},
	      {2, 1, Sample(1.0f)},
	      {2, 3, Sample(1.0f)},
	      {1, 1, Sample(0.41421354f)},
	      {3, 1, Sample(0.41421354f)},
	      {1, 3, Sample(0.41421354f)},
	      {3, 3, Sample(0.41421354f)}}},
	    {"lower off the edge is clipped to the grid",
	     Flat,
	     ETerrainTool::Lower,
	     {1.5f, 0.0f, 0.5f},
	     {0, 0},
	     {-2, -2},
	     0.5f,
	     false,
	     {{0, 0, Sample(-2.0f)}, {1, 0, Sample(-2.0f)}, {0, 1, Sample(-2.0f)}, {1, 1, Sample(-2.0f)}}},
	    // A spike smoothed at full rate becomes the mean of its eight neighbours.
	    {"smooth a spike",
	     [](FHeightGrid& G) { SetHeight(G, 2, 2, 8.0f); },
	     ETerrainTool::Smooth,
	     {1.0f, 0.0f, 1.0f},
	     {0, 0},
	     {0, 0},
	     0.1f,
	     false,
	     {{2, 2, Sample(0.0f)}}},
	    // A corner has three neighbours: mean (3 + 6 + 9) / 3 = 6, rate 0.5 * 0.1 * 10.
	    {"smooth a corner",
	     [](FHeightGrid& G)
	     {
		     // The corner itself stays at 0, so closing half the gap to the mean of 6 gives the
		     // expected 3. The hard brush keeps the three neighbours unchanged.
		     SetHeight(G, 1, 0, 3.0f);
		     SetHeight(G, 0, 1, 6.0f);
		     SetHeight(G, 1, 1, 9.0f);
	     },
	     ETerrainTool::Smooth,
	     {1.0f, 0.0f, 0.5f},
	     {0, 0},
	     {-2, -2},
	     0.1f,
	     false,
	     {{0, 0, Sample(3.0f)}}},
	    // Away from the grid's origin: the neighbours of (3, 2) hold 8 and 16, so the mean is 3.
	    {"smooth away from the origin",
	     [](FHeightGrid& G)
	     {
		     // These two lie on different sides of (3, 2), at (-1, 0) and (+1, -1). The mean is (8
		     // + 16) / 8 = 3, and the rate 1 * 0.1 * 10 reaches it in one step.
		     SetHeight(G, 2, 2, 8.0f);
		     SetHeight(G, 4, 1, 16.0f);
	     },
	     ETerrainTool::Smooth,
	     {0.5f, 0.0f, 1.0f},
	     {0, 0},
	     {1, 0},
	     0.1f,
	     false,
	     {{3, 2, Sample(3.0f)}}},
	    // The target is the height under the start; rate 0.25 * 0.2 * 10 closes half the gap.
	    {"flatten toward the start height",
	     [](FHeightGrid& G) { SetHeight(G, 2, 2, 4.0f); },
	     ETerrainTool::Flatten,
	     {1.0f, 0.0f, 0.25f},
	     {0, 0},
	     {1, 0},
	     0.2f,
	     false,
	     {{3, 2, Sample(2.0f)}}},
	};
	for (const FCase& Case : Cases)
	{
		FHeightGrid Grid = MakeGrid();
		Case.Prepare(Grid);
		// Starting from the prepared grid means that a sample changed outside the listed ones
		// fails the comparison too.
		std::vector<std::uint16_t> Expected = Grid.Samples;
		for (const FSampleChange& Change : Case.Changes)
		{
			Expected[static_cast<std::size_t>(Change.Z) * 5 + Change.X] = Change.Sample;
		}
		FTerrainStroke Stroke;
		Stroke.Begin(Grid, Case.Tool, Case.Brush, Case.Start);
		// ASSERT leaves the whole test, so a stroke that did not start also ends the remaining
		// cases.
		ASSERT_TRUE(Stroke.bValid) << Case.Name;
		EXPECT_TRUE(Stroke.Apply(Case.At, Case.DeltaSeconds, Case.bInvert)) << Case.Name;
		EXPECT_EQ(Stroke.Grid.Samples, Expected) << Case.Name;
	}
}

TEST(TerrainSculptTests, StepsThatChangeNothingSayFalse)
{
	struct FCase
	{
		const char* Name;
		FHeightGrid Grid;
		ETerrainTool Tool;
		glm::vec2 At;
		float DeltaSeconds;
	};
	// The sample count fits the resolution here, so the refusal comes from having no cell to work
	// on, not from missing data.
	FHeightGrid Single;
	Single.Resolution = 1;
	Single.Size = 4.0f;
	Single.HeightRange = 64.0f;
	Single.Samples = {TerrainFlatSample};
	FHeightGrid Short = MakeGrid();
	Short.Samples.pop_back();
	// The far-away position is finite, unlike NaN, but too large to convert to a 32-bit sample
	// index, so it has to be limited or rejected before any such conversion.
	const FCase Cases[] = {
	    {"smooth on flat ground", MakeGrid(), ETerrainTool::Smooth, {0, 0}, 0.1f},
	    {"brush wholly outside", MakeGrid(), ETerrainTool::Raise, {100, -100}, 0.1f},
	    {"no time passed", MakeGrid(), ETerrainTool::Raise, {0, 0}, 0.0f},
	    {"negative time", MakeGrid(), ETerrainTool::Raise, {0, 0}, -1.0f},
	    {"NaN position", MakeGrid(), ETerrainTool::Raise, {NaN, 0}, 0.1f},
	    {"far-away position", MakeGrid(), ETerrainTool::Raise, {3e38f, -3e38f}, 0.1f},
	    {"resolution 1", Single, ETerrainTool::Raise, {0, 0}, 0.1f},
	    {"missing samples", Short, ETerrainTool::Raise, {0, 0}, 0.1f},
	};
	for (const FCase& Case : Cases)
	{
		FTerrainStroke Stroke;
		// The default brush gives full weight out to distance 5, more than the 2.83 from the
		// centre to a corner. A step at the centre that changes nothing is therefore due to the
		// case, not to a brush that missed.
		Stroke.Begin(Case.Grid, Case.Tool, FTerrainBrush{}, {0, 0});
		EXPECT_FALSE(Stroke.Apply(Case.At, Case.DeltaSeconds, false)) << Case.Name;
		EXPECT_EQ(Stroke.Grid.Samples, Case.Grid.Samples) << Case.Name;
	}
}

TEST(TerrainSculptTests, SlowStrokesAccumulateAndRaisingStopsAtTheTop)
{
	FTerrainStroke Stroke;
	Stroke.Begin(MakeGrid(), ETerrainTool::Raise, {1.0f, 0.0f, 0.01f}, {0, 0});
	// 0.01 * 8 * 0.001 = 0.00008 per step, well under one sample step (0.000977).
	bool bAnyChange = false;
	for (int Step = 0; Step < 20; ++Step)
	{
		// Apply stands first so that the short circuit cannot skip a step once a change has been
		// seen.
		bAnyChange = Stroke.Apply({0, 0}, 0.001f, false) || bAnyChange;
	}
	EXPECT_TRUE(bAnyChange);
	// Twenty steps add up to 0.0016, or 1.64 sample steps, which rounds to 32770. This works only
	// if the stroke keeps unrounded heights between steps; rounding after every step would lose
	// each 0.08 of a sample step.
	EXPECT_EQ(Stroke.Grid.Samples[12], Sample(0.0016f));

	// Begin on a used stroke starts over from the new grid. Ten steps of one second ask for up to
	// 80 units, well past the top at 32.
	Stroke.Begin(MakeGrid(), ETerrainTool::Raise, {1.0f, 0.0f, 1.0f}, {0, 0});
	for (int Step = 0; Step < 10; ++Step)
	{
		Stroke.Apply({0, 0}, 1.0f, false);
	}
	EXPECT_EQ(Stroke.Grid.Samples[12], 65535);
	// The unrounded height stops at exactly half the range, although the highest sample, 65535,
	// stands for slightly less than 32.
	EXPECT_EQ(Stroke.Heights[12], 32.0f);
	EXPECT_FALSE(Stroke.Apply({0, 0}, 1.0f, false)) << "a sample at the top does not move further";
}
