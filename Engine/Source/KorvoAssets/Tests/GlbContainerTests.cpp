/*
 * Builds .glb containers byte by byte and checks how ParseGlbContainer splits them into JSON and
 * binary data or refuses them. MakeGlb produces a well-formed container by default; the failure
 * cases either pass it odd arguments or patch single bytes afterwards. Those patches rely on fixed
 * offsets: a 12-byte file header, then an 8-byte header of length and type before the data of each
 * chunk.
 */
#include "KorvoAssets/GlbContainer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr std::uint32_t Json = 0x4E4F534A;
constexpr std::uint32_t Bin = 0x004E4942;

void PutUInt32(std::vector<std::uint8_t>& Bytes, std::uint32_t Value)
{
	// Writes the lowest byte first, so the magic number in MakeGlb comes out as the letters g, l,
	// T, F.
	for (int Shift = 0; Shift < 32; Shift += 8)
	{
		Bytes.push_back(static_cast<std::uint8_t>(Value >> Shift));
	}
}

struct FChunk
{
	std::uint32_t Type;
	std::string Data;
};

// Header length = the real size unless told otherwise.
std::vector<std::uint8_t> MakeGlb(const std::vector<FChunk>& Chunks, std::uint32_t Version = 2,
                                  std::int64_t HeaderLength = -1)
{
	std::vector<std::uint8_t> Bytes;
	PutUInt32(Bytes, 0x46546C67);
	PutUInt32(Bytes, Version);
	// Holds the place of the total length, which is known after all chunks are written and is then
	// patched in at offset 8.
	PutUInt32(Bytes, 0);
	for (const FChunk& Chunk : Chunks)
	{
		// The length is the exact data size; no padding is added, so the caller decides about
		// alignment.
		PutUInt32(Bytes, static_cast<std::uint32_t>(Chunk.Data.size()));
		PutUInt32(Bytes, Chunk.Type);
		Bytes.insert(Bytes.end(), Chunk.Data.begin(), Chunk.Data.end());
	}
	// The 64-bit parameter leaves room for -1 as "not given" beside the full unsigned 32-bit
	// range, such as 4294967295.
	const auto Length = static_cast<std::uint32_t>(HeaderLength < 0 ? std::int64_t(Bytes.size()) : HeaderLength);
	for (int Index = 0; Index < 4; ++Index)
	{
		Bytes[8 + Index] = static_cast<std::uint8_t>(Length >> (8 * Index));
	}
	return Bytes;
}
} // namespace

TEST(GlbContainerTests, SplitsJsonAndTheFirstBinaryChunk)
{
	// The chunk of an unknown type is skipped, and the second binary chunk is ignored.
	const std::vector<std::uint8_t> Bytes =
	    MakeGlb({{Json, "{\"a\":1}"}, {0x12345678, "skip"}, {Bin, "first"}, {Bin, "second"}});
	EXPECT_TRUE(LooksLikeGlb(Bytes));
	const TResult<FGlbContents> Contents = ParseGlbContainer(Bytes);
	ASSERT_TRUE(Contents) << Contents.Error;
	// The 7-byte JSON chunk is not padded; the next header is read right after it.
	EXPECT_EQ(Contents.Value.Json, "{\"a\":1}");
	EXPECT_TRUE(Contents.Value.bHasBinaryChunk);
	EXPECT_EQ(std::string(Contents.Value.BinaryChunk.begin(), Contents.Value.BinaryChunk.end()), "first");
}

