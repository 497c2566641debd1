#pragma once

// Device memory for buffers and textures, handed out as ranges of a few large blocks per memory
// type, so that a scene of many small objects stays far below the driver's limit on live
// allocations (4096 on common drivers). Buffers and images take blocks of their own, so no
// block mixes linear and optimal resources (no buffer-image granularity to respect). Requests
// too large for a block get a block of their own. Host-visible blocks stay mapped for their
// whole life. Ranges go back with ReleaseGpuMemory; the allocator lives as long as any range.
// Thread-safe: resources may be released from any thread.

#include "KorvoCore/Result.h"
#include "KorvoRHI/GpuResources.h"

#include <vulkan/vulkan.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

struct FGpuMemoryBlock
{
	VkDeviceMemory Memory = VK_NULL_HANDLE;
	VkDeviceSize Size = 0;
	std::uint32_t MemoryType = 0;
	EGpuMemoryUse Use = EGpuMemoryUse::Buffer;
	// A block made for one request larger than a shared block; freed with it.
	bool bDedicated = false;
	std::uint8_t* Mapped = nullptr;
	// Free ranges by offset, never touching each other.
	std::map<VkDeviceSize, VkDeviceSize> FreeRanges;
	std::uint32_t LiveRanges = 0;
};

class FGpuMemoryAllocator : public std::enable_shared_from_this<FGpuMemoryAllocator>
{
public:
	// Shared blocks hold BlockBytes, or less on a small heap.
	static std::shared_ptr<FGpuMemoryAllocator> Create(VkDevice Device, VkPhysicalDevice PhysicalDevice,
	                                                   VkDeviceSize BlockBytes = DefaultBlockBytes);
	~FGpuMemoryAllocator();
	FGpuMemoryAllocator(const FGpuMemoryAllocator&) = delete;
	FGpuMemoryAllocator& operator=(const FGpuMemoryAllocator&) = delete;

	// A range of the first memory type that Requirements allow and that has every property
	// asked for. Fails with a sentence naming the object.
	TResult<FGpuMemoryRange> Allocate(const VkMemoryRequirements& Requirements, VkMemoryPropertyFlags Properties,
	                                  EGpuMemoryUse Use, std::string_view Name);
	void Free(FGpuMemoryRange& Range);

	// Live vkAllocateMemory allocations.
	std::uint32_t GetBlockCount() const;

	static constexpr VkDeviceSize DefaultBlockBytes = VkDeviceSize(64) * 1024 * 1024;

private:
	FGpuMemoryAllocator(VkDevice InDevice, VkPhysicalDevice PhysicalDevice, VkDeviceSize InBlockBytes);
	FGpuMemoryBlock* AddBlock(std::uint32_t MemoryType, EGpuMemoryUse Use, VkDeviceSize Size, bool bDedicated,
	                          VkResult& OutResult);
	void FreeBlock(FGpuMemoryBlock& Block);

	VkDevice Device = VK_NULL_HANDLE;
	VkPhysicalDeviceMemoryProperties Properties{};
	VkDeviceSize BlockBytes = DefaultBlockBytes;
	mutable std::mutex Mutex;
	std::vector<std::unique_ptr<FGpuMemoryBlock>> Blocks;
};

// Gives the range back to its allocator, if it has one, and empties it.
void ReleaseGpuMemory(FGpuMemoryRange& Range);
