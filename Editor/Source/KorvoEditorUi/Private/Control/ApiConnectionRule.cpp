/*
 * Judges client connections purely from recorded activity: whether one may keep its slot, which
 * one gives way to a newcomer, and whether a request line has taken too long. The recording
 * functions update an FApiClientActivity as bytes arrive and replies drain, and the deciding
 * functions only read it. No clock is read and no lock taken here: the caller passes NowMs and
 * guards the activity, as FApiServer does with each connection's ActivityMutex. A timestamp of -1
 * means that the state it dates is not present. The last functions put the same limits into words
 * for clients.
 */
#include "KorvoEditorUi/Control/ApiConnectionRule.h"

#include <fmt/format.h>

#include <algorithm>

namespace
{
std::int64_t SliceMs(const FApiConnectionLimits& Limits)
{
	// At least 1, because callers divide by this: a window shorter than the number of slices would
	// otherwise give 0.
	return std::max<std::int64_t>(Limits.RateWindowMs / static_cast<std::int64_t>(ApiRateSlices), 1);
}

std::size_t SliceIndex(std::int64_t Slice)
{
	// Slice numbers grow with time and wrap onto a fixed ring, so an entry is reused ApiRateSlices
	// later. Slice must not be negative, since % keeps the sign.
	return static_cast<std::size_t>(Slice % static_cast<std::int64_t>(ApiRateSlices));
}

// Clears the slices that have passed since the newest one, up to the one holding NowMs.
void AdvanceSlices(FApiClientActivity& Activity, std::int64_t NowMs, const FApiConnectionLimits& Limits)
{
	const std::int64_t Slice = NowMs / SliceMs(Limits);
	// After a long silence one trip round the ring clears every entry. An earlier NowMs gives a
	// negative count and clears nothing.
	const std::int64_t Passed = std::min<std::int64_t>(Slice - Activity.NewestSlice, ApiRateSlices);
	for (std::int64_t Step = 1; Step <= Passed; ++Step)
	{
		Activity.SliceBytes[SliceIndex(Activity.NewestSlice + Step)] = 0;
	}
	// Never moves back, so bytes noted with an earlier time land in the newest slice instead of
	// one already passed.
	Activity.NewestSlice = std::max(Activity.NewestSlice, Slice);
}

struct FActivityWindow
{
	std::uint64_t Bytes = 0;
	std::int64_t SpanMs = 1;
};

// The line's bytes within the slices that end at NowMs, and the time those slices span.
FActivityWindow MeasureWindow(const FApiClientActivity& Activity, std::int64_t NowMs,
                              const FApiConnectionLimits& Limits)
{
	const std::int64_t Slice = NowMs / SliceMs(Limits);
	const std::int64_t Oldest = Slice - static_cast<std::int64_t>(ApiRateSlices) + 1;
	FActivityWindow Window;
	// The activity is not advanced here, so the ring may lag behind NowMs. Only slices both inside
	// the window and still held are summed: with 10 slices, Slice 25 and NewestSlice 22, the
	// window is 16 to 25, the ring holds 13 to 22, and 16 to 22 are added.
	for (std::int64_t Index = std::max(Oldest, Activity.NewestSlice - std::int64_t(ApiRateSlices) + 1);
	     Index <= std::min(Slice, Activity.NewestSlice); ++Index)
	{
		Window.Bytes += Activity.SliceBytes[SliceIndex(Index)];
	}
	// The current slice is only partly over, so the span is measured from the start of the oldest
	// one: with 10 slices of 1000 ms and NowMs 25400, it is 25400 - 16000 = 9400 ms.
	Window.SpanMs = std::max<std::int64_t>(NowMs - Oldest * SliceMs(Limits), 1);
	return Window;
}

bool KeepsPace(const FApiClientActivity& Activity, std::int64_t NowMs, const FApiConnectionLimits& Limits)
{
	// Over less than a window a rate says little: the line's first write may be a few bytes.
	if (NowMs - Activity.LineStartedMs < Limits.RateWindowMs)
	{
		return true;
	}
	const FActivityWindow Window = MeasureWindow(Activity, NowMs, Limits);
	// Bytes per millisecond against bytes per second, multiplied out to avoid rounding: at 1024
	// bytes/s over 9400 ms, 9626 bytes pass and 9625 do not.
	return Window.Bytes * 1000 >= static_cast<std::uint64_t>(Limits.MinLineBytesPerSecond * Window.SpanMs);
}

bool IsOverdue(const FApiClientActivity& Client, std::int64_t NowMs, const FApiConnectionLimits& Limits)
{
	return Client.UnreadSinceMs >= 0 && NowMs - Client.UnreadSinceMs >= Limits.ReplyStallMs;
}

// For a client left not kept, since when it has been behind with what it was sent, if that is why:
// -1 otherwise.
std::int64_t FindStallStart(const FApiClientActivity& Client, std::int64_t NowMs, const FApiConnectionLimits& Limits)
{
	if (IsOverdue(Client, NowMs, Limits))
	{
		return Client.UnreadSinceMs;
	}
	// Set only while a reply is being written, so for an idle client or a slow line this is the
	// -1.
	return Client.ReplyProgressMs;
}

std::string FormatSeconds(std::int64_t Ms)
{
	return fmt::format("{:g} s", static_cast<double>(Ms) / 1000.0);
}

std::string FormatBytes(std::int64_t Bytes)
{
	// 2048 reads "2 KiB", 1500 reads "1500 bytes": a size is never rounded.
	return Bytes % 1024 == 0 ? fmt::format("{} KiB", Bytes / 1024) : fmt::format("{} bytes", Bytes);
}
} // namespace

