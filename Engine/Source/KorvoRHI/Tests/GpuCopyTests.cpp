/*
 * Exercises texture uploads, copies, clears and read-back on small RGBA8 textures and compares
 * exact bytes. Each test records its work in a command list, executes it and reads the result back
 * on the CPU. Clears with known colours serve as a background, so that a write reaching too far is
 * noticed as well as one that is missing.
 */
#include "GpuTestFixture.h"

#include <gmock/gmock.h>

namespace
{
// A 4x4 RGBA8 picture with a distinct value in every byte.
std::vector<std::uint8_t> MakePattern()
{
	std::vector<std::uint8_t> Bytes(4 * 4 * 4);
	for (std::size_t Index = 0; Index < Bytes.size(); ++Index)
	{
		// The largest value is 63 * 3 + 1 = 190, so the cast never wraps and no two bytes are
		// equal.
		Bytes[Index] = static_cast<std::uint8_t>(Index * 3 + 1);
	}
	return Bytes;
}

std::vector<FRgba8> ToPixels(const std::vector<std::uint8_t>& Bytes)
{
	std::vector<FRgba8> Pixels(Bytes.size() / 4);
	for (std::size_t Index = 0; Index < Pixels.size(); ++Index)
	{
		Pixels[Index] = {Bytes[Index * 4], Bytes[Index * 4 + 1], Bytes[Index * 4 + 2], Bytes[Index * 4 + 3]};
	}
	return Pixels;
}

FGpuTextureDesc MakeDesc(const char* Name, std::uint32_t Slices = 1, std::uint32_t Mips = 1)
{
	FGpuTextureDesc Desc;
	Desc.Width = 4;
	Desc.Height = 4;
	Desc.ArraySize = Slices;
	Desc.MipLevels = Mips;
	Desc.Format = EGpuFormat::RGBA8_UNORM;
	// The slice count alone picks the dimension, so a texture with one slice is never made as an
	// array.
	Desc.Dimension = Slices > 1 ? EGpuTextureDimension::Texture2DArray : EGpuTextureDimension::Texture2D;
	Desc.DebugName = Name;
	return Desc;
}
} // namespace

TEST_F(FGpuDeviceTest, WrittenTextureCopiesIntoOneSliceOfAnArray)
{
	const std::vector<std::uint8_t> Pattern = MakePattern();
	// Rows padded to 24 bytes, so the write must repack them.
	std::vector<std::uint8_t> Padded(24 * 4, 0xee);
	for (std::size_t Row = 0; Row < 4; ++Row)
	{
		// Only 16 of the 24 bytes in a row are picture data; the other 8 keep 0xee. An upload that
		// ignored the row pitch would put that filler at the start of the second row.
		std::copy_n(Pattern.begin() + std::ptrdiff_t(Row * 16), 16, Padded.begin() + std::ptrdiff_t(Row * 24));
	}
	FGpuTextureRef Source = Device().CreateTexture(MakeDesc("Source"));
	FGpuTextureRef Array = Device().CreateTexture(MakeDesc("Array", 3));
	ASSERT_NE(Source, nullptr);
	ASSERT_NE(Array, nullptr);
	FGpuCommandListRef List = Device().CreateCommandList();
	List->Open();
	List->WriteTexture(Source.get(), 0, 0, Padded.data(), 24);
	// Gives all three slices known contents first. The copy then replaces slice 2, and slice 1
	// must still read as zero.
	List->ClearTextureFloat(Array.get(), {}, {0.0f, 0.0f, 0.0f, 0.0f});
	// Subresources are written as mip, then slice, so {0, 2} is mip 0 of slice 2.
	List->CopyTexture(Array.get(), {0, 2}, Source.get(), {0, 0});
	List->Close();
	ExecuteAndWait(*List);

	EXPECT_EQ(ReadPixels(*Array, {0, 2}), ToPixels(Pattern));
	EXPECT_THAT(ReadPixels(*Array, {0, 1}), ::testing::Each(FRgba8{0, 0, 0, 0}));
}

TEST_F(FGpuDeviceTest, ClearsReachOnlyTheirSubresources)
{
	FGpuTextureRef Texture = Device().CreateTexture(MakeDesc("Mipped", 2, 2));
	ASSERT_NE(Texture, nullptr);
	FGpuCommandListRef List = Device().CreateCommandList();
	List->Open();
	List->ClearTextureFloat(Texture.get(), {}, {0.2f, 0.4f, 0.6f, 1.0f});
	// The default range above covers both mips of both slices; this one covers only mip 1 of slice
	// 1. The order matters, since the wider clear would overwrite the narrow one if it came
	// second.
	List->ClearTextureFloat(Texture.get(), {1, 1, 1, 1}, {1.0f, 0.0f, 0.0f, 0.0f});
	List->Close();
	ExecuteAndWait(*List);

	// The clear colour times 255: 0.2 gives 51, 0.4 gives 102 and 0.6 gives 153.
	const FRgba8 Cleared = {51, 102, 153, 255};
	EXPECT_THAT(ReadPixels(*Texture, {0, 0}), ::testing::Each(Cleared));
	EXPECT_THAT(ReadPixels(*Texture, {1, 0}), ::testing::Each(Cleared));
	EXPECT_THAT(ReadPixels(*Texture, {0, 1}), ::testing::Each(Cleared));
	const std::vector<FRgba8> Small = ReadPixels(*Texture, {1, 1});
	EXPECT_EQ(Small.size(), 4u) << "mip 1 of a 4x4 texture is 2x2";
	EXPECT_THAT(Small, ::testing::Each(FRgba8{255, 0, 0, 0}));
}

