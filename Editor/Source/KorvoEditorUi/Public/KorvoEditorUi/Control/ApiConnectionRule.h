#pragma once

// The rule by which the control endpoint keeps or cuts its clients, as plain data and free
// functions (the server calls them under its own locks):
// - A client is never cut off while it is being answered, while less than IdleGraceMs have
//   passed since it connected or last got a reply, or while its unfinished request line arrives
//   at MinLineBytesPerSecond or faster over the last RateWindowMs (a line younger than that is
//   not judged yet).
// - When every slot is taken, a newcomer gets the slot of the client idle longest beyond the
//   grace, else that of the slowest unfinished line below the rate floor; else it is refused.
// - A request line ends its connection once it lags LineGraceMs behind the rate floor, so its
//   time limit grows with its size: LineGraceMs plus one second per MinLineBytesPerSecond bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

inline constexpr std::size_t ApiMaxConnections = 16;

struct FApiConnectionLimits
{
	std::int64_t IdleGraceMs = 10000;
	std::int64_t MinLineBytesPerSecond = 65536;
	std::int64_t RateWindowMs = 2000;
	std::int64_t LineGraceMs = 10000;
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
	Idle,     // idle beyond the grace, for a newcomer
	SlowLine, // an unfinished line below the rate floor, for a newcomer
};

struct FApiCutChoice
{
	std::size_t Index = 0;
	EApiCutReason Reason = EApiCutReason::None;
};

// The unfinished line has grown by Bytes at NowMs; the first bytes start it.
void AddApiLineBytes(FApiClientActivity& Activity, std::uint64_t Bytes, std::int64_t NowMs,
                     const FApiConnectionLimits& Limits);
// No line is pending any more.
void ClearApiLine(FApiClientActivity& Activity);

bool IsApiClientKept(const FApiClientActivity& Activity, std::int64_t NowMs, const FApiConnectionLimits& Limits);
// Which client gives its slot to a newcomer when every slot is taken; empty when every client
// is kept.
std::optional<FApiCutChoice> ChooseApiClientToCut(std::span<const FApiClientActivity> Clients, std::int64_t NowMs,
                                                  const FApiConnectionLimits& Limits);
// True once the unfinished line has lagged LineGraceMs behind the rate floor.
bool HasApiLineRunOutOfTime(const FApiClientActivity& Activity, std::int64_t NowMs, const FApiConnectionLimits& Limits);

// The line a cut client is sent before its connection closes.
std::string DescribeApiCut(EApiCutReason Reason, const FApiConnectionLimits& Limits);
// The rule in a few sentences, as the endpoint's help states it.
std::string DescribeApiConnectionRule(const FApiConnectionLimits& Limits);
