#include "KorvoEditorUi/Control/ApiConnectionRule.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace
{
constexpr std::int64_t Now = 1000000;
const FApiConnectionLimits Limits; // 10 s grace, 64 KiB/s over 2 s, lines 10 s behind the floor

FApiClientActivity AskedAgo(std::int64_t Ms)
{
	FApiClientActivity Activity;
	Activity.LastAskedMs = Now - Ms;
	return Activity;
}

// A client that asked a minute ago and has since sent a line of BytesPerSecond, one write every
// 100 ms from StartedAgo until StoppedAgo.
FApiClientActivity LineAt(std::uint64_t BytesPerSecond, std::int64_t StartedAgo, std::int64_t StoppedAgo = 0)
{
	FApiClientActivity Activity = AskedAgo(60000);
	for (std::int64_t Ago = StartedAgo; Ago >= StoppedAgo; Ago -= 100)
	{
		AddApiLineBytes(Activity, BytesPerSecond / 10, Now - Ago, Limits);
	}
	return Activity;
}

FApiClientActivity Answering(FApiClientActivity Activity)
{
	Activity.bAnswering = true;
	return Activity;
}

// A client whose reply is being written and last took some of it Ms ago.
FApiClientActivity ReplyTakenAgo(std::int64_t Ms)
{
	FApiClientActivity Activity = Answering(AskedAgo(60000));
	Activity.ReplyProgressMs = Now - Ms;
	return Activity;
}

// A client being answered that has left bytes unread in its socket, reading none, for Ms.
FApiClientActivity UnreadFor(std::int64_t Ms)
{
	FApiClientActivity Activity = Answering(AskedAgo(0));
	NoteApiUnreadBytes(Activity, 4096, 0, 1024, Now - Ms);
	return Activity;
}

// A client that asked just now and began a line of BytesPerSecond StartedAgo.
FApiClientActivity FreshLineAt(std::uint64_t BytesPerSecond, std::int64_t StartedAgo)
{
	FApiClientActivity Activity = LineAt(BytesPerSecond, StartedAgo);
	Activity.LastAskedMs = Now;
	return Activity;
}

// A line of BytesPerSecond written every 10 ms for three seconds up to EndMs, as a client writing
// at a steady rate does.
FApiClientActivity SteadyLine(double BytesPerSecond, std::int64_t EndMs)
{
	FApiClientActivity Activity;
	Activity.LastAskedMs = EndMs - 60000;
	for (std::int64_t At = EndMs - 3000; At <= EndMs; At += 10)
	{
		AddApiLineBytes(Activity, static_cast<std::uint64_t>(BytesPerSecond / 100), At, Limits);
	}
	return Activity;
}
} // namespace

TEST(ApiConnectionRuleTests, NewcomerTakesTheSlotTheRuleGivesUp)
{
	struct FCase
	{
		const char* Name;
		std::vector<FApiClientActivity> Clients;
		std::optional<std::size_t> Cut;
		EApiCutReason Reason = EApiCutReason::None;
	};
	const std::vector<FCase> Cases = {
	    {"every client asked within the grace", {AskedAgo(0), AskedAgo(9999), AskedAgo(5000)}, std::nullopt},
	    {"a client idle for the grace gives way", {AskedAgo(9999), AskedAgo(10000)}, 1, EApiCutReason::Idle},
	    {"the client idle longest goes first",
	     {AskedAgo(20000), AskedAgo(90000), AskedAgo(30000)},
	     1,
	     EApiCutReason::Idle},
	    {"an idle client goes before a slow line", {LineAt(100, 5000), AskedAgo(15000)}, 1, EApiCutReason::Idle},
	    {"the slower of two lines below the floor",
	     {LineAt(40000, 5000), LineAt(100, 5000), LineAt(20000, 5000)},
	     1,
	     EApiCutReason::SlowLine},
	    {"lines above the floor are kept", {LineAt(80000, 5000), LineAt(10000000, 3000)}, std::nullopt},
	    {"a line below the floor gives way", {LineAt(80000, 5000), LineAt(50000, 5000)}, 1, EApiCutReason::SlowLine},
	    {"a line younger than the window is not judged yet", {LineAt(10, 1900)}, std::nullopt},
	    {"a fast line that stalls falls below the floor",
	     {LineAt(10000000, 5000, 2500), AskedAgo(0)},
	     0,
	     EApiCutReason::SlowLine},
	    {"a client being answered is kept whatever its line showed",
	     {Answering(LineAt(10, 5000)), Answering(AskedAgo(90000))},
	     std::nullopt},
	    {"the grace does not cover a begun line below the floor", {FreshLineAt(10, 5000)}, 0, EApiCutReason::SlowLine},
	    {"a begun line above the floor within the grace is kept", {FreshLineAt(80000, 5000)}, std::nullopt},
	    {"a client that has sent nothing is kept for the grace",
	     {AskedAgo(9999), FreshLineAt(80000, 5000)},
	     std::nullopt},
	    {"a reply its client takes is kept however long it runs",
	     {ReplyTakenAgo(0), ReplyTakenAgo(9999)},
	     std::nullopt},
	    {"a reply left unread for the stall limit gives way",
	     {ReplyTakenAgo(9999), ReplyTakenAgo(10000)},
	     1,
	     EApiCutReason::StalledReply},
	    {"the reply unread longest goes first",
	     {ReplyTakenAgo(20000), ReplyTakenAgo(90000), ReplyTakenAgo(30000)},
	     1,
	     EApiCutReason::StalledReply},
	    {"an idle client goes before an unread reply", {ReplyTakenAgo(90000), AskedAgo(15000)}, 1, EApiCutReason::Idle},
	    {"bytes left unread for the stall limit give way, however the replies were written",
	     {UnreadFor(9999), UnreadFor(10000)},
	     1,
	     EApiCutReason::StalledReply},
	    {"the client that read nothing longest goes first",
	     {ReplyTakenAgo(20000), UnreadFor(30000), UnreadFor(15000)},
	     1,
	     EApiCutReason::StalledReply},
	    {"an unread reply goes before a slow line",
	     {LineAt(100, 5000), ReplyTakenAgo(15000)},
	     1,
	     EApiCutReason::StalledReply},
	    {"a command still running is kept", {Answering(AskedAgo(90000))}, std::nullopt},
	};
	for (const FCase& Case : Cases)
	{
		const std::optional<FApiCutChoice> Choice = ChooseApiClientToCut(Case.Clients, Now, Limits);
		ASSERT_EQ(Choice.has_value(), Case.Cut.has_value()) << Case.Name;
		if (Choice)
		{
			EXPECT_EQ(Choice->Index, *Case.Cut) << Case.Name;
			EXPECT_EQ(Choice->Reason, Case.Reason) << Case.Name;
		}
	}
}

