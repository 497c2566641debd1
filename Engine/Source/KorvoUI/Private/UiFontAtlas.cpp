/*
 * Bakes the characters of a fixed set of code ranges from a font file into one square,
 * single-channel image and records where each glyph lies and how it is placed. The font bytes pass
 * several checks before any glyph is drawn, because the font library trusts the offsets it finds
 * in them. Atlas sizes are then tried in turn until one holds all glyphs, and the packed pixel
 * boxes are turned into texture coordinates and offsets. Lookups on the finished atlas give a
 * fallback glyph for characters it does not hold.
 */
#include "KorvoUI/UiFontAtlas.h"

#include "FontTables.h"
#include "StbTrueTypeBounded.h"

#include <fmt/format.h>
#include <stb_rect_pack.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
// Font files store numbers with the high byte first: the bytes 0x01 0x02 give 258. There is no
// bounds check, so the caller must have made sure that Offset + 1 lies inside the span.
std::uint32_t ReadU16(std::span<const std::uint8_t> Bytes, std::size_t Offset)
{
	return (static_cast<std::uint32_t>(Bytes[Offset]) << 8) | Bytes[Offset + 1];
}

std::uint32_t ReadU32(std::span<const std::uint8_t> Bytes, std::size_t Offset)
{
	return (ReadU16(Bytes, Offset) << 16) | ReadU16(Bytes, Offset + 2);
}

// The array size of 5 admits only four characters plus the terminator. The result has the byte
// order of ReadU32, so "true" becomes 0x74727565 and can be compared directly. Going through
// unsigned char stops characters above 127 from spreading their sign bit.
constexpr std::uint32_t MakeTag(const char (&Text)[5])
{
	return (static_cast<std::uint32_t>(static_cast<unsigned char>(Text[0])) << 24) |
	       (static_cast<std::uint32_t>(static_cast<unsigned char>(Text[1])) << 16) |
	       (static_cast<std::uint32_t>(static_cast<unsigned char>(Text[2])) << 8) |
	       static_cast<std::uint32_t>(static_cast<unsigned char>(Text[3]));
}

std::size_t GetBakedCodePointCount()
{
	std::size_t Count = 0;
	for (const FCodeRange& Range : BakedRanges)
	{
		Count += static_cast<std::size_t>(Range.Count);
	}
	return Count;
}

// Checks the table directory only: its size, that each listed table lies inside the file, and that
// the needed tables are present. The contents of the tables are left to the steps that follow in
// Create.
FStatus CheckFontFile(std::span<const std::uint8_t> Bytes)
{
	if (Bytes.size() < 12)
	{
		return FStatus::Failure("The file is too small to be a TrueType font");
	}
	const std::uint32_t Version = ReadU32(Bytes, 0);
	if (Version != 0x00010000u && Version != MakeTag("true") && Version != MakeTag("OTTO"))
	{
		return FStatus::Failure("The file is not a TrueType or OpenType font (font collections are not supported)");
	}
	const std::uint32_t TableCount = ReadU16(Bytes, 4);
	// Makes the record reads in the loop below stay in bounds. With 10 tables the file must hold
	// at least 12 + 160 = 172 bytes.
	if (TableCount == 0 || TableCount > 64 || Bytes.size() < 12 + 16 * static_cast<std::size_t>(TableCount))
	{
		return FStatus::Failure("The font file has a broken table directory");
	}
	constexpr std::array<std::uint32_t, 8> Wanted = {MakeTag("cmap"), MakeTag("head"), MakeTag("hhea"),
	                                                 MakeTag("hmtx"), MakeTag("maxp"), MakeTag("glyf"),
	                                                 MakeTag("loca"), MakeTag("CFF ")};
	std::array<bool, 8> Found{};
	for (std::uint32_t Index = 0; Index < TableCount; ++Index)
	{
		const std::size_t Record = 12 + 16 * static_cast<std::size_t>(Index);
		const std::uint32_t Tag = ReadU32(Bytes, Record);
		// Kept in 64 bits so the sum below cannot wrap. In 32 bits an offset of 0xFFFFFFFF with a
		// length of 2 would add up to 1 and pass.
		const std::uint64_t Offset = ReadU32(Bytes, Record + 8);
		const std::uint64_t Length = ReadU32(Bytes, Record + 12);
		if (Offset + Length > Bytes.size())
		{
			return FStatus::Failure("The font file is cut off (a table lies outside the file)");
		}
		for (std::size_t Slot = 0; Slot < Wanted.size(); ++Slot)
		{
			Found[Slot] = Found[Slot] || Tag == Wanted[Slot];
		}
	}
	const bool bBasics = Found[0] && Found[1] && Found[2] && Found[3] && Found[4];
	// Either kind of outline will do: glyf together with loca, or CFF alone. The slots follow the
	// order of Wanted, so the two must change together.
	const bool bOutlines = (Found[5] && Found[6]) || Found[7];
	if (!bBasics || !bOutlines)
	{
		return FStatus::Failure(
		    "The font file lacks tables that text needs (cmap, head, hhea, hmtx, maxp and outlines)");
	}
	return FStatus::Success();
}
} // namespace

