#pragma once

// Fixture of the device tests: a headless device per test, helpers for off-screen targets
// and read-back, and a check at the end that neither the layer nor Vulkan's validation
// reported an error.

#include "GpuTestContext.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

using FRgba8 = std::array<std::uint8_t, 4>;

struct FTestTarget
{
	FGpuTextureRef Color;
	FGpuTextureRef Depth;
	FGpuFramebufferRef Framebuffer;
};

class FGpuDeviceTest : public ::testing::Test
{
protected:
	void SetUp() override;
	void TearDown() override;

	FGpuDevice& Device() { return Context->GetDevice(); }
	std::vector<std::string> TakeErrors() { return Context->GetMessages().TakeErrors(); }

	FTestTarget MakeTarget(std::uint32_t Width, std::uint32_t Height, bool bWithDepth = false,
	                       EGpuFormat Format = EGpuFormat::RGBA8_UNORM);
	FGpuShaderRef MakeShader(EGpuShaderStage Stage, std::span<const std::uint32_t> Words);
	// Reads an RGBA8 texture back; every pixel as 4 bytes.
	std::vector<FRgba8> ReadPixels(FGpuTexture& Texture, FGpuTextureSlice Slice = {});
	// Runs the recorded work and waits for it.
	void ExecuteAndWait(FGpuCommandList& List);

	std::unique_ptr<FGpuTestContext> Context;
};
