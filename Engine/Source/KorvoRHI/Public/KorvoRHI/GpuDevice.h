#pragma once

// The GPU device: our Vulkan instance, physical device, logical device and one graphics queue,
// all made by the caller (see GpuVulkanSetup.h) and borrowed, never destroyed, by the device.
// Every Create* returns a counted reference, or null after reporting the failure through the
// message callback. Work is submitted in call order on the one queue; objects still used by
// submitted work are released only once the GPU has finished it (RunGarbageCollection).
// Main thread only. Destroy every object made here before the device.

#include "KorvoCore/Result.h"
#include "KorvoRHI/GpuBindings.h"
#include "KorvoRHI/GpuCommandList.h"
#include "KorvoRHI/GpuPipelines.h"
#include "KorvoRHI/GpuResources.h"

#include <vulkan/vulkan.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct FGpuDeviceDesc
{
	// Not owned; must outlive the device.
	IGpuMessageCallback* MessageCallback = nullptr;
	VkInstance Instance = VK_NULL_HANDLE;
	VkPhysicalDevice PhysicalDevice = VK_NULL_HANDLE;
	VkDevice Device = VK_NULL_HANDLE;
	VkQueue GraphicsQueue = VK_NULL_HANDLE;
	std::uint32_t GraphicsQueueIndex = 0;
	std::vector<std::string> InstanceExtensions;
	std::vector<std::string> DeviceExtensions;
	std::uint32_t MaxTimerQueries = 256;
};

// Counts of what the device made, for tests and diagnostics.
struct FGpuDeviceStats
{
	std::uint64_t TexturesCreated = 0;
	std::uint64_t BuffersCreated = 0;
	// Staging chunks the command lists made for their uploads.
	std::uint64_t StagingChunksCreated = 0;
	// Live device memory allocations (vkAllocateMemory); buffers and textures share a few large
	// blocks per memory type, so this stays small however many objects exist.
	std::uint32_t MemoryBlocks = 0;
	// The driver's limit on live device memory allocations.
	std::uint32_t MemoryBlockLimit = 0;
};

class FGpuDevice : public std::enable_shared_from_this<FGpuDevice>
{
public:
	// Null after reporting through the callback of Desc (or the log when there is none).
	static std::shared_ptr<FGpuDevice> Create(const FGpuDeviceDesc& Desc);
	~FGpuDevice();
	FGpuDevice(const FGpuDevice&) = delete;
	FGpuDevice& operator=(const FGpuDevice&) = delete;

	FGpuBufferRef CreateBuffer(const FGpuBufferDesc& Desc);
	FGpuTextureRef CreateTexture(const FGpuTextureDesc& Desc);
	// Wraps an image owned elsewhere (a swapchain image); the texture never destroys it.
	FGpuTextureRef CreateTextureForNativeImage(VkImage Image, const FGpuTextureDesc& Desc);
	FGpuSamplerRef CreateSampler(const FGpuSamplerDesc& Desc);
	FGpuShaderRef CreateShader(const FGpuShaderDesc& Desc, std::span<const std::uint32_t> Words);
	FGpuInputLayoutRef CreateInputLayout(std::vector<FGpuVertexAttribute> Attributes);
	FGpuFramebufferRef CreateFramebuffer(const FGpuFramebufferDesc& Desc);
	FGpuBindingLayoutRef CreateBindingLayout(const FGpuBindingLayoutDesc& Desc);
	FGpuBindingSetRef CreateBindingSet(const FGpuBindingSetDesc& Desc, const FGpuBindingLayoutRef& Layout);
	FGpuGraphicsPipelineRef CreateGraphicsPipeline(const FGpuGraphicsPipelineDesc& Desc,
	                                               const FGpuFramebufferInfo& FramebufferInfo);
	FGpuComputePipelineRef CreateComputePipeline(const FGpuComputePipelineDesc& Desc);
	FGpuTimerQueryRef CreateTimerQuery();
	FGpuCommandListRef CreateCommandList();

	// Submits a closed list after everything submitted before. Returns false after reporting.
	bool ExecuteCommandList(FGpuCommandList& CommandList);
	void WaitForIdle();
	// Releases what finished submissions held.
	void RunGarbageCollection();

	// True once both timestamps of a recorded query are available; never waits.
	bool PollTimerQuery(FGpuTimerQuery& Query);
	// Seconds between the two timestamps; 0 until PollTimerQuery returned true.
	float GetTimerQueryTime(FGpuTimerQuery& Query);
	void ResetTimerQuery(FGpuTimerQuery& Query);

	// Copies one mip of one slice to the CPU and waits for it: rows of width x texel bytes,
	// first row first, nothing between rows.
	TResult<std::vector<std::uint8_t>> ReadTexture(FGpuTexture& Texture, const FGpuTextureSlice& Slice);

	FGpuDeviceStats GetStats() const;

	// The largest sampler anisotropy the driver allows; CreateSampler clamps to it.
	float GetMaxSamplerAnisotropy() const { return MaxSamplerAnisotropy; }
	// True when the device rasterises on the CPU (lavapipe, SwiftShader), where every texel a
	// filter reads costs CPU time.
	bool IsCpuDevice() const { return bCpuDevice; }

	std::shared_ptr<FGpuDevice> GetRef() { return shared_from_this(); }
	VkDevice GetVulkanDevice() const { return Desc.Device; }

	struct FSubmission;

private:
	friend class FGpuCommandList;
	friend class FGpuTimerQuery;
	explicit FGpuDevice(const FGpuDeviceDesc& InDesc) : Desc(InDesc) {}
	bool Initialize();

	void Report(EGpuMessageSeverity Severity, const std::string& Text) const;
	bool Check(VkResult Result, const char* What, const std::string& Name) const;
	// A range of memory of the given type bits and properties; empty (null memory) after reporting.
	FGpuMemoryRange AllocateMemory(const VkMemoryRequirements& Requirements, VkMemoryPropertyFlags Properties,
	                               EGpuMemoryUse Use, const std::string& Name);
	std::uint64_t GetCompletedSubmission() const;

	FGpuDeviceDesc Desc;
	std::shared_ptr<FGpuMemoryAllocator> Memory;
	std::uint32_t MemoryBlockLimit = 0;
	float TimestampPeriod = 1.0f;
	bool bHasTimestamps = false;
	bool bHasDepthClamp = false;
	float MaxSamplerAnisotropy = 1.0f;
	bool bCpuDevice = false;
	VkSemaphore SubmissionSemaphore = VK_NULL_HANDLE;
	std::uint64_t LastSubmission = 0;
	std::vector<std::shared_ptr<FGpuCommandList::FRecording>> InFlight;
	std::uint32_t TimerQueryCount = 0;
	VkDebugUtilsMessengerEXT Messenger = VK_NULL_HANDLE;
	FGpuDeviceStats Stats;
};

using FGpuDeviceRef = std::shared_ptr<FGpuDevice>;
