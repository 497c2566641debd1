/*
 * Suballocates Vulkan device memory from larger blocks. Allocate picks a memory type, then takes a
 * range first-fit from a matching shared block, from a new shared block, or from a block made for
 * that request alone. Free returns the range, merges it with free neighbours and gives empty
 * blocks back to the driver, apart from one kept in reserve. Mutex guards Blocks and the state
 * inside them, so AddBlock, FreeBlock and the range helpers expect it to be held, except in the
 * destructor. Each range holds a shared pointer to the allocator and so keeps it alive.
 */
#include "GpuMemory.h"

#include <fmt/format.h>

#include <algorithm>

namespace
{
// Rounds up to a multiple of Alignment, which need not be a power of two: 100 at 64 gives 163 / 64
// * 64 = 128. An alignment of 0 or 1 returns Value as it is and avoids a division by zero.
VkDeviceSize AlignUp(VkDeviceSize Value, VkDeviceSize Alignment)
{
	return Alignment <= 1 ? Value : (Value + Alignment - 1) / Alignment * Alignment;
}

// Takes Size bytes at Alignment from the block's free ranges, first fit; false when none fits.
bool TakeRange(FGpuMemoryBlock& Block, VkDeviceSize Size, VkDeviceSize Alignment, VkDeviceSize& OutOffset)
{
	for (auto Free = Block.FreeRanges.begin(); Free != Block.FreeRanges.end(); ++Free)
	{
		const VkDeviceSize Start = Free->first;
		const VkDeviceSize End = Free->first + Free->second;
		const VkDeviceSize Offset = AlignUp(Start, Alignment);
		// The first test must come first: the sizes are unsigned, so End - Offset would wrap to a
		// huge number if alignment moved Offset past End.
		if (Offset > End || End - Offset < Size)
		{
			continue;
		}
		// Erased before the remainders go in, since the leading one reuses the key Start and
		// emplace does not overwrite. Taking 200 bytes at alignment 64 from 100..1000 yields
		// offset 128 and leaves 100..128 and 328..1000 free.
		Block.FreeRanges.erase(Free);
		if (Offset > Start)
		{
			Block.FreeRanges.emplace(Start, Offset - Start);
		}
		if (Offset + Size < End)
		{
			Block.FreeRanges.emplace(Offset + Size, End - (Offset + Size));
		}
		OutOffset = Offset;
		return true;
	}
	return false;
}

// Puts a range back and merges it with the free ranges it touches, which keeps them from ever
// being adjacent. With 0..100 and 300..400 free, returning 100..300 first absorbs the next range
// to give 100..400, then joins the previous one to give 0..400.
void ReturnRange(FGpuMemoryBlock& Block, VkDeviceSize Offset, VkDeviceSize Size)
{
	auto [Inserted, bNew] = Block.FreeRanges.emplace(Offset, Size);
	if (!bNew)
	{
		return;
	}
	if (const auto Next = std::next(Inserted);
	    Next != Block.FreeRanges.end() && Inserted->first + Inserted->second == Next->first)
	{
		Inserted->second += Next->second;
		Block.FreeRanges.erase(Next);
	}
	if (Inserted != Block.FreeRanges.begin())
	{
		const auto Previous = std::prev(Inserted);
		if (Previous->first + Previous->second == Inserted->first)
		{
			Previous->second += Inserted->second;
			Block.FreeRanges.erase(Inserted);
		}
	}
}
} // namespace

std::shared_ptr<FGpuMemoryAllocator> FGpuMemoryAllocator::Create(VkDevice Device, VkPhysicalDevice PhysicalDevice,
                                                                 VkDeviceSize BlockBytes)
{
	// The constructor is private, out of reach of make_shared. Shared ownership is required
	// because Allocate calls shared_from_this.
	return std::shared_ptr<FGpuMemoryAllocator>(new FGpuMemoryAllocator(Device, PhysicalDevice, BlockBytes));
}

FGpuMemoryAllocator::FGpuMemoryAllocator(VkDevice InDevice, VkPhysicalDevice PhysicalDevice, VkDeviceSize InBlockBytes)
    : Device(InDevice), BlockBytes(InBlockBytes)
{
	vkGetPhysicalDeviceMemoryProperties(PhysicalDevice, &Properties);
}

