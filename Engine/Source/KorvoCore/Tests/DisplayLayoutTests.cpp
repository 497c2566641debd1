/*
 * These tests pin how window mode names are spelled and parsed, and how a window rectangle is
 * matched to a monitor, fitted into it or centred on it. Rectangles are position and size, and
 * monitors are named by their index in the list. The picking and fitting tests feed the same
 * monitors and window to both functions, so the fitted rectangle can be checked against the
 * monitor that was picked.
 */
#include "KorvoCore/DisplayLayout.h"

#include <gtest/gtest.h>

#include <vector>

// Found by argument-dependent lookup, so it sits beside FIntRect in the global namespace.
static void PrintTo(const FIntRect& Rect, std::ostream* Stream)
{
	*Stream << "{" << Rect.X << ", " << Rect.Y << ", " << Rect.Width << ", " << Rect.Height << "}";
}

TEST(WindowModeTests, NamesAndExactParsing)
{
	EXPECT_STREQ(GetWindowModeName(EWindowMode::Windowed), "windowed");
	EXPECT_STREQ(GetWindowModeName(EWindowMode::Fullscreen), "fullscreen");
	// A value outside the enumeration falls back to the windowed name.
	EXPECT_STREQ(GetWindowModeName(static_cast<EWindowMode>(7)), "windowed");

	EWindowMode Mode = EWindowMode::Windowed;
	EXPECT_TRUE(ParseWindowMode("fullscreen", Mode));
	EXPECT_EQ(Mode, EWindowMode::Fullscreen);
	EXPECT_TRUE(ParseWindowMode("windowed", Mode));
	EXPECT_EQ(Mode, EWindowMode::Windowed);
	for (const char* Refused : {"Fullscreen", "windowed ", "full screen", ""})
	{
		// Starting from the mode that is not the first enumerator tested would expose a parser
		// that writes a windowed default on refusal.
		Mode = EWindowMode::Fullscreen;
		EXPECT_FALSE(ParseWindowMode(Refused, Mode)) << "'" << Refused << "'";
		EXPECT_EQ(Mode, EWindowMode::Fullscreen) << "the output stays as it was";
	}
}

TEST(DisplayLayoutTests, WithoutMonitorsNothingIsPickedOrMoved)
{
	// The negative size comes back untouched: with no monitor to fit into, not even the minimum
	// size of 1 is applied.
	const FIntRect Window{10, 20, -5, -6};
	EXPECT_EQ(PickMonitorIndex({}, Window), -1);
	EXPECT_EQ(FitWindowToMonitors({}, Window), Window);
}

TEST(DisplayLayoutTests, PickingAndFittingOnSeveralMonitors)
{
	struct FCase
	{
		std::vector<FIntRect> Monitors;
		FIntRect Window;
		std::int32_t Picked;
		FIntRect Fitted;
	};
	// In the first case the window spans x 1800 to 2200, so 120 columns lie on monitor 0 and 280
	// on monitor 1, and x moves to 1920. In the fifth, 1920 - 800 = 1120 and 1080 - 600 = 480. In
	// the last, width 3000 shrinks to 1920 and height 0 grows to 1.
	const FCase Cases[] = {
	    // Larger overlap wins.
	    {{{0, 0, 1920, 1080}, {1920, 0, 2560, 1440}}, {1800, 100, 400, 300}, 1, {1920, 100, 400, 300}},
	    // Equal overlap keeps the lower index.
	    {{{0, 0, 100, 100}, {100, 0, 100, 100}}, {50, 0, 100, 50}, 0, {0, 0, 100, 50}},
	    // Touching an edge is no overlap; the nearer centre wins.
	    {{{0, 0, 1920, 1080}, {2020, 0, 200, 200}}, {1920, 0, 100, 100}, 1, {2020, 0, 100, 100}},
	    // Equal centre distances keep the lower index.
	    {{{0, 0, 100, 100}, {200, 0, 100, 100}}, {100, 500, 100, 100}, 0, {0, 0, 100, 100}},
	    {{{0, 0, 1920, 1080}}, {1800, 900, 800, 600}, 0, {1120, 480, 800, 600}},
	    {{{0, 0, 1920, 1080}}, {-100, 50, 3000, 0}, 0, {0, 50, 1920, 1}},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(testing::PrintToString(Case.Window));
		EXPECT_EQ(PickMonitorIndex(Case.Monitors, Case.Window), Case.Picked);
		EXPECT_EQ(FitWindowToMonitors(Case.Monitors, Case.Window), Case.Fitted);
	}
}

TEST(DisplayLayoutTests, EmptyMonitorKeepsTheWindowAtItsEdge)
{
	const std::vector<FIntRect> Monitors = {{100, 200, 0, -5}};
	// A monitor without area still yields a 1 by 1 window at its corner, from whichever side the
	// window comes.
	EXPECT_EQ(FitWindowToMonitors(Monitors, FIntRect{500, 500, 800, 600}), (FIntRect{100, 200, 1, 1}));
	EXPECT_EQ(FitWindowToMonitors(Monitors, FIntRect{-500, -500, 800, 600}), (FIntRect{100, 200, 1, 1}));
}

TEST(DisplayLayoutTests, CentringOnAMonitor)
{
	EXPECT_EQ(CenterWindow({0, 0, 1920, 1080}, 1280, 720), (FIntRect{320, 180, 1280, 720}));
	// Odd leftovers round down: (1921 - 1280) / 2 gives 320 and (1081 - 720) / 2 gives 180.
	EXPECT_EQ(CenterWindow({0, 0, 1921, 1081}, 1280, 720), (FIntRect{320, 180, 1280, 720}));
	EXPECT_EQ(CenterWindow({-1920, 0, 1920, 1080}, 1000, 500), (FIntRect{-1460, 290, 1000, 500}));
	// The size is clamped before centring: height 0 becomes 1, and (1080 - 1) / 2 gives 539.
	EXPECT_EQ(CenterWindow({0, 0, 1920, 1080}, 4000, 0), (FIntRect{0, 539, 1920, 1}));
}
