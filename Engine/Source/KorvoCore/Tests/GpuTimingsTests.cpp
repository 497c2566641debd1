/*
 * Checks the per-pass GPU times, the text and frame rate limit derived from them, and the smoother
 * that averages them over samples. MakeTimings builds the records; the formatting functions use
 * the times as stored, while the smoother cleans each sample before blending it.
 */
#include "KorvoCore/GpuTimings.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
FGpuTimings MakeTimings(float Shadows, float Occlusion, float Scene, float Tonemap, bool bValid = true)
{
	FGpuTimings Timings;
	Timings.bValid = bValid;
	// The order must match EGpuPass, since the values are stored by position.
	Timings.Milliseconds = {Shadows, Occlusion, Scene, Tonemap};
	return Timings;
}
} // namespace

TEST(GpuTimingsTests, PassNames)
{
	EXPECT_STREQ(GetGpuPassName(EGpuPass::Shadows), "shadows");
	EXPECT_STREQ(GetGpuPassName(EGpuPass::Occlusion), "occlusion");
	EXPECT_STREQ(GetGpuPassName(EGpuPass::Scene), "scene");
	EXPECT_STREQ(GetGpuPassName(EGpuPass::Tonemap), "tonemap");
	// Values past the last pass give an empty string, not null, so the result can be printed
	// directly.
	EXPECT_STREQ(GetGpuPassName(static_cast<EGpuPass>(4)), "");
	EXPECT_STREQ(GetGpuPassName(static_cast<EGpuPass>(255)), "");
}

TEST(GpuTimingsTests, TotalIgnoresValidityButTheLimitDoesNot)
{
	const FGpuTimings Invalid = MakeTimings(1.0f, 2.0f, 3.0f, 4.0f, false);
	EXPECT_EQ(Invalid.GetTotal(), 10.0f);
	// The limit is 1000 divided by the total in milliseconds: 1.0 + 0.5 + 3.0 + 0.5 = 5.0 gives
	// 200. Invalid records and a zero total give 0 instead of a division by zero.
	EXPECT_EQ(GetGpuFrameRateLimit(Invalid), 0.0f);
	EXPECT_EQ(GetGpuFrameRateLimit(MakeTimings(0.0f, 0.0f, 0.0f, 0.0f)), 0.0f);
	EXPECT_EQ(GetGpuFrameRateLimit(MakeTimings(1.0f, 0.5f, 3.0f, 0.5f)), 200.0f);
}

TEST(GpuTimingsTests, TextOfARecord)
{
	EXPECT_EQ(FormatGpuTimings(MakeTimings(1.0f, 0.5f, 3.0f, 0.5f)),
	          "shadows 1.0 | occlusion 0.5 | scene 3.0 | tonemap 0.5 | total 5.0 ms (200 fps)");
	EXPECT_EQ(FormatGpuTimings(MakeTimings(0.0f, 0.0f, 0.0f, 0.0f)),
	          "shadows 0.0 | occlusion 0.0 | scene 0.0 | tonemap 0.0 | total 0.0 ms (0 fps)");
	EXPECT_EQ(FormatGpuTimings(MakeTimings(1.0f, 2.0f, 3.0f, 4.0f, false)), "no GPU timings");
	// The total sums the unrounded values, -2 + 5000 + 0.04 + 0.06 = 4998.1, although the two
	// small ones print as 0.0 and 0.1.
	EXPECT_EQ(FormatGpuTimings(MakeTimings(-2.0f, 5000.0f, 0.04f, 0.06f)),
	          "shadows -2.0 | occlusion 5000.0 | scene 0.0 | tonemap 0.1 | total 4998.1 ms (0 fps)")
	    << "times are printed as stored, unclamped";
}

TEST(GpuTimingSmootherTests, InvalidSampleIsIgnored)
{
	FGpuTimingSmoother Smoother;
	Smoother.Add(MakeTimings(5.0f, 5.0f, 5.0f, 5.0f, false));
	EXPECT_FALSE(Smoother.Get().bValid);
	EXPECT_EQ(Smoother.SampleCount, 0u);
}

TEST(GpuTimingSmootherTests, FirstSampleIsCopiedLaterOnesBlendATenth)
{
	FGpuTimingSmoother Smoother;
	Smoother.Add(MakeTimings(2.0f, 1.0f, 5.0f, 0.5f));
	EXPECT_TRUE(Smoother.Get().bValid);
	EXPECT_EQ(Smoother.Get().Milliseconds, (std::array<float, 4>{2.0f, 1.0f, 5.0f, 0.5f}));
	Smoother.Add(MakeTimings(12.0f, 1.0f, 5.0f, 0.5f));
	// Only the first pass changed: 2 + (12 - 2) / 10 = 3.
	EXPECT_EQ(Smoother.Get().Milliseconds, (std::array<float, 4>{3.0f, 1.0f, 5.0f, 0.5f}));
	EXPECT_EQ(Smoother.SampleCount, 2u);
}

TEST(GpuTimingSmootherTests, OutOfRangeTimesAreClampedOrZeroed)
{
	FGpuTimingSmoother Smoother;
	Smoother.Add(
	    MakeTimings(-3.0f, 5000.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()));
	// Negative times become 0 and 5000 is cut to 1000, but infinity becomes 0 like NaN, not the
	// upper bound.
	EXPECT_EQ(Smoother.Get().Milliseconds, (std::array<float, 4>{0.0f, 1000.0f, 0.0f, 0.0f}));
}

TEST(GpuTimingSmootherTests, ResetStartsOverWithACopy)
{
	FGpuTimingSmoother Smoother;
	Smoother.Add(MakeTimings(2.0f, 1.0f, 5.0f, 0.5f));
	Smoother.Reset();
	EXPECT_FALSE(Smoother.Get().bValid);
	EXPECT_EQ(Smoother.Get().Milliseconds, (std::array<float, 4>{0.0f, 0.0f, 0.0f, 0.0f}));
	EXPECT_EQ(Smoother.SampleCount, 0u);
	Smoother.Add(MakeTimings(8.0f, 8.0f, 8.0f, 8.0f));
	// A blend with the zeroed record would give 0.8; the plain copy shows that Reset makes the
	// next sample count as the first.
	EXPECT_EQ(Smoother.Get().Milliseconds, (std::array<float, 4>{8.0f, 8.0f, 8.0f, 8.0f}));
}
