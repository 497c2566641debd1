/*
 * Checks image decoding, HDR decoding and mip generation against files built in memory, so no test
 * depends on assets on disk. The encoders collect stb_image_write output in byte vectors,
 * MakeRawPng assembles PNG files chunk by chunk, and Truncate and ToBytes produce damaged or
 * foreign input. Most tests walk a table of named cases and stream the name into each check.
 * Refusals are compared by their exact message, so rewording one in the decoder means changing it
 * here too.
 */
#include "KorvoAssets/ImageDecoding.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace
{
using FBytes = std::vector<std::uint8_t>;

// The write callback for stb_image_write. The library may call it several times for one image, so
// it appends; Context is the FBytes the encoder passed in.
void AppendToBytes(void* Context, void* Data, int Size)
{
	FBytes& Bytes = *static_cast<FBytes*>(Context);
	const std::uint8_t* Begin = static_cast<const std::uint8_t*>(Data);
	Bytes.insert(Bytes.end(), Begin, Begin + Size);
}

FBytes EncodePng(int Width, int Height, int Channels, const FBytes& Pixels)
{
	FBytes Bytes;
	// The last argument is the row stride in bytes. Rows are tightly packed, so Pixels must hold
	// Width * Height * Channels bytes.
	stbi_write_png_to_func(&AppendToBytes, &Bytes, Width, Height, Channels, Pixels.data(), Width * Channels);
	return Bytes;
}

FBytes EncodeJpeg(int Width, int Height, const FBytes& RgbPixels)
{
	FBytes Bytes;
	// Quality 100 keeps the loss small enough for the JPEG test's tolerance of 4 per channel.
	stbi_write_jpg_to_func(&AppendToBytes, &Bytes, Width, Height, 3, RgbPixels.data(), 100);
	return Bytes;
}

FBytes EncodeBmp(int Width, int Height, const FBytes& RgbPixels)
{
	FBytes Bytes;
	stbi_write_bmp_to_func(&AppendToBytes, &Bytes, Width, Height, 3, RgbPixels.data());
	return Bytes;
}

FBytes EncodeHdr(int Width, int Height, const std::vector<float>& RgbTexels)
{
	FBytes Bytes;
	// The writer run-length encodes rows at least 8 texels wide and stores narrower ones flat. The
	// width a test picks therefore decides which layout it gets.
	stbi_write_hdr_to_func(&AppendToBytes, &Bytes, Width, Height, 3, RgbTexels.data());
	return Bytes;
}

// PNG stores its integers high byte first: 258 is appended as 0, 0, 1, 2.
void AppendBigEndian32(FBytes& Bytes, std::uint32_t Value)
{
	for (int Shift = 24; Shift >= 0; Shift -= 8)
	{
		Bytes.push_back(static_cast<std::uint8_t>(Value >> Shift));
	}
}

// The CRC-32 that PNG puts at the end of each chunk, computed bit by bit with the low bit first.
// Speed does not matter for files this small.
std::uint32_t ComputeCrc32(const std::uint8_t* Data, std::size_t Size)
{
	std::uint32_t Crc = 0xFFFFFFFFu;
	for (std::size_t Index = 0; Index < Size; ++Index)
	{
		Crc ^= Data[Index];
		for (int Bit = 0; Bit < 8; ++Bit)
		{
			// Subtracting the low bit from zero gives a mask of all ones when it is set and all
			// zeros when it is clear, so the xor happens only for a set bit.
			Crc = (Crc >> 1) ^ (0xEDB88320u & (0u - (Crc & 1u)));
		}
	}
	return ~Crc;
}

// Writes length, type, payload and checksum. The length counts the payload alone, while the
// checksum covers the type and the payload. Type must point to at least four characters.
void AppendChunk(FBytes& Png, const char* Type, const FBytes& Payload)
{
	AppendBigEndian32(Png, static_cast<std::uint32_t>(Payload.size()));
	// Kept as an index because the inserts below may reallocate Png and would leave a pointer
	// dangling.
	const std::size_t TypeStart = Png.size();
	Png.insert(Png.end(), Type, Type + 4);
	Png.insert(Png.end(), Payload.begin(), Payload.end());
	AppendBigEndian32(Png, ComputeCrc32(Png.data() + TypeStart, Png.size() - TypeStart));
}

// A PNG in layouts stb_image_write cannot produce (16-bit, palette, lying headers).
// Scanlines are given without their filter byte; filter 0 is added to each. Without
// Scanlines the file has a header and no pixel data at all.
FBytes MakeRawPng(std::uint32_t Width, std::uint32_t Height, std::uint8_t BitDepth, std::uint8_t ColorType,
                  const std::vector<FBytes>& Scanlines, const FBytes& Palette = {}, const FBytes& Transparency = {})
{
	FBytes Png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
	FBytes Header;
	AppendBigEndian32(Header, Width);
	AppendBigEndian32(Header, Height);
	// The three zeros are the compression method, the filter method and no interlacing. With the
	// two sizes this makes the 13 bytes an IHDR must have.
	Header.insert(Header.end(), {BitDepth, ColorType, 0, 0, 0});
	AppendChunk(Png, "IHDR", Header);
	// The order is part of the format: the palette comes before its transparency, and both come
	// before the pixel data.
	if (!Palette.empty())
	{
		AppendChunk(Png, "PLTE", Palette);
	}
	if (!Transparency.empty())
	{
		AppendChunk(Png, "tRNS", Transparency);
	}
	if (!Scanlines.empty())
	{
		FBytes Raw;
		for (const FBytes& Line : Scanlines)
		{
			// Filter type 0 means the row is stored as it is. Row lengths are not compared with
			// Width, so the caller must supply the right number of bytes.
			Raw.push_back(0);
			Raw.insert(Raw.end(), Line.begin(), Line.end());
		}
		int CompressedSize = 0;
		// The returned buffer is allocated with malloc and belongs to the caller, so it is copied
		// into the chunk and then freed.
		unsigned char* Compressed = stbi_zlib_compress(Raw.data(), static_cast<int>(Raw.size()), &CompressedSize, 8);
		AppendChunk(Png, "IDAT", FBytes(Compressed, Compressed + CompressedSize));
		std::free(Compressed);
	}
	AppendChunk(Png, "IEND", {});
	return Png;
}

// The smallest well-formed GIF: 1x1, a two-colour table, one image.
const FBytes GifBytes = {'G',  'I',  'F',  '8',  '9',  'a',  0x01, 0x00, 0x01, 0x00, 0x80, 0x00,
                         0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00,
                         0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};

FBytes ToBytes(const std::string& Text)
{
	return FBytes(Text.begin(), Text.end());
}

// Works on its own copy, so one encoded file can be cut at several points. Keep must not exceed
// the size, or resize would add zeros instead of cutting.
FBytes Truncate(FBytes Bytes, std::size_t Keep)
{
	Bytes.resize(Keep);
	return Bytes;
}

// Six RGBA texels, used as 3x2. Every texel has a different alpha, so a lost or shifted alpha
// channel shows up.
const FBytes RgbaPixels = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 40, 50, 60, 70, 80, 1, 2, 3, 4};

