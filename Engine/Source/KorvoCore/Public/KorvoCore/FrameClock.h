#pragma once

// Turns the time a frame loop reads once per frame into that frame's step: 0 on the
// first tick, never negative, never above MaxDeltaSeconds, so a stall or a clock jump
// never reaches physics or scripts as one huge step.

#include <cstdint>

class FFrameClock
{
public:
	static constexpr double MaxDeltaSeconds = 0.25;

	double Tick(double NowSeconds);
	double GetDeltaSeconds() const { return DeltaSeconds; }
	std::uint64_t GetFrameCount() const { return FrameCount; }

private:
	double LastTimeSeconds = 0.0;
	double DeltaSeconds = 0.0;
	std::uint64_t FrameCount = 0;
	bool bStarted = false;
};