// Never returns null. The pointer refers into the atlas and is valid only as long as the atlas
// lives.
const FUiGlyph* FUiFontAtlas::GetGlyph(char32_t CodePoint) const
{
	const auto Found = Glyphs.find(CodePoint);
	return Found == Glyphs.end() ? &Fallback : &Found->second;
}

// The cheap checks run before the library opens the font, and the steps after that rely on them.
// The atlas is handed out as const, so it can be shared without changing under its users.
TResult<std::shared_ptr<const FUiFontAtlas>> FUiFontAtlas::Create(std::span<const std::uint8_t> FontBytes, int Size)
{
	using FResult = TResult<std::shared_ptr<const FUiFontAtlas>>;
	if (Size < MinUiFontPixelSize || Size > MaxUiFontPixelSize)
	{
		return FResult::Failure(
		    fmt::format("A font size must be from {} to {} pixels", MinUiFontPixelSize, MaxUiFontPixelSize));
	}
	if (FStatus Checked = CheckFontFile(FontBytes); !Checked)
	{
		return FResult::Failure(Checked.Error);
	}
	if (FStatus Checked = CheckFontTables(FontBytes); !Checked)
	{
		return FResult::Failure(Checked.Error);
	}
	const unsigned char* Data = FontBytes.data();
	stbtt_fontinfo Font;
	if (!InitFontWithinBounds(Font, Data, FontBytes.size()))
	{
		return FResult::Failure("The font file is not a TrueType font that can be read");
	}
	// Metrics are looked up by whatever glyph the character map names: it must exist.
	for (const FCodeRange& Range : BakedRanges)
	{
		for (int Offset = 0; Offset < Range.Count; ++Offset)
		{
			// A large format-12 start glyph wraps to a negative index, which would read before the table.
			const int Glyph = stbtt_FindGlyphIndex(&Font, static_cast<int>(Range.First) + Offset);
			// Glyph 0 passes, as it is what the library returns for a character the font lacks;
			// such characters are sorted out when the glyph table is filled.
			if (Glyph < 0 || Glyph >= Font.numGlyphs)
			{
				return FResult::Failure("The font file is damaged (its 'cmap' table is broken)");
			}
		}
	}
	int FontAscent = 0;
	int FontDescent = 0;
	int LineGap = 0;
	stbtt_GetFontVMetrics(&Font, &FontAscent, &FontDescent, &LineGap);
	// The scale divides by this height; zero or negative would flip or blow up every glyph box.
	if (FontAscent - FontDescent <= 0)
	{
		return FResult::Failure("The font file is damaged (its 'hhea' table is broken)");
	}
	// Turns font units into pixels so that the distance from ascent to descent becomes Size.
	const float Scale = stbtt_ScaleForPixelHeight(&Font, static_cast<float>(Size));

	constexpr std::size_t RangeCount = std::size(BakedRanges);
	std::array<std::vector<stbtt_packedchar>, RangeCount> Packed;
	std::array<stbtt_pack_range, RangeCount> Ranges{};
	for (std::size_t Index = 0; Index < RangeCount; ++Index)
	{
		Packed[Index].resize(static_cast<std::size_t>(BakedRanges[Index].Count));
		Ranges[Index].font_size = static_cast<float>(Size);
		Ranges[Index].first_unicode_codepoint_in_range = static_cast<int>(BakedRanges[Index].First);
		Ranges[Index].num_chars = BakedRanges[Index].Count;
		// The range keeps a raw pointer into the vector, so no vector in Packed may be resized
		// from here on. The packer writes its results through it.
		Ranges[Index].chardata_for_range = Packed[Index].data();
	}

	// Holds one rectangle for each baked character, with the ranges one after another in a single
	// array.
	std::vector<stbrp_rect> Rects(GetBakedCodePointCount());
	std::shared_ptr<FUiFontAtlas> Atlas(new FUiFontAtlas());
	bool bFitted = false;
	for (const std::uint32_t Side : AtlasSizes)
	{
		// Clears the image as well as resizing it, so glyphs drawn in a smaller attempt that
		// failed leave no marks.
		Atlas->Pixels.assign(static_cast<std::size_t>(Side) * Side, 0);
		stbtt_pack_context Context;
		const int Side32 = static_cast<int>(Side);
		// The row stride equals the width, and one pixel of padding keeps neighbouring glyphs
		// apart.
		if (!stbtt_PackBegin(&Context, Atlas->Pixels.data(), Side32, Side32, Side32, 1, nullptr))
		{
			return FResult::Failure("The font atlas could not be created");
		}
		// The packer's one-call form re-opens the font with the library's unbounded init, so the
		// three steps run here over the font opened above, and every glyph rectangle is checked
		// before the packer (which cannot take a negative size) sees it.
		for (std::vector<stbtt_packedchar>& Chars : Packed)
		{
			// Drops the positions of an earlier attempt, which belong to another atlas size.
			std::fill(Chars.begin(), Chars.end(), stbtt_packedchar{});
		}
		const int Gathered =
		    stbtt_PackFontRangesGatherRects(&Context, &Font, Ranges.data(), static_cast<int>(RangeCount), Rects.data());
		const bool bSaneRects = std::all_of(Rects.begin(), Rects.begin() + Gathered,
		                                    [](const stbrp_rect& Rect) { return Rect.w >= 0 && Rect.h >= 0; });
		if (!bSaneRects)
		{
			// Frees the packer's working memory; each way out after a successful PackBegin has to
			// pass through PackEnd.
			stbtt_PackEnd(&Context);
			return FResult::Failure("The font file is damaged (a glyph has a broken outline)");
		}
		stbtt_PackFontRangesPackRects(&Context, Rects.data(), Gathered);
		// One range per call: the renderer copies an earlier missing glyph by its index within
		// the current range, so a missing glyph from another range would be read out of bounds.
		bool AllFitted = true;
		std::size_t FirstRect = 0;
		for (stbtt_pack_range& Range : Ranges)
		{
			const bool bRangeFitted =
			    stbtt_PackFontRangesRenderIntoRects(&Context, &Font, &Range, 1, Rects.data() + FirstRect) != 0;
			AllFitted = AllFitted && bRangeFitted;
			// Moves to the first rectangle of the next range. With ranges of 95 and 96 characters,
			// the second starts at 95 and a third would start at 191.
			FirstRect += static_cast<std::size_t>(Range.num_chars);
		}
		stbtt_PackEnd(&Context);
		if (AllFitted)
		{
			Atlas->Width = Side;
			Atlas->Height = Side;
			bFitted = true;
			break;
		}
	}
	if (!bFitted)
	{
		return FResult::Failure(fmt::format("The font does not fit an atlas at {} pixels", Size));
	}

	Atlas->PixelSize = static_cast<std::uint32_t>(Size);
	Atlas->Ascent = std::round(static_cast<float>(FontAscent) * Scale);
	// The descent is normally negative, so subtracting it adds to the height. With ascent 1900,
	// descent -500, gap 0 and size 24 the scale is 24 / 2400 = 0.01, which gives an ascent of 19
	// and a line height of 24 pixels.
	Atlas->LineHeight = std::round(static_cast<float>(FontAscent - FontDescent + LineGap) * Scale);
	const float InverseWidth = 1.0f / static_cast<float>(Atlas->Width);
	const float InverseHeight = 1.0f / static_cast<float>(Atlas->Height);
	for (std::size_t RangeIndex = 0; RangeIndex < RangeCount; ++RangeIndex)
	{
		for (int Offset = 0; Offset < BakedRanges[RangeIndex].Count; ++Offset)
		{
			const char32_t CodePoint = BakedRanges[RangeIndex].First + static_cast<char32_t>(Offset);
			// The two spaces are entered even when the font has no glyph for them. Otherwise a
			// lookup would return the fallback and could draw a question mark between words.
			const bool bAlwaysEntered = CodePoint == U' ' || CodePoint == U'\u00A0';
			// Characters the font lacks stay out of the map, which is how GetGlyph comes to answer
			// them with the fallback.
			if (!bAlwaysEntered && stbtt_FindGlyphIndex(&Font, static_cast<int>(CodePoint)) == 0)
			{
				continue;
			}
			const stbtt_packedchar& Char = Packed[RangeIndex][static_cast<std::size_t>(Offset)];
			FUiGlyph Glyph;
			Glyph.Advance = Char.xadvance;
			Glyph.X0 = Char.xoff;
			Glyph.Y0 = Char.yoff;
			Glyph.X1 = Char.xoff2;
			Glyph.Y1 = Char.yoff2;
			// Pixel positions become fractions of the atlas: x0 = 128 in an atlas 512 wide gives
			// 0.25.
			Glyph.U0 = static_cast<float>(Char.x0) * InverseWidth;
			Glyph.V0 = static_cast<float>(Char.y0) * InverseHeight;
			Glyph.U1 = static_cast<float>(Char.x1) * InverseWidth;
			Glyph.V1 = static_cast<float>(Char.y1) * InverseHeight;
			// A glyph without pixels, such as a space, gets a box of no size but keeps its
			// advance, so it moves the pen and draws nothing.
			if (Char.x1 <= Char.x0 || Char.y1 <= Char.y0)
			{
				Glyph.X1 = Glyph.X0;
				Glyph.Y1 = Glyph.Y0;
			}
			Atlas->Glyphs.emplace(CodePoint, Glyph);
		}
	}
	const auto Question = Atlas->Glyphs.find(U'?');
	if (Question != Atlas->Glyphs.end())
	{
		Atlas->Fallback = Question->second;
	}
	else
	{
		// Without a question mark the fallback is a blank half the font size wide, 12 pixels at
		// size 24, so unknown characters still take up room.
		Atlas->Fallback.Advance = static_cast<float>(Size) * 0.5f;
	}
	return FResult::Success(std::move(Atlas));
}