// 32 RGB texels for a 16x2 image. Red climbs from 0 to 15.5 in steps of 0.5 while green and blue
// stay constant, which gives the encoder both varying data and long runs.
const std::vector<float> HdrTexels16x2 = []
{
	std::vector<float> Texels;
	for (int Index = 0; Index < 32; ++Index)
	{
		Texels.insert(Texels.end(), {0.5f * static_cast<float>(Index), 1.0f, 0.25f});
	}
	return Texels;
}();

// One input file with the size and pixels it must decode to. Pixels is always four bytes per
// texel, whatever the channel count of the file.
struct FDecodeCase
{
	const char* Name;
	FBytes Bytes;
	std::uint32_t Width;
	std::uint32_t Height;
	FBytes Pixels;
};

TEST(ImageDecoding, DecodesPngLayoutsToRgbaRowsTopToBottom)
{
	// The 16-bit case keeps the high byte of each sample, so 0xABCD becomes 0xAB. In the palette
	// case the indices are 1 then 0: the first texel takes entry 1 (40, 50, 60) with alpha 0x80 =
	// 128, and the second takes entry 0 with alpha 0. Layouts without alpha must come out with
	// 255.
	const std::vector<FDecodeCase> Cases = {
	    {"rgba", EncodePng(3, 2, 4, RgbaPixels), 3, 2, RgbaPixels},
	    {"grey", EncodePng(2, 1, 1, {7, 200}), 2, 1, {7, 7, 7, 255, 200, 200, 200, 255}},
	    {"grey alpha", EncodePng(2, 1, 2, {7, 9, 200, 0}), 2, 1, {7, 7, 7, 9, 200, 200, 200, 0}},
	    {"rgb", EncodePng(1, 2, 3, {1, 2, 3, 4, 5, 6}), 1, 2, {1, 2, 3, 255, 4, 5, 6, 255}},
	    {"16-bit rgb", MakeRawPng(1, 1, 16, 2, {{0xAB, 0xCD, 0x12, 0x34, 0xFF, 0xFF}}), 1, 1, {0xAB, 0x12, 0xFF, 255}},
	    {"palette with transparency",
	     MakeRawPng(2, 1, 8, 3, {{1, 0}}, {10, 20, 30, 40, 50, 60}, {0x00, 0x80}),
	     2,
	     1,
	     {40, 50, 60, 128, 10, 20, 30, 0}},
	};
	for (const FDecodeCase& Case : Cases)
	{
		const TResult<FDecodedImage> Result = DecodeImage(Case.Bytes, FImageLimits{});
		// ASSERT ends the test here, because the checks below would only report an empty result.
		ASSERT_TRUE(Result) << Case.Name << ": " << Result.Error;
		EXPECT_EQ(Result.Value.Width, Case.Width) << Case.Name;
		EXPECT_EQ(Result.Value.Height, Case.Height) << Case.Name;
		EXPECT_EQ(Result.Value.Pixels, Case.Pixels) << Case.Name;
	}
}