// Lines just above and just below the floor, measured at a slice's start and in its middle: the
// window must be measured over exactly its own span, or a line at the floor is cut.
// A client catches up by reading all that had reached its socket, within the stall limit; what
// it reads meanwhile, a byte a second, and what the editor's own socket still holds change nothing.
TEST(ApiConnectionRuleTests, UnreadBytesAreJudgedByWhetherTheClientCatchesUp)
{
	struct FStep
	{
		const char* Name;
		std::uint64_t Sent;
		std::uint64_t InOurQueue;
		std::uint64_t InClientQueue;
		std::int64_t AtMs;
		std::int64_t UnreadSinceMs;
	};
	const std::vector<FStep> Steps = {
	    {"bytes reach the client", 1000, 0, 400, Now, Now},
	    {"more bytes written are no progress of the client's", 5000, 0, 4400, Now + 3000, Now},
	    {"a byte read now and then is no catching up", 5000, 0, 4399, Now + 4000, Now},
	    {"reading all that had reached it is", 5000, 0, 4000, Now + 11000, Now + 11000},
	    {"part of what had reached it since is not", 9000, 0, 4500, Now + 12000, Now + 11000},
	    {"bytes the editor's own socket still holds are not overdue", 9000, 4000, 0, Now + 13000, Now + 13000},
	    {"nor while they wait there longer", 9000, 4000, 0, Now + 30000, Now + 30000},
	    {"a client that read everything has nothing waiting", 9000, 0, 0, Now + 40000, -1},
	};
	FApiClientActivity Activity = Answering(AskedAgo(0));
	for (const FStep& Step : Steps)
	{
		NoteApiUnreadBytes(Activity, Step.Sent, Step.InOurQueue, Step.InClientQueue, Step.AtMs);
		EXPECT_EQ(Activity.UnreadSinceMs, Step.UnreadSinceMs) << Step.Name;
		if (Step.UnreadSinceMs == Now)
		{
			EXPECT_FALSE(IsApiClientKept(Activity, Now + Limits.ReplyStallMs, Limits)) << Step.Name;
		}
	}
}

TEST(ApiConnectionRuleTests, LinesNearTheRateFloorAreJudgedByTheirRate)
{
	struct FCase
	{
		double Floors;
		std::int64_t NowMs;
		bool bKept;
	};
	const double Floor = static_cast<double>(Limits.MinLineBytesPerSecond);
	const std::int64_t Slice = Limits.RateWindowMs / static_cast<std::int64_t>(ApiRateSlices);
	const std::vector<FCase> Cases = {
	    {1.05, Now, true},
	    {0.95, Now, false},
	    {1.05, Now + Slice / 2, true},
	    {0.95, Now + Slice / 2, false},
	    {1.05, Now + Slice - 1, true},
	    {0.95, Now + Slice - 1, false},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(IsApiClientKept(SteadyLine(Case.Floors * Floor, Case.NowMs), Case.NowMs, Limits), Case.bKept)
		    << Case.Floors << " times the floor, " << Case.NowMs - Now << " ms into a slice";
	}
}

TEST(ApiConnectionRuleTests, LineTimeLimitGrowsWithTheLineSize)
{
	struct FCase
	{
		std::uint64_t Bytes;
		std::int64_t ElapsedMs;
		bool bOutOfTime;
	};
	// 10 s plus one second per 64 KiB.
	const std::vector<FCase> Cases = {
	    {1, 10000, false},       {1, 10001, true},       {655360, 20000, false},  {655360, 20001, true},
	    {4194304, 74000, false}, {4194304, 74001, true}, {3300000, 31000, false}, // the 3.3 MB line at 100 KB/s, 31 s
	                                                                              // in
	};
	for (const FCase& Case : Cases)
	{
		FApiClientActivity Activity;
		AddApiLineBytes(Activity, Case.Bytes, Now - Case.ElapsedMs, Limits);
		EXPECT_EQ(HasApiLineRunOutOfTime(Activity, Now, Limits), Case.bOutOfTime)
		    << Case.Bytes << " bytes after " << Case.ElapsedMs << " ms";
	}
	FApiClientActivity Answered = AskedAgo(0);
	AddApiLineBytes(Answered, 1, Now - 60000, Limits);
	ClearApiLine(Answered);
	EXPECT_FALSE(HasApiLineRunOutOfTime(Answered, Now, Limits)) << "a line that ended keeps no clock";
}
