/*
 * Checks the tables of a font file before the rasteriser reads them, and reports the first broken
 * one by its tag. CheckFontTables finds the tables, compares their lengths with the counts they
 * declare, then checks the character map and walks the glyph outlines. While walking, it collects
 * which glyphs each composite refers to, and a final pass over that graph limits nesting. Reads go
 * through a bounded reader whose failures stick, so code can read several fields first and test
 * the flag once afterwards.
 */
#include "FontTables.h"

#include <fmt/format.h>

#include <optional>
#include <string_view>
#include <vector>

namespace
{
// A byte range as the font's table directory gives it; Offset counts from the start of the file.
struct FTable
{
	std::size_t Offset = 0;
	std::size_t Length = 0;
};

// Big-endian reads that report whether they stayed inside [Begin, End).
class FBoundedReader
{
public:
	FBoundedReader(std::span<const std::uint8_t> InBytes, std::size_t InBegin, std::size_t InEnd)
	    : Bytes(InBytes), Begin(InBegin), End(InEnd)
	{
	}

	// Compares by subtraction so that a huge Count cannot wrap around. With Begin 0 and End 10,
	// offset 8 has room for 2 bytes but not 3, and offset 10 has room for 0. Asking does not clear
	// bOk; only a failed read does.
	bool Has(std::size_t Offset, std::size_t Count) const
	{
		return Offset >= Begin && Offset <= End && Count <= End - Offset;
	}
	// A read outside the range gives 0 and clears bOk for good. Callers must test bOk before
	// trusting a result, since 0 is also a valid value.
	std::uint32_t U8(std::size_t Offset) const { return Has(Offset, 1) ? Bytes[Offset] : (bOk = false, 0u); }
	std::uint32_t U16(std::size_t Offset) const
	{
		return Has(Offset, 2) ? (static_cast<std::uint32_t>(Bytes[Offset]) << 8) | Bytes[Offset + 1]
		                      : (bOk = false, 0u);
	}
	std::uint32_t U32(std::size_t Offset) const { return (U16(Offset) << 16) | U16(Offset + 2); }
	// The cast to 16 bits restores the sign: 0xFFFF becomes -1, which as a contour count marks a
	// composite glyph.
	std::int32_t S16(std::size_t Offset) const { return static_cast<std::int16_t>(U16(Offset)); }