TEST(ImageDecoding, DecodesJpegToOpaqueRgba)
{
	FBytes Rgb;
	for (int Index = 0; Index < 16 * 8; ++Index)
	{
		// JPEG is lossy, so the image is one flat colour; with no edges, each texel can be
		// compared with the same value within a small tolerance.
		Rgb.insert(Rgb.end(), {200, 40, 90});
	}
	const TResult<FDecodedImage> Result = DecodeImage(EncodeJpeg(16, 8, Rgb), FImageLimits{});
	ASSERT_TRUE(Result) << Result.Error;
	ASSERT_EQ(Result.Value.Width, 16u);
	ASSERT_EQ(Result.Value.Height, 8u);
	ASSERT_EQ(Result.Value.Pixels.size(), 16u * 8u * 4u);
	for (std::size_t Texel = 0; Texel < 16 * 8; ++Texel)
	{
		const std::uint8_t* Pixel = &Result.Value.Pixels[Texel * 4];
		EXPECT_NEAR(Pixel[0], 200, 4) << "texel " << Texel;
		EXPECT_NEAR(Pixel[1], 40, 4) << "texel " << Texel;
		EXPECT_NEAR(Pixel[2], 90, 4) << "texel " << Texel;
		EXPECT_EQ(Pixel[3], 255) << "JPEG has no alpha, so every texel must be opaque";
	}
}