void AddApiLineBytes(FApiClientActivity& Activity, std::uint64_t Bytes, std::int64_t NowMs,
                     const FApiConnectionLimits& Limits)
{
	if (Activity.LineStartedMs < 0)
	{
		Activity.LineStartedMs = NowMs;
		Activity.LineBytes = 0;
		// ClearApiLine leaves the slices as they are, so the counts of the previous line must go
		// before this one is measured.
		Activity.SliceBytes.fill(0);
		Activity.NewestSlice = NowMs / SliceMs(Limits);
	}
	AdvanceSlices(Activity, NowMs, Limits);
	Activity.SliceBytes[SliceIndex(Activity.NewestSlice)] += Bytes;
	Activity.LineBytes += Bytes;
}

void NoteApiUnreadBytes(FApiClientActivity& Activity, std::uint64_t SentBytes, std::uint64_t InOurQueue,
                        std::uint64_t InClientQueue, std::int64_t NowMs)
{
	// Capped at what was sent, so that the subtraction below cannot wrap around.
	const std::uint64_t Unread = std::min(InOurQueue + InClientQueue, SentBytes);
	if (Unread == 0)
	{
		Activity.UnreadSinceMs = -1;
		return;
	}
	// Progress is catching up with what had reached the client's socket, not a byte taken now and
	// then: what waited there must all be read within the stall limit.
	const std::uint64_t Read = SentBytes - Unread;
	// With 1000 bytes sent, 300 in our queue and 500 in the client's, 200 are read and the goal
	// becomes 700. The clock then restarts only once 700 are read, when a new goal is set.
	if (Activity.UnreadSinceMs < 0 || Read >= Activity.UnreadGoal)
	{
		Activity.UnreadSinceMs = NowMs;
		Activity.UnreadGoal = SentBytes - std::min(InOurQueue, SentBytes);
	}
}

void ClearApiLine(FApiClientActivity& Activity)
{
	Activity.LineStartedMs = -1;
	Activity.LineBytes = 0;
}

// The order of the tests matters: each state is judged by its own limit, and the first that
// applies decides.
bool IsApiClientKept(const FApiClientActivity& Activity, std::int64_t NowMs, const FApiConnectionLimits& Limits)
{
	if (IsOverdue(Activity, NowMs, Limits))
	{
		return false;
	}
	// Must come before bAnswering, which stays true until the reply is written: otherwise a client
	// that stopped reading would be kept for as long as the write lasts.
	if (Activity.ReplyProgressMs >= 0)
	{
		return NowMs - Activity.ReplyProgressMs < Limits.ReplyStallMs;
	}
	if (Activity.bAnswering)
	{
		// The command's own time-out bounds this.
		return true;
	}
	if (Activity.LineStartedMs >= 0)
	{
		return KeepsPace(Activity, NowMs, Limits);
	}
	return NowMs - Activity.LastAskedMs < Limits.IdleGraceMs;
}

// Gives an index into Clients, or nothing when every client is kept. Each client left over falls
// into one group, and on a tie the earlier one stays chosen.
std::optional<FApiCutChoice> ChooseApiClientToCut(std::span<const FApiClientActivity> Clients, std::int64_t NowMs,
                                                  const FApiConnectionLimits& Limits)
{
	std::optional<std::size_t> Idlest;
	std::optional<std::size_t> Stalled;
	std::int64_t StalledSinceMs = 0;
	std::optional<std::size_t> Slowest;
	std::uint64_t SlowestBytes = 0;
	for (std::size_t Index = 0; Index < Clients.size(); ++Index)
	{
		const FApiClientActivity& Client = Clients[Index];
		if (IsApiClientKept(Client, NowMs, Limits))
		{
			continue;
		}
		if (const std::int64_t StallStart = FindStallStart(Client, NowMs, Limits); StallStart >= 0)
		{
			if (!Stalled || StallStart < StalledSinceMs)
			{
				Stalled = Index;
				StalledSinceMs = StallStart;
			}
			continue;
		}
		if (Client.LineStartedMs < 0)
		{
			if (!Idlest || Client.LastAskedMs < Clients[*Idlest].LastAskedMs)
			{
				Idlest = Index;
			}
			continue;
		}
		// Every window ends now and spans the same time, so bytes alone compare the rates.
		const std::uint64_t Bytes = MeasureWindow(Client, NowMs, Limits).Bytes;
		if (!Slowest || Bytes < SlowestBytes)
		{
			Slowest = Index;
			SlowestBytes = Bytes;
		}
	}
	// An idle client goes first, as cutting it interrupts neither a reply nor a request line.
	if (Idlest)
	{
		return FApiCutChoice{*Idlest, EApiCutReason::Idle};
	}
	if (Stalled)
	{
		return FApiCutChoice{*Stalled, EApiCutReason::StalledReply};
	}
	if (Slowest)
	{
		return FApiCutChoice{*Slowest, EApiCutReason::SlowLine};
	}
	return std::nullopt;
}

