#pragma once

// One recording of a command list: its Vulkan command buffer, the references that keep every
// recorded object alive until the GPU is done, and the staging memory of its uploads. A list
// owns several so that it can record again while earlier recordings run; the device holds the
// submitted ones until their submission has completed.

#include "KorvoRHI/GpuCommandList.h"

#include <vulkan/vulkan.h>

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

struct FGpuStagingChunk
{
	VkBuffer Buffer = VK_NULL_HANDLE;
	FGpuMemoryRange Memory;
	VkDeviceSize Size = 0;
	VkDeviceSize Used = 0;
	// Uses of the recording in a row that filled at most a quarter of the chunk.
	std::uint32_t IdleUses = 0;
};

struct FGpuCommandList::FRecording
{
	VkDevice Device = VK_NULL_HANDLE;
	VkCommandPool Pool = VK_NULL_HANDLE;
	VkCommandBuffer Buffer = VK_NULL_HANDLE;
	bool bInFlight = false;
	std::uint64_t Submission = 0;
	std::vector<std::shared_ptr<const FGpuResource>> References;
	std::unordered_set<const FGpuResource*> Referenced;
	std::vector<FGpuStagingChunk> Chunks;

	FRecording() = default;
	FRecording(const FRecording&) = delete;
	FRecording& operator=(const FRecording&) = delete;
	~FRecording();

	// Drops the references and rewinds the staging memory, giving back the large chunks that
	// have idled too long; the command buffer is reset.
	void Recycle();
	void ReleaseReferences();
};

// Default staging chunk; a larger upload gets a chunk of its own, rounded up to a power of two,
// which later uploads reuse: a frame that uploads many megabytes each time makes its chunk once.
inline constexpr VkDeviceSize GpuStagingChunkBytes = 1024 * 1024;
// A chunk larger than the default goes back after this many uses of its recording in a row
// that each filled at most a quarter of it.
inline constexpr std::uint32_t GpuStagingIdleUses = 64;
