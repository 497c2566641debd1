#pragma once

// Once the GPU device or the window surface is lost, every later frame fails to present and
// the player would spin for ever. This counts the failed presents in a row while the
// renderer reports itself failed; a present that works, or a failure while the renderer is
// still sound (a minimised window, a swapchain being rebuilt), starts the count again.

#include <cstdint>

inline constexpr std::uint32_t MaxFailedPresents = 60;

struct FPresentFailures
{
	std::uint32_t InARow = 0;

	// True when the player should give up.
	bool Add(bool bPresented, bool bRendererFailed)
	{
		if (bPresented || !bRendererFailed)
		{
			InARow = 0;
			return false;
		}
		return ++InARow >= MaxFailedPresents;
	}
};
