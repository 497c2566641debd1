/*
 * Pins down how animation events are validated, sorted, compared and looked up by the stretch of
 * playback time just covered. The table tests run rows of input and expected output through one
 * function, and MakeNotifies turns a plain list of times into events for the lookups. Lookups
 * answer with positions in the event list, so the order of the times in a row decides the expected
 * numbers.
 */
#include "KorvoAssets/AnimationNotify.h"
#include "KorvoTest/TestNumbers.h"

#include <gtest/gtest.h>

#include <limits>

using FIndices = std::vector<std::uint64_t>;

namespace
{
std::vector<FAnimationNotify> MakeNotifies(std::vector<float> Times)
{
	std::vector<FAnimationNotify> Notifies;
	for (const float Time : Times)
	{
		Notifies.push_back(FAnimationNotify{Time, "Step"});
	}
	return Notifies;
}
} // namespace

TEST(AnimationNotifyTests, ValidationNamesTheFirstBrokenRule)
{
	struct FCase
	{
		FAnimationNotify Notify;
		float Duration;
		std::string Error;
	};
	// Both ends of the clip are allowed, so 1.5 passes in a clip of 1.5 seconds. The limit is
	// printed in short form: 2.0f must appear as "2".
	const FCase Cases[] = {
	    {{0, "Foot"}, 1.5f, ""},
	    {{1.5f, "Foot"}, 1.5f, ""},
	    {{-0.01f, "Foot"}, 1.5f, "An event must be at a time from 0 to 1.5 seconds"},
	    {{3, "Foot"}, 2.0f, "An event must be at a time from 0 to 2 seconds"},
	    {{std::numeric_limits<float>::infinity(), "Foot"}, 2.0f, "An event must be at a time from 0 to 2 seconds"},
	    {{0, ""}, 1, "An event needs a name"},
	    {{0, std::string(129, 'x')}, 1, "The name of an event may have at most 128 characters"},
	    {{0, "a\nb"}, 1, "The name of an event cannot have control characters"},
	};
	for (const FCase& Case : Cases)
	{
		const FStatus Status = ValidateAnimationNotify(Case.Notify, Case.Duration);
		EXPECT_EQ(bool(Status), Case.Error.empty()) << Case.Error;
		EXPECT_EQ(Status.Error, Case.Error);
	}
}

TEST(AnimationNotifyTests, SortingIsStableAndComparisonOrdered)
{
	// B and C share time 1, so only a stable sort is sure to keep B ahead of C.
	std::vector<FAnimationNotify> Notifies = {{1, "B"}, {0.5f, "A"}, {1, "C"}};
	SortAnimationNotifies(Notifies);
	EXPECT_EQ(Notifies[0].Name, "A");
	EXPECT_EQ(Notifies[1].Name, "B");
	EXPECT_EQ(Notifies[2].Name, "C");
	std::vector<FAnimationNotify> Swapped = {Notifies[0], Notifies[2], Notifies[1]};
	EXPECT_TRUE(AreAnimationNotifiesEqual(Notifies, Notifies));
	EXPECT_FALSE(AreAnimationNotifiesEqual(Notifies, Swapped));
}

TEST(AnimationNotifyTests, WindowsAreOpenAtTheStartAndClosedAtTheEnd)
{
	struct FCase
	{
		std::vector<float> Times;
		float Duration;
		float From;
		float To;
		bool bLoop;
		FIndices Expected;
	};
	// Forwards, a window takes From < time <= To; backwards it takes To <= time < From. Looping
	// times count on through the cycles: with a duration of 1, going from 2.3 back to 1.05 passes
	// 2.1, 1.95 and 1.1, giving {0, 1, 0}. Twenty cycles still yield eight entries, the cap.
	// FIndices(8, 0) needs its parentheses, as braces would mean the two entries 8 and 0.
	const FCase Cases[] = {
	    {{0.5f, 1.0f}, 2, 0.4f, 1.0f, false, {0, 1}},
	    {{0.5f, 1.0f}, 2, 0.5f, 1.0f, false, {1}},
	    {{0.5f, 1.0f}, 2, 1.0f, 0.4f, false, {0}},
	    {{0.5f, 1.0f}, 2, 1.0f, 0.5f, false, {0}},
	    {{0.0f, 0.5f}, 2, -1.0f, 0.5f, false, {1}},
	    {{2.0f}, 2, 1.5f, 3.0f, false, {0}},
	    {{0.5f}, 2, 0.5f, 0.5f, false, {}},
	    {{0.5f}, 0, 0.0f, 1.0f, false, {}},
	    {{0.5f}, 2, NaN, 1.0f, true, {}},
	    {{0.1f}, 1, 0.9f, 1.2f, true, {0}},
	    {{0.1f}, 1, 0.05f, 0.1f, true, {0}},
	    {{0.1f}, 1, 0.1f, 0.2f, true, {}},
	    {{0.1f}, 1, 0.0f, 20.0f, true, FIndices(8, 0)},
	    {{0.1f}, 1, 20.0f, 0.0f, true, FIndices(8, 0)},
	    {{0.1f, 0.95f}, 1, 2.05f, 1.9f, true, {1}},
	    {{0.1f, 0.95f}, 1, 2.3f, 1.05f, true, {0, 1, 0}},
	    {{0.0f, 1.0f}, 1, 0.5f, 1.5f, true, {1, 0}},
	    {{0.2f, 0.5f, 0.5f}, 1, 0.4f, 0.6f, false, {1, 2}},
	    {{0.2f, 0.5f, 0.5f}, 1, 0.6f, 0.4f, false, {2, 1}},
	    {{0.2f, 0.5f, 0.5f}, 1, 0.6f, 0.4f, true, {1, 2}},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(FindNotifiesInWindow(MakeNotifies(Case.Times), Case.Duration, Case.From, Case.To, Case.bLoop),
		          Case.Expected)
		    << Case.From << " to " << Case.To << (Case.bLoop ? " looping" : "");
	}
}

TEST(AnimationNotifyTests, HugeLoopingTimesStayDefined)
{
	// A fast clip played for long reaches times whose cycle number no 64-bit integer holds.
	const std::vector<FAnimationNotify> Notifies = MakeNotifies({0.1f});
	const float Max = std::numeric_limits<float>::max();
	EXPECT_LE(FindNotifiesInWindow(Notifies, 1e-6f, 1e30f, 3e30f, true).size(), 8u);
	// The distance from -Max to Max overflows a float to infinity, so the cap must hold without a
	// finite window length.
	EXPECT_LE(FindNotifiesInWindow(Notifies, 1e-6f, -Max, Max, true).size(), 8u);
	EXPECT_LE(FindNotifiesInWindow(Notifies, 1e-6f, Max, -Max, true).size(), 8u);
}