// An input that must be refused. Empty braces for Limits mean the defaults; otherwise the values
// are the largest side and then the largest decoded size in bytes.
struct FRefusalCase
{
	const char* Name;
	FBytes Bytes;
	FImageLimits Limits;
	std::string Message;
};

TEST(ImageDecoding, RefusesBrokenForeignAndOversizedFilesWithExactMessages)
{
	// Decodes to 100 * 100 * 4 = 40000 bytes, so a limit of 39999 misses by one byte and a side
	// limit of 99 by one texel.
	const FBytes Png100 = EncodePng(100, 100, 4, FBytes(100 * 100 * 4, 77));
	// Format and header problems share one message, size limits name the offending numbers, and
	// failures inside the pixel data carry the decoder's reason. Cutting 40 bytes from Png100
	// removes the 12-byte IEND chunk, the 4-byte checksum and 24 bytes of compressed data. The
	// 8192 squared case needs 8192 * 8192 * 4 = 268435456 bytes, so a smaller default byte limit
	// would break it.
	const std::vector<FRefusalCase> Cases = {
	    {"empty", {}, {}, "The image file is empty"},
	    {"hdr",
	     EncodeHdr(16, 2, HdrTexels16x2),
	     {},
	     "This is an HDR image; only PNG and JPEG can be used as a texture"},
	    {"text", ToBytes("hello, not a picture"), {}, "Not a PNG or JPEG image, or the file is damaged"},
	    {"gif", GifBytes, {}, "Not a PNG or JPEG image, or the file is damaged"},
	    {"bmp", EncodeBmp(2, 2, FBytes(12, 9)), {}, "Not a PNG or JPEG image, or the file is damaged"},
	    {"png signature only", Truncate(Png100, 8), {}, "Not a PNG or JPEG image, or the file is damaged"},
	    {"zero width png", MakeRawPng(0, 4, 8, 6, {}), {}, "Not a PNG or JPEG image, or the file is damaged"},
	    {"side above the limit",
	     EncodePng(8193, 1, 4, FBytes(8193 * 4, 1)),
	     {},
	     "The image is 8193x1; the largest allowed side is 8192"},
	    {"height above a custom limit",
	     Png100,
	     {99, 268435456},
	     "The image is 100x100; the largest allowed side is 99"},
	    {"pixels above the byte limit",
	     Png100,
	     {8192, 39999},
	     "The image is 100x100, which needs 40000 bytes; the limit is 39999"},
	    // The largest image both limits allow gets as far as decoding, which finds no pixel data.
	    {"8192 squared passes the limits", MakeRawPng(8192, 8192, 8, 6, {}), {}, "Cannot decode the image: no IDAT"},
	    {"png cut in its pixel data", Truncate(Png100, Png100.size() - 40), {}, "Cannot decode the image: outofdata"},
	};
	for (const FRefusalCase& Case : Cases)
	{
		const TResult<FDecodedImage> Result = DecodeImage(Case.Bytes, Case.Limits);
		EXPECT_FALSE(Result) << Case.Name;
		EXPECT_EQ(Result.Error, Case.Message) << Case.Name;
		// A refused file must not leave partly decoded pixels behind.
		EXPECT_TRUE(Result.Value.Pixels.empty()) << Case.Name;
	}
}

TEST(ImageDecoding, AcceptsAnImageExactlyAtTheByteLimit)
{
	// Both limits are met exactly, side 100 and 40000 bytes, so this fails if either comparison
	// becomes "greater or equal".
	const TResult<FDecodedImage> Result =
	    DecodeImage(EncodePng(100, 100, 4, FBytes(100 * 100 * 4, 77)), FImageLimits{100, 40000});
	ASSERT_TRUE(Result) << Result.Error;
	EXPECT_EQ(Result.Value.Pixels.size(), 40000u);
}

