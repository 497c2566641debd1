/*
 * Checks float curves attached to animation clips: their validation, their evaluation over time,
 * and the lookup and comparison of curves and interpolation names. Validation and evaluation run
 * through tables whose rows hold a curve, a duration or time, and the expected result. Error
 * sentences are compared in full, so a change of wording must be made here too.
 */
#include "KorvoAssets/AnimationClip.h"
#include "KorvoAssets/AnimationCurve.h"
#include "KorvoTest/TestNumbers.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Keys are stored in the order given, neither sorted nor checked, so the tables can contain
// invalid curves.
FAnimationCurve MakeCurve(std::vector<FCurveKey> Keys, std::string Name = "Blink")
{
	FAnimationCurve Curve;
	Curve.Name = std::move(Name);
	Curve.Keys = std::move(Keys);
	return Curve;
}

constexpr ECurveInterpolation Linear = ECurveInterpolation::Linear;
constexpr ECurveInterpolation Step = ECurveInterpolation::Step;
constexpr ECurveInterpolation Smooth = ECurveInterpolation::Smooth;
} // namespace

TEST(AnimationCurveTests, ValidationNamesTheFirstBrokenRule)
{
	struct FCase
	{
		FAnimationCurve Curve;
		float Duration;
		std::string Error;
	};
	// Limits are inclusive: 128 name characters and a key exactly at the duration pass, while 129
	// characters or 1025 keys fail. The non-ASCII name is split into two literals because the
	// letter e is a hex digit and would otherwise be read as part of the \xAF escape. Equal and
	// descending times give the same message, and durations are printed with up to six significant
	// digits (0.333333).
	const FCase Cases[] = {
	    {MakeCurve({{0, 1, Linear}, {2, 0, Linear}}), 2, ""},
	    {MakeCurve({{0, 1, Linear}}, std::string(128, 'a')), 2, ""},
	    {MakeCurve({{0, 1, Linear}}, "Ou\xC3\xAF"
	                                 "e"),
	     2, ""},
	    {MakeCurve({{0, 1, Linear}}, ""), 2, "A curve needs a name"},
	    {MakeCurve({{0, 1, Linear}}, std::string(129, 'a')), 2, "The name of a curve may have at most 128 characters"},
	    {MakeCurve({{0, 1, Linear}}, "a\tb"), 2, "The name of a curve cannot have control characters"},
	    {MakeCurve({{0, 1, Linear}}, "a\x7F"), 2, "The name of a curve cannot have control characters"},
	    {MakeCurve({}), 2, "A curve needs at least one key"},
	    {MakeCurve(std::vector<FCurveKey>(1025)), 2, "A curve may have at most 1024 keys"},
	    {MakeCurve({{-0.001f, 1, Linear}}), 2, "A key of a curve must be at a time from 0 to 2 seconds"},
	    {MakeCurve({{2.001f, 1, Linear}}), 2, "A key of a curve must be at a time from 0 to 2 seconds"},
	    {MakeCurve({{2, 1, Linear}}), 1.5f, "A key of a curve must be at a time from 0 to 1.5 seconds"},
	    {MakeCurve({{1, 1, Linear}}), 1.0f / 3.0f, "A key of a curve must be at a time from 0 to 0.333333 seconds"},
	    {MakeCurve({{NaN, 1, Linear}}), 2, "A key of a curve must be at a time from 0 to 2 seconds"},
	    {MakeCurve({{1, 1, Linear}, {1, 2, Linear}}), 2, "The keys of a curve must be at different times"},
	    {MakeCurve({{1, 1, Linear}, {0, 2, Linear}}), 2, "The keys of a curve must be at different times"},
	    {MakeCurve({{1, NaN, Linear}}), 2, "The value of a key must be a number"},
	    {MakeCurve({{1, 1, static_cast<ECurveInterpolation>(3)}}), 2, "A key has an unknown interpolation"},
	};
	for (const FCase& Case : Cases)
	{
		const FStatus Status = ValidateAnimationCurve(Case.Curve, Case.Duration);
		// An empty expected text stands for success. Checking both the status and its sentence
		// keeps the two from disagreeing.
		EXPECT_EQ(bool(Status), Case.Error.empty()) << Case.Error;
		EXPECT_EQ(Status.Error, Case.Error);
	}

	// Exactly the maximum number of keys, spaced 1/1024 s apart; the last one lies at 1023/1024 s,
	// still inside the one-second duration.
	std::vector<FCurveKey> ManyKeys;
	for (int Index = 0; Index < 1024; ++Index)
	{
		ManyKeys.push_back({static_cast<float>(Index) / 1024.0f, 0, Linear});
	}
	EXPECT_TRUE(ValidateAnimationCurve(MakeCurve(ManyKeys), 1.0f));

	// The table above refuses these same keys as they stand. Sorting moves the key at 0 s to the
	// front, so its value 2 comes first.
	FAnimationCurve Unsorted = MakeCurve({{1, 1, Linear}, {0, 2, Linear}});
	SortAnimationCurveKeys(Unsorted);
	EXPECT_TRUE(ValidateAnimationCurve(Unsorted, 2.0f));
	EXPECT_EQ(Unsorted.Keys[0].Value, 2.0f);
}

