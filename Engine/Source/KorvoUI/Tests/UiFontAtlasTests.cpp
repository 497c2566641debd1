/*
 * Covers the path from font bytes to placed text: refusing broken files, baking an atlas, decoding
 * UTF-8, and breaking, aligning and measuring lines. Broken fonts come from two sources, a
 * hand-made table directory with stub tables and a copy of a real font with a few bytes
 * overwritten. The layout tests share a fixture that bakes the system font at 20 pixels and take
 * their expected positions from its own advances, so they do not depend on fixed widths. Whatever
 * needs the real font skips when it is not installed.
 */
#include "KorvoUI/UiFontAtlas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

namespace
{
const std::filesystem::path SystemRoboto = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Medium.ttf";

// A file that cannot be opened gives an empty vector, not an error, so callers check that the file
// exists first.
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& Path)
{
	std::ifstream Stream(Path, std::ios::binary);
	return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>());
}

// Font files store numbers with the high byte first. The two bytes are overwritten in place and
// must already exist; bits above the lower 16 are dropped.
void PutU16(std::vector<std::uint8_t>& Bytes, std::size_t Offset, std::uint32_t Value)
{
	Bytes[Offset] = static_cast<std::uint8_t>(Value >> 8);
	Bytes[Offset + 1] = static_cast<std::uint8_t>(Value);
}

void PutU32(std::vector<std::uint8_t>& Bytes, std::size_t Offset, std::uint32_t Value)
{
	PutU16(Bytes, Offset, Value >> 16);
	PutU16(Bytes, Offset + 2, Value & 0xFFFF);
}

// A table directory with the given tags, each table a 4-byte stub inside the file.
std::vector<std::uint8_t> MakeDirectory(std::uint32_t Version, const std::vector<const char*>& Tags)
{
	// The layout is a 12-byte header, 16 bytes for each record and 4 for each table. Seven tags
	// give 12 + 112 + 28 = 152 bytes. Fields not set below, such as the checksums, stay zero.
	std::vector<std::uint8_t> Bytes(12 + 16 * Tags.size() + 4 * Tags.size(), 0);
	PutU32(Bytes, 0, Version);
	PutU16(Bytes, 4, static_cast<std::uint32_t>(Tags.size()));
	for (std::size_t Index = 0; Index < Tags.size(); ++Index)
	{
		const std::size_t Record = 12 + 16 * Index;
		for (int Char = 0; Char < 4; ++Char)
		{
			Bytes[Record + static_cast<std::size_t>(Char)] = static_cast<std::uint8_t>(Tags[Index][Char]);
		}
		// Tables follow the last record without gaps. With seven tags the first starts at 124 and
		// the last at 148, ending exactly at the file size of 152.
		PutU32(Bytes, Record + 8, static_cast<std::uint32_t>(12 + 16 * Tags.size() + 4 * Index));
		PutU32(Bytes, Record + 12, 4);
	}
	return Bytes;
}

class UiFontAtlasTest : public testing::Test
{
protected:
	void SetUp() override
	{
		if (!std::filesystem::exists(SystemRoboto))
		{
			// Skipping or failing an assertion in SetUp keeps the test body from running, so the
			// tests may use Atlas without checking it for null.
			GTEST_SKIP() << "The Roboto font package is not installed at " << SystemRoboto;
		}
		Font = ReadBytes(SystemRoboto);
		TResult<std::shared_ptr<const FUiFontAtlas>> Created = FUiFontAtlas::Create(Font, 20);
		ASSERT_TRUE(Created) << Created.Error;
		Atlas = Created.Value;
	}

	// The pointer is used unchecked, which relies on GetGlyph returning the fallback glyph for a
	// code point that is not baked.
	float Advance(char32_t CodePoint) const { return Atlas->GetGlyph(CodePoint)->Advance; }

	// Kept after the first bake so that a test can bake the same font at other sizes.
	std::vector<std::uint8_t> Font;
	std::shared_ptr<const FUiFontAtlas> Atlas;
};
} // namespace

