/*
 * Feeds literal command lines to the parser and compares the resulting fields, the order of the
 * ignored arguments and the exact message texts, without starting the player. A change of wording
 * in the parser has to be repeated here.
 */
#include "PlayerOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Takes a vector so that the tests can pass braced lists. The span views it only during the call,
// and the options hold their own strings, so the result outlives the arguments.
TResult<FPlayerOptions> Parse(std::vector<std::string> Arguments)
{
	return ParsePlayerOptions(Arguments);
}

TEST(PlayerOptions, FlagsListsAndLastValueWins)
{
	// One line mixes the cases so that they can disturb each other: a repeated option, a repeated
	// list, a stray word between options, and a flag name standing where "--scene" expects its
	// value.
	const TResult<FPlayerOptions> Options = Parse(
	    {"--game", "a", "--scene", "s1", "stray", "--ui", "A", "--smoke-test", "--game", "b", "--scene", "--verify",
	     "--ui", "B", "--no-audio", "--timings", "--environment", "builtin:sky", "--other-program-option"});
	ASSERT_TRUE(Options);
	EXPECT_EQ(Options.Value.Game, "b");
	EXPECT_EQ(Options.Value.Scenes, (std::vector<std::string>{"s1", "--verify"}))
	    << "a value is taken whatever it holds";
	EXPECT_EQ(Options.Value.Screens, (std::vector<std::string>{"A", "B"}));
	EXPECT_EQ(Options.Value.Environment, "builtin:sky");
	EXPECT_TRUE(Options.Value.bSmokeTest);
	EXPECT_FALSE(Options.Value.bVerify) << "--verify was the value of --scene";
	EXPECT_TRUE(Options.Value.bNoAudio);
	EXPECT_TRUE(Options.Value.bTimings);
	EXPECT_EQ(Options.Value.Ignored, (std::vector<std::string>{"stray", "--other-program-option"}));
}

TEST(PlayerOptions, ValueOptionAtTheEndIsIgnored)
{
	// "--game" is the last of two arguments, so there is no next one to take; the flag before it
	// still counts.
	const TResult<FPlayerOptions> Options = Parse({"--verify", "--game"});
	ASSERT_TRUE(Options);
	EXPECT_TRUE(Options.Value.Game.empty());
	EXPECT_TRUE(Options.Value.bVerify);
	EXPECT_EQ(Options.Value.Ignored, (std::vector<std::string>{"--game"}));
}

TEST(PlayerOptions, IgnoredArgumentsAreDescribed)
{
	EXPECT_EQ(DescribeIgnoredArgument("--sceen"),
	          "Ignored '--sceen': the player has no such option (see the README for its options)");
	EXPECT_EQ(DescribeIgnoredArgument("--scene"), "Ignored '--scene' at the end of the command line: it needs a value");
}

TEST(PlayerOptions, NimbraChoices)
{
	// The later "off" must undo the earlier "high".
	const TResult<FPlayerOptions> Off = Parse({"--nimbra", "high", "--nimbra", "off"});
	ASSERT_TRUE(Off);
	EXPECT_FALSE(Off.Value.Nimbra.bEnabled);
	// The capital letter checks that choices are matched without regard to this difference in
	// case.
	const TResult<FPlayerOptions> Ultra = Parse({"--nimbra", "Ultra"});
	ASSERT_TRUE(Ultra);
	EXPECT_TRUE(Ultra.Value.Nimbra.bEnabled);
	EXPECT_EQ(Ultra.Value.Nimbra.Quality, ENimbraQuality::Ultra);
	// A bad choice fails the whole parse even after a valid option.
	EXPECT_EQ(Parse({"--game", "g", "--nimbra", "max"}).Error,
	          "--nimbra must be off, low, medium, high or ultra (not 'max')\n");
}
} // namespace
