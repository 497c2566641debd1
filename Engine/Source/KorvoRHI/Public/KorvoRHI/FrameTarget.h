#pragma once

// One frame's drawing target as the renderers see it: a colour image, a depth image of the same
// size and a framebuffer over both. It lives for one frame on the caller's stack; the owner of the
// images (the swapchain, an off-screen target) keeps them alive until it rebuilds them.

#include <cstdint>

class FGpuTexture;
class FGpuFramebuffer;

struct FFrameTarget
{
	FGpuTexture* Texture = nullptr;
	FGpuFramebuffer* Framebuffer = nullptr;
	FGpuTexture* DepthTexture = nullptr;
	std::uint32_t Width = 0;
	std::uint32_t Height = 0;
	// Swapchain generation for swapchain frames; off-screen targets give 1.
	std::uint64_t Generation = 0;
};
