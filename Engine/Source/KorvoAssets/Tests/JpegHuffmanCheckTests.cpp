/*
 * Builds tiny JPEG files byte by byte to test HasSafeJpegHuffmanTables, which looks at a file's
 * Huffman tables and the scans that use them. One builder varies the symbol counts of a single
 * table, and the other varies which tables exist and which ones a scan selects. Neither produces a
 * picture that is meant to decode. Two refused files also go through DecodeImage to show that it
 * rejects them with its general message.
 */
#include "KorvoAssets/ImageDecoding.h"

#include "JpegHuffmanCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// SOI, one DHT segment holding one table whose 16 counts are given, its symbols, then EOI.
std::vector<std::uint8_t> MakeJpegWithTable(const std::vector<std::uint8_t>& Counts)
{
	// Entry N of Counts is the number of codes of length N + 1, so the sum is the number of symbol
	// bytes that follow. Counts must have 16 entries for the segment to be well formed.
	std::uint32_t Symbols = 0;
	for (const std::uint8_t Count : Counts)
	{
		Symbols += Count;
	}
	// The length field counts itself (2 bytes), the table's class and id byte with its 16 counts
	// (17), and the symbols. For 256 symbols that is 275, written as 0x01, 0x13.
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
	// 255 codes of length 16 and one of length 15 make exactly 256 symbols, the most that is
	// accepted. One count is a single byte and cannot hold 256 alone.
	std::vector<std::uint8_t> Full(16, 0);
	Full[15] = 255;
	Full[14] = 1;
	EXPECT_TRUE(HasSafeJpegHuffmanTables(MakeJpegWithTable(Full))) << "256 symbols fit";

	// Declares 16 * 200 = 3200 symbols, and the file really contains them all.
	std::vector<std::uint8_t> Over(16, 200);
	const std::vector<std::uint8_t> Hostile = MakeJpegWithTable(Over);
	EXPECT_FALSE(HasSafeJpegHuffmanTables(Hostile));
	const TResult<FDecodedImage> Decoded = DecodeImage(Hostile, FImageLimits{});
	EXPECT_EQ(Decoded.Error, "Not a PNG or JPEG image, or the file is damaged");

	// A table cut off by the end of the file still counts its declared symbols.
	std::vector<std::uint8_t> Cut = {0xFF, 0xD8, 0xFF, 0xC4, 0x01, 0x00, 0x00};
	// Declares 16 * 255 = 4080 symbols and then ends without any of them, so the answer must come
	// from the counts alone.
	Cut.insert(Cut.end(), 16, 0xFF);
	EXPECT_FALSE(HasSafeJpegHuffmanTables(Cut));

	std::vector<std::uint8_t> Filled = {0xFF, 0xFF, 0xFF};
	// Skips the first 0xFF of Hostile because Filled already supplies it. The result starts with
	// three 0xFF bytes and then 0xD8.
	Filled.insert(Filled.end(), Hostile.begin() + 1, Hostile.end());
	EXPECT_FALSE(HasSafeJpegHuffmanTables(Filled)) << "fill bytes before the start marker are still a JPEG";

	// For data that is not a JPEG, true only means that there is no table to object to.
	EXPECT_TRUE(HasSafeJpegHuffmanTables(std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'})) << "not a JPEG";
}

namespace
{
struct FScanCase
{
	std::string Name;
	bool bProgressive = false;
	std::vector<std::uint8_t> DefinedTables; // class << 4 | id
	std::uint8_t Selectors = 0x00;           // DC id << 4 | AC id of the scan's one component
	std::uint8_t SpectralStart = 0;
	std::uint8_t Approximation = 0x00; // high << 4 | low
	bool bSafe = false;
};

// SOI, one single-symbol table per defined id, a frame header, one one-component scan, EOI.
std::vector<std::uint8_t> MakeJpegWithScan(const FScanCase& Case)
{
	std::vector<std::uint8_t> Bytes = {0xFF, 0xD8};
	for (const std::uint8_t Table : Case.DefinedTables)
	{
		// The length 20 is 2 for the field, 17 for the id byte and counts, and 1 symbol. The final
		// 1 says there is one code of length 1; the next two lines add the other 15 counts and the
		// symbol itself.
		Bytes.insert(Bytes.end(), {0xFF, 0xC4, 0x00, 2 + 17 + 1, Table, 1});
		Bytes.insert(Bytes.end(), 15, 0);
		Bytes.push_back(0);
	}
	// Marker 0xC2 starts a progressive frame and 0xC0 a baseline one. The rest describes an 8x8
	// image with 8-bit samples and a single component.
	Bytes.insert(Bytes.end(), {0xFF, static_cast<std::uint8_t>(Case.bProgressive ? 0xC2 : 0xC0), 0x00, 11, 8, 0, 8, 0,
	                           8, 1, 1, 0x11, 0});
	// A progressive scan that starts at 0 carries only the DC coefficient and must end at 0.
	// Baseline scans and progressive AC scans run up to 63.
	const std::uint8_t SpectralEnd = Case.SpectralStart == 0 && Case.bProgressive ? 0 : 63;
	Bytes.insert(Bytes.end(), {0xFF, 0xDA, 0x00, 8, 1, 1, Case.Selectors, Case.SpectralStart, SpectralEnd,
	                           Case.Approximation, 0x12, 0x34, 0xFF, 0xD9});
	return Bytes;
}
} // namespace

TEST(JpegHuffmanCheckTests, ScansMayOnlyUseDefinedTables)
{
	// In the second case tables AC 3 and AC 1 exist but the scan selects AC 0, so having some AC
	// table is not enough. Selector 0x23 means DC 2 and AC 3, matching 0x02 and 0x13. A nonzero
	// high half in Approximation, as in 0x10, marks a refinement scan, which for DC reads plain
	// bits and needs no table.
	const FScanCase Cases[] = {
	    {"baseline with both tables", false, {0x00, 0x10}, 0x00, 0, 0x00, true},
	    {"baseline without its AC table", false, {0x00, 0x13, 0x11}, 0x00, 0, 0x00, false},
	    {"baseline without its DC table", false, {0x01, 0x10}, 0x00, 0, 0x00, false},
	    {"baseline selecting the tables it defined", false, {0x02, 0x13}, 0x23, 0, 0x00, true},
	    {"progressive first DC scan without a DC table", true, {0x10}, 0x00, 0, 0x00, false},
	    {"progressive DC refinement needs no table", true, {}, 0x00, 0, 0x10, true},
	    {"progressive AC scan with only a DC table", true, {0x00}, 0x00, 1, 0x00, false},
	    {"progressive AC scan with its AC table", true, {0x10}, 0x00, 1, 0x00, true},
	};
	for (const FScanCase& Case : Cases)
	{
		EXPECT_EQ(HasSafeJpegHuffmanTables(MakeJpegWithScan(Case)), Case.bSafe) << Case.Name;
	}
	// Picks the baseline case without its AC table by position, so keep it second in the list.
	const FScanCase Undefined = Cases[1];
	EXPECT_EQ(DecodeImage(MakeJpegWithScan(Undefined), FImageLimits{}).Error,
	          "Not a PNG or JPEG image, or the file is damaged");
}
