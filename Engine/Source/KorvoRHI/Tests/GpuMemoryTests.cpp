/*
 * Checks that the device places many small resources in a few shared memory blocks, keeps their
 * contents apart and returns memory once they are released. The tests compare the device's block
 * count before and after creating resources, so the references they hold decide when memory may go
 * back.
 */
#include "GpuTestFixture.h"

#include <numeric>

namespace
{
using FGpuMemoryTest = FGpuDeviceTest;

// RGBA8 takes four bytes per texel, so a tightly packed image is Width * Height * 4 bytes; the
// tests size their data by that.
FGpuTextureDesc MakeTextureDesc(std::uint32_t Width, std::uint32_t Height, const char* Name)
{
	FGpuTextureDesc Desc;
	Desc.Width = Width;
	Desc.Height = Height;
	Desc.Format = EGpuFormat::RGBA8_UNORM;
	Desc.DebugName = Name;
	return Desc;
}
} // namespace

TEST_F(FGpuMemoryTest, TwentyThousandBuffersAndTexturesShareAFewMemoryBlocks)
{
	const std::uint32_t BlocksBefore = Device().GetStats().MemoryBlocks;
	std::vector<FGpuBufferRef> Buffers;
	std::vector<FGpuTextureRef> Textures;
	FGpuBufferDesc BufferDesc;
	BufferDesc.ByteSize = 256;
	BufferDesc.bIsVertexBuffer = true;
	BufferDesc.DebugName = "SmallVertices";
	for (int Index = 0; Index < 10000; ++Index)
	{
		Buffers.push_back(Device().CreateBuffer(BufferDesc));
		Textures.push_back(Device().CreateTexture(MakeTextureDesc(4, 4, "SmallTexture")));
		ASSERT_NE(Buffers.back(), nullptr);
		ASSERT_NE(Textures.back(), nullptr);
	}
	const FGpuDeviceStats Stats = Device().GetStats();
	ASSERT_GT(Stats.MemoryBlockLimit, 0u);
	EXPECT_LE(Stats.MemoryBlocks, 16u) << "a few blocks per memory type";
	// Sixteen blocks, the most allowed above, would need a limit beyond 16 * 64 = 1024.
	EXPECT_LT(Stats.MemoryBlocks * 64, Stats.MemoryBlockLimit) << "far below the driver's allocation limit";

	Buffers.clear();
	Textures.clear();
	// One empty block per memory type and use is kept for what loads next.
	EXPECT_LE(Device().GetStats().MemoryBlocks, BlocksBefore + 2);
}

TEST_F(FGpuMemoryTest, TexturesSharingABlockKeepTheirOwnContents)
{
	constexpr std::uint32_t Count = 48;
	std::vector<FGpuTextureRef> Textures;
	std::vector<std::vector<std::uint8_t>> Patterns;
	FGpuCommandListRef List = Device().CreateCommandList();
	List->Open();
	for (std::uint32_t Index = 0; Index < Count; ++Index)
	{
		// Sizes that differ from one texture to the next, so ranges end at odd places.
		const std::uint32_t Width = 1 + Index % 7;
		// 7 and 5 share no factor, so a pair of sizes returns only after 35 textures. Index 8
		// gives 2 by 4 texels, 32 bytes.
		const std::uint32_t Height = 1 + Index % 5;
		Textures.push_back(Device().CreateTexture(MakeTextureDesc(Width, Height, "Pattern")));
		ASSERT_NE(Textures.back(), nullptr);
		std::vector<std::uint8_t>& Pattern = Patterns.emplace_back(Width * Height * 4);
		// The starts differ for every texture, since the last is 47 * 5 = 235 and still fits a
		// byte; counting on past 255 wraps to 0.
		std::iota(Pattern.begin(), Pattern.end(), static_cast<std::uint8_t>(Index * 5));
		List->WriteTexture(Textures.back().get(), 0, 0, Pattern.data(), Width * 4);
	}
	List->Close();
	ExecuteAndWait(*List);
	// Reading starts only after all writes are done, so a later texture that overlapped an earlier
	// one would show.
	for (std::uint32_t Index = 0; Index < Count; ++Index)
	{
		const TResult<std::vector<std::uint8_t>> Read = Device().ReadTexture(*Textures[Index], {});
		ASSERT_TRUE(Read) << Read.Error;
		EXPECT_EQ(Read.Value, Patterns[Index]) << "texture " << Index;
	}
}

TEST_F(FGpuMemoryTest, ATextureLargerThanABlockGetsMemoryOfItsOwnAndGivesItBack)
{
	const std::uint32_t BlocksBefore = Device().GetStats().MemoryBlocks;
	{
		// 64 MiB: more than half a shared block.
		const FGpuTextureRef Large = Device().CreateTexture(MakeTextureDesc(4096, 4096, "Large"));
		ASSERT_NE(Large, nullptr);
		EXPECT_EQ(Device().GetStats().MemoryBlocks, BlocksBefore + 1);
	}
	// The inner scope has dropped the only reference. Unlike an emptied shared block, this one
	// isn't kept.
	EXPECT_EQ(Device().GetStats().MemoryBlocks, BlocksBefore);
}