TEST(UiFontFileTests, BrokenFilesAreRefusedBeforeRasterising)
{
	const std::vector<const char*> AllTables = {"cmap", "head", "hhea", "hmtx", "maxp", "glyf", "loca"};
	std::vector<std::uint8_t> TooManyTables = MakeDirectory(0x00010000, AllTables);
	// Claims 65 tables while only seven records exist. That many records would need 12 + 16 * 65 =
	// 1052 bytes, far more than the 152 in the file.
	PutU16(TooManyTables, 4, 65);
	std::vector<std::uint8_t> CutOff = MakeDirectory(0x00010000, AllTables);
	// Overwrites the length of the first record. Its offset 124 plus this length wraps around to
	// 108 in 32 bits, which would look like a place inside the file, so the bounds check has to
	// hold without overflowing.
	PutU32(CutOff, 12 + 12, 0xFFFFFFF0u);
	struct FCase
	{
		const char* Name;
		std::vector<std::uint8_t> Bytes;
		int Size;
		const char* Expected;
	};
	// The two size cases sit just outside the range of 4 to 256, and 11 bytes is one short of the
	// header. Each case expects its own message, so a check that runs too early or too late shows
	// up as the wrong text.
	const FCase Cases[] = {
	    {"size 3", MakeDirectory(0x00010000, AllTables), 3, "A font size must be from 4 to 256 pixels"},
	    {"size 257", MakeDirectory(0x00010000, AllTables), 257, "A font size must be from 4 to 256 pixels"},
	    {"11 bytes", std::vector<std::uint8_t>(11, 0), 20, "The file is too small to be a TrueType font"},
	    {"collection", MakeDirectory(0x74746366, AllTables), 20,
	     "The file is not a TrueType or OpenType font (font collections are not supported)"},
	    {"no tables", MakeDirectory(0x00010000, {}), 20, "The font file has a broken table directory"},
	    {"65 tables", TooManyTables, 20, "The font file has a broken table directory"},
	    {"table past the end", CutOff, 20, "The font file is cut off (a table lies outside the file)"},
	    {"glyf without loca", MakeDirectory(0x00010000, {"cmap", "head", "hhea", "hmtx", "maxp", "glyf"}), 20,
	     "The font file lacks tables that text needs (cmap, head, hhea, hmtx, maxp and outlines)"},
	};
	for (const FCase& Case : Cases)
	{
		const TResult<std::shared_ptr<const FUiFontAtlas>> Result = FUiFontAtlas::Create(Case.Bytes, Case.Size);
		EXPECT_FALSE(Result) << Case.Name;
		EXPECT_EQ(Result.Error, Case.Expected) << Case.Name;
	}
}

namespace
{
std::uint32_t GetU16(const std::vector<std::uint8_t>& Bytes, std::size_t Offset)
{
	return (static_cast<std::uint32_t>(Bytes[Offset]) << 8) | Bytes[Offset + 1];
}

std::uint32_t GetU32(const std::vector<std::uint8_t>& Bytes, std::size_t Offset)
{
	return (GetU16(Bytes, Offset) << 16) | GetU16(Bytes, Offset + 2);
}

// The directory record of a table: its offset field sits at +8, its length at +12.
std::size_t FindRecord(const std::vector<std::uint8_t>& Bytes, const char* Tag)
{
	for (std::size_t Index = 0; Index < GetU16(Bytes, 4); ++Index)
	{
		const std::size_t Record = 12 + 16 * Index;
		// Compares exactly four characters, so Tag must have at least that many.
		if (std::equal(Tag, Tag + 4, Bytes.begin() + static_cast<std::ptrdiff_t>(Record)))
		{
			return Record;
		}
	}
	// 0 means that the tag is absent; it cannot be mistaken for a record, since the first one
	// starts at 12.
	return 0;
}

std::size_t TableOffset(const std::vector<std::uint8_t>& Bytes, const char* Tag)
{
	return GetU32(Bytes, FindRecord(Bytes, Tag) + 8);
}
} // namespace

