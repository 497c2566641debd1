#pragma once

// The choice rules of the swapchain: surface format, present mode, extent and image count,
// and the matching GPU-layer format. Pure functions, no state; callable from any thread.

#include "KorvoRHI/GpuTypes.h"

#include <vulkan/vulkan.h>

#include <cstdint>
#include <vector>

struct FSwapchainSelection
{
	// First 8-bit UNORM (B8G8R8A8 or R8G8B8A8) entry in sRGB-nonlinear colour space, else the
	// first entry. An empty list is a programming error.
	static VkSurfaceFormatKHR ChooseSurfaceFormat(const std::vector<VkSurfaceFormatKHR>& Available);
	// FIFO with vsync; otherwise MAILBOX, then IMMEDIATE when offered, else FIFO.
	static VkPresentModeKHR ChoosePresentMode(const std::vector<VkPresentModeKHR>& Available, bool bVsync);
	// The surface's current extent, unless the surface leaves it to us (width 0xFFFFFFFF).
	static VkExtent2D ChooseExtent(const VkSurfaceCapabilitiesKHR& Capabilities, std::uint32_t Width,
	                               std::uint32_t Height);
	// One more than the minimum, lowered to the maximum when there is one.
	static std::uint32_t ChooseImageCount(const VkSurfaceCapabilitiesKHR& Capabilities);
	// The four 8-bit RGBA/BGRA formats; false (OutFormat untouched) for anything else.
	static bool TryConvertToGpuFormat(VkFormat Format, EGpuFormat& OutFormat);
};
