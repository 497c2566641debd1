/*
 * Builds small fonts byte by byte, writes each to a temporary folder and checks what
 * ReadFontFileInfo makes of it: a family and style, or the exact error text. Describe folds both
 * outcomes into one string, so accepted and refused files can share a table. The cases cover
 * damaged files, the size limit, collections and the choice among competing name records. The last
 * test reads a real font and so depends on the machine it runs on.
 */
#include "KorvoEditorUi/Content/FontFileInfo.h"

#include "Content/TestFonts.h"
#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
// A font without a style still ends in the bar, as in "Sans|", which tells it from an error.
std::string Describe(const TResult<FFontFileInfo>& Result)
{
	return Result ? Result.Value.Family + "|" + Result.Value.Style : Result.Error;
}

TEST(FontFileInfo, RefusesFilesAGameCannotUse)
{
	FTempFolder Folder;
	const std::string Names = MakeNameTable({{3, 0x0409, 1, Utf16Be(u"Sans")}});
	std::string Collection = "ttcf";
	PutU32(Collection, 0x00010000);
	PutU32(Collection, 0);
	// Claims one font at offset 1000, though the file ends after these 16 bytes.
	std::string PastEnd = "ttcf";
	PutU32(PastEnd, 0x00010000);
	PutU32(PastEnd, 1);
	PutU32(PastEnd, 1000);
	std::string ManyTables = MakeFont({{"glyf", "x"}});
	// Bytes 4 and 5 hold the table count, high byte first, so 1 and 1 give 256 + 1.
	ManyTables[4] = 1;
	ManyTables[5] = 1; // 257 tables
	// The header takes 12 bytes and each table record 16, so the second record spans bytes 28 to
	// 43 and a cut at 30 leaves two bytes of it.
	std::string CutRecords = MakeFont({{"glyf", "x"}, {"name", Names}}).substr(0, 30);
	std::string FarName = MakeFont({{"glyf", "x"}, {"name", Names}});
	FarName.pop_back(); // the naming table now reaches one byte past the end
	struct FCase
	{
		std::string File;
		std::string Bytes;
		std::string Result;
	};
	const FCase Cases[] = {
	    {"short.ttf", std::string(11, 'x'), "short.ttf is not a font."},
	    {"odd.ttf", "ABCD" + std::string(20, '\0'), "odd.ttf is not a TrueType or OpenType font."},
	    {"empty.ttc", Collection, "empty.ttc is an empty font collection."},
	    {"far.ttc", PastEnd, "far.ttc is not a font."},
	    {"many.ttf", ManyTables, "many.ttf is not a font."},
	    {"cut.ttf", CutRecords, "cut.ttf is cut off."},
	    {"emoji.ttf", MakeFont({{"CBDT", "x"}, {"CBLC", "x"}}), "emoji.ttf has no outlines (a bitmap or colour font)."},
	    {"tiny.ttf", MakeFont({{"glyf", "x"}, {"name", "12345"}}), "tiny.ttf has no readable name."},
	    {"nameless.ttf", MakeFont({{"glyf", "x"}}), "nameless.ttf has no readable name."},
	    {"farname.ttf", FarName, "farname.ttf has no readable name."},
	    {"nofamily.otf", MakeFont({{"CFF ", "x"}, {"name", MakeNameTable({{3, 0x0409, 2, Utf16Be(u"Bold")}})}}),
	     "nofamily.otf has no family name."},
	    {"ok.otf", MakeFont({{"CFF ", "x"}, {"name", Names}}, "OTTO"), "Sans|"},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Describe(ReadFontFileInfo(Folder.Write(Case.File, Case.Bytes))), Case.Result) << Case.File;
	}
	// This file is never written; its error carries the whole path, while the refusals above give
	// the file name alone.
	EXPECT_EQ(Describe(ReadFontFileInfo(Folder.Get() / "missing.ttf")),
	          "Cannot read " + (Folder.Get() / "missing.ttf").string());
}

TEST(FontFileInfo, ChecksTheSizeLimitExactly)
{
	FTempFolder Folder;
	std::string Font = MakeNamedFont({{3, 0x0409, 1, Utf16Be(u"Big")}});
	// Pads the font with zeros to exactly 32 * 1024 * 1024 bytes, which must still load; one byte
	// more must not.
	Font.resize(33'554'432, '\0');
	EXPECT_EQ(Describe(ReadFontFileInfo(Folder.Write("limit.ttf", Font))), "Big|");
	Font.push_back('\0');
	EXPECT_EQ(Describe(ReadFontFileInfo(Folder.Write("over.ttf", Font))),
	          "over.ttf is bigger than the game loads (32 MB).");
}

