#pragma once

// Fixture of the model renderer tests: one headless device and one renderer per test suite
// (building the built-in sky once is the slow part), off-screen targets the tests render into
// and read back, and a check after each test that neither the GPU layer nor Vulkan's
// validation reported an error.

#include "GpuTestContext.h"
#include "GpuTestFixture.h"
#include "KorvoRHI/ModelRenderer.h"
#include "KorvoRHI/OffscreenTarget.h"
#include "KorvoTest/TempFolder.h"
#include "ModelRendererImpl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class FModelRendererTest : public ::testing::Test
{
protected:
	static void SetUpTestSuite();
	static void TearDownTestSuite();
	void SetUp() override;
	void TearDown() override;

	static FGpuDevice& Device() { return Context->GetDevice(); }
	static FModelRenderer& Renderer() { return *SharedRenderer; }
	static const std::filesystem::path& ContentRoot() { return Content->Get(); }

	FOffscreenTarget MakeTarget(std::uint32_t Width, std::uint32_t Height, EGpuFormat Format = EGpuFormat::RGBA8_UNORM);
	// Renders one frame (no sky unless asked) and reads the target back, row by row from the top.
	std::vector<FRgba8> RenderAndRead(FModelRenderer& Target, FOffscreenTarget& Offscreen, const FCamera& Camera,
	                                  const std::vector<FModelInstance>& Instances, const FRenderSettings& Settings,
	                                  const FEnvironmentSettings& Environment = MakeNoSky(),
	                                  const FMainLight& Light = GetDefaultMainLight());
	std::vector<FRgba8> ReadPixels(FGpuTexture& Texture);

	static FEnvironmentSettings MakeNoSky();
	// The pixel of a world point in a target of the given size.
	static glm::ivec2 ProjectToPixel(const FCamera& Camera, std::uint32_t Width, std::uint32_t Height,
	                                 const glm::vec3& Point);

	static std::unique_ptr<FTempFolder> Content;
	static std::unique_ptr<FGpuTestContext> Context;
	static std::unique_ptr<FModelRenderer> SharedRenderer;
	static std::string SkipReason;
};

// PNG file bytes of RGBA8 pixels, rows from the top.
std::string EncodePng(std::uint32_t Width, std::uint32_t Height, const std::vector<std::uint8_t>& Rgba);

// What the tone-mapping pass writes for a linear value into a UNORM target, in 0..255.
float GetExpectedTonemapped(float Linear, float Exposure = 1.0f);
