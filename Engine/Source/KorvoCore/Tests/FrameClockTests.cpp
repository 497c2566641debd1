/*
 * Feeds absolute times to FFrameClock::Tick and checks the returned step, the stored delta and the
 * frame count; a separate test pins the text form of FKorvoVersion.
 */
#include "KorvoCore/FrameClock.h"
#include "KorvoCore/Version.h"

#include <gtest/gtest.h>

#include <vector>

TEST(FrameClockTests, NewClockReportsNothing)
{
	const FFrameClock Clock;
	EXPECT_EQ(Clock.GetDeltaSeconds(), 0.0);
	EXPECT_EQ(Clock.GetFrameCount(), 0u);
}

TEST(FrameClockTests, StepsAreClampedAndMeasuredFromTheLastTick)
{
	struct FCase
	{
		std::vector<double> Times;
		double LastStep;
	};
	// The first tick gives 0 whatever its time, as do repeated and backward times, and a gap of
	// 2.0 is cut to 0.25. After 1.0, 3.0, 3.1 the step is 0.1, so the clock remembers the real
	// 3.0, not a clamped 1.25.
	const FCase Cases[] = {
	    {{1234.5}, 0.0},   {{1.0, 1.016}, 0.016}, {{1.0, 3.0}, 0.25},
	    {{5.0, 4.0}, 0.0}, {{2.0, 2.0}, 0.0},     {{1.0, 3.0, 3.1}, 0.1},
	};
	for (const FCase& Case : Cases)
	{
		FFrameClock Clock;
		double Step = -1.0;
		for (double Time : Case.Times)
		{
			Step = Clock.Tick(Time);
		}
		EXPECT_NEAR(Step, Case.LastStep, 1e-9) << "after " << Case.Times.size() << " ticks";
		EXPECT_EQ(Clock.GetDeltaSeconds(), Step);
		EXPECT_EQ(Clock.GetFrameCount(), Case.Times.size());
	}
}

TEST(VersionTests, TextJoinsTheThreeNumbers)
{
	EXPECT_EQ(FKorvoVersion::Current().ToString(), "0.1.0");
	EXPECT_EQ((FKorvoVersion{10, 2, 31}).ToString(), "10.2.31");
	EXPECT_EQ((FKorvoVersion{-1, 0, 7}).ToString(), "-1.0.7");
}
