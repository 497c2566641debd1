#include "KorvoRHI/GpuResources.h"

#include "GpuMemory.h"

#include "KorvoRHI/GpuBindings.h"
#include "KorvoRHI/GpuDevice.h"
#include "KorvoRHI/GpuPipelines.h"

// Objects are destroyed at once: command lists hold references to everything they recorded
// until the GPU has finished, so the last reference never goes while work still uses it.

FGpuBuffer::~FGpuBuffer()
{
	vkDestroyBuffer(Device, Buffer, nullptr);
	ReleaseGpuMemory(Memory);
}

FGpuTexture::~FGpuTexture()
{
	vkDestroyImageView(Device, ShaderView, nullptr);
	if (bOwnsImage)
	{
		vkDestroyImage(Device, Image, nullptr);
	}
	ReleaseGpuMemory(Memory);
}

FGpuSampler::~FGpuSampler()
{
	vkDestroySampler(Device, Sampler, nullptr);
}

FGpuShader::~FGpuShader()
{
	vkDestroyShaderModule(Device, Module, nullptr);
}

FGpuFramebuffer::~FGpuFramebuffer()
{
	for (VkImageView View : ColorViews)
	{
		vkDestroyImageView(Device, View, nullptr);
	}
	vkDestroyImageView(Device, DepthView, nullptr);
}

FGpuTimerQuery::~FGpuTimerQuery()
{
	vkDestroyQueryPool(Device, Pool, nullptr);
	if (Pool != VK_NULL_HANDLE && Owner != nullptr)
	{
		--Owner->TimerQueryCount;
	}
}

FGpuBindingLayout::~FGpuBindingLayout()
{
	vkDestroyDescriptorSetLayout(Device, SetLayout, nullptr);
}

FGpuBindingSet::~FGpuBindingSet()
{
	// Destroying the pool frees its one set.
	vkDestroyDescriptorPool(Device, Pool, nullptr);
}

FGpuPipelineLayoutOwner::~FGpuPipelineLayoutOwner()
{
	vkDestroyPipeline(Device, Pipeline, nullptr);
	vkDestroyPipelineLayout(Device, Layout, nullptr);
}