TEST(FontFileInfo, ReadsTheFirstFontOfACollection)
{
	FTempFolder Folder;
	const std::string Font = MakeNamedFont({{3, 0x0409, 1, Utf16Be(u"Inner")}});
	std::string Collection = "ttcf";
	PutU32(Collection, 0x00010000);
	PutU32(Collection, 1);
	PutU32(Collection, 16);
	// Table offsets of the inner font count from the start of the file.
	std::string Shifted = Font;
	for (std::size_t Record = 0; Record < 2; ++Record)
	{
		// A record's offset field follows its 4-byte tag and 4-byte checksum, so the two fields
		// start at bytes 20 and 36.
		const std::size_t At = 12 + Record * 16 + 8;
		// Adds the 16 bytes of the collection header that will stand before the font. Only the low
		// two bytes of the field are read and written back, so a shifted offset must stay below
		// 65536.
		const std::uint32_t Offset =
		    (static_cast<std::uint8_t>(Shifted[At + 2]) << 8 | static_cast<std::uint8_t>(Shifted[At + 3])) + 16;
		Shifted[At + 2] = static_cast<char>(Offset >> 8);
		Shifted[At + 3] = static_cast<char>(Offset & 0xFF);
	}
	EXPECT_EQ(Describe(ReadFontFileInfo(Folder.Write("pair.ttc", Collection + Shifted))), "Inner|");
}

TEST(FontFileInfo, PicksNamesByIdAndRank)
{
	FTempFolder Folder;
	struct FCase
	{
		std::vector<FNameRecord> Records;
		std::string Result;
	};
	// Typographic names (16, 17) win over plain ones (1, 2), family and style each on their own,
	// and an empty record counts as absent. Within one id, Windows English comes first, then other
	// Windows languages, Unicode and Mac, and the earlier of two equals. In the text, a lone
	// surrogate or non-ASCII Mac byte reads as "?", while zero units and an odd last byte are
	// dropped.
	const FCase Cases[] = {
	    {{{3, 0x0409, 1, Utf16Be(u"Family")}, {3, 0x0409, 16, Utf16Be(u"Typographic")}}, "Typographic|"},
	    {{{3, 0x0409, 1, Utf16Be(u"Family")},
	      {3, 0x0409, 16, ""},
	      {3, 0x0409, 2, Utf16Be(u"Bold")},
	      {3, 0x0409, 17, Utf16Be(u"Heavy")}},
	     "Family|Heavy"},
	    {{{1, 0, 1, "Mac"},
	      {0, 0, 1, Utf16Be(u"Unicode")},
	      {3, 0x0407, 1, Utf16Be(u"German")},
	      {3, 0x0409, 1, Utf16Be(u"English")}},
	     "English|"},
	    {{{1, 0, 1, "Mac"}, {0, 0, 1, Utf16Be(u"Unicode")}, {3, 0x0407, 1, Utf16Be(u"German")}}, "German|"},
	    {{{1, 0, 1, "Mac"}, {0, 0, 1, Utf16Be(u"First")}, {0, 0, 1, Utf16Be(u"Second")}}, "First|"},
	    {{{1, 0, 1, "Caf\xE9"}}, "Caf?|"},
	    {{{1, 3, 1, "French"}, {3, 0x0409, 1, Utf16Be(u"Win")}}, "Win|"},
	    {{{3, 0x0409, 1, Utf16Be(u"\U0001F600")}}, "\xF0\x9F\x98\x80|"},
	    {{{3, 0x0409, 1, Utf16Be(u"A") + "\xD8\x3D"}}, "A?|"},
	    {{{3, 0x0409, 1, Utf16Be(u"AB") + "C"}}, "AB|"},
	    {{{3, 0x0409, 1, Utf16Be(u"A") + std::string("\0\0", 2) + Utf16Be(u"B")}}, "AB|"},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Describe(ReadFontFileInfo(Folder.Write("f.ttf", MakeNamedFont(Case.Records)))), Case.Result);
	}
}

TEST(FontFileInfo, ReadsTheTypographicNamesOfAnInstalledFont)
{
	// From the fonts-roboto-unhinted package the build installs.
	const std::filesystem::path Roboto = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Medium.ttf";
	ASSERT_TRUE(std::filesystem::exists(Roboto));
	EXPECT_EQ(Describe(ReadFontFileInfo(Roboto)), "Roboto|Medium");
}
} // namespace
