#include "KorvoCore/LargeBlocks.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace
{
TEST(LargeBlocksTests, BlocksOnEitherSideOfTheLargeSizeHoldEveryByteTheyWereAskedFor)
{
	for (const std::size_t Bytes : {std::size_t{1}, LargeBlockBytes - 1, LargeBlockBytes, 3 * LargeBlockBytes + 17})
	{
		auto* Block = static_cast<unsigned char*>(AllocateBlock(Bytes));
		ASSERT_NE(Block, nullptr) << Bytes;
		EXPECT_EQ(reinterpret_cast<std::uintptr_t>(Block) % alignof(std::max_align_t), 0u) << Bytes;
		std::memset(Block, 0xA5, Bytes);
		EXPECT_EQ(Block[0], 0xA5) << Bytes;
		EXPECT_EQ(Block[Bytes - 1], 0xA5) << Bytes;
		FreeBlock(Block, Bytes);
	}
}

// The mapping of this process that holds Address, with its VmFlags, as /proc/self/smaps
// lists it; Start and End are 0 when no mapping holds it.
struct FMapping
{
	std::uintptr_t Start = 0;
	std::uintptr_t End = 0;
	std::string Flags;
};

FMapping FindMapping(const void* Address)
{
	const auto Wanted = reinterpret_cast<std::uintptr_t>(Address);
	std::ifstream Smaps("/proc/self/smaps");
	FMapping Found;
	bool bInside = false;
	for (std::string Line; std::getline(Smaps, Line);)
	{
		std::uintptr_t Start = 0;
		std::uintptr_t End = 0;
		if (std::sscanf(Line.c_str(), "%" SCNxPTR "-%" SCNxPTR " ", &Start, &End) == 2)
		{
			if (bInside)
			{
				break;
			}
			bInside = Start <= Wanted && Wanted < End;
			if (bInside)
			{
				Found.Start = Start;
				Found.End = End;
			}
		}
		else if (bInside && Line.starts_with("VmFlags:"))
		{
			Found.Flags = Line.substr(8) + " ";
		}
	}
	return Found;
}

// The process's whole address space in kilobytes (VmSize), read without allocating, so that
// nothing but the code measured maps or unmaps memory between two readings.
std::size_t ReadMappedKilobytes()
{
	char Status[16384] = {};
	const int File = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
	if (File < 0)
	{
		return 0;
	}
	const ssize_t Read = ::read(File, Status, sizeof(Status) - 1);
	::close(File);
	const char* const Line = Read > 0 ? std::strstr(Status, "VmSize:") : nullptr;
	return Line != nullptr ? std::strtoull(Line + 7, nullptr, 10) : 0;
}

// Blocks from the large size on are mapped on their own, at an address aligned to the large
// size as huge pages need, no larger than the size rounded up (the spare block mapped for the
// alignment is given back), advised to use huge pages, and unmapped again when freed. Smaller
// blocks come from the heap.
TEST(LargeBlocksTests, LargeBlocksAreMappedAlignedWithHugePageAdviceAndUnmappedWhenFreed)
{
	std::error_code Error;
	const bool bHugePages = std::filesystem::exists("/sys/kernel/mm/transparent_hugepage/enabled", Error);
	struct FCase
	{
		std::size_t Bytes;
		std::size_t Mapped; // 0: from the heap
	};
	const FCase Cases[] = {
	    {LargeBlockBytes - 1, 0},
	    {LargeBlockBytes, LargeBlockBytes},
	    {LargeBlockBytes + 1, 2 * LargeBlockBytes},
	    {3 * LargeBlockBytes + 17, 4 * LargeBlockBytes},
	    {8 * LargeBlockBytes, 8 * LargeBlockBytes},
	};
	for (const FCase& Case : Cases)
	{
		const std::size_t KilobytesBefore = ReadMappedKilobytes();
		void* const Block = AllocateBlock(Case.Bytes);
		const std::size_t KilobytesAfter = ReadMappedKilobytes();
		const auto Address = reinterpret_cast<std::uintptr_t>(Block);
		std::memset(Block, 0x5A, Case.Bytes);
		const FMapping Mapping = FindMapping(Block);
		if (Case.Mapped == 0)
		{
			EXPECT_NE(Mapping.Start, Address) << Case.Bytes << " bytes come from the heap";
			FreeBlock(Block, Case.Bytes);
			continue;
		}
		EXPECT_EQ(Address % LargeBlockBytes, 0u) << Case.Bytes;
		EXPECT_EQ(Mapping.Start, Address) << Case.Bytes << " bytes are mapped on their own";
		EXPECT_EQ(Mapping.End - Mapping.Start, Case.Mapped) << Case.Bytes;
		EXPECT_EQ(KilobytesAfter - KilobytesBefore, Case.Mapped / 1024)
		    << Case.Bytes << " bytes leave nothing else mapped: the spare block is given back";
		if (bHugePages)
		{
			EXPECT_NE(Mapping.Flags.find(" hg "), std::string::npos)
			    << Case.Bytes << " bytes are advised to use huge pages: " << Mapping.Flags;
		}
		FreeBlock(Block, Case.Bytes);
		EXPECT_EQ(FindMapping(Block).Start, 0u) << Case.Bytes << " bytes are unmapped when freed";
	}
}

TEST(LargeBlocksTests, VectorGrowingPastTheLargeSizeKeepsItsValues)
{
	std::vector<std::uint32_t, TLargeBlockAllocator<std::uint32_t>> Values;
	const std::uint32_t Count = static_cast<std::uint32_t>(2 * LargeBlockBytes / sizeof(std::uint32_t)) + 3;
	for (std::uint32_t Index = 0; Index < Count; ++Index)
	{
		Values.push_back(Index * 7u);
	}
	for (std::uint32_t Index = 0; Index < Count; Index += 4099)
	{
		EXPECT_EQ(Values[Index], Index * 7u);
	}
	EXPECT_EQ(Values.back(), (Count - 1) * 7u);
}
} // namespace
