/*
 * Tests HasPngDataWithinFile, which tells whether the image data chunks of a PNG fit in the bytes
 * at hand, and the error DecodeImage gives for a file that fails this. The helpers write small PNG
 * files whose declared chunk length can differ from the data present. A table of whole, cut and
 * misdeclared files then runs through the check.
 */
#include "KorvoAssets/ImageDecoding.h"

#include "PngChunkCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using FBytes = std::vector<std::uint8_t>;

// A chunk declaring DeclaredLength, followed by the Data actually present and a checksum
// (the check reads no checksum, so zeros do).
void AppendChunk(FBytes& Png, const char* Type, std::uint32_t DeclaredLength, const FBytes& Data)
{
	// PNG lengths are big-endian, so the highest byte goes first: 20 is written as 0, 0, 0, 20.
	for (int Shift = 24; Shift >= 0; Shift -= 8)
	{
		Png.push_back(static_cast<std::uint8_t>(DeclaredLength >> Shift));
	}
	Png.insert(Png.end(), Type, Type + 4);
	Png.insert(Png.end(), Data.begin(), Data.end());
	Png.insert(Png.end(), 4, 0);
}

// With 20 data bytes present the file has 77 bytes: 8 of signature, 25 of IHDR, 32 of IDAT and 12
// of IEND. The image data starts at offset 41.
FBytes MakePng(std::uint32_t IdatDeclared, std::size_t IdatPresent)
{
	FBytes Png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
	AppendChunk(Png, "IHDR", 13, {0, 0, 0, 4, 0, 0, 0, 4, 8, 6, 0, 0, 0});
	AppendChunk(Png, "IDAT", IdatDeclared, FBytes(IdatPresent, 0x55));
	AppendChunk(Png, "IEND", 0, {});
	return Png;
}
} // namespace

TEST(PngChunkCheckTests, DataChunksMustFitInTheFile)
{
	struct FCase
	{
		std::string Name;
		FBytes Bytes;
		bool bFits = false;
	};
	FBytes CutInData = MakePng(20, 20);
	// This leaves 47 bytes, so 6 of the 20 data bytes remain.
	CutInData.resize(CutInData.size() - 30);
	FBytes CutHeader = MakePng(20, 20);
	CutHeader.resize(20);
	FBytes LongAncillary = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
	AppendChunk(LongAncillary, "tEXt", 1000000, {});
	AppendChunk(LongAncillary, "IDAT", 1458634831, {});
	// After offset 41 the 77-byte file has 36 bytes left, so a declared length of 36 just fits and
	// 40 does not. Files where the check reaches no IDAT chunk pass, and so do bytes without the
	// PNG signature.
	const FCase Cases[] = {
	    {"whole file", MakePng(20, 20), true},
	    {"data chunk declaring 1.4 GB in a small file", MakePng(1458634831, 20), false},
	    {"data chunk declaring more than the rest of the file", MakePng(40, 20), false},
	    {"data chunk declaring its bytes and the chunks after them", MakePng(36, 20), true},
	    {"file cut inside the data", CutInData, false},
	    {"file cut inside the header chunk", CutHeader, true},
	    {"chunks after one that overruns the file are never read", LongAncillary, true},
	    {"signature only", FBytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, true},
	    {"not a PNG", FBytes{0xFF, 0xD8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, true},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(HasPngDataWithinFile(Case.Bytes), Case.bFits) << Case.Name;
	}
	EXPECT_EQ(DecodeImage(MakePng(1458634831, 20), FImageLimits{}).Error, "Cannot decode the image: outofdata")
	    << "the decoder's reason, without reserving the declared size";
}
