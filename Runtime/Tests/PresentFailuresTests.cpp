/*
 * Checks when a run of failed presents makes Add return true, and what clears the run.
 */
#include "PresentFailures.h"

#include <gtest/gtest.h>

namespace
{
TEST(PresentFailures, GivesUpAfterARunWhileTheRendererIsLost)
{
	FPresentFailures Failures;
	// Starting at 1 gives MaxFailedPresents - 1 calls, so the Add after the loop reaches the
	// limit.
	for (std::uint32_t Index = 1; Index < MaxFailedPresents; ++Index)
	{
		ASSERT_FALSE(Failures.Add(false, true)) << Index;
	}
	EXPECT_TRUE(Failures.Add(false, true));
}

TEST(PresentFailures, SoundRendererOrAGoodPresentStartsAgain)
{
	FPresentFailures Failures;
	for (std::uint32_t Index = 0; Index < MaxFailedPresents * 3; ++Index)
	{
		EXPECT_FALSE(Failures.Add(false, false)) << "a minimised window never ends the player";
	}
	// Stops one failure short, so the final Add would return true had the good present not cleared
	// the run.
	for (std::uint32_t Index = 1; Index < MaxFailedPresents; ++Index)
	{
		Failures.Add(false, true);
	}
	EXPECT_FALSE(Failures.Add(true, true));
	EXPECT_EQ(Failures.InARow, 0u);
	EXPECT_FALSE(Failures.Add(false, true));
}
} // namespace
