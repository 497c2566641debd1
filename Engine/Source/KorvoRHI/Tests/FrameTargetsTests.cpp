/*
 * Checks the half-size and asset-name helpers, then renders into offscreen targets to see that
 * changing sizes keep working and that GPU timings arrive some frames late but end at once. The
 * timing state lives in the renderer, so the order and number of frames rendered decide what the
 * timing checks see.
 */
#include "ModelRendererTestFixture.h"

#include "KorvoTest/LogCapture.h"

namespace
{
using FFrameTargetsTest = FModelRendererTest;
} // namespace

TEST(OcclusionExtentTest, HalvesRoundingUpWithOneAsTheSmallest)
{
	// Each expected value is max(1, (extent + 1) / 2): 1081 gives 541, while 0 would give 0 and is
	// lifted to 1.
	const std::pair<std::uint32_t, std::uint32_t> Cases[] = {{0, 1},      {1, 1},      {2, 1},      {3, 2},
	                                                         {1080, 540}, {1081, 541}, {1919, 960}, {1920, 960}};
	for (const auto& [Extent, Expected] : Cases)
	{
		EXPECT_EQ(GetOcclusionExtent(Extent), Expected) << "extent " << Extent;
	}
}

TEST(GeneratedAssetTest, OnlyBrushAndTerrainNamesAreGenerated)
{
	EXPECT_TRUE(IsGeneratedAsset("brush:Box;Width=2"));
	EXPECT_TRUE(IsGeneratedAsset("terrain:0123456789abcdef"));
	EXPECT_FALSE(IsGeneratedAsset("builtin:cube"));
	EXPECT_FALSE(IsGeneratedAsset("Models/brush:x.gltf"));
	EXPECT_FALSE(IsGeneratedAsset("Brush:Box"));
}

TEST_F(FFrameTargetsTest, TargetsOfEachSizeRenderTheClearColourAndResizesKeepWorking)
{
	const FRenderSettings Settings;
	const float Expected = GetExpectedTonemapped(Settings.ClearColor[2]);
	// The 3x3 size comes back after 33x17, so the renderer has to cope with shrinking as well as
	// growing targets.
	for (auto [Width, Height] : {std::pair{1u, 1u}, std::pair{3u, 3u}, std::pair{33u, 17u}, std::pair{3u, 3u}})
	{
		FOffscreenTarget Target = MakeTarget(Width, Height);
		const std::vector<FRgba8> Pixels = RenderAndRead(Renderer(), Target, FCamera{}, {}, Settings);
		ASSERT_EQ(Pixels.size(), std::size_t(Width) * Height);
		EXPECT_NEAR(Pixels.back()[2], Expected, 1.0f) << Width << "x" << Height;
	}
}

TEST_F(FFrameTargetsTest, GpuTimingsBecomeValidAfterThreeTimedFrames)
{
	FRenderSettings Settings;
	Settings.bGpuTimings = true;
	FOffscreenTarget Target = MakeTarget(16, 16);
	// The serial is compared with this starting value, not with a fixed number. It goes up by one
	// when the fourth frame delivers results, and turning timing off leaves it unchanged.
	const std::uint64_t Serial = Renderer().GetGpuTimingsSerial();
	for (int Frame = 0; Frame < 3; ++Frame)
	{
		RenderAndRead(Renderer(), Target, FCamera{}, {}, Settings);
		EXPECT_FALSE(Renderer().GetGpuTimings().bValid) << "frame " << Frame;
	}
	RenderAndRead(Renderer(), Target, FCamera{}, {}, Settings);
	EXPECT_TRUE(Renderer().GetGpuTimings().bValid);
	EXPECT_EQ(Renderer().GetGpuTimingsSerial(), Serial + 1);
	Settings.bGpuTimings = false;
	RenderAndRead(Renderer(), Target, FCamera{}, {}, Settings);
	EXPECT_FALSE(Renderer().GetGpuTimings().bValid) << "turning timing off invalidates the last timings at once";
	EXPECT_EQ(Renderer().GetGpuTimingsSerial(), Serial + 1);
	EXPECT_GT(Renderer().AccessCpuTimings().RenderMilliseconds, 0.0f);
}

TEST(ModelRendererDeathTest, NullDeviceIsAProgrammingError)
{
	EXPECT_DEATH(FModelRenderer::Create(nullptr, "."), "Device != nullptr");
}
