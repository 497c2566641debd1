#pragma once

// The rule by which the control endpoint keeps or cuts its clients, as plain data and free
// functions (the server calls them under its own locks):
// - A client that has not read, ReplyStallMs later, every byte that had reached its own socket
//   is no longer kept, however its replies were written and however far its buffers grow (many
//   small ones fit in them, so their writes end while the client reads nothing, and a client
//   reading a byte a second never catches up). Bytes still waiting in the editor's socket count
//   as unread, not as overdue: the client could not have read them yet.
// - Otherwise a client is never cut off while its command runs, while its reply is being written
//   and the client took some of it within the last ReplyStallMs, while it has sent nothing since it
//   connected or last got a reply less than IdleGraceMs ago, or while its unfinished request
//   line arrives at MinLineBytesPerSecond or faster over the last RateWindowMs (a line younger
//   than that is not judged yet). The grace does not cover a begun line below the floor: a
//   trickle of bytes must not hold a slot for ten seconds at a time.
// - When every slot is taken, a newcomer gets the slot of the client idle longest beyond the
//   grace, else of the reply that has waited longest for its reader, else of the slowest
//   unfinished line below the rate floor; else it is refused.
// - A request line ends its connection once it lags LineGraceMs behind the rate floor, so its
//   time limit grows with its size: LineGraceMs plus one second per MinLineBytesPerSecond bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

inline constexpr std::size_t ApiMaxConnections = 16;
// The most a request line may hold before its line feed, whatever the reads bring at once.
inline constexpr std::size_t ApiMaxLineBytes = 4194304;
// How long a newcomer that finds every slot held, and no client to cut, waits for a slot before
// it is refused: a client that has just closed holds its slot until its own thread sees the
// close, which on a loaded machine can take a while, and a tool that reconnects at once must not
// be refused for that. How many wait at once; more are refused at once.
inline constexpr std::int64_t ApiNewcomerWaitMs = 250;
inline constexpr std::size_t ApiMaxWaitingNewcomers = 16;
// How many cut or refused clients are read on at once after their reason line, so a client still
// writing is not met by a reset before it reads why; beyond that they close at once, so a flood of
// newcomers cannot use up the process's descriptors.
inline constexpr std::size_t ApiMaxLingeringClients = 32;

struct FApiConnectionLimits
{
	std::int64_t IdleGraceMs = 10000;
	std::int64_t MinLineBytesPerSecond = 65536;
	std::int64_t RateWindowMs = 2000;
	std::int64_t LineGraceMs = 10000;
	std::int64_t ReplyStallMs = 10000;
};

inline constexpr std::size_t ApiRateSlices = 8;

// One client's traffic as the rule sees it; times are monotonic milliseconds.
struct FApiClientActivity
{
	// The connection's start or the end of its last reply. Bytes alone do not count, or blank
	// lines and a trickle would keep a client that asks nothing in its slot.
	std::int64_t LastAskedMs = 0;
	// From the end of a request line until its reply has been written.
	bool bAnswering = false;
	// While the reply is being written: when the client last took some of it (-1: not writing).
	std::int64_t ReplyProgressMs = -1;
	// Since when the client has left bytes unread (-1: it has read everything), and how far into
	// what was sent it must read to catch up: what had reached its socket then.
	std::int64_t UnreadSinceMs = -1;
	std::uint64_t UnreadGoal = 0;
	// The unfinished line: when its first byte came (-1: none is pending), its size so far, and
	// its bytes per slice of the rate window, the newest slice being NewestSlice.
	std::int64_t LineStartedMs = -1;
	std::uint64_t LineBytes = 0;
	std::array<std::uint64_t, ApiRateSlices> SliceBytes{};
	std::int64_t NewestSlice = 0;
};

enum class EApiCutReason : std::uint8_t
{
	None,
	Idle,         // idle beyond the grace, for a newcomer
	SlowLine,     // an unfinished line below the rate floor, for a newcomer
	StalledReply, // a reply its client has not read for ReplyStallMs, for a newcomer
};

struct FApiCutChoice
{
	std::size_t Index = 0;
	EApiCutReason Reason = EApiCutReason::None;
};

// The unfinished line has grown by Bytes at NowMs; the first bytes start it.
void AddApiLineBytes(FApiClientActivity& Activity, std::uint64_t Bytes, std::int64_t NowMs,
                     const FApiConnectionLimits& Limits);
// Of SentBytes sent in all, InOurQueue still wait in the editor's socket and InClientQueue in the
// client's, unread, at NowMs.
void NoteApiUnreadBytes(FApiClientActivity& Activity, std::uint64_t SentBytes, std::uint64_t InOurQueue,
                        std::uint64_t InClientQueue, std::int64_t NowMs);
// No line is pending any more.
void ClearApiLine(FApiClientActivity& Activity);

bool IsApiClientKept(const FApiClientActivity& Activity, std::int64_t NowMs, const FApiConnectionLimits& Limits);
// Which client gives its slot to a newcomer when every slot is taken; empty when every client
// is kept.
std::optional<FApiCutChoice> ChooseApiClientToCut(std::span<const FApiClientActivity> Clients, std::int64_t NowMs,
                                                  const FApiConnectionLimits& Limits);
// True once the unfinished line has lagged LineGraceMs behind the rate floor.
bool HasApiLineRunOutOfTime(const FApiClientActivity& Activity, std::int64_t NowMs, const FApiConnectionLimits& Limits);

// The line a cut client is sent before its connection closes; empty for a stalled reply, whose
// client would read it as the end of its reply.
std::string DescribeApiCut(EApiCutReason Reason, const FApiConnectionLimits& Limits);
// The rule in a few sentences, as the endpoint's help states it.
std::string DescribeApiConnectionRule(const FApiConnectionLimits& Limits);
