#pragma once

// Storage for arrays that reach megabytes (a large registry's pools). Blocks of at least
// LargeBlockBytes are mapped on their own and backed by huge pages where the system allows,
// so filling one faults a handful of pages instead of thousands, and random reads across
// it miss the TLB far less. Smaller blocks come from the ordinary heap.

#include <cstddef>
#include <new>

inline constexpr std::size_t LargeBlockBytes = std::size_t{2} << 20;

// Never null; throws std::bad_alloc as operator new does.
void* AllocateBlock(std::size_t Bytes);
// Bytes must be what the block was allocated with.
void FreeBlock(void* Block, std::size_t Bytes) noexcept;

template <typename T> struct TLargeBlockAllocator
{
	using value_type = T;

	TLargeBlockAllocator() = default;
	template <typename U> TLargeBlockAllocator(const TLargeBlockAllocator<U>&) noexcept {}

	T* allocate(std::size_t Count)
	{
		static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
		if (Count > static_cast<std::size_t>(-1) / sizeof(T))
		{
			throw std::bad_array_new_length();
		}
		return static_cast<T*>(AllocateBlock(Count * sizeof(T)));
	}

	void deallocate(T* Block, std::size_t Count) noexcept { FreeBlock(Block, Count * sizeof(T)); }

	template <typename U> friend bool operator==(const TLargeBlockAllocator&, const TLargeBlockAllocator<U>&)
	{
		return true;
	}
};