// The length check must come before anything reads the bytes; the mapping is reserved
// address space, never touched, so it costs no memory.
TEST(ImageDecoding, RefusesInputsBeyondTheDecodersLengthRange)
{
	// One more than the largest 32-bit int. The conversion comes before the addition, as adding 1
	// to the int itself would overflow.
	const std::size_t Size = std::size_t(2147483647) + 1;
	void* Mapping = mmap(nullptr, Size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
	ASSERT_NE(Mapping, MAP_FAILED);
	const std::span<const std::uint8_t> Huge(static_cast<const std::uint8_t*>(Mapping), Size);
	// EXPECT rather than ASSERT, so a failure still reaches the munmap below.
	EXPECT_EQ(DecodeImage(Huge, FImageLimits{}).Error, "The image file is too large");
	EXPECT_EQ(DecodeHdrImage(Huge, FHdrLimits{4096, 2048}).Error, "The image file is too large");
	munmap(Mapping, Size);
}

TEST(HdrDecoding, DecodesRunLengthAndFlatFilesToLinearRgb)
{
	const std::vector<float> Flat = {1.0f, 2.0f, 4.0f, 0.5f, 0.25f, 0.125f, 8.0f, 8.0f, 8.0f};
	struct FCase
	{
		const char* Name;
		int Width;
		int Height;
		std::vector<float> Texels;
	};
	// Width 16 makes the encoder write run-length rows, and width 3 makes it write flat ones, so
	// both reading paths are covered.
	const std::vector<FCase> Cases = {{"run-length", 16, 2, HdrTexels16x2}, {"flat", 3, 1, Flat}};
	for (const FCase& Case : Cases)
	{
		const TResult<FHdrImage> Result =
		    DecodeHdrImage(EncodeHdr(Case.Width, Case.Height, Case.Texels), FHdrLimits{4096, 2048});
		ASSERT_TRUE(Result) << Case.Name << ": " << Result.Error;
		EXPECT_EQ(Result.Value.Width, Case.Width) << Case.Name;
		EXPECT_EQ(Result.Value.Height, Case.Height) << Case.Name;
		ASSERT_EQ(Result.Value.Texels.size(), Case.Texels.size()) << Case.Name;
		// The tolerance is relative, so larger values may differ by more, and the red 0 of the
		// first texel must come back as exactly 0. Channels share an exponent: beside a red of
		// 15.5 the step is 1/16, so a blue of 0.25 is stored exactly as 4.
		for (std::size_t Index = 0; Index < Case.Texels.size(); ++Index)
		{
			// RGBE keeps 8 mantissa bits per texel.
			EXPECT_NEAR(Result.Value.Texels[Index], Case.Texels[Index], Case.Texels[Index] / 64.0f)
			    << Case.Name << " value " << Index;
		}
	}
}

TEST(HdrDecoding, RefusesBrokenForeignOversizedAndTruncatedFilesWithExactMessages)
{
	const FBytes RunLength = EncodeHdr(16, 2, HdrTexels16x2);
	// Three texels of four bytes each. Dropping the last two bytes leaves the final texel half
	// present.
	const FBytes Flat = EncodeHdr(3, 1, {1.0f, 2.0f, 4.0f, 0.5f, 0.25f, 0.125f, 8.0f, 8.0f, 8.0f});
	struct FCase
	{
		const char* Name;
		FBytes Bytes;
		FHdrLimits Limits;
		std::string Message;
	};
	// FHdrLimits holds a width and a height, unlike the single side in FImageLimits. RunLength is
	// 16x2, so {15, 2} and {16, 1} each miss by one in one direction only. The header cases are
	// typed as text because the encoder does not write such headers.
	const std::vector<FCase> Cases = {
	    {"empty", {}, {4096, 2048}, "The image file is empty"},
	    {"png", EncodePng(1, 1, 4, {1, 2, 3, 4}), {4096, 2048}, "Not a Radiance .hdr image"},
	    {"no format line", ToBytes("#?RADIANCE\n\n-Y 2 +X 2\n"), {4096, 2048}, "The .hdr header is damaged"},
	    {"zero height",
	     ToBytes("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 0 +X 2\n"),
	     {4096, 2048},
	     "The .hdr header is damaged"},
	    {"negative width",
	     ToBytes("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 2 +X -3\n"),
	     {4096, 2048},
	     "The .hdr header is damaged"},
	    {"wider than allowed", RunLength, {15, 2}, "The image is 16x2; the largest allowed size is 15x2"},
	    {"taller than allowed", RunLength, {16, 1}, "The image is 16x2; the largest allowed size is 16x1"},
	    {"run-length data cut short",
	     Truncate(RunLength, RunLength.size() - 7),
	     {4096, 2048},
	     "The .hdr file is truncated"},
	    {"run-length data cut inside a run count",
	     Truncate(RunLength, RunLength.size() - 1),
	     {4096, 2048},
	     "The .hdr file is truncated"},
	    {"flat data cut short", Truncate(Flat, Flat.size() - 2), {4096, 2048}, "The .hdr file is truncated"},
	    {"header only",
	     ToBytes("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 2 +X 16\n"),
	     {4096, 2048},
	     "The .hdr file is truncated"},
	};
	for (const FCase& Case : Cases)
	{
		const TResult<FHdrImage> Result = DecodeHdrImage(Case.Bytes, Case.Limits);
		EXPECT_FALSE(Result) << Case.Name;
		EXPECT_EQ(Result.Error, Case.Message) << Case.Name;
		EXPECT_TRUE(Result.Value.Texels.empty()) << Case.Name;
	}
}

// The decoder's failure reason is kept per thread; shared, one thread's message would show
// up in another's result.
TEST(ImageDecoding, ThreadsDecodingAtOnceEachGetTheirOwnMessages)
{
	const FBytes Png = EncodePng(64, 64, 4, FBytes(64 * 64 * 4, 3));
	// Two inputs fail for different reasons and one succeeds with an empty message, so a message
	// from another thread cannot pass as the right one. The threads only read this list.
	const std::vector<std::pair<FBytes, std::string>> Inputs = {
	    {Truncate(Png, Png.size() - 40), "Cannot decode the image: outofdata"},
	    {MakeRawPng(16, 16, 8, 6, {}), "Cannot decode the image: no IDAT"},
	    {Png, ""},
	};
	// One counter per thread: each thread writes only its own element, so no lock is needed, and
	// the checking happens after the threads are done.
	std::vector<int> Mismatches(8, 0);
	std::vector<std::thread> Threads;
	for (std::size_t Thread = 0; Thread < Mismatches.size(); ++Thread)
	{
		Threads.emplace_back(
		    [&, Thread]
		    {
			    for (std::size_t Round = 0; Round < 200; ++Round)
			    {
				    // Adding the thread number staggers the inputs. In round 0, thread 0 takes the
				    // truncated file, thread 1 the one without pixel data and thread 2 the good
				    // one.
				    const auto& [Bytes, Message] = Inputs[(Thread + Round) % Inputs.size()];
				    const TResult<FDecodedImage> Result = DecodeImage(Bytes, FImageLimits{});
				    // Counts a mismatch if the text is wrong or if success does not go with an
				    // empty message. The comparison and the && bind before the ?:, so the whole
				    // condition picks 0 or 1.
				    Mismatches[Thread] += Result.Error == Message && (Message.empty() == Result.bOk) ? 0 : 1;
				    Mismatches[Thread] +=
				        GenerateMipChain(FDecodedImage{2, 2, FBytes(16, 200)}, true).size() == 2 ? 0 : 1;
			    }
		    });
	}
	// The lambdas refer to locals of this test, so every thread must finish before the counters
	// are read and the locals go away.
	for (std::thread& Thread : Threads)
	{
		Thread.join();
	}
	EXPECT_EQ(Mismatches, std::vector<int>(8, 0));
}

// Does not check that Pixels fits the size, which lets the tests build images with a byte too few
// or too many.
FDecodedImage MakeImage(std::uint32_t Width, std::uint32_t Height, FBytes Pixels)
{
	return FDecodedImage{Width, Height, std::move(Pixels)};
}

struct FMipLevel
{
	std::uint32_t Width;
	std::uint32_t Height;
	FBytes Pixels;
};

// Levels lists the full chain, starting with level 0, which must equal the source image.
struct FMipCase
{
	const char* Name;
	FDecodedImage Image;
	bool bSrgb;
	std::vector<FMipLevel> Levels;
};

TEST(MipChain, BoxFiltersEveryLevelDownToOneTexel)
{
	// Averages round to nearest, halves up: 10 and 20 give 15, and 200 and 255 give 227.5, so 228.
	// The last level is built from the level before it, not from the source: (15 + 228) / 2 is
	// 121.5, so 122, while averaging the four source values would give 121.
	const FBytes FourByOne = {10, 0, 0, 255, 20, 0, 0, 255, 200, 0, 0, 255, 255, 0, 0, 255};
	// 3x3: the odd last row and column are left out of the 1x1 level.
	const FBytes ThreeByThree = {0,   0,   0,   0,   100, 100, 100, 100, 255, 255, 255, 255,
	                             40,  40,  40,  40,  61,  61,  61,  61,  255, 255, 255, 255,
	                             255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
	// Half the texels are white. Averaging stored values gives 127.5, so 128; averaging in linear
	// light gives 0.5, which is 188 once converted back to sRGB.
	const FBytes BlackAndWhite = {0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 255};
	// Alpha averages to 127.5, so 128, even with the sRGB flag set. Treated like a colour it would
	// become 188.
	const FBytes HalfAlpha = {255, 255, 255, 0, 255, 255, 255, 255, 255, 255, 255, 0, 255, 255, 255, 255};
	const std::vector<FMipCase> Cases = {
	    {"1x1 is one copied level", MakeImage(1, 1, {1, 2, 3, 4}), true, {{1, 1, {1, 2, 3, 4}}}},
	    {"4x1 counts each column twice",
	     MakeImage(4, 1, FourByOne),
	     false,
	     {{4, 1, FourByOne}, {2, 1, {15, 0, 0, 255, 228, 0, 0, 255}}, {1, 1, {122, 0, 0, 255}}}},
	    {"3x3 uses the top-left four",
	     MakeImage(3, 3, ThreeByThree),
	     false,
	     {{3, 3, ThreeByThree}, {1, 1, {50, 50, 50, 50}}}},
	    {"black and white in linear light",
	     MakeImage(2, 2, BlackAndWhite),
	     true,
	     {{2, 2, BlackAndWhite}, {1, 1, {188, 188, 188, 255}}}},
	    {"black and white as stored",
	     MakeImage(2, 2, BlackAndWhite),
	     false,
	     {{2, 2, BlackAndWhite}, {1, 1, {128, 128, 128, 255}}}},
	    {"mid greys in linear light",
	     MakeImage(2, 1, {0, 0, 0, 255, 40, 40, 40, 255}),
	     true,
	     {{2, 1, {0, 0, 0, 255, 40, 40, 40, 255}}, {1, 1, {26, 26, 26, 255}}}},
	    {"mid greys as stored",
	     MakeImage(2, 1, {0, 0, 0, 255, 40, 40, 40, 255}),
	     false,
	     {{2, 1, {0, 0, 0, 255, 40, 40, 40, 255}}, {1, 1, {20, 20, 20, 255}}}},
	    {"light greys in linear light",
	     MakeImage(2, 1, {100, 100, 100, 7, 200, 200, 200, 8}),
	     true,
	     {{2, 1, {100, 100, 100, 7, 200, 200, 200, 8}}, {1, 1, {160, 160, 160, 8}}}},
	    {"alpha is never converted",
	     MakeImage(2, 2, HalfAlpha),
	     true,
	     {{2, 2, HalfAlpha}, {1, 1, {255, 255, 255, 128}}}},
	};
	for (const FMipCase& Case : Cases)
	{
		const std::vector<FImageMip> Chain = GenerateMipChain(Case.Image, Case.bSrgb);
		// Must stop the test on a mismatch, because the loop below indexes Case.Levels with
		// positions from Chain.
		ASSERT_EQ(Chain.size(), Case.Levels.size()) << Case.Name;
		EXPECT_EQ(Chain.size(), GetMipCount(Case.Image.Width, Case.Image.Height)) << Case.Name;
		for (std::size_t Level = 0; Level < Chain.size(); ++Level)
		{
			EXPECT_EQ(Chain[Level].Width, Case.Levels[Level].Width) << Case.Name << " level " << Level;
			EXPECT_EQ(Chain[Level].Height, Case.Levels[Level].Height) << Case.Name << " level " << Level;
			EXPECT_EQ(Chain[Level].Pixels, Case.Levels[Level].Pixels) << Case.Name << " level " << Level;
		}
	}
}

TEST(MipChain, IsEmptyForUnusableImages)
{
	// A 2x2 image needs exactly 16 bytes, so 15 and 17 are both refused. A zero side gives no
	// levels even though the empty pixel list matches its size.
	const std::vector<std::pair<const char*, FDecodedImage>> Cases = {
	    {"one byte short", MakeImage(2, 2, FBytes(15, 0))},
	    {"one byte over", MakeImage(2, 2, FBytes(17, 0))},
	    {"zero width", MakeImage(0, 2, {})},
	    {"zero height", MakeImage(2, 0, {})},
	    {"default", FDecodedImage{}},
	};
	for (const auto& [Name, Image] : Cases)
	{
		EXPECT_TRUE(GenerateMipChain(Image, true).empty()) << Name;
		EXPECT_TRUE(GenerateMipChain(Image, false).empty()) << Name;
	}
}

TEST(MipChain, KeepsSizesAtLeastOneOnLongThinImages)
{
	const std::vector<FImageMip> Chain = GenerateMipChain(MakeImage(1, 5, FBytes(20, 9)), true);
	// Sides halve rounding down but never below 1: 5 becomes 2, then 1, while the width stays 1.
	// With every byte 9, each level must stay 9, so a conversion to linear light and back may not
	// shift the value.
	const std::vector<std::pair<std::uint32_t, std::uint32_t>> Expected = {{1, 5}, {1, 2}, {1, 1}};
	ASSERT_EQ(Chain.size(), Expected.size());
	for (std::size_t Level = 0; Level < Chain.size(); ++Level)
	{
		EXPECT_EQ(Chain[Level].Width, Expected[Level].first) << "level " << Level;
		EXPECT_EQ(Chain[Level].Height, Expected[Level].second) << "level " << Level;
		EXPECT_EQ(Chain[Level].Pixels, FBytes(std::size_t(Expected[Level].second) * 4, 9)) << "level " << Level;
	}
}

TEST(MipChain, CountsOneLevelPerHalvingOfTheLargerSide)
{
	// The larger side decides: 300, 150, 75, 37, 18, 9, 4, 2, 1 makes 9 levels for 5x300, and 8192
	// is 2 to the 13th, giving 14. A 0x0 size still counts as 1 here, although GenerateMipChain
	// returns no levels for a zero side.
	const std::vector<std::array<std::uint32_t, 3>> Cases = {
	    {0, 0, 1}, {1, 1, 1}, {2, 1, 2}, {3, 3, 2}, {4, 1, 3}, {5, 300, 9}, {8192, 1, 14}, {8192, 8192, 14},
	};
	for (const auto& [Width, Height, Count] : Cases)
	{
		EXPECT_EQ(GetMipCount(Width, Height), Count) << Width << "x" << Height;
	}
}
} // namespace
