/*
 * Drives the rate limiter with hand-picked millisecond times instead of a real clock and collects
 * its output through a log sink. Write either emits a message at once or holds it, and Flush or
 * FlushNow puts out what is held. Both tests replace the sink that FLog shares.
 */
#include "KorvoEditorUi/Control/LogRateLimit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(LogRateLimitTests, OneLineASecondCarriesTheCountOfWhatWasHeld)
{
	std::vector<std::string> Lines;
	FLog::SetSink([&Lines](ELogVerbosity, std::string_view Category, std::string_view Message)
	              { Lines.push_back(std::string(Category) + ": " + std::string(Message)); });
	FLogRateLimit Limit(ELogVerbosity::Warning, "Editor");
	Limit.Write("Refused user 7", 10000);
	// Times 10001 to 10999 give 999 writes, all inside the second opened at 10000. Flushing after
	// each write proves that an early Flush releases nothing.
	for (std::int64_t Time = 10001; Time < 11000; ++Time)
	{
		Limit.Write("Refused user 8", Time);
		Limit.Flush(Time);
	}
	EXPECT_EQ(Lines, std::vector<std::string>{"Editor: Refused user 7"}) << "the first goes out at once";
	Limit.Flush(11000);
	EXPECT_EQ(Lines.back(), "Editor: Refused user 8 (999 times in the last second)");
	Limit.Flush(13000);
	EXPECT_EQ(Lines.size(), 2u) << "nothing held, nothing written";

	// After a quiet second the next goes out at once again; one held line reads as itself.
	Limit.Write("Refused user 9", 20000);
	Limit.Write("Refused user 9", 20500);
	EXPECT_EQ(Lines.size(), 3u);
	Limit.FlushNow();
	EXPECT_EQ(Lines.back(), "Editor: Refused user 9");
	EXPECT_EQ(Lines.size(), 4u);
	// The sink refers to the local Lines, so it is taken out before Lines goes away.
	FLog::SetSink({});
}

TEST(LogRateLimitTests, EveryHeldMessageIsNamedWithItsOwnCount)
{
	std::vector<std::string> Lines;
	FLog::SetSink([&Lines](ELogVerbosity, std::string_view, std::string_view Message) { Lines.emplace_back(Message); });
	FLogRateLimit Limit(ELogVerbosity::Warning, "Editor");
	Limit.Write("Refused user 7", 0);
	// Repeats are interleaved on purpose: equal messages are counted together even when not
	// adjacent, and lines come out in the order each text first appeared.
	for (const char* Message : {"Refused user 8", "Refused an unknown owner", "Refused user 8", "Refused user 9",
	                            "Refused user 8", "Refused user 9"})
	{
		Limit.Write(Message, 500);
	}
	Limit.Flush(1000);
	EXPECT_EQ(Lines,
	          (std::vector<std::string>{"Refused user 7", "Refused user 8 (3 times in the last second)",
	                                    "Refused an unknown owner", "Refused user 9 (2 times in the last second)"}));

	// Many distinct messages in one second are all named, none dropped or folded into another.
	Lines.clear();
	for (int User = 0; User < 40; ++User)
	{
		Limit.Write("Refused user " + std::to_string(User), 1500);
	}
	Limit.FlushNow();
	ASSERT_EQ(Lines.size(), 40u);
	for (int User = 0; User < 40; ++User)
	{
		EXPECT_EQ(Lines[static_cast<std::size_t>(User)], "Refused user " + std::to_string(User));
	}
	FLog::SetSink({});
}