// Runs once no range refers to the allocator any more, so what is left are empty blocks kept for
// reuse. The device must still exist.
FGpuMemoryAllocator::~FGpuMemoryAllocator()
{
	for (const std::unique_ptr<FGpuMemoryBlock>& Block : Blocks)
	{
		FreeBlock(*Block);
	}
}

// Allocates a block that starts as one free range over its full size. On failure it returns null,
// with the reason in OutResult, and Blocks stays unchanged.
FGpuMemoryBlock* FGpuMemoryAllocator::AddBlock(std::uint32_t MemoryType, EGpuMemoryUse Use, VkDeviceSize Size,
                                               bool bDedicated, VkResult& OutResult)
{
	auto Block = std::make_unique<FGpuMemoryBlock>();
	VkMemoryAllocateInfo Info{};
	Info.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
	Info.allocationSize = Size;
	Info.memoryTypeIndex = MemoryType;
	OutResult = vkAllocateMemory(Device, &Info, nullptr, &Block->Memory);
	if (OutResult != VK_SUCCESS)
	{
		return nullptr;
	}
	// Vulkan allows a memory object to be mapped only once at a time, so the whole block is mapped
	// here and its ranges share that pointer.
	if ((Properties.memoryTypes[MemoryType].propertyFlags & VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT) != 0)
	{
		void* Mapped = nullptr;
		OutResult = vkMapMemory(Device, Block->Memory, 0, VK_WHOLE_SIZE, 0, &Mapped);
		if (OutResult != VK_SUCCESS)
		{
			// FGpuMemoryBlock has no destructor that frees its memory, so it is released by hand.
			vkFreeMemory(Device, Block->Memory, nullptr);
			return nullptr;
		}
		Block->Mapped = static_cast<std::uint8_t*>(Mapped);
	}
	Block->Size = Size;
	Block->MemoryType = MemoryType;
	Block->Use = Use;
	Block->bDedicated = bDedicated;
	Block->FreeRanges.emplace(0, Size);
	// Blocks holds pointers, so the returned address stays valid when the vector grows; live
	// ranges depend on that.
	return Blocks.emplace_back(std::move(Block)).get();
}

// Releases the Vulkan memory only; removing the entry from Blocks is left to the caller.
void FGpuMemoryAllocator::FreeBlock(FGpuMemoryBlock& Block)
{
	if (Block.Mapped != nullptr)
	{
		vkUnmapMemory(Device, Block.Memory);
	}
	vkFreeMemory(Device, Block.Memory, nullptr);
	Block.Memory = VK_NULL_HANDLE;
	Block.Mapped = nullptr;
}

