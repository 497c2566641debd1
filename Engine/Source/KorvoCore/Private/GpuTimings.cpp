/*
 * Smooths the GPU times of the render passes over successive samples and formats them as text with
 * a total and the frame rate it would allow. Samples not marked valid are ignored, and timings
 * without a valid sample have no rate.
 */
#include "KorvoCore/GpuTimings.h"

#include <fmt/format.h>

#include <cmath>

namespace
{
constexpr float SmoothingFactor = 0.1f;

float ClampPassTime(float Milliseconds)
{
	// NaN, infinity and negative times count as 0; one NaN would otherwise stay in the average for
	// good.
	if (!std::isfinite(Milliseconds) || Milliseconds < 0.0f)
	{
		return 0.0f;
	}
	return Milliseconds > GpuTimingMaxMilliseconds ? GpuTimingMaxMilliseconds : Milliseconds;
}
} // namespace

const char* GetGpuPassName(EGpuPass Pass)
{
	switch (Pass)
	{
	case EGpuPass::Shadows:
		return "shadows";
	case EGpuPass::Occlusion:
		return "occlusion";
	case EGpuPass::Scene:
		return "scene";
	case EGpuPass::Tonemap:
		return "tonemap";
	}
	return "";
}

float FGpuTimings::GetTotal() const
{
	float Total = 0.0f;
	for (const float Pass : Milliseconds)
	{
		Total += Pass;
	}
	return Total;
}

float GetGpuFrameRateLimit(const FGpuTimings& Timings)
{
	const float Total = Timings.GetTotal();
	// A total of 4 ms gives 250 frames per second. 0 means that no rate is known.
	return Timings.bValid && Total > 0.0f ? 1000.0f / Total : 0.0f;
}

std::string FormatGpuTimings(const FGpuTimings& Timings)
{
	if (!Timings.bValid)
	{
		return "no GPU timings";
	}
	std::string Text;
	for (std::size_t Pass = 0; Pass < GpuPassCount; ++Pass)
	{
		Text += fmt::format("{} {:.1f} | ", GetGpuPassName(static_cast<EGpuPass>(Pass)),
		                    static_cast<double>(Timings.Milliseconds[Pass]));
	}
	Text += fmt::format("total {:.1f} ms ({:.0f} fps)", static_cast<double>(Timings.GetTotal()),
	                    static_cast<double>(GetGpuFrameRateLimit(Timings)));
	return Text;
}

void FGpuTimingSmoother::Add(const FGpuTimings& Sample)
{
	if (!Sample.bValid)
	{
		return;
	}
	for (std::size_t Pass = 0; Pass < GpuPassCount; ++Pass)
	{
		const float Clamped = ClampPassTime(Sample.Milliseconds[Pass]);
		float& Current = Smoothed.Milliseconds[Pass];
		// The first sample is taken whole, so the average does not creep up from 0. Later ones
		// move it a tenth of the way: 10 followed by 20 gives 11.
		Current = SampleCount == 0 ? Clamped : Current + (Clamped - Current) * SmoothingFactor;
	}
	Smoothed.bValid = true;
	++SampleCount;
}

void FGpuTimingSmoother::Reset()
{
	*this = FGpuTimingSmoother();
}