TEST(GlbContainerTests, AcceptsTheSmallestContainerAndIgnoresBytesPastTheHeaderLength)
{
	// 12 bytes of file header and 8 of chunk header make 20 bytes, the least that parses.
	const TResult<FGlbContents> Empty = ParseGlbContainer(MakeGlb({{Json, ""}}));
	ASSERT_TRUE(Empty) << Empty.Error;
	EXPECT_TRUE(Empty.Value.Json.empty());
	EXPECT_FALSE(Empty.Value.bHasBinaryChunk);

	std::vector<std::uint8_t> Trailing = MakeGlb({{Json, "{}"}, {Bin, ""}});
	Trailing.insert(Trailing.end(), {1, 2, 3, 4, 5});
	const TResult<FGlbContents> Contents = ParseGlbContainer(Trailing);
	ASSERT_TRUE(Contents) << Contents.Error;
	// The flag tells an empty binary chunk from an absent one, which the byte vector alone cannot
	// do.
	EXPECT_TRUE(Contents.Value.bHasBinaryChunk);
	EXPECT_TRUE(Contents.Value.BinaryChunk.empty());
}

TEST(GlbContainerTests, RefusesBrokenContainers)
{
	std::vector<std::uint8_t> BadMagic = MakeGlb({{Json, "{}"}});
	BadMagic[0] = 'x';
	std::vector<std::uint8_t> LongJson = MakeGlb({{Json, "{}  "}});
	LongJson[12] = 5; // one byte more than remains
	std::vector<std::uint8_t> StrayBytes = MakeGlb({{Json, "{}  "}});
	StrayBytes.insert(StrayBytes.end(), {0, 0, 0, 0});
	// The header length now covers the four added bytes, 28 in all. They count as the start of
	// another chunk but are too few for its 8-byte header.
	StrayBytes[8] = static_cast<std::uint8_t>(StrayBytes.size());
	// A chunk length near 2^32 must not wrap the bounds test.
	std::vector<std::uint8_t> HugeChunk = MakeGlb({{Json, "{}  "}, {Bin, "abcd"}});
	// Offset 24 is the length field of the second chunk: 12 + 8 + 4 bytes of JSON data.
	HugeChunk[24] = 0xFF;
	HugeChunk[25] = 0xFF;
	HugeChunk[26] = 0xFF;
	HugeChunk[27] = 0xFF;

	std::vector<std::uint8_t> Short = MakeGlb({{Json, "{}  "}});
	// One byte short of the 20-byte minimum.
	Short.resize(19);

	struct FCase
	{
		const char* Name;
		std::vector<std::uint8_t> Bytes;
		const char* Error;
	};
	const FCase Cases[] = {
	    {"19 bytes", Short, "The .glb file is too small"},
	    {"bad magic", BadMagic, "Not a .glb file (bad magic)"},
	    {"version 1", MakeGlb({{Json, "{}"}}, 1), "Unsupported .glb version 1 (only 2 is supported)"},
	    {"length too large", MakeGlb({{Json, "{}"}}, 2, 4294967295), "The .glb header length does not match the file"},
	    {"length too small", MakeGlb({{Json, "{}"}}, 2, 16), "The .glb header length does not match the file"},
	    {"json too long", LongJson, "A .glb chunk is longer than the file"},
	    {"stray bytes", StrayBytes, "The .glb file has a truncated chunk header"},
	    {"bin first", MakeGlb({{Bin, "abcd"}, {Json, "{}"}}), "The first .glb chunk must be JSON"},
	    {"huge chunk", HugeChunk, "A .glb chunk is longer than the file"},
	};
	for (const FCase& Case : Cases)
	{
		const TResult<FGlbContents> Contents = ParseGlbContainer(Case.Bytes);
		EXPECT_FALSE(Contents) << Case.Name;
		EXPECT_EQ(Contents.Error, Case.Error) << Case.Name;
	}
}

TEST(GlbContainerTests, LooksLikeGlbNeedsTheWholeMagic)
{
	// Three bytes cannot hold the magic, so the size has to be checked before the fourth is read.
	const std::vector<std::uint8_t> Short = {'g', 'l', 'T'};
	const std::vector<std::uint8_t> Other = {'g', 'l', 'T', 'G', 2, 0, 0, 0};
	const std::vector<std::uint8_t> Magic = {'g', 'l', 'T', 'F'};
	EXPECT_FALSE(LooksLikeGlb(Short));
	EXPECT_FALSE(LooksLikeGlb(Other));
	EXPECT_TRUE(LooksLikeGlb(Magic));
}
