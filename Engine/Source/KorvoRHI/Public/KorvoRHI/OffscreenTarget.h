#pragma once

// An off-screen colour and depth target of variable size: what the model renderer, the screen
// renderer or a Dear ImGui renderer draw into when there is no swapchain (editor viewports, asset
// previews, screenshots, tests), shown as a sampled texture or read back to memory.
//
//     FOffscreenTarget Target;                              // empty: no images, 0 x 0
//     FStatus Sized = ResizeOffscreenTarget(Device, Target, 640, 480);
//     Renderer.Render(GetFrameTarget(Target), ...);        // any FFrameTarget user
//     TResult<std::vector<std::uint8_t>> Rgba = ReadOffscreenPixels(Device, Target);
//
// The colour image rests in the shader-resource state between command lists (so a UI pass
// can sample it without a transition), the depth image in the depth-write state. Colour,
// depth and framebuffer are replaced together, never one by one: after a failed resize the
// previous images stay in use. Main thread only; the target must not outlive its device.

#include "KorvoCore/Result.h"
#include "KorvoRHI/FrameTarget.h"
#include "KorvoRHI/GpuResources.h"

#include <cstdint>
#include <string>
#include <vector>

class FGpuDevice;

struct FOffscreenTarget
{
	// Set before the first resize; a change applies at the next resize to a new size.
	EGpuFormat ColorFormat = EGpuFormat::RGBA8_UNORM;
	std::string ColorDebugName = "OffscreenColor";
	std::string DepthDebugName = "OffscreenDepth";

	// Null until the first successful resize.
	FGpuTextureRef Color;
	// D32, the size of Color.
	FGpuTextureRef Depth;
	// Colour attachment 0 = Color, depth attachment = Depth.
	FGpuFramebufferRef Framebuffer;
	std::uint32_t Width = 0;
	std::uint32_t Height = 0;
};

// Makes the images Width x Height. Costs nothing when images of that size exist already, so it
// can run every frame with a panel's current size. A zero side, or a GPU failure (reported
// through the device's message callback as well), fails and leaves the target as it was.
FStatus ResizeOffscreenTarget(FGpuDevice& Device, FOffscreenTarget& Target, std::uint32_t Width, std::uint32_t Height);

// The target as a renderer's frame: the three objects (null while empty), the size and
// generation 1, which never changes (there is no swapchain to rebuild).
FFrameTarget GetFrameTarget(const FOffscreenTarget& Target);

// Copies the colour image to memory after all work submitted so far, and waits for it: rows of
// Width x texel bytes (4 for RGBA8: R, G, B, A), row 0 first, nothing between rows. Fails on an
// empty target or a GPU failure. Stalls the GPU: meant for screenshots and tests, not every frame.
TResult<std::vector<std::uint8_t>> ReadOffscreenPixels(FGpuDevice& Device, const FOffscreenTarget& Target);