TResult<FGpuMemoryRange> FGpuMemoryAllocator::Allocate(const VkMemoryRequirements& Requirements,
                                                       VkMemoryPropertyFlags Wanted, EGpuMemoryUse Use,
                                                       std::string_view Name)
{
	// The type count serves as the "none found" value, as valid indices lie below it.
	std::uint32_t MemoryType = Properties.memoryTypeCount;
	for (std::uint32_t Type = 0; Type < Properties.memoryTypeCount; ++Type)
	{
		if ((Requirements.memoryTypeBits & (1u << Type)) != 0 &&
		    (Properties.memoryTypes[Type].propertyFlags & Wanted) == Wanted)
		{
			MemoryType = Type;
			break;
		}
	}
	if (MemoryType == Properties.memoryTypeCount)
	{
		return TResult<FGpuMemoryRange>::Failure(fmt::format("No GPU memory type fits '{}'.", Name));
	}
	// With the default 64 MiB, a heap of 1 GiB or more gets full blocks, while a 256 MiB heap gets
	// blocks of 16 MiB.
	const VkDeviceSize HeapSize = Properties.memoryHeaps[Properties.memoryTypes[MemoryType].heapIndex].size;
	// A small heap gets smaller blocks, so one block never takes a large share of it.
	const VkDeviceSize SharedBytes = std::max<VkDeviceSize>(std::min(BlockBytes, HeapSize / 16), 1);
	// A size of at least 1 gives each range bytes of its own, so no two live ranges share an
	// offset in a block.
	const VkDeviceSize Size = std::max<VkDeviceSize>(Requirements.size, 1);
	const VkDeviceSize Alignment = std::max<VkDeviceSize>(Requirements.alignment, 1);

	std::lock_guard Lock(Mutex);
	FGpuMemoryBlock* Chosen = nullptr;
	VkDeviceSize Offset = 0;
	// Requests up to half a shared block are shared: with 64 MiB blocks, 32 MiB still goes into
	// one, and anything larger gets its own block.
	if (Size <= SharedBytes / 2)
	{
		for (const std::unique_ptr<FGpuMemoryBlock>& Block : Blocks)
		{
			if (!Block->bDedicated && Block->MemoryType == MemoryType && Block->Use == Use &&
			    TakeRange(*Block, Size, Alignment, Offset))
			{
				Chosen = Block.get();
				break;
			}
		}
	}
	VkResult Result = VK_SUCCESS;
	if (Chosen == nullptr && Size <= SharedBytes / 2)
	{
		Chosen = AddBlock(MemoryType, Use, SharedBytes, false, Result);
		if (Chosen != nullptr && !TakeRange(*Chosen, Size, Alignment, Offset))
		{
			Chosen = nullptr;
		}
	}
	if (Chosen == nullptr)
	{
		// Too large for a shared block, or no room for another one: memory of its own.
		Chosen = AddBlock(MemoryType, Use, Size, true, Result);
		if (Chosen == nullptr)
		{
			return TResult<FGpuMemoryRange>::Failure(fmt::format(
			    "Failed to allocate {} bytes of GPU memory for '{}' (VkResult {}).", Size, Name, int(Result)));
		}
		// The block is new, so the range starts at offset 0, which satisfies any alignment, and
		// uses it up entirely.
		TakeRange(*Chosen, Size, 1, Offset);
	}
	++Chosen->LiveRanges;
	FGpuMemoryRange Range;
	Range.Allocator = shared_from_this();
	Range.Block = Chosen;
	Range.Memory = Chosen->Memory;
	Range.Offset = Offset;
	Range.Size = Size;
	Range.Mapped = Chosen->Mapped != nullptr ? Chosen->Mapped + Offset : nullptr;
	return TResult<FGpuMemoryRange>::Success(std::move(Range));
}

// Range must come from this allocator and still be live. Callers go through ReleaseGpuMemory,
// which checks for an empty range first.
void FGpuMemoryAllocator::Free(FGpuMemoryRange& Range)
{
	std::lock_guard Lock(Mutex);
	FGpuMemoryBlock& Block = *Range.Block;
	ReturnRange(Block, Range.Offset, Range.Size);
	--Block.LiveRanges;
	if (Block.LiveRanges == 0)
	{
		// One empty shared block per memory type and use stays, so a scene that frees and
		// loads again does not pay for fresh blocks each time.
		const bool bKeep = !Block.bDedicated && std::none_of(Blocks.begin(), Blocks.end(),
		                                                     [&Block](const std::unique_ptr<FGpuMemoryBlock>& Other)
		                                                     {
			                                                     return Other.get() != &Block && !Other->bDedicated &&
			                                                            Other->LiveRanges == 0 &&
			                                                            Other->MemoryType == Block.MemoryType &&
			                                                            Other->Use == Block.Use;
		                                                     });
		if (!bKeep)
		{
			// The Vulkan memory goes first, since erasing the entry destroys only the record that
			// holds its handle.
			FreeBlock(Block);
			std::erase_if(Blocks,
			              [&Block](const std::unique_ptr<FGpuMemoryBlock>& Other) { return Other.get() == &Block; });
		}
	}
	// Empties the caller's range, so releasing it a second time finds no allocator and does
	// nothing.
	Range = FGpuMemoryRange{};
}

// Includes dedicated blocks and empty ones kept for reuse.
std::uint32_t FGpuMemoryAllocator::GetBlockCount() const
{
	std::lock_guard Lock(Mutex);
	return static_cast<std::uint32_t>(Blocks.size());
}

void ReleaseGpuMemory(FGpuMemoryRange& Range)
{
	if (Range.Allocator != nullptr)
	{
		// This copy keeps the allocator alive through the call. Free clears the range's own
		// reference while holding Mutex; if that were the last one, the allocator would be
		// destroyed with its mutex still locked.
		const std::shared_ptr<FGpuMemoryAllocator> Allocator = Range.Allocator;
		Allocator->Free(Range);
	}
}
