#pragma once

// What the Vulkan renderer does with the result of an image acquire and of a present: draw,
// rebuild the swapchain, or give up for good. Pure functions, kept apart so every result
// code can be tested without a failing driver.

#include <vulkan/vulkan.h>

#include <cstdint>

enum class EAcquireOutcome : std::uint8_t
{
	Draw,
	// Draw and present this frame, rebuild the swapchain at the next BeginFrame.
	DrawThenRebuild,
	// Out of date: nothing this frame, rebuild at the next BeginFrame.
	Rebuild,
	// Surface or device lost, or any other error: asking again would fail the same way.
	Fail,
};

EAcquireOutcome ClassifyAcquireResult(VkResult Result);

struct FPresentOutcome
{
	bool bPresented = false;
	bool bRebuild = false;
	// The surface or device is gone; no later frame can be presented.
	bool bFailed = false;
	// The result is an error worth a log line.
	bool bReportError = false;
};

FPresentOutcome ClassifyPresentResult(VkResult Result, bool bAcquiredSuboptimal);
