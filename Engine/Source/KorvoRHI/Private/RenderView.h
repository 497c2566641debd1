#pragma once

// What the model renderer keeps per view (per target it draws into): the frame-size images, their
// binding sets, the tone-mapping pipeline made for the target's formats, and the history that
// the next frame of the same view reads. Views are told apart by the target's depth image, so
// the swapchain's images, which share one depth buffer, are one view, and every off-screen target
// is a view of its own. A view whose depth image is gone is dropped.

#include "KorvoRHI/GpuDevice.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>

struct FRenderView
{
	// The target's depth image; expired once the target is gone.
	std::weak_ptr<FGpuResource> DepthImage;

	std::uint32_t Width = 0;
	std::uint32_t Height = 0;
	FGpuTextureRef HdrColor;
	FGpuTextureRef HdrDepth;
	FGpuFramebufferRef HdrFramebuffer;
	FGpuBindingSetRef TonemapBindings;
	FGpuTextureRef SsaoDepth;
	FGpuTextureRef AoRaw;
	FGpuTextureRef AoBlurred;
	FGpuFramebufferRef SsaoDepthFramebuffer;
	FGpuFramebufferRef AoRawFramebuffer;
	FGpuFramebufferRef AoBlurredFramebuffer;
	FGpuBindingSetRef SsaoBindings;
	FGpuBindingSetRef SsaoBlurBindings;
	FGpuBindingSetRef ShadowOcclusionBindings;
	FGpuTextureRef FogImage;
	FGpuFramebufferRef FogImageFramebuffer;
	FGpuBindingSetRef FogBlurBindings;
	FGpuFramebufferRef FogCompositeFramebuffer;
	FGpuBindingSetRef FogBindings;

	// Made for one swapchain generation and set of attachment formats.
	FGpuGraphicsPipelineRef TonemapPipeline;
	std::uint64_t TonemapGeneration = 0;
	FGpuFramebufferInfo TonemapFramebufferInfo;

	// Screen-space bounce: the last lit picture of this view and the view-projection it was seen
	// with; invalid whenever the images are rebuilt.
	FGpuTextureRef NimbraHistory;
	glm::mat4 PreviousViewProjection{1.0f};
	bool bNimbraHistoryValid = false;
};
