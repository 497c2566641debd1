/*
 * Checks how an off-screen target is built, resized, described as a frame target and read back,
 * and how a GPU is chosen without a surface. The target is a plain struct owned by the test:
 * resizing fills it with images, GetFrameTarget lends raw pointers to them, and
 * ReadOffscreenPixels returns the colour image as bytes. Drawing goes through a command list that
 * has to be opened, closed and executed before the read-back can see its result. The GPU choice
 * test creates a Vulkan instance of its own instead of using the fixture's device.
 */
#include "KorvoRHI/OffscreenTarget.h"

#include "GpuTestFixture.h"
#include "KorvoRHI/GpuVulkanSetup.h"

#include <gmock/gmock.h>

#include <numeric>

namespace
{
using FOffscreenTargetTest = FGpuDeviceTest;
} // namespace

TEST_F(FOffscreenTargetTest, AnEmptyTargetDescribesNoImagesAndCannotBeRead)
{
	const FOffscreenTarget Target;
	const FFrameTarget Frame = GetFrameTarget(Target);
	EXPECT_EQ(Frame.Texture, nullptr);
	EXPECT_EQ(Frame.DepthTexture, nullptr);
	EXPECT_EQ(Frame.Framebuffer, nullptr);
	EXPECT_EQ(Frame.Width, 0u);
	EXPECT_EQ(Frame.Height, 0u);
	// The generation is 1 without images and again after the resize in the next test, so a rebuild
	// cannot be told from it.
	EXPECT_EQ(Frame.Generation, 1u);
	const TResult<std::vector<std::uint8_t>> Pixels = ReadOffscreenPixels(Device(), Target);
	EXPECT_FALSE(Pixels);
	EXPECT_THAT(Pixels.Error, testing::HasSubstr("no images"));
}

TEST_F(FOffscreenTargetTest, ResizeRebuildsOnlyForANewNonZeroSize)
{
	FOffscreenTarget Target;
	ASSERT_TRUE(ResizeOffscreenTarget(Device(), Target, 64, 48));
	// These addresses serve for comparison, to show whether a resize kept the images. After the
	// real resize the sizes are checked instead, since a new image may land at a freed address.
	const FGpuTexture* FirstColor = Target.Color.get();
	const FGpuFramebuffer* FirstFramebuffer = Target.Framebuffer.get();

	EXPECT_TRUE(ResizeOffscreenTarget(Device(), Target, 64, 48));
	EXPECT_EQ(Target.Color.get(), FirstColor) << "the same size keeps the images";
	EXPECT_EQ(Target.Framebuffer.get(), FirstFramebuffer);

	struct FRefusedSize
	{
		std::uint32_t Width;
		std::uint32_t Height;
	};
	// A zero in either dimension is enough for a refusal, and the error has to name the size asked
	// for, such as "0x30".
	for (const FRefusedSize Size : {FRefusedSize{0, 30}, FRefusedSize{30, 0}, FRefusedSize{0, 0}})
	{
		const FStatus Refused = ResizeOffscreenTarget(Device(), Target, Size.Width, Size.Height);
		EXPECT_FALSE(Refused) << Size.Width << "x" << Size.Height;
		EXPECT_THAT(Refused.Error, testing::HasSubstr(std::to_string(Size.Width) + "x" + std::to_string(Size.Height)));
		EXPECT_EQ(Target.Color.get(), FirstColor) << "a refused size keeps the previous images";
		EXPECT_EQ(Target.Width, 64u);
	}

	ASSERT_TRUE(ResizeOffscreenTarget(Device(), Target, 80, 60));
	// The description is taken after the resize because it holds raw pointers, and one taken
	// earlier would point to the replaced images.
	const FFrameTarget Frame = GetFrameTarget(Target);
	EXPECT_EQ(Frame.Texture, Target.Color.get());
	EXPECT_EQ(Frame.DepthTexture, Target.Depth.get());
	EXPECT_EQ(Frame.Framebuffer, Target.Framebuffer.get());
	EXPECT_EQ(Frame.Width, 80u);
	EXPECT_EQ(Frame.Height, 60u);
	EXPECT_EQ(Frame.Generation, 1u);
	EXPECT_EQ(Target.Color->GetDesc().Width, 80u);
	EXPECT_EQ(Target.Depth->GetDesc().Height, 60u);
	EXPECT_EQ(Target.Depth->GetDesc().Format, EGpuFormat::D32);
	EXPECT_EQ(Target.Framebuffer->GetWidth(), 80u);
}

