/*
 * Declares the stateless conversions from the layer's enums to Vulkan values, along with the
 * struct that describes a resource state for barriers.
 */
#pragma once

// Translation of the layer's vocabulary into Vulkan values. Private to the layer.

#include "KorvoRHI/GpuBindings.h"
#include "KorvoRHI/GpuPipelines.h"
#include "KorvoRHI/GpuTypes.h"

#include <vulkan/vulkan.h>

// What a barrier has to know about one side of a transition.
struct FGpuStateUsage
{
	VkPipelineStageFlags2 Stages = 0;
	VkAccessFlags2 Access = 0;
	// Matters for images only; it stays undefined for states that only buffers use.
	VkImageLayout Layout = VK_IMAGE_LAYOUT_UNDEFINED;
};

VkFormat ToVkFormat(EGpuFormat Format);
FGpuStateUsage GetStateUsage(EGpuResourceState State);
bool IsWritableState(EGpuResourceState State);
VkShaderStageFlags ToVkShaderStages(EGpuShaderStage Stages);
VkDescriptorType ToVkDescriptorType(EGpuBindingType Type);
VkBlendFactor ToVkBlendFactor(EGpuBlendFactor Factor);
VkBlendOp ToVkBlendOp(EGpuBlendOp Op);
VkCompareOp ToVkCompareOp(EGpuCompareFunc Func);
VkFilter ToVkFilter(EGpuFilter Filter);
VkSamplerAddressMode ToVkAddressMode(EGpuAddressMode Mode);
VkImageAspectFlags GetAspect(EGpuFormat Format);
