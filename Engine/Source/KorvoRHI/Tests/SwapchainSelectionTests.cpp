/*
 * Pins down how surface format, present mode, extent, image count and format conversion are
 * chosen, using hand-filled Vulkan structs with no device or window. Two helpers build those
 * structs, so that a case spells out little beyond the values it turns on. One test replaces the
 * shared assert handler and has to clear it again before it ends.
 */
#include "KorvoRHI/SwapchainSelection.h"

#include "KorvoCore/Assert.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace
{
VkSurfaceFormatKHR Format(VkFormat Value, VkColorSpaceKHR Space = VK_COLOR_SPACE_SRGB_NONLINEAR_KHR)
{
	return VkSurfaceFormatKHR{Value, Space};
}

// Vulkan reads a maximum image count of 0 as no limit. The extent is fixed at 640x480 until a test
// overrides it, and the 1 to 4096 bounds matter only after that.
VkSurfaceCapabilitiesKHR Capabilities(std::uint32_t MinImages, std::uint32_t MaxImages)
{
	VkSurfaceCapabilitiesKHR Result{};
	Result.minImageCount = MinImages;
	Result.maxImageCount = MaxImages;
	Result.currentExtent = {640, 480};
	Result.minImageExtent = {1, 1};
	Result.maxImageExtent = {4096, 4096};
	return Result;
}
} // namespace

TEST(SwapchainSelectionTest, SurfaceFormatPrefersAnEightBitUnormInSrgbSpace)
{
	struct FCase
	{
		const char* Name;
		std::vector<VkSurfaceFormatKHR> Available;
		VkFormat Expected;
	};
	// List order decides between two acceptable formats, as the second case shows. When nothing
	// matches, the first entry is expected back, which the first and last cases rely on.
	const FCase Cases[] = {
	    {"only sRGB offered", {Format(VK_FORMAT_R8G8B8A8_SRGB)}, VK_FORMAT_R8G8B8A8_SRGB},
	    {"RGBA before BGRA",
	     {Format(VK_FORMAT_R8G8B8A8_UNORM), Format(VK_FORMAT_B8G8R8A8_UNORM)},
	     VK_FORMAT_R8G8B8A8_UNORM},
	    {"sRGB format skipped for a later UNORM",
	     {Format(VK_FORMAT_B8G8R8A8_SRGB), Format(VK_FORMAT_B8G8R8A8_UNORM)},
	     VK_FORMAT_B8G8R8A8_UNORM},
	    {"UNORM in another colour space is not a match",
	     {Format(VK_FORMAT_A2B10G10R10_UNORM_PACK32),
	      Format(VK_FORMAT_B8G8R8A8_UNORM, VK_COLOR_SPACE_HDR10_ST2084_EXT)},
	     VK_FORMAT_A2B10G10R10_UNORM_PACK32},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(FSwapchainSelection::ChooseSurfaceFormat(Case.Available).format, Case.Expected) << Case.Name;
	}
}

TEST(SwapchainSelectionTest, EmptyFormatListIsAProgrammingError)
{
	// Throwing carries the failed check out of the call and into the catch below; the text joins
	// condition and file so that both can be searched for.
	FAssert::SetHandler([](const FAssertFailure& Failure)
	                    { throw std::runtime_error(std::string(Failure.Condition) + " @ " + Failure.File); });
	try
	{
		FSwapchainSelection::ChooseSurfaceFormat({});
		// Reached only if the call returns. It records the failure without throwing, so the
		// handler is still cleared below.
		ADD_FAILURE() << "an empty list must fail the check";
	}
	catch (const std::runtime_error& Error)
	{
		EXPECT_NE(std::string(Error.what()).find("!Available.empty() @ "), std::string::npos) << Error.what();
		// The path is searched for without its extension and anywhere in the text, so a longer
		// path prefix would pass as well.
		EXPECT_NE(std::string(Error.what()).find("Engine/Source/KorvoRHI/Private/SwapchainSelection"),
		          std::string::npos)
		    << Error.what();
	}
	// The handler outlives this test, so later tests would otherwise run with the throwing one.
	FAssert::SetHandler(nullptr);
}