TEST_F(FGpuDeviceTest, ListReopensWhileItsWorkRunsAndKeepsDroppedObjectsAlive)
{
	const std::vector<std::uint8_t> Pattern = MakePattern();
	FGpuTextureRef Source = Device().CreateTexture(MakeDesc("Dropped"));
	FGpuTextureRef First = Device().CreateTexture(MakeDesc("First"));
	FGpuTextureRef Second = Device().CreateTexture(MakeDesc("Second"));
	FGpuCommandListRef List = Device().CreateCommandList();

	List->Open();
	List->WriteTexture(Source.get(), 0, 0, Pattern.data(), 16);
	List->CopyTexture(First.get(), {}, Source.get(), {});
	List->Close();
	// Submits without waiting, so the list is opened again below while this work may still be
	// running.
	ASSERT_TRUE(Device().ExecuteCommandList(*List));
	// A weak pointer sees when the texture is destroyed without keeping it alive itself. After the
	// reset, the only owners left are those inside the device and its lists.
	const std::weak_ptr<FGpuTexture> Watch = Source;
	Source.reset();
	EXPECT_FALSE(Watch.expired()) << "the submitted list keeps the texture until the GPU is done";

	List->Open();
	List->ClearTextureFloat(Second.get(), {}, {0.0f, 1.0f, 0.0f, 1.0f});
	List->Close();
	ExecuteAndWait(*List);

	EXPECT_TRUE(Watch.expired()) << "garbage collection releases it once the work has finished";
	EXPECT_EQ(ReadPixels(*First), ToPixels(Pattern));
	EXPECT_THAT(ReadPixels(*Second), ::testing::Each(FRgba8{0, 255, 0, 255}));
}

TEST_F(FGpuDeviceTest, ReadBackOfAMissingSliceFails)
{
	FGpuTextureRef Texture = Device().CreateTexture(MakeDesc("Single"));
	// The texture has a single slice, so index 1 is one past the end. The failure comes back in
	// the result with a message.
	const TResult<std::vector<std::uint8_t>> Result = Device().ReadTexture(*Texture, {0, 1});
	EXPECT_FALSE(Result.bOk);
	EXPECT_EQ(Result.Error, "Texture 'Single' has no mip 0 of slice 1.");
}

TEST_F(FGpuDeviceTest, ClearsAndReadBackFollowEachFormatsEncoding)
{
	// Bytes holds the texel in memory order, so the BGRA rows list blue first although the clear
	// colour is given as RGBA.
	struct FCase
	{
		EGpuFormat Format;
		FGpuColor Color;
		std::vector<std::uint8_t> Bytes;
	};
	const FCase Cases[] = {
	    {EGpuFormat::RGBA8_UNORM, {1.0f, 0.2f, 0.0f, 1.0f}, {255, 51, 0, 255}},
	    {EGpuFormat::BGRA8_UNORM, {1.0f, 0.2f, 0.0f, 1.0f}, {0, 51, 255, 255}},
	    // Linear 0.5 is stored as sRGB 188; alpha is never encoded.
	    {EGpuFormat::SRGBA8_UNORM, {0.5f, 0.0f, 1.0f, 0.6f}, {188, 0, 255, 153}},
	    {EGpuFormat::SBGRA8_UNORM, {0.5f, 0.0f, 1.0f, 0.6f}, {255, 0, 188, 153}},
	    // Half floats 0.5, 1, 2, 0, little-endian.
	    {EGpuFormat::RGBA16_FLOAT, {0.5f, 1.0f, 2.0f, 0.0f}, {0x00, 0x38, 0x00, 0x3c, 0x00, 0x40, 0x00, 0x00}},
	};
	for (const FCase& Case : Cases)
	{
		FGpuTextureDesc Desc = MakeDesc(GetGpuFormatInfo(Case.Format).Name.data());
		// With a single texel, the read-back holds exactly the bytes of the case.
		Desc.Width = Desc.Height = 1;
		Desc.Format = Case.Format;
		FGpuTextureRef Texture = Device().CreateTexture(Desc);
		ASSERT_NE(Texture, nullptr);
		FGpuCommandListRef List = Device().CreateCommandList();
		List->Open();
		List->ClearTextureFloat(Texture.get(), {}, Case.Color);
		List->Close();
		ExecuteAndWait(*List);
		const TResult<std::vector<std::uint8_t>> Bytes = Device().ReadTexture(*Texture, {});
		ASSERT_TRUE(Bytes.bOk) << Bytes.Error;
		EXPECT_EQ(Bytes.Value, Case.Bytes) << GetGpuFormatInfo(Case.Format).Name;
	}
}