TEST(UiFontFileTests, DamagedTablesOfARealFontAreRefused)
{
	const std::filesystem::path Roboto = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Medium.ttf";
	if (!std::filesystem::exists(Roboto))
	{
		GTEST_SKIP() << "The Roboto font package is not installed at " << Roboto;
	}
	const std::vector<std::uint8_t> Font = ReadBytes(Roboto);
	struct FCase
	{
		const char* Name;
		// Changes the buffer in place. Each case gets a fresh copy of the font, so damage does not
		// carry over to the next one.
		std::function<void(std::vector<std::uint8_t>&)> Damage;
		const char* Expected;
	};
	// Each case breaks one field and expects the name of the table at fault. At +34 of 'hhea' is
	// the number of long metrics, and at +50 of 'head' the format of the glyph locations, where
	// only 0 and 1 are defined. Cutting 'maxp' to 4 bytes leaves just its version, with no room
	// for the glyph count.
	const FCase Cases[] = {
	    {"no long metrics", [](auto& B) { PutU16(B, TableOffset(B, "hhea") + 34, 0); },
	     "The font file is damaged (its 'hmtx' table is broken)"},
	    {"unknown location format", [](auto& B) { PutU16(B, TableOffset(B, "head") + 50, 2); },
	     "The font file is damaged (its 'head' table is broken)"},
	    {"short maxp", [](auto& B) { PutU32(B, FindRecord(B, "maxp") + 12, 4); },
	     "The font file is damaged (its 'maxp' table is broken)"},
	    {"glyph past the glyph table",
	     [](auto& B)
	     {
		     // Long locations are 4-byte offsets; short ones are 2 bytes and hold half the offset.
		     // The width of an entry and the value to write both depend on this.
		     const bool bLong = GetU16(B, TableOffset(B, "head") + 50) == 1;
		     const std::size_t Loca = TableOffset(B, "loca");
		     // Entry 1 is the end of glyph 0 and the start of glyph 1. The short value 0xFFF0
		     // stands for offset 131040 because it is doubled on reading.
		     bLong ? PutU32(B, Loca + 4, 0x7FFFFFF0u) : PutU16(B, Loca + 2, 0xFFF0);
	     },
	     "The font file is damaged (its 'loca' table is broken)"},
	    {"inverted glyph box",
	     [](auto& B)
	     {
		     // Find the first glyph with an outline and swap its xMin above its xMax.
		     const bool bLong = GetU16(B, TableOffset(B, "head") + 50) == 1;
		     const std::size_t Loca = TableOffset(B, "loca");
		     // There is no upper bound: the search ends at the first glyph with an outline, which
		     // the font must have.
		     for (std::uint32_t Glyph = 0;; ++Glyph)
		     {
			     const std::size_t Start = bLong ? GetU32(B, Loca + 4 * Glyph) : 2 * GetU16(B, Loca + 2 * Glyph);
			     const std::size_t End = bLong ? GetU32(B, Loca + 4 * Glyph + 4) : 2 * GetU16(B, Loca + 2 * Glyph + 2);
			     // Two equal neighbouring locations mean a glyph without an outline, which has no
			     // box to damage.
			     if (End > Start)
			     {
				     // The box follows the 2-byte contour count, so xMin sits at +2. 0x7000 is
				     // 28672, far to the right of the glyph's xMax.
				     PutU16(B, TableOffset(B, "glyf") + Start + 2, 0x7000);
				     return;
			     }
		     }
	     },
	     "The font file is damaged (its 'glyf' table is broken)"},
	};
	for (const FCase& Case : Cases)
	{
		std::vector<std::uint8_t> Damaged = Font;
		Case.Damage(Damaged);
		const TResult<std::shared_ptr<const FUiFontAtlas>> Result = FUiFontAtlas::Create(Damaged, 16);
		EXPECT_EQ(Result.Error, Case.Expected) << Case.Name;
	}
}

