#include "KorvoAssets/ImageDecoding.h"

#include "JpegHuffmanCheck.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// SOI, one DHT segment holding one table whose 16 counts are given, its symbols, then EOI.
std::vector<std::uint8_t> MakeJpegWithTable(const std::vector<std::uint8_t>& Counts)
{
	std::uint32_t Symbols = 0;
	for (const std::uint8_t Count : Counts)
	{
		Symbols += Count;
	}
	const std::uint32_t Length = 2 + 17 + Symbols;
	std::vector<std::uint8_t> Bytes = {
	    0xFF, 0xD8, 0xFF, 0xC4, static_cast<std::uint8_t>(Length >> 8), static_cast<std::uint8_t>(Length), 0x00};
	Bytes.insert(Bytes.end(), Counts.begin(), Counts.end());
	Bytes.resize(Bytes.size() + Symbols, 0);
	Bytes.insert(Bytes.end(), {0xFF, 0xD9});
	return Bytes;
}
} // namespace

TEST(JpegHuffmanCheckTests, TablesWithMoreThan256SymbolsAreRefused)
{
	std::vector<std::uint8_t> Full(16, 0);
	Full[15] = 255;
	Full[14] = 1;
	EXPECT_TRUE(HasSafeJpegHuffmanTables(MakeJpegWithTable(Full))) << "256 symbols fit";

	std::vector<std::uint8_t> Over(16, 200);
	const std::vector<std::uint8_t> Hostile = MakeJpegWithTable(Over);
	EXPECT_FALSE(HasSafeJpegHuffmanTables(Hostile));
	const TResult<FDecodedImage> Decoded = DecodeImage(Hostile, FImageLimits{});
	EXPECT_EQ(Decoded.Error, "Not a PNG or JPEG image, or the file is damaged");

	// A table cut off by the end of the file still counts its declared symbols.
	std::vector<std::uint8_t> Cut = {0xFF, 0xD8, 0xFF, 0xC4, 0x01, 0x00, 0x00};
	Cut.insert(Cut.end(), 16, 0xFF);
	EXPECT_FALSE(HasSafeJpegHuffmanTables(Cut));

	std::vector<std::uint8_t> Filled = {0xFF, 0xFF, 0xFF};
	Filled.insert(Filled.end(), Hostile.begin() + 1, Hostile.end());
	EXPECT_FALSE(HasSafeJpegHuffmanTables(Filled)) << "fill bytes before the start marker are still a JPEG";

	EXPECT_TRUE(HasSafeJpegHuffmanTables(std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'})) << "not a JPEG";
}
