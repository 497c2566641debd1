#include "KorvoCore/LargeBlocks.h"

#include <sys/mman.h>

#include <cstdint>

namespace
{
std::size_t RoundUpToLargeBlock(std::size_t Bytes)
{
	return (Bytes + LargeBlockBytes - 1) & ~(LargeBlockBytes - 1);
}
} // namespace

void* AllocateBlock(std::size_t Bytes)
{
	if (Bytes < LargeBlockBytes)
	{
		return ::operator new(Bytes);
	}
	if (Bytes > static_cast<std::size_t>(-1) - 2 * LargeBlockBytes)
	{
		throw std::bad_alloc();
	}
	// Huge pages need an aligned start: map one spare block and give back the unaligned ends.
	const std::size_t Mapped = RoundUpToLargeBlock(Bytes);
	const std::size_t Reserved = Mapped + LargeBlockBytes;
	void* const Region = mmap(nullptr, Reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
	if (Region == MAP_FAILED)
	{
		throw std::bad_alloc();
	}
	const auto Start = reinterpret_cast<std::uintptr_t>(Region);
	const std::uintptr_t Aligned = (Start + LargeBlockBytes - 1) & ~(std::uintptr_t{LargeBlockBytes} - 1);
	const std::size_t Head = Aligned - Start;
	const std::size_t Tail = Reserved - Head - Mapped;
	if (Head != 0)
	{
		munmap(Region, Head);
	}
	if (Tail != 0)
	{
		munmap(reinterpret_cast<void*>(Aligned + Mapped), Tail);
	}
	void* const Block = reinterpret_cast<void*>(Aligned);
	// Only advice: without huge pages the block works the same on small pages.
	madvise(Block, Mapped, MADV_HUGEPAGE);
	return Block;
}

void FreeBlock(void* Block, std::size_t Bytes) noexcept
{
	if (Block == nullptr)
	{
		return;
	}
	if (Bytes < LargeBlockBytes)
	{
		::operator delete(Block);
		return;
	}
	munmap(Block, RoundUpToLargeBlock(Bytes));
}
