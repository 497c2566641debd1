/*
 * Checks the PNG encoder byte by byte and by decoding its output again, then checks Base64 text
 * against known strings. The encoder stores pixel data uncompressed, so file size and block layout
 * follow from width and height alone and can be worked out by hand. A generated pixel pattern
 * feeds both the layout test and the Base64 round trip.
 */
#include "KorvoEditorUi/Control/PngEncoder.h"

#include "KorvoAssets/ImageDecoding.h"
#include "KorvoCore/Base64Text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
std::vector<std::uint8_t> MakePattern(std::uint32_t Width, std::uint32_t Height)
{
	std::vector<std::uint8_t> Pixels(std::size_t(Width) * Height * 4);
	for (std::size_t Index = 0; Index < Pixels.size(); ++Index)
	{
		// Index * 131 alone would repeat every 256 bytes; adding Index / 7 breaks that up, so
		// shifted or swapped data shows as a difference. Index 8 gives 1048 + 1 = 1049, stored as
		// 25.
		Pixels[Index] = static_cast<std::uint8_t>((Index * 131 + Index / 7) & 0xFF);
	}
	return Pixels;
}

std::uint32_t ReadBigEndian(const std::vector<std::uint8_t>& Bytes, std::size_t Offset)
{
	// Each byte is widened before its shift, so a top byte of 0x80 or more does not land in the
	// sign bit of an int.
	return (std::uint32_t(Bytes[Offset]) << 24) | (std::uint32_t(Bytes[Offset + 1]) << 16) |
	       (std::uint32_t(Bytes[Offset + 2]) << 8) | Bytes[Offset + 3];
}

// The stored blocks of the IDAT zlib stream: (length, final flag) per block.
std::vector<std::pair<std::uint32_t, std::uint8_t>> ListStoredBlocks(const std::vector<std::uint8_t>& File)
{
	std::vector<std::pair<std::uint32_t, std::uint8_t>> Blocks;
	// 33 is the 8-byte signature plus the 25-byte IHDR chunk (length 4, type 4, data 13, CRC 4).
	std::size_t Offset = 33 + 8 + 2; // IDAT length and type, then the zlib header
	while (true)
	{
		const std::uint8_t Flag = File[Offset];
		// Block lengths are little-endian, unlike the chunk fields of PNG. Each is followed by its
		// bitwise complement, so 5 is stored as 05 00 FA FF.
		const std::uint32_t Length = File[Offset + 1] | (std::uint32_t(File[Offset + 2]) << 8);
		const std::uint32_t Complement = File[Offset + 3] | (std::uint32_t(File[Offset + 4]) << 8);
		EXPECT_EQ(Length ^ 0xFFFFu, Complement);
		Blocks.push_back({Length, Flag});
		Offset += 5 + Length;
		// The final flag is the loop's only exit, so the file passed in must contain a block
		// marked 1.
		if (Flag == 1)
		{
			break;
		}
	}
	return Blocks;
}
} // namespace

TEST(PngEncoderTests, FileSizesAndBlocksFollowThePictureSize)
{
	struct FCase
	{
		std::uint32_t Width;
		std::uint32_t Height;
		std::size_t FileBytes;
		// With a single block this holds one entry, which then serves as both front and back.
		std::vector<std::pair<std::uint32_t, std::uint8_t>> FirstAndLastBlocks;
		std::size_t BlockCount;
	};
	// Raw data is Height * (1 + 4 * Width) bytes, one filter byte per row, cut into blocks of at
	// most 65535. The 5461x3 picture fills one block exactly (3 * 21845), while 16384x1 spills 2
	// bytes into a second. For 1280x720, 3687120 raw bytes + 57 * 5 for block headers + 63 fixed
	// bytes = 3687468.
	const std::vector<FCase> Cases = {
	    {1, 1, 73, {{5, 1}}, 1},
	    {16, 16, 8 + 25 + 12 + 1040 + 5 + 6 + 12, {{1040, 1}}, 1},
	    {5461, 3, 8 + 25 + 12 + 65535 + 5 + 6 + 12, {{65535, 1}}, 1},
	    {16384, 1, 8 + 25 + 12 + 65537 + 10 + 6 + 12, {{65535, 0}, {2, 1}}, 2},
	    {1280, 720, 3687468, {{65535, 0}, {3687120 - 56 * 65535, 1}}, 57},
	};
	for (const FCase& Case : Cases)
	{
		const std::vector<std::uint8_t> Pixels = MakePattern(Case.Width, Case.Height);
		const std::vector<std::uint8_t> File = EncodePngRgba8(Case.Width, Case.Height, Pixels);
		ASSERT_EQ(File.size(), Case.FileBytes) << Case.Width << "x" << Case.Height;
		// IHDR data starts at 16, after the signature, chunk length and type; height follows width
		// at 20.
		EXPECT_EQ(ReadBigEndian(File, 16), Case.Width);
		EXPECT_EQ(ReadBigEndian(File, 20), Case.Height);
		const auto Blocks = ListStoredBlocks(File);
		ASSERT_EQ(Blocks.size(), Case.BlockCount) << Case.Width << "x" << Case.Height;
		EXPECT_EQ(Blocks.front(), Case.FirstAndLastBlocks.front());
		EXPECT_EQ(Blocks.back(), Case.FirstAndLastBlocks.back());
		// IEND is always the same twelve bytes.
		const std::vector<std::uint8_t> End(File.end() - 12, File.end());
		EXPECT_EQ(End, (std::vector<std::uint8_t>{0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82}));

		FImageLimits Limits;
		// Uses the encoder's own side limit, so the decoder accepts the 16384-wide case as well.
		Limits.MaxSide = PngMaxSide;
		const TResult<FDecodedImage> Decoded = DecodeImage(File, Limits);
		ASSERT_TRUE(Decoded) << Decoded.Error;
		EXPECT_EQ(Decoded.Value.Width, Case.Width);
		EXPECT_EQ(Decoded.Value.Height, Case.Height);
		// Compared as a bool so that a mismatch prints the short message rather than pixel bytes.
		EXPECT_TRUE(Decoded.Value.Pixels == Pixels) << "decoded pixels differ for " << Case.Width << "x" << Case.Height;
	}
}