TEST_F(FOffscreenTargetTest, ReadBackGivesTightRowsFirstRowFirst)
{
	// Odd sizes, so a padded or transposed read-back shows.
	constexpr std::uint32_t Width = 3;
	constexpr std::uint32_t Height = 2;
	FOffscreenTarget Target;
	ASSERT_TRUE(ResizeOffscreenTarget(Device(), Target, Width, Height));
	// 3 * 2 * 4 = 24 bytes, filled with 7 to 30. No value repeats, so a swapped row, column or
	// channel changes the result.
	std::vector<std::uint8_t> Pattern(Width * Height * 4);
	std::iota(Pattern.begin(), Pattern.end(), std::uint8_t(7));
	FGpuCommandListRef List = Device().CreateCommandList();
	List->Open();
	// The last argument is the length of a source row in bytes, here 3 * 4 = 12 without padding.
	List->WriteTexture(Target.Color.get(), 0, 0, Pattern.data(), Width * 4);
	List->ClearDepthTexture(Target.Depth.get(), {}, 1.0f);
	List->Close();
	ASSERT_TRUE(Device().ExecuteCommandList(*List));

	const TResult<std::vector<std::uint8_t>> Pixels = ReadOffscreenPixels(Device(), Target);
	ASSERT_TRUE(Pixels) << Pixels.Error;
	// Comparing whole vectors checks the length too, so padding after the 12 bytes of a row would
	// fail here.
	EXPECT_EQ(Pixels.Value, Pattern);
}

TEST_F(FOffscreenTargetTest, RenderingClearsIntoTheFrameTargetAreReadBack)
{
	FOffscreenTarget Target;
	ASSERT_TRUE(ResizeOffscreenTarget(Device(), Target, 5, 4));
	const FFrameTarget Frame = GetFrameTarget(Target);
	FGpuCommandListRef List = Device().CreateCommandList();
	List->Open();
	// 0 and 1 map exactly to the bytes 0 and 255, so the comparison needs no tolerance for
	// rounding.
	List->ClearTextureFloat(Frame.Texture, {}, {1.0f, 0.0f, 1.0f, 1.0f});
	List->Close();
	ASSERT_TRUE(Device().ExecuteCommandList(*List));
	const TResult<std::vector<std::uint8_t>> Pixels = ReadOffscreenPixels(Device(), Target);
	ASSERT_TRUE(Pixels) << Pixels.Error;
	// The size check must end the test on failure, as the loop builds iterators up to byte 80.
	ASSERT_EQ(Pixels.Value.size(), 5u * 4u * 4u);
	for (std::size_t Pixel = 0; Pixel < 20; ++Pixel)
	{
		EXPECT_THAT(std::vector<std::uint8_t>(Pixels.Value.begin() + std::ptrdiff_t(Pixel * 4),
		                                      Pixels.Value.begin() + std::ptrdiff_t(Pixel * 4 + 4)),
		            testing::ElementsAre(255, 0, 255, 255))
		    << "pixel " << Pixel;
	}
}

TEST(FGpuChoiceTest, ChoosingWithoutASurfaceAsksForNoSwapchain)
{
	VkInstance Instance = VK_NULL_HANDLE;
	std::vector<std::string> Extensions;
	// On failure there is no instance to destroy, so the test can leave at once.
	if (CreateGpuInstance({}, false, Instance, Extensions) != VK_SUCCESS)
	{
		GTEST_SKIP() << "No Vulkan instance";
	}
	PinVulkanDriverLibraries();
	const TResult<FGpuChoice> Choice = ChooseGpu(Instance, VK_NULL_HANDLE);
	if (Choice)
	{
		EXPECT_FALSE(Choice.Value.Name.empty());
		EXPECT_THAT(Choice.Value.DeviceExtensions, testing::Not(testing::Contains(VK_KHR_SWAPCHAIN_EXTENSION_NAME)))
		    << "a headless device must not need presentation support";
	}
	// The instance goes before the second skip, because GTEST_SKIP returns from the test and would
	// leave it alive. The error text read afterwards belongs to Choice, not to the instance.
	vkDestroyInstance(Instance, nullptr);
	if (!Choice)
	{
		GTEST_SKIP() << Choice.Error;
	}
}