TEST(SwapchainSelectionTest, PresentModeIsFifoWithVsyncAndFastestOtherwise)
{
	const std::vector<VkPresentModeKHR> All = {VK_PRESENT_MODE_IMMEDIATE_KHR, VK_PRESENT_MODE_MAILBOX_KHR,
	                                           VK_PRESENT_MODE_FIFO_KHR};
	EXPECT_EQ(FSwapchainSelection::ChoosePresentMode(All, true), VK_PRESENT_MODE_FIFO_KHR);
	EXPECT_EQ(FSwapchainSelection::ChoosePresentMode(All, false), VK_PRESENT_MODE_MAILBOX_KHR);
	// FIFO is listed first here, yet immediate is expected: without vsync the choice goes by
	// preference, not by list position.
	EXPECT_EQ(FSwapchainSelection::ChoosePresentMode({VK_PRESENT_MODE_FIFO_KHR, VK_PRESENT_MODE_IMMEDIATE_KHR}, false),
	          VK_PRESENT_MODE_IMMEDIATE_KHR);
	EXPECT_EQ(FSwapchainSelection::ChoosePresentMode({VK_PRESENT_MODE_FIFO_KHR}, false), VK_PRESENT_MODE_FIFO_KHR);
}

TEST(SwapchainSelectionTest, ExtentFollowsTheSurfaceUnlessItLeavesTheChoiceToUs)
{
	VkSurfaceCapabilitiesKHR Surface = Capabilities(2, 0);
	const VkExtent2D Current = FSwapchainSelection::ChooseExtent(Surface, 5000, 10);
	EXPECT_EQ(Current.width, 640u);
	EXPECT_EQ(Current.height, 480u);
	// This width is Vulkan's mark for a surface whose size is set by the swapchain. The requested
	// 5000x10 is then clamped to the bounds: 5000 drops to 4096, while 10 already fits.
	Surface.currentExtent.width = 0xFFFFFFFFu;
	const VkExtent2D Clamped = FSwapchainSelection::ChooseExtent(Surface, 5000, 10);
	EXPECT_EQ(Clamped.width, 4096u);
	EXPECT_EQ(Clamped.height, 10u);
}

TEST(SwapchainSelectionTest, ImageCountIsOneAboveTheMinimumWithinTheMaximum)
{
	// One above the minimum would be 4, but the maximum holds it at 3. In the next line a maximum
	// of 0 sets no limit, so 3 becomes 4.
	EXPECT_EQ(FSwapchainSelection::ChooseImageCount(Capabilities(3, 3)), 3u);
	EXPECT_EQ(FSwapchainSelection::ChooseImageCount(Capabilities(3, 0)), 4u);
	EXPECT_EQ(FSwapchainSelection::ChooseImageCount(Capabilities(2, 8)), 3u);
}

TEST(SwapchainSelectionTest, OnlyTheFourEightBitFormatsConvert)
{
	struct FCase
	{
		VkFormat Vulkan;
		bool bConverts;
		EGpuFormat Expected;
	};
	const FCase Cases[] = {
	    {VK_FORMAT_R8G8B8A8_UNORM, true, EGpuFormat::RGBA8_UNORM},
	    {VK_FORMAT_R8G8B8A8_SRGB, true, EGpuFormat::SRGBA8_UNORM},
	    {VK_FORMAT_B8G8R8A8_UNORM, true, EGpuFormat::BGRA8_UNORM},
	    {VK_FORMAT_B8G8R8A8_SRGB, true, EGpuFormat::SBGRA8_UNORM},
	    {VK_FORMAT_A2B10G10R10_UNORM_PACK32, false, EGpuFormat::D32},
	    {VK_FORMAT_R16G16B16A16_SFLOAT, false, EGpuFormat::D32},
	};
	for (const FCase& Case : Cases)
	{
		// No supported format converts to D32, so finding it afterwards shows that a failed
		// conversion wrote nothing.
		EGpuFormat Converted = EGpuFormat::D32;
		EXPECT_EQ(FSwapchainSelection::TryConvertToGpuFormat(Case.Vulkan, Converted), Case.bConverts)
		    << "format " << static_cast<int>(Case.Vulkan);
		EXPECT_EQ(Converted, Case.Expected) << "a failed conversion leaves the output alone";
	}
}
