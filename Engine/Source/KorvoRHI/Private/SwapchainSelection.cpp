/*
 * Picks the settings of a Vulkan swapchain from what the surface reports and maps the chosen
 * format to the GPU layer's own enum. The functions keep no state, so the result depends on the
 * arguments alone.
 */
#include "KorvoRHI/SwapchainSelection.h"

#include "KorvoCore/Assert.h"

#include <algorithm>

VkSurfaceFormatKHR FSwapchainSelection::ChooseSurfaceFormat(const std::vector<VkSurfaceFormatKHR>& Available)
{
	CORE_CHECK(!Available.empty());
	for (const VkSurfaceFormatKHR& Candidate : Available)
	{
		// Either UNORM byte order will do, so the surface's own list order decides between them.
		const bool bUnorm =
		    Candidate.format == VK_FORMAT_B8G8R8A8_UNORM || Candidate.format == VK_FORMAT_R8G8B8A8_UNORM;
		if (bUnorm && Candidate.colorSpace == VK_COLOR_SPACE_SRGB_NONLINEAR_KHR)
		{
			return Candidate;
		}
	}
	// The fallback can be any format, so the caller still has to convert it and handle a refusal.
	return Available.front();
}

VkPresentModeKHR FSwapchainSelection::ChoosePresentMode(const std::vector<VkPresentModeKHR>& Available, bool bVsync)
{
	if (bVsync)
	{
		// Vulkan requires FIFO support, so the list need not be searched.
		return VK_PRESENT_MODE_FIFO_KHR;
	}
	for (VkPresentModeKHR Preferred : {VK_PRESENT_MODE_MAILBOX_KHR, VK_PRESENT_MODE_IMMEDIATE_KHR})
	{
		if (std::find(Available.begin(), Available.end(), Preferred) != Available.end())
		{
			return Preferred;
		}
	}
	return VK_PRESENT_MODE_FIFO_KHR;
}

VkExtent2D FSwapchainSelection::ChooseExtent(const VkSurfaceCapabilitiesKHR& Capabilities, std::uint32_t Width,
                                             std::uint32_t Height)
{
	// A width of 0xFFFFFFFF means the surface has no size of its own and takes the swapchain's.
	if (Capabilities.currentExtent.width != 0xFFFFFFFFu)
	{
		return Capabilities.currentExtent;
	}
	return VkExtent2D{std::clamp(Width, Capabilities.minImageExtent.width, Capabilities.maxImageExtent.width),
	                  std::clamp(Height, Capabilities.minImageExtent.height, Capabilities.maxImageExtent.height)};
}

std::uint32_t FSwapchainSelection::ChooseImageCount(const VkSurfaceCapabilitiesKHR& Capabilities)
{
	// One image above the minimum, where maxImageCount 0 means no limit: minimum 2 gives 3, but 2
	// if the maximum is 2.
	const std::uint32_t Count = Capabilities.minImageCount + 1;
	return Capabilities.maxImageCount != 0 ? std::min(Count, Capabilities.maxImageCount) : Count;
}

bool FSwapchainSelection::TryConvertToGpuFormat(VkFormat Format, EGpuFormat& OutFormat)
{
	switch (Format)
	{
	case VK_FORMAT_R8G8B8A8_UNORM:
		OutFormat = EGpuFormat::RGBA8_UNORM;
		return true;
	case VK_FORMAT_R8G8B8A8_SRGB:
		OutFormat = EGpuFormat::SRGBA8_UNORM;
		return true;
	case VK_FORMAT_B8G8R8A8_UNORM:
		OutFormat = EGpuFormat::BGRA8_UNORM;
		return true;
	case VK_FORMAT_B8G8R8A8_SRGB:
		OutFormat = EGpuFormat::SBGRA8_UNORM;
		return true;
	default:
		// OutFormat is left untouched here.
		return false;
	}
}
