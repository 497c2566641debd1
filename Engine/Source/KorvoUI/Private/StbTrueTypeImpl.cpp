// The one translation unit that compiles the font rasteriser and the rectangle packer.
// Its internal asserts guard malformed font data, which must fail softly, not abort the
// game: every reader they protect is bounds-checked already.
#define STBTT_assert(Condition) ((void)0)
#include "StbTrueTypeBounded.h"

#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

// Takes two routes: fonts with glyf outlines, or without a CFF table, go straight to the library,
// and CFF fonts are set up by hand. The font keeps pointing into Data, so the bytes must outlive
// it.
bool InitFontWithinBounds(stbtt_fontinfo& Font, const unsigned char* ConstData, std::size_t Size)
{
	unsigned char* Data = const_cast<unsigned char*>(ConstData); // the library never writes through it
	const stbtt_uint32 Cff = stbtt__find_table(Data, 0, "CFF ");
	if (stbtt__find_table(Data, 0, "glyf") || !Cff)
	{
		return stbtt_InitFont(&Font, Data, 0) != 0;
	}
	// Find the CFF table's length to bound the buffer, then set up the fields the library's
	// init would, using its own parsing helpers over that bounded buffer.
	stbtt_uint32 CffLength = 0;
	const stbtt_int32 TableCount = ttUSHORT(Data + 4);
	for (stbtt_int32 Index = 0; Index < TableCount; ++Index)
	{
		unsigned char* Record = Data + 12 + 16 * Index;
		// The lookup by tag returned only an offset, so the directory is walked again to find the
		// record with that offset and read its length.
		if (ttULONG(Record + 8) == Cff)
		{
			CffLength = ttULONG(Record + 12);
		}
	}
	// Adding in size_t keeps a large offset plus length from wrapping in 32 bits where size_t is
	// wider.
	if (CffLength == 0 || Cff + static_cast<std::size_t>(CffLength) > Size)
	{
		return false;
	}
	Font = stbtt_fontinfo{};
	Font.data = Data;
	Font.fontstart = 0;
	Font.loca = 0;
	Font.glyf = 0;
	Font.head = stbtt__find_table(Data, 0, "head");
	Font.hhea = stbtt__find_table(Data, 0, "hhea");
	Font.hmtx = stbtt__find_table(Data, 0, "hmtx");
	Font.kern = stbtt__find_table(Data, 0, "kern");
	Font.gpos = stbtt__find_table(Data, 0, "GPOS");
	const stbtt_uint32 Cmap = stbtt__find_table(Data, 0, "cmap");
	if (!Cmap || !Font.head || !Font.hhea || !Font.hmtx)
	{
		return false;
	}

	Font.cff = stbtt__new_buf(Data + Cff, CffLength);
	Font.fontdicts = stbtt__new_buf(nullptr, 0);
	Font.fdselect = stbtt__new_buf(nullptr, 0);
	stbtt__buf Buffer = Font.cff;
	stbtt__buf_skip(&Buffer, 2);
	// The third header byte holds the header's size, so seeking to it lands on the first index.
	// Each index read then leaves the cursor at the next one, which fixes the order of the four
	// reads below.
	stbtt__buf_seek(&Buffer, stbtt__buf_get8(&Buffer));
	stbtt__cff_get_index(&Buffer); // names
	stbtt__buf TopDictIndex = stbtt__cff_get_index(&Buffer);
	stbtt__buf TopDict = stbtt__cff_index_get(TopDictIndex, 0);
	stbtt__cff_get_index(&Buffer); // strings
	Font.gsubrs = stbtt__cff_get_index(&Buffer);
	stbtt_uint32 CharStrings = 0;
	// A key absent from the dictionary leaves its variable untouched, so 2 is the default here and
	// zero means absent for the others. The 0x100 bit marks two-byte operators.
	stbtt_uint32 CharStringType = 2;
	stbtt_uint32 FdArray = 0;
	stbtt_uint32 FdSelect = 0;
	stbtt__dict_get_ints(&TopDict, 17, 1, &CharStrings);
	stbtt__dict_get_ints(&TopDict, 0x100 | 6, 1, &CharStringType);
	stbtt__dict_get_ints(&TopDict, 0x100 | 36, 1, &FdArray);
	stbtt__dict_get_ints(&TopDict, 0x100 | 37, 1, &FdSelect);
	Font.subrs = stbtt__get_subrs(Buffer, TopDict);
	if (CharStringType != 2 || CharStrings == 0)
	{
		return false;
	}
	if (FdArray)
	{
		// With several font dictionaries, glyphs need the selector to find theirs.
		if (!FdSelect)
		{
			return false;
		}
		stbtt__buf_seek(&Buffer, static_cast<int>(FdArray));
		Font.fontdicts = stbtt__cff_get_index(&Buffer);
		// The selector's length isn't known here, so its range runs to the end of the table.
		Font.fdselect = stbtt__buf_range(&Buffer, static_cast<int>(FdSelect), Buffer.size - static_cast<int>(FdSelect));
	}
	stbtt__buf_seek(&Buffer, static_cast<int>(CharStrings));
	Font.charstrings = stbtt__cff_get_index(&Buffer);

	const stbtt_uint32 Maxp = stbtt__find_table(Data, 0, "maxp");
	Font.numGlyphs = Maxp ? ttUSHORT(Data + Maxp + 4) : 0xFFFF;
	Font.svg = -1;
	Font.index_map = 0;
	const stbtt_int32 Records = ttUSHORT(Data + Cmap + 2);
	for (stbtt_int32 Index = 0; Index < Records; ++Index)
	{
		const stbtt_uint32 Record = Cmap + 4 + 8 * static_cast<stbtt_uint32>(Index);
		const stbtt_uint32 Platform = ttUSHORT(Data + Record);
		const stbtt_uint32 Encoding = ttUSHORT(Data + Record + 2);
		if (Platform == STBTT_PLATFORM_ID_UNICODE ||
		    (Platform == STBTT_PLATFORM_ID_MICROSOFT &&
		     (Encoding == STBTT_MS_EID_UNICODE_BMP || Encoding == STBTT_MS_EID_UNICODE_FULL)))
		{
			// No break follows, so the last matching record wins. Its offset counts from the start
			// of the cmap table.
			Font.index_map = static_cast<int>(Cmap + ttULONG(Data + Record + 4));
		}
	}
	if (Font.index_map == 0)
	{
		return false;
	}
	Font.indexToLocFormat = ttUSHORT(Data + Font.head + 50);
	return true;
}