TEST(PngEncoderTests, OneByOnePictureIsByteExact)
{
	const std::vector<std::uint8_t> Pixel = {0x10, 0x20, 0x30, 0x40};
	const std::vector<std::uint8_t> File = EncodePngRgba8(1, 1, Pixel);
	// The Adler-32 covers the filter byte too: the low half is 1 + 0 + 16 + 32 + 48 + 64 = 161
	// (0xA1), the high half 1 + 17 + 49 + 97 + 161 = 325 (0x145).
	const std::vector<std::uint8_t> Expected = {
	    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A,                                                    // signature
	    0,    0,    0,    13,   'I',  'H',  'D',  'R',  0,    0,    0, 1, 0, 0,    0,    1, 8, 6, 0, 0, 0, // header
	    0x1F, 0x15, 0xC4, 0x89,                                                                            // its CRC
	    0,    0,    0,    16,   'I',  'D',  'A',  'T',  0x78, 0x01, 1, 5, 0, 0xFA, 0xFF, // one final block
	    0,    0x10, 0x20, 0x30, 0x40,                                                    // filter byte, pixel
	    0x01, 0x45, 0x00, 0xA1,                                                          // Adler-32
	};
	ASSERT_EQ(File.size(), 73u);
	// The 57 listed bytes end before the IDAT CRC and the IEND chunk, so only that prefix is
	// compared; the size check accounts for the other 16.
	EXPECT_EQ(std::vector<std::uint8_t>(File.begin(), File.begin() + std::ptrdiff_t(Expected.size())), Expected);
}

TEST(PngEncoderTests, RefusesSidesOutOfRangeAndWrongPixelCounts)
{
	struct FCase
	{
		std::uint32_t Width;
		std::uint32_t Height;
		std::int64_t ByteDelta;
	};
	// The first four cases pass a buffer that matches their sides, so only the side can be the
	// reason for refusal. The last two have valid sides but 63 and 65 bytes instead of 64.
	const std::vector<FCase> Refused = {{0, 4, 0}, {4, 0, 0}, {16385, 1, 0}, {1, 16385, 0}, {4, 4, -1}, {4, 4, 1}};
	for (const FCase& Case : Refused)
	{
		const std::vector<std::uint8_t> Pixels(
		    std::size_t(std::int64_t(Case.Width) * Case.Height * 4 + Case.ByteDelta));
		EXPECT_TRUE(EncodePngRgba8(Case.Width, Case.Height, Pixels).empty())
		    << Case.Width << "x" << Case.Height << " with " << Pixels.size() << " bytes";
	}
}

TEST(PngEncoderTests, Base64PadsAndDecodesBack)
{
	struct FCase
	{
		std::vector<std::uint8_t> Bytes;
		const char* Text;
	};
	const std::vector<FCase> Cases = {
	    {{}, ""},
	    {{'f'}, "Zg=="},
	    {{'f', 'o'}, "Zm8="},
	    {{'f', 'o', 'o'}, "Zm9v"},
	    {{0xFB, 0xFF, 0xBF}, "+/+/"},
	    {{'f', 'o', 'o', 'b', 'a', 'r'}, "Zm9vYmFy"},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(EncodeBase64(Case.Bytes), Case.Text);
	}
	const std::vector<std::uint8_t> File = EncodePngRgba8(37, 11, MakePattern(37, 11));
	std::vector<std::uint8_t> Decoded;
	ASSERT_TRUE(DecodeBase64Text(EncodeBase64(File), Decoded));
	EXPECT_TRUE(Decoded == File);
}
