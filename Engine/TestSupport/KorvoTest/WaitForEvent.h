#pragma once

// Waiting for what another thread or process brings about: the condition is asked again every
// few milliseconds until it holds or the deadline passes. The deadline is one a loaded sanitizer
// run meets (at six busy loops a processor, checking a recovery copy of 60,000 cubes took over a
// minute), so it only bounds a test that is failing; a passing test goes on at the event.

#include <chrono>
#include <thread>

inline constexpr std::chrono::seconds TestEventDeadline{300};

// True once Condition() holds; false when the deadline passed first.
template <typename TCondition>
bool WaitForEvent(TCondition&& Condition, std::chrono::milliseconds Deadline = TestEventDeadline)
{
	const auto GiveUp = std::chrono::steady_clock::now() + Deadline;
	while (!Condition())
	{
		if (std::chrono::steady_clock::now() >= GiveUp)
		{
			return false;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	return true;
}