TEST(UiUtf8Tests, MalformedSequencesBecomeReplacementCharacters)
{
	// A bad sequence gives one replacement character for each of its bytes, not one for the whole.
	// That covers an overlong form (C0 80), a cut-off sequence (E2 82), a surrogate (ED A0 80) and
	// a value above U+10FFFF (F4 90 80 80). Decoding resumes at the very next byte, so the 'z'
	// after a stray 0x80 is kept.
	const std::pair<std::string, std::u32string> Cases[] = {
	    {"a\xC3\xA9", U"a\u00E9"},
	    {"\xC0\x80", U"\uFFFD\uFFFD"},
	    {"\xE2\x82", U"\uFFFD\uFFFD"},
	    {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
	    {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
	    {"\xF0\x9F\x98\x80", U"\U0001F600"},
	    {"\x80z", U"\uFFFDz"},
	};
	for (const auto& [Bytes, Expected] : Cases)
	{
		const std::vector<char32_t> Decoded = DecodeUtf8(Bytes);
		EXPECT_EQ(std::u32string(Decoded.begin(), Decoded.end()), Expected) << testing::PrintToString(Bytes);
	}
}

TEST_F(UiFontAtlasTest, BakesTheSmallestAtlasThatFits)
{
	EXPECT_EQ(Atlas->GetWidth(), 256u);
	EXPECT_EQ(Atlas->GetHeight(), 256u);
	// One byte for each pixel.
	EXPECT_EQ(Atlas->GetPixels().size(), 256u * 256u);
	EXPECT_EQ(Atlas->GetPixelSize(), 20u);
	EXPECT_GT(Atlas->GetLineHeight(), Atlas->GetAscent());
	// The ascent is a whole number of pixels, so baselines derived from it do not add a fraction
	// of their own.
	EXPECT_EQ(Atlas->GetAscent(), std::round(Atlas->GetAscent()));
	const FUiGlyph* A = Atlas->GetGlyph(U'A');
	EXPECT_TRUE(A->HasPicture());
	EXPECT_GT(A->U1, A->U0);
	EXPECT_LE(A->V1, 1.0f);
	// A space has nothing to draw but still moves the pen, so code that skips glyphs without a
	// picture must still add their advance.
	EXPECT_FALSE(Atlas->GetGlyph(U' ')->HasPicture());
	EXPECT_GT(Advance(U' '), 0.0f);
	const FUiGlyph* Fallback = Atlas->GetGlyph(U'\u0416');
	EXPECT_NE(Fallback, nullptr);
	EXPECT_EQ(Fallback->Advance, Advance(U'?')) << "Cyrillic is not baked: the fallback is '?'";
	EXPECT_EQ(Fallback->U0, Atlas->GetGlyph(U'?')->U0);

	const TResult<std::shared_ptr<const FUiFontAtlas>> Large = FUiFontAtlas::Create(Font, 96);
	ASSERT_TRUE(Large) << Large.Error;
	EXPECT_GT(Large.Value->GetWidth(), 256u);
	const TResult<std::shared_ptr<const FUiFontAtlas>> Tiny = FUiFontAtlas::Create(Font, 4);
	EXPECT_TRUE(Tiny) << Tiny.Error;
}

TEST_F(UiFontAtlasTest, LayoutBreaksLinesAndAligns)
{
	const float LineHeight = Atlas->GetLineHeight();
	const FUiTextLayout Empty = LayoutUiText(*Atlas, "", 0.0f, false, EUiHAlign::Left);
	EXPECT_EQ(Empty.LineCount, 1);
	EXPECT_TRUE(Empty.Glyphs.empty());
	// Empty text still takes up one line in height.
	EXPECT_EQ(Empty.Size, glm::vec2(0.0f, LineHeight));

	const FUiTextLayout TwoLines = LayoutUiText(*Atlas, "a\r\nb", 0.0f, false, EUiHAlign::Left);
	ASSERT_EQ(TwoLines.LineCount, 2);
	ASSERT_EQ(TwoLines.Glyphs.size(), 2u);
	// Glyph positions lie on the baseline, so the second line is one line height plus the ascent
	// down. The carriage return adds neither a glyph nor a line.
	EXPECT_EQ(TwoLines.Glyphs[1].Position, glm::vec2(0.0f, LineHeight + Atlas->GetAscent()));

	const FUiTextLayout Right = LayoutUiText(*Atlas, "ab", 200.0f, false, EUiHAlign::Right);
	// The line start is rounded to a whole pixel after alignment: the box width less the line
	// width.
	EXPECT_EQ(Right.Glyphs[0].Position.x, std::round(200.0f - Advance(U'a') - Advance(U'b')));
	EXPECT_EQ(Right.Size.x, 200.0f);

	const FUiTextLayout Trailing = LayoutUiText(*Atlas, "ab\n", 0.0f, false, EUiHAlign::Left);
	EXPECT_EQ(Trailing.LineCount, 2) << "a text ending in a newline has an empty last line";

	const FUiTextLayout Leading = LayoutUiText(*Atlas, "a\n  b", 0.0f, false, EUiHAlign::Left);
	EXPECT_EQ(Leading.Glyphs.back().Position.x, 2.0f * Advance(U' ')) << "leading spaces stay and shift the line";
}

TEST_F(UiFontAtlasTest, WrappingKeepsWordsThatFitExactly)
{
	const float TwoWords = 2.0f * Advance(U'w') + Advance(U' ') + 2.0f * Advance(U'v');
	const FUiTextLayout Exact = LayoutUiText(*Atlas, "ww vv", TwoWords, true, EUiHAlign::Left);
	EXPECT_EQ(Exact.LineCount, 1) << "the wrap test is strictly greater";

	// The two extra spaces push the text past the width, so it breaks between the words. All three
	// spaces vanish there, leaving only the four letters.
	const FUiTextLayout Wrapped = LayoutUiText(*Atlas, "ww   vv", TwoWords, true, EUiHAlign::Right);
	ASSERT_EQ(Wrapped.LineCount, 2);
	const float FirstLineWidth = 2.0f * Advance(U'w');
	EXPECT_EQ(Wrapped.Glyphs[0].Position.x, std::round(TwoWords - FirstLineWidth))
	    << "trailing spaces at the wrap do not count for alignment";
	EXPECT_EQ(Wrapped.Glyphs.size(), 4u) << "trimmed spaces are not placed";

	// Room for two and a half letters puts two on a line, so five letters break as 2, 2 and 1.
	const float Narrow = Advance(U'm') * 2.5f;
	const FUiTextLayout Broken = LayoutUiText(*Atlas, "mmmmm", Narrow, true, EUiHAlign::Left);
	EXPECT_EQ(Broken.LineCount, 3) << "a long word breaks between code points";

	// Each line has to take at least one code point even when it does not fit, or the layout would
	// never move on.
	const FUiTextLayout Alone = LayoutUiText(*Atlas, "mm", Advance(U'm') * 0.5f, true, EUiHAlign::Left);
	EXPECT_EQ(Alone.LineCount, 2) << "a code point wider than the box stands alone";
}

TEST_F(UiFontAtlasTest, MeasureCountsEveryCodePoint)
{
	EXPECT_EQ(MeasureUiText(*Atlas, "ab"), Advance(U'a') + Advance(U'b'));
	// Unlike a newline in the layout, a tab has no special meaning; it is not baked, so it
	// measures as wide as '?'.
	EXPECT_EQ(MeasureUiText(*Atlas, "a\tb"), Advance(U'a') + Advance(U'?') + Advance(U'b'))
	    << "a tab is an ordinary code point with the fallback glyph";
}
