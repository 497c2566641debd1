#include "GpuRecording.h"
#include "GpuTestFixture.h"

namespace
{
constexpr std::size_t FourMegabytes = 4 * 1024 * 1024;

class FGpuStagingTest : public FGpuDeviceTest
{
protected:
	FGpuBufferRef MakeBuffer(std::size_t Bytes)
	{
		FGpuBufferDesc Desc;
		Desc.ByteSize = Bytes;
		Desc.bIsVertexBuffer = true;
		Desc.InitialState = EGpuResourceState::VertexBuffer;
		Desc.DebugName = "Uploaded";
		FGpuBufferRef Buffer = Device().CreateBuffer(Desc);
		EXPECT_NE(Buffer, nullptr);
		return Buffer;
	}

	// One recording that writes Bytes of Buffer, run to the end, as a frame's upload is.
	void UploadFrame(FGpuCommandList& List, FGpuBuffer& Buffer, std::size_t Bytes)
	{
		const std::vector<std::uint8_t> Data(Bytes, 0x5a);
		List.Open();
		EXPECT_TRUE(List.WriteBuffer(&Buffer, Data.data(), Bytes));
		List.Close();
		ExecuteAndWait(List);
	}
};

// A 1024 x 1024 RGBA8 texture: 4 MB a write.
FGpuTextureDesc MakeLargeTextureDesc()
{
	FGpuTextureDesc Desc;
	Desc.Width = Desc.Height = 1024;
	Desc.Format = EGpuFormat::RGBA8_UNORM;
	Desc.bIsShaderResource = true;
	Desc.InitialState = EGpuResourceState::ShaderResource;
	Desc.DebugName = "Large";
	return Desc;
}
} // namespace

// A frame that uploads megabytes each time (the records of many instances) makes its staging
// memory once and reuses it, instead of making and freeing a chunk of that size every frame.
TEST_F(FGpuStagingTest, LargeUploadsReuseTheirStagingFromFrameToFrame)
{
	FGpuBufferRef Buffer = MakeBuffer(FourMegabytes);
	FGpuCommandListRef List = Device().CreateCommandList();
	const std::uint64_t Before = Device().GetStats().StagingChunksCreated;
	for (int Frame = 0; Frame < 20; ++Frame)
	{
		UploadFrame(*List, *Buffer, FourMegabytes);
	}
	EXPECT_EQ(Device().GetStats().StagingChunksCreated - Before, 1u) << "one chunk serves every frame";
	EXPECT_EQ(List->GetStagingBytes(), FourMegabytes);
}

// An upload that grows a little every frame by sizes that are no power of two (a scene whose
// instance records grow as things are placed) makes a new chunk only when it passes a power of
// two; a chunk sized to each frame's upload would be outgrown by the next one and pile up.
TEST_F(FGpuStagingTest, UploadsThatGrowEveryFrameMakeAChunkOnlyPastEachPowerOfTwo)
{
	constexpr std::size_t First = 1536 * 1024 + 12;
	constexpr std::size_t Growth = 37 * 1024 + 4;
	constexpr int Frames = 60;
	static_assert(First + Growth * (Frames - 1) < FourMegabytes && First + Growth * (Frames - 1) > 2 * 1024 * 1024);
	FGpuBufferRef Buffer = MakeBuffer(FourMegabytes);
	FGpuCommandListRef List = Device().CreateCommandList();
	const std::uint64_t Before = Device().GetStats().StagingChunksCreated;
	for (int Frame = 0; Frame < Frames; ++Frame)
	{
		UploadFrame(*List, *Buffer, First + Growth * Frame);
	}
	EXPECT_EQ(Device().GetStats().StagingChunksCreated - Before, 2u) << "one chunk of 2 MB, then one of 4 MB";
	EXPECT_EQ(List->GetStagingBytes(), 2 * 1024 * 1024 + FourMegabytes);
}

// Once the crowded frames are over, the large chunk goes back after a while of small uploads;
// the list keeps only the default chunk.
TEST_F(FGpuStagingTest, LargeStagingIsGivenBackAfterItIdles)
{
	FGpuBufferRef Buffer = MakeBuffer(FourMegabytes);
	FGpuCommandListRef List = Device().CreateCommandList();
	UploadFrame(*List, *Buffer, FourMegabytes);
	for (std::uint32_t Frame = 0; Frame < GpuStagingIdleUses; ++Frame)
	{
		UploadFrame(*List, *Buffer, 64 * 1024);
	}
	EXPECT_EQ(List->GetStagingBytes(), FourMegabytes) << "a chunk idle for fewer uses than the limit is kept";
	UploadFrame(*List, *Buffer, 64 * 1024);
	EXPECT_EQ(List->GetStagingBytes(), GpuStagingChunkBytes);
}

// An upload that finds no staging memory fails and records nothing: the texture keeps what it
// held, the list goes on with what fits, and nothing ends the program.
TEST_F(FGpuStagingTest, UploadWithoutStagingMemoryFailsAndRecordsNothing)
{
	FGpuTextureRef Texture = Device().CreateTexture(MakeLargeTextureDesc());
	ASSERT_NE(Texture, nullptr);
	const std::vector<std::uint8_t> First(FourMegabytes, 0x11);
	const std::vector<std::uint8_t> Second(FourMegabytes, 0x22);
	const std::vector<std::uint8_t> Refused(FourMegabytes, 0x33);
	FGpuCommandListRef List = Device().CreateCommandList();
	List->Open();
	ASSERT_TRUE(List->WriteTexture(Texture.get(), 0, 0, First.data(), 1024 * 4));
	List->Close();
	ExecuteAndWait(*List);

	List->SetStagingLimit(List->GetStagingBytes());
	List->Open();
	EXPECT_TRUE(List->WriteTexture(Texture.get(), 0, 0, Second.data(), 1024 * 4)) << "the kept chunk takes it";
	EXPECT_FALSE(List->WriteTexture(Texture.get(), 0, 0, Refused.data(), 1024 * 4))
	    << "a second chunk would pass the limit";
	List->Close();
	ExecuteAndWait(*List);
	const TResult<std::vector<std::uint8_t>> Read = Device().ReadTexture(*Texture, {});
	ASSERT_TRUE(Read) << Read.Error;
	EXPECT_TRUE(Read.Value == Second) << "the refused write left the texture as the last one wrote it";

	List->SetStagingLimit(UINT64_MAX);
	List->Open();
	EXPECT_TRUE(List->WriteTexture(Texture.get(), 0, 0, Second.data(), 1024 * 4));
	EXPECT_TRUE(List->WriteTexture(Texture.get(), 0, 0, Refused.data(), 1024 * 4)) << "without the limit it fits";
	List->Close();
	ExecuteAndWait(*List);
}
