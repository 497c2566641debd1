#pragma once

// The four timed GPU passes of a frame, one measured record, its one-line text, and an
// exponential smoother for stable on-screen numbers. Plain values for the frame-loop thread.

#include <array>
#include <cstdint>
#include <string>

enum class EGpuPass : std::uint8_t
{
	Shadows = 0,
	Occlusion = 1,
	Scene = 2,
	Tonemap = 3,
};

constexpr std::size_t GpuPassCount = 4;

// The smoother never stores a pass time above this.
constexpr float GpuTimingMaxMilliseconds = 1000.0f;

// "shadows", "occlusion", "scene", "tonemap"; empty text for any other value.
const char* GetGpuPassName(EGpuPass Pass);

struct FGpuTimings
{
	bool bValid = false;
	std::array<float, GpuPassCount> Milliseconds{};

	// Sum of the four passes, whether or not the record is valid.
	float GetTotal() const;
};

// Frames per second the GPU time alone allows; 0 for an invalid or zero-time record.
float GetGpuFrameRateLimit(const FGpuTimings& Timings);

// "shadows 1.0 | ... | total 5.0 ms (200 fps)", or "no GPU timings".
std::string FormatGpuTimings(const FGpuTimings& Timings);

struct FGpuTimingSmoother
{
	FGpuTimings Smoothed;
	std::uint32_t SampleCount = 0;

	// Invalid samples are ignored; pass times are clamped to [0, 1000] ms, non-finite ones become 0.
	void Add(const FGpuTimings& Sample);
	void Reset();
	const FGpuTimings& Get() const { return Smoothed; }
};