	std::span<const std::uint8_t> Bytes;
	std::size_t Begin;
	std::size_t End;
	// Mutable because the read methods are const but still have to record a failure.
	mutable bool bOk = true;
};

std::optional<FTable> FindTable(std::span<const std::uint8_t> Bytes, std::string_view Tag)
{
	const FBoundedReader Reader(Bytes, 0, Bytes.size());
	const std::uint32_t Count = Reader.U16(4);
	for (std::uint32_t Index = 0; Index < Count; ++Index)
	{
		// The directory has a 12-byte header and 16-byte records, so record 2 starts at byte 44.
		// In a record the tag comes first, the offset at byte 8 and the length at byte 12.
		const std::size_t Record = 12 + 16 * static_cast<std::size_t>(Index);
		if (std::string_view(reinterpret_cast<const char*>(Bytes.data() + Record), 4) == Tag)
		{
			return FTable{Reader.U32(Record + 8), Reader.U32(Record + 12)};
		}
	}
	return std::nullopt;
}

FStatus Broken(std::string_view Tag)
{
	return FStatus::Failure(fmt::format("The font file is damaged (its '{}' table is broken)", Tag));
}

// The subtable the rasteriser will use: the last Unicode or Microsoft Unicode record wins.
bool CheckCharacterMap(std::span<const std::uint8_t> Bytes, const FTable& Cmap)
{
	const FBoundedReader Table(Bytes, Cmap.Offset, Cmap.Offset + Cmap.Length);
	const std::uint32_t Records = Table.U16(Cmap.Offset + 2);
	if (!Table.Has(Cmap.Offset + 4, 8 * static_cast<std::size_t>(Records)))
	{
		return false;
	}
	std::optional<std::size_t> Chosen;
	for (std::uint32_t Index = 0; Index < Records; ++Index)
	{
		const std::size_t Record = Cmap.Offset + 4 + 8 * static_cast<std::size_t>(Index);
		const std::uint32_t Platform = Table.U16(Record);
		const std::uint32_t Encoding = Table.U16(Record + 2);
		if (Platform == 0 || (Platform == 3 && (Encoding == 1 || Encoding == 10)))
		{
			// No break here: a later matching record must replace an earlier one, because the
			// choice has to agree with the rasteriser's.
			Chosen = Cmap.Offset + Table.U32(Record + 4);
		}
	}
	if (!Chosen)
	{
		return true; // The rasteriser refuses such a font by itself.
	}
	const std::size_t Sub = *Chosen;
	// An unreadable format comes back as 0 and lands in case 0, where the cleared bOk refuses it.
	switch (Table.U16(Sub))
	{
	case 0:
	{
		const std::uint32_t Length = Table.U16(Sub + 2);
		return Table.bOk && Length >= 6 && Table.Has(Sub, Length);
	}
	case 6:
		// bOk is tested last because the count read inside the Has call may itself clear it.
		return Table.Has(Sub, 10 + 2 * static_cast<std::size_t>(Table.U16(Sub + 8))) && Table.bOk;
	case 4:
	{
		const std::uint32_t SegmentCount = Table.U16(Sub + 6) >> 1;
		const std::uint32_t SearchRange = Table.U16(Sub + 8) >> 1;
		const std::uint32_t EntrySelector = Table.U16(Sub + 10);
		const std::uint32_t RangeShift = Table.U16(Sub + 12) >> 1;
		// 14 header bytes, four arrays of two bytes per segment and 2 bytes of padding give 16 + 8
		// * SegmentCount. Once this holds, the array reads in the loop below stay inside the
		// table.
		if (!Table.bOk || SegmentCount == 0 || !Table.Has(Sub, 16 + 8 * static_cast<std::size_t>(SegmentCount)))
		{
			return false;
		}
		// The binary search trusts these three numbers; only the canonical ones keep it inside.
		std::uint32_t Power = 1;
		std::uint32_t Log = 0;
		// Finds the largest power of two not above SegmentCount. For 5 segments Power is 4 and Log
		// is 2, so the halved search range must be 4, the selector 2 and the halved shift 1.
		while (Power * 2 <= SegmentCount)
		{
			Power *= 2;
			++Log;
		}
		if (SearchRange != Power || EntrySelector != Log || RangeShift != SegmentCount - Power)
		{
			return false;
		}
		const std::size_t Starts = Sub + 16 + 2 * static_cast<std::size_t>(SegmentCount);
		const std::size_t RangeOffsets = Sub + 16 + 6 * static_cast<std::size_t>(SegmentCount);
		for (std::uint32_t Segment = 0; Segment < SegmentCount; ++Segment)
		{
			const std::uint32_t End = Table.U16(Sub + 14 + 2 * static_cast<std::size_t>(Segment));
			const std::uint32_t Start = Table.U16(Starts + 2 * static_cast<std::size_t>(Segment));
			const std::size_t Slot = RangeOffsets + 2 * static_cast<std::size_t>(Segment);
			const std::uint32_t RangeOffset = Table.U16(Slot);
			// A range offset counts from its own slot, not from the start of the subtable. For
			// codes 65 to 90 the 26 glyph entries need 52 bytes from there. Zero means that no
			// glyph array is used.
			if (RangeOffset != 0 && Start <= End &&
			    !Table.Has(Slot + RangeOffset, 2 * (static_cast<std::size_t>(End - Start) + 1)))
			{
				return false;
			}
		}
		return Table.bOk;
	}
	case 12:
	case 13:
		return Table.Has(Sub, 16 + 12 * static_cast<std::size_t>(Table.U32(Sub + 12))) && Table.bOk;
	default:
		return Table.bOk;
	}
}

// Walks one glyph outline exactly as the rasteriser will, inside [Begin, End).
bool CheckGlyph(const FBoundedReader& Glyf, std::size_t Begin, std::size_t End, std::uint32_t GlyphCount,
                std::vector<std::uint32_t>& OutComponents)
{
	const FBoundedReader Glyph(Glyf.Bytes, Begin, End);
	const std::int32_t Contours = Glyph.S16(Begin);
	// An inverted box gives the packer a negative width, which it cannot handle.
	if (!Glyph.Has(Begin, 10) || Glyph.S16(Begin + 2) > Glyph.S16(Begin + 6) ||
	    Glyph.S16(Begin + 4) > Glyph.S16(Begin + 8))
	{
		return false;
	}
	if (Contours > 0)
	{
		std::size_t Cursor = Begin + 10;
		std::int64_t Previous = -1;
		for (std::int32_t Contour = 0; Contour < Contours; ++Contour)
		{
			const std::int64_t EndPoint = Glyph.U16(Cursor);
			// End points must rise strictly, starting from -1, so no contour is empty and the last
			// end point gives the point count.
			if (EndPoint <= Previous)
			{
				return false;
			}
			Previous = EndPoint;
			Cursor += 2;
		}
		const std::size_t Points = static_cast<std::size_t>(Previous) + 1;
		// Skips the instruction length and the instructions themselves.
		Cursor += 2 + Glyph.U16(Cursor);
		std::vector<std::uint8_t> Flags(Points);
		std::uint32_t Repeat = 0;
		std::uint8_t Flag = 0;
		for (std::size_t Point = 0; Point < Points; ++Point)
		{
			if (Repeat == 0)
			{
				Flag = static_cast<std::uint8_t>(Glyph.U8(Cursor++));
				// Bit 8 says that a count byte follows, and the same flag then serves that many
				// further points. A count of 3 covers 4 points in all.
				if (Flag & 8)
				{
					Repeat = Glyph.U8(Cursor++);
				}
			}
			else
			{
				--Repeat;
			}
			Flags[Point] = Flag;
		}
		// The rasteriser looks one point ahead when a contour starts off the curve; a last contour
		// of one off-curve point would make it read past its point list.
		const std::size_t LastContourStart =
		    Contours > 1
		        ? static_cast<std::size_t>(Glyph.U16(Begin + 10 + 2 * static_cast<std::size_t>(Contours - 2))) + 1
		        : 0;
		// End points 3 and 4 give 5 points and a last contour that starts at 4, so it holds one
		// point; it is refused if that point's on-curve bit is clear.
		if (LastContourStart == Points - 1 && !(Flags[Points - 1] & 1))
		{
			return false;
		}
		for (const std::uint8_t PointFlag : Flags)
		{
			// An x coordinate takes 1 byte if bit 2 is set; otherwise none if bit 16 is set, and 2
			// if not. The y coordinates follow as a separate run with bits 4 and 32.
			Cursor += (PointFlag & 2) ? 1 : ((PointFlag & 16) ? 0 : 2);
		}
		for (const std::uint8_t PointFlag : Flags)
		{
			Cursor += (PointFlag & 4) ? 1 : ((PointFlag & 32) ? 0 : 2);
		}
		return Glyph.bOk && Cursor <= End;
	}
	if (Contours < 0)
	{
		std::size_t Cursor = Begin + 10;
		for (;;)
		{
			const std::uint32_t ComponentFlags = Glyph.U16(Cursor);
			const std::uint32_t Component = Glyph.U16(Cursor + 2);
			if (!Glyph.bOk || Component >= GlyphCount)
			{
				return false;
			}
			// The index has been checked against GlyphCount, which CheckCompositeDepth relies on
			// when it uses it as an array index.
			OutComponents.push_back(Component);
			Cursor += 4 + ((ComponentFlags & 1) ? 4 : 2);
			// A component takes 4 bytes, then its arguments and an optional scale. Flags 0x29 mean
			// word arguments, one scale value and more to come: 4 + 4 + 2 = 10 bytes.
			Cursor += (ComponentFlags & 8) ? 2 : ((ComponentFlags & 0x40) ? 4 : ((ComponentFlags & 0x80) ? 8 : 0));
			if (!Glyph.Has(Begin, Cursor - Begin))
			{
				return false;
			}
			if (!(ComponentFlags & 0x20))
			{
				return true;
			}
		}
	}
	return true;
}

// Composite glyphs recurse in the rasteriser: refuse cycles and deep nesting.
bool CheckCompositeDepth(const std::vector<std::vector<std::uint32_t>>& Components)
{
	constexpr int MaxDepth = 8;
	// -1 means not visited, -2 on the stack, and 0 or more the finished nesting depth. Finished
	// glyphs are not walked again.
	std::vector<int> Depth(Components.size(), -1);
	std::vector<std::pair<std::uint32_t, std::size_t>> Stack;
	for (std::uint32_t Root = 0; Root < Components.size(); ++Root)
	{
		if (Depth[Root] >= 0)
		{
			continue;
		}
		Stack.assign(1, {Root, 0});
		Depth[Root] = -2; // on the stack
		while (!Stack.empty())
		{
			auto& [Glyph, Next] = Stack.back();
			if (Next < Components[Glyph].size())
			{
				const std::uint32_t Child = Components[Glyph][Next++];
				// Meeting a child that is still on the stack means a cycle. The size test stops a
				// chain early: a ninth glyph on the stack may not have components.
				if (Depth[Child] == -2 || Stack.size() > MaxDepth)
				{
					return false;
				}
				if (Depth[Child] == -1)
				{
					Depth[Child] = -2;
					// The push may move the stack's storage and invalidate Glyph and Next, so
					// nothing below may use them before the loop binds them again.
					Stack.push_back({Child, 0});
				}
				continue;
			}
			int Deepest = 0;
			for (const std::uint32_t Child : Components[Glyph])
			{
				Deepest = std::max(Deepest, Depth[Child] + 1);
			}
			// Catches depth that the stack size does not show, as when a child finished earlier
			// with depth 8 and this glyph would become 9.
			if (Deepest > MaxDepth)
			{
				return false;
			}
			// Must come before the pop, because Glyph refers into the stack entry being removed.
			Depth[Glyph] = Deepest;
			Stack.pop_back();
		}
	}
	return true;
}
} // namespace