bool HasApiLineRunOutOfTime(const FApiClientActivity& Activity, std::int64_t NowMs, const FApiConnectionLimits& Limits)
{
	if (Activity.LineStartedMs < 0)
	{
		return false;
	}
	// Unlike KeepsPace, this judges the whole line. With a grace of 5000 ms, 1024 bytes/s and 2048
	// bytes received, the line may last 7000 ms and fails at 7001. Late is tested for being
	// positive before the cast, which would turn a negative value into a huge one.
	const std::int64_t Late = NowMs - Activity.LineStartedMs - Limits.LineGraceMs;
	return Late > 0 && static_cast<std::uint64_t>(Late) * static_cast<std::uint64_t>(Limits.MinLineBytesPerSecond) >
	                       Activity.LineBytes * 1000;
}

std::string DescribeApiCut(EApiCutReason Reason, const FApiConnectionLimits& Limits)
{
	switch (Reason)
	{
	case EApiCutReason::Idle:
		return fmt::format("Closed to make room for another client: this connection asked nothing for {}",
		                   FormatSeconds(Limits.IdleGraceMs));
	case EApiCutReason::SlowLine:
		return fmt::format("Closed to make room for another client: the request line came slower than {}",
		                   FormatBytes(Limits.MinLineBytesPerSecond) + "/s");
	// The empty text makes MakeFarewell send nothing: this client is not reading, so a reason
	// would not reach it.
	case EApiCutReason::StalledReply:
	case EApiCutReason::None:
		break;
	}
	return {};
}

std::string DescribeApiConnectionRule(const FApiConnectionLimits& Limits)
{
	const std::string Grace = FormatSeconds(Limits.IdleGraceMs);
	const std::string Size = FormatBytes(Limits.MinLineBytesPerSecond);
	const std::string Stall = FormatSeconds(Limits.ReplyStallMs);
	// The placeholders are numbered by argument position and several repeat, so a new argument
	// belongs at the end of the list.
	return fmt::format(
	    "A client that has not read, {4} later, all that had reached its own socket may be cut, however its "
	    "replies were written and however far its buffers grow (a byte read now and then is no catching up). "
	    "Otherwise a client is never cut off while its command runs, while it reads its reply (some of it at least "
	    "every {4}), "
	    "while its request line arrives at {1}/s or faster (over the last {5}; a younger line is not judged), or, "
	    "before it begins a line, within {0} of connecting or of its last reply. When all {2} connections are taken, "
	    "a newcomer gets the place of the client idle longest beyond {0}, else of the client that has left what "
	    "reached it unread longest beyond {4}, else of the slowest request line below {1}/s; otherwise up to {6} "
	    "newcomers wait {7} for a "
	    "place, and those whose wait ends and any more are refused at once (\"Too many connections\"). A request "
	    "line may take {3} plus 1 s for every {1} of its size and may hold {8} MiB ({9} bytes) before its line "
	    "feed; a longer one is refused (\"Request line is too long\"). A client that is cut or refused is sent the "
	    "reason first, unless it left its reply unread, and is read on for a moment, so that its writes are not met "
	    "by a reset; while {10} such clients are read on, the next is closed at once, and if it is still writing "
	    "then, a reset may reach it before it reads why. A connection whose first line looks like HTTP, or that "
	    "comes from another user or from a socket no process holds any more (a client that closed it, not one that "
	    "only shut down its sending side, before the editor could see who owns it), is closed without a reason "
	    "line. A client may connect from an IPv4 socket or from an IPv6 one through ::ffff:127.0.0.1; ::1 is not "
	    "served.",
	    Grace, Size, ApiMaxConnections, FormatSeconds(Limits.LineGraceMs), Stall, FormatSeconds(Limits.RateWindowMs),
	    ApiMaxWaitingNewcomers, FormatSeconds(ApiNewcomerWaitMs), ApiMaxLineBytes >> 20, ApiMaxLineBytes,
	    ApiMaxLingeringClients);
}
