#include "KorvoCore/LargeBlocks.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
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