// The order matters: the lengths of head, hhea and maxp are checked before their fields are read,
// and the glyph count feeds the later checks.
FStatus CheckFontTables(std::span<const std::uint8_t> Bytes)
{
	const std::optional<FTable> Head = FindTable(Bytes, "head");
	const std::optional<FTable> Hhea = FindTable(Bytes, "hhea");
	const std::optional<FTable> Maxp = FindTable(Bytes, "maxp");
	const std::optional<FTable> Hmtx = FindTable(Bytes, "hmtx");
	const std::optional<FTable> Cmap = FindTable(Bytes, "cmap");
	const FBoundedReader File(Bytes, 0, Bytes.size());
	if (Head->Length < 54 || File.U16(Head->Offset + 50) > 1)
	{
		return Broken("head");
	}
	if (Hhea->Length < 36)
	{
		return Broken("hhea");
	}
	if (Maxp->Length < 6)
	{
		return Broken("maxp");
	}
	const std::uint32_t GlyphCount = File.U16(Maxp->Offset + 4);
	const std::uint32_t LongMetrics = File.U16(Hhea->Offset + 34);
	// Glyphs beyond the long metrics store 2 bytes instead of 4. Five glyphs with three long
	// metrics need 12 + 4 = 16 bytes.
	const std::size_t ShortMetrics = GlyphCount > LongMetrics ? GlyphCount - LongMetrics : 0;
	if (LongMetrics == 0 || Hmtx->Length < 4 * static_cast<std::size_t>(LongMetrics) + 2 * ShortMetrics)
	{
		return Broken("hmtx");
	}
	if (!CheckCharacterMap(Bytes, *Cmap))
	{
		return Broken("cmap");
	}

	const std::optional<FTable> Glyf = FindTable(Bytes, "glyf");
	const std::optional<FTable> Loca = FindTable(Bytes, "loca");
	if (!Glyf || !Loca)
	{
		return FStatus::Success(); // CFF outlines: read through a bounded buffer instead.
	}
	const bool bLongOffsets = File.U16(Head->Offset + 50) == 1;
	const std::size_t EntrySize = bLongOffsets ? 4 : 2;
	// One entry more than there are glyphs, because a glyph ends where the next one starts.
	if (Loca->Length < EntrySize * (static_cast<std::size_t>(GlyphCount) + 1))
	{
		return Broken("loca");
	}
	const auto LocationOf = [&](std::uint32_t Glyph) -> std::size_t
	{
		const std::size_t Entry = Loca->Offset + EntrySize * Glyph;
		// Short entries store half the byte offset, so a stored 10 means byte 20.
		return bLongOffsets ? File.U32(Entry) : 2 * static_cast<std::size_t>(File.U16(Entry));
	};
	const FBoundedReader GlyfReader(Bytes, Glyf->Offset, Glyf->Offset + Glyf->Length);
	std::vector<std::vector<std::uint32_t>> Components(GlyphCount);
	for (std::uint32_t Glyph = 0; Glyph < GlyphCount; ++Glyph)
	{
		const std::size_t Start = LocationOf(Glyph);
		const std::size_t End = LocationOf(Glyph + 1);
		if (Start > End || End > Glyf->Length)
		{
			return Broken("loca");
		}
		// Equal offsets mean a glyph without an outline, such as a space, and there is nothing to
		// walk.
		if (Start < End &&
		    !CheckGlyph(GlyfReader, Glyf->Offset + Start, Glyf->Offset + End, GlyphCount, Components[Glyph]))
		{
			return Broken("glyf");
		}
	}
	// Runs after the loop because nesting can be judged only when the components of all glyphs are
	// known.
	if (!CheckCompositeDepth(Components))
	{
		return Broken("glyf");
	}
	return FStatus::Success();
}
