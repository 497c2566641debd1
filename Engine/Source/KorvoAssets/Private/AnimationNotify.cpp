/*
 * Validates, sorts and compares the timed events of a clip, and finds those that playback passed
 * between two moments. The search returns indices in the order playback meets them, forwards or
 * backwards. Without looping it walks the list as it stands, so the events have to be sorted
 * first; with looping it lays the events out over the cycles and sorts the hits itself.
 */
#include "KorvoAssets/AnimationNotify.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

FStatus ValidateAnimationNotify(const FAnimationNotify& Notify, float Duration)
{
	if (Notify.Name.empty())
	{
		return FStatus::Failure("An event needs a name");
	}
	if (Notify.Name.size() > MaxAnimationNotifyNameLength)
	{
		return FStatus::Failure(
		    fmt::format("The name of an event may have at most {} characters", MaxAnimationNotifyNameLength));
	}
	for (const char Character : Notify.Name)
	{
		// Bytes of UTF-8 letters would be negative in a signed char and fail the test below.
		const auto Byte = static_cast<unsigned char>(Character);
		if (Byte < 0x20 || Byte == 0x7F)
		{
			return FStatus::Failure("The name of an event cannot have control characters");
		}
	}
	if (!std::isfinite(Notify.Time) || Notify.Time < 0.0f || Notify.Time > Duration)
	{
		return FStatus::Failure(fmt::format("An event must be at a time from 0 to {:g} seconds", Duration));
	}
	return FStatus::Success();
}

void SortAnimationNotifies(std::vector<FAnimationNotify>& Notifies)
{
	std::stable_sort(Notifies.begin(), Notifies.end(),
	                 [](const FAnimationNotify& A, const FAnimationNotify& B) { return A.Time < B.Time; });
}

bool AreAnimationNotifiesEqual(const std::vector<FAnimationNotify>& A, const std::vector<FAnimationNotify>& B)
{
	if (A.size() != B.size())
	{
		return false;
	}
	for (std::size_t Index = 0; Index < A.size(); ++Index)
	{
		if (!(A[Index].Time == B[Index].Time) || A[Index].Name != B[Index].Name)
		{
			return false;
		}
	}
	return true;
}

// From and To are playback times before wrapping, and To below From means playing backwards. The
// window leaves out From and includes To, so windows that follow each other report an event on
// their border once: steps 0.1 to 0.2 to 0.3 find an event at 0.2 in the first step only.
std::vector<std::uint64_t> FindNotifiesInWindow(const std::vector<FAnimationNotify>& Notifies, float Duration,
                                                float From, float To, bool bLoop)
{
	std::vector<std::uint64_t> Found;
	if (Notifies.empty() || !std::isfinite(Duration) || !(Duration > 0.0f) || !std::isfinite(From) ||
	    !std::isfinite(To) || From == To)
	{
		return Found;
	}
	const bool bForward = To > From;
	if (!bLoop)
	{
		const float Lo = std::clamp(std::min(From, To), 0.0f, Duration);
		const float Hi = std::clamp(std::max(From, To), 0.0f, Duration);
		if (bForward)
		{
			for (std::size_t Index = 0; Index < Notifies.size(); ++Index)
			{
				if (Lo < Notifies[Index].Time && Notifies[Index].Time <= Hi)
				{
					Found.push_back(Index);
				}
			}
		}
		else
		{
			// Tests before it decrements, so the unsigned index runs from the last event to 0
			// without wrapping below it.
			for (std::size_t Index = Notifies.size(); Index-- > 0;)
			{
				if (Lo <= Notifies[Index].Time && Notifies[Index].Time < Hi)
				{
					Found.push_back(Index);
				}
			}
		}
		return Found;
	}

	double Lo = static_cast<double>(std::min(From, To));
	double Hi = static_cast<double>(std::max(From, To));
	const double Length = static_cast<double>(Duration);
	// After a long jump only the 8 cycles nearest To are searched, which bounds the work and the
	// number of hits.
	if (Hi - Lo > 8.0 * Length)
	{
		if (bForward)
		{
			Lo = Hi - 8.0 * Length;
		}
		else
		{
			Hi = Lo + 8.0 * Length;
		}
	}
	const auto ToCycle = [](double Value)
	{
		// Huge unwrapped times (a fast clip played for long) give cycle numbers past what a
		// 64-bit integer holds; clamping keeps the conversion defined, and at such magnitudes
		// no event time can be told apart anyway.
		const double MaxCycle = 4.0e18;
		return static_cast<std::int64_t>(std::clamp(std::floor(Value), -MaxCycle, MaxCycle));
	};
	// One spare cycle on each side catches events at the very end of a clip, which fall on the
	// start of the next cycle. The clamp to 4.0e18 leaves room for this step in 64 bits.
	const std::int64_t FirstCycle = ToCycle(Lo / Length) - 1;
	const std::int64_t LastCycle = ToCycle(Hi / Length) + 1;
	struct FCandidate
	{
		double Time;
		std::uint64_t Index;
	};
	std::vector<FCandidate> Candidates;
	for (std::int64_t Cycle = FirstCycle; Cycle <= LastCycle; ++Cycle)
	{
		for (std::size_t Index = 0; Index < Notifies.size(); ++Index)
		{
			// Time of the event in this cycle, rounded only once. For a 2 second clip and a window
			// from 1.5 to 4.5, an event at 0.5 lands on 2.5 and 4.5 and is found twice.
			const double Time = std::fma(static_cast<double>(Cycle), Length, static_cast<double>(Notifies[Index].Time));
			if (bForward ? (Lo < Time && Time <= Hi) : (Lo <= Time && Time < Hi))
			{
				Candidates.push_back(FCandidate{Time, Index});
			}
		}
	}
	std::stable_sort(Candidates.begin(), Candidates.end(),
	                 [bForward](const FCandidate& A, const FCandidate& B)
	                 { return bForward ? A.Time < B.Time : A.Time > B.Time; });
	Found.reserve(Candidates.size());
	for (const FCandidate& Candidate : Candidates)
	{
		Found.push_back(Candidate.Index);
	}
	return Found;
}