TEST(AnimationCurveTests, EvaluatesEachInterpolation)
{
	const float Inf = std::numeric_limits<float>::infinity();
	struct FCase
	{
		FAnimationCurve Curve;
		float Time;
		float Expected;
	};
	// A segment takes its interpolation from the key it starts at. A non-finite time gives the
	// first key's value, so infinity yields 0 where 5 s yields 10. Smooth between two keys follows
	// 3t² - 2t³: at 0.25 that is 0.15625, times 10 is 1.5625. With a third key the curve passes
	// the middle key at a slope, here 1, which lowers the midpoint from 0.5 to 0.5 - 0.125 =
	// 0.375.
	const FCase Cases[] = {
	    {MakeCurve({}), 1, 0},
	    {MakeCurve({{0.5f, 4, Linear}}), NaN, 4},
	    {MakeCurve({{0, 0, Linear}, {1, 10, Linear}}), 0.25f, 2.5f},
	    {MakeCurve({{0, 0, Linear}, {1, 10, Linear}}), -1, 0},
	    {MakeCurve({{0, 0, Linear}, {1, 10, Linear}}), 5, 10},
	    {MakeCurve({{0, 0, Linear}, {1, 10, Linear}}), NaN, 0},
	    {MakeCurve({{0, 0, Linear}, {1, 10, Linear}}), Inf, 0},
	    {MakeCurve({{0, 0, Step}, {1, 10, Linear}}), 0.999f, 0},
	    {MakeCurve({{0, 0, Step}, {1, 10, Linear}}), 1, 10},
	    {MakeCurve({{0, 0, Smooth}, {1, 10, Linear}}), 0.5f, 5},
	    {MakeCurve({{0, 0, Smooth}, {1, 10, Linear}}), 0.25f, 1.5625f},
	    {MakeCurve({{0, 0, Smooth}, {1, 1, Smooth}, {3, 3, Linear}}), 0.5f, 0.375f},
	    {MakeCurve({{0, 0, Linear}, {1, 5, Step}, {2, 0, Linear}}), 1, 5},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_FLOAT_EQ(EvaluateAnimationCurve(Case.Curve, Case.Time), Case.Expected) << Case.Time;
	}
	// The middle key is higher than both neighbours, and smoothing must not lift the curve above
	// it. Steps of 0.01 s cover the segments on both sides.
	const FAnimationCurve Peak = MakeCurve({{0, 0, Smooth}, {1, 10, Smooth}, {2, 0, Linear}});
	for (float Time = 0.0f; Time <= 2.0f; Time += 0.01f)
	{
		EXPECT_LE(EvaluateAnimationCurve(Peak, Time), 10.0f + 1e-5f) << "overshoot at " << Time;
	}
}

TEST(AnimationCurveTests, NamesLookupAndComparison)
{
	// Out starts at a value other than the expected one, so a successful parse is visible. The
	// failed parses, one for letter case and one for a trailing space, must leave it at Smooth.
	ECurveInterpolation Out = Step;
	EXPECT_TRUE(ParseCurveInterpolation("Smooth", Out));
	EXPECT_EQ(Out, Smooth);
	EXPECT_FALSE(ParseCurveInterpolation("linear", Out));
	EXPECT_FALSE(ParseCurveInterpolation("Smooth ", Out));
	EXPECT_EQ(Out, Smooth);
	EXPECT_STREQ(GetCurveInterpolationName(Step), "Step");
	// A value outside the enumeration is named "Linear" here, although validation refuses it.
	EXPECT_STREQ(GetCurveInterpolationName(static_cast<ECurveInterpolation>(3)), "Linear");

	FAnimationClip Clip;
	// Two curves share the name "A"; the lookup returns the first, with value 1, and it
	// distinguishes upper and lower case.
	Clip.Curves = {MakeCurve({{0, 1, Linear}}, "A"), MakeCurve({{0, 2, Linear}}, "A"), MakeCurve({}, "B")};
	ASSERT_NE(FindAnimationCurve(Clip, "A"), nullptr);
	EXPECT_EQ(FindAnimationCurve(Clip, "A")->Keys[0].Value, 1.0f);
	EXPECT_EQ(FindAnimationCurve(Clip, "a"), nullptr);

	// The same curves in another order count as different, so equality depends on position in the
	// list.
	std::vector<FAnimationCurve> Reordered = {Clip.Curves[2], Clip.Curves[0], Clip.Curves[1]};
	EXPECT_TRUE(AreAnimationCurvesEqual(Clip.Curves, Clip.Curves));
	EXPECT_FALSE(AreAnimationCurvesEqual(Clip.Curves, Reordered));
	// NaN does not equal itself, so a list that contains one is unequal even to itself.
	std::vector<FAnimationCurve> WithNaN = {MakeCurve({{0, std::numeric_limits<float>::quiet_NaN(), Linear}})};
	EXPECT_FALSE(AreAnimationCurvesEqual(WithNaN, WithNaN));
}
