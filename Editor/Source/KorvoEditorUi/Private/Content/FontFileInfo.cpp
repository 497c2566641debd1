/*
 * Reads a font's family and style names from its name table without loading the rest of the file.
 * ReadFontFileInfo works down from the file header to the table directory to the name table, each
 * step telling it where to read next, and FindName then picks the best record out of the table in
 * memory. Counts and lengths taken from the file are held against fixed limits before they size a
 * buffer.
 */
#include "KorvoEditorUi/Content/FontFileInfo.h"

#include "KorvoCore/FileRead.h"

#include <cstdint>
#include <span>
#include <system_error>
#include <vector>

namespace
{
constexpr std::uint64_t MaxFontBytes = 33'554'432;
constexpr std::uint32_t MaxNameTableBytes = 1'048'576;
constexpr std::uint32_t MaxTables = 256;

// Font files store numbers with the high byte first, so the bytes 0x01 0x02 give 258 whatever the
// byte order of the machine.
std::uint16_t ReadU16(const std::uint8_t* Bytes)
{
	return static_cast<std::uint16_t>((Bytes[0] << 8) | Bytes[1]);
}

std::uint32_t ReadU32(const std::uint8_t* Bytes)
{
	// The casts come before the shifts because a byte promotes to a signed int, and shifting 0x80
	// or more by 24 would reach its sign bit.
	return (static_cast<std::uint32_t>(Bytes[0]) << 24) | (static_cast<std::uint32_t>(Bytes[1]) << 16) |
	       (static_cast<std::uint32_t>(Bytes[2]) << 8) | Bytes[3];
}

bool ReadBytes(FReadableFile& Stream, std::uint64_t Offset, std::uint8_t* Destination, std::size_t Count)
{
	return Stream.ReadAt(Offset, Destination, Count);
}

// The lead byte tells the length and each following byte carries six bits: 0xE9 gives 0xC0 | 3 and
// 0x80 | 0x29, the bytes C3 A9.
void AppendUtf8(std::string& Text, std::uint32_t CodePoint)
{
	if (CodePoint < 0x80)
	{
		Text += static_cast<char>(CodePoint);
	}
	else if (CodePoint < 0x800)
	{
		Text += static_cast<char>(0xC0 | (CodePoint >> 6));
		Text += static_cast<char>(0x80 | (CodePoint & 0x3F));
	}
	else if (CodePoint < 0x10000)
	{
		Text += static_cast<char>(0xE0 | (CodePoint >> 12));
		Text += static_cast<char>(0x80 | ((CodePoint >> 6) & 0x3F));
		Text += static_cast<char>(0x80 | (CodePoint & 0x3F));
	}
	else
	{
		Text += static_cast<char>(0xF0 | (CodePoint >> 18));
		Text += static_cast<char>(0x80 | ((CodePoint >> 12) & 0x3F));
		Text += static_cast<char>(0x80 | ((CodePoint >> 6) & 0x3F));
		Text += static_cast<char>(0x80 | (CodePoint & 0x3F));
	}
}

std::string Utf16BeToUtf8(const std::uint8_t* Bytes, std::size_t Length)
{
	std::string Text;
	// An odd last byte is dropped by the division.
	const std::size_t Units = Length / 2;
	for (std::size_t Index = 0; Index < Units; ++Index)
	{
		const std::uint16_t Unit = ReadU16(Bytes + Index * 2);
		if (Unit == 0)
		{
			continue; // a NUL would cut the name short wherever it is shown as a C string
		}
		if (Unit >= 0xD800 && Unit <= 0xDBFF)
		{
			// A high surrogate at the very end gets 0 as its partner, which is no low surrogate,
			// so it becomes '?'.
			const std::uint16_t Next = Index + 1 < Units ? ReadU16(Bytes + (Index + 1) * 2) : 0;
			if (Next >= 0xDC00 && Next <= 0xDFFF)
			{
				// Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200,
				// which is 0x1F600.
				AppendUtf8(Text, 0x10000 + ((static_cast<std::uint32_t>(Unit) - 0xD800) << 10) + (Next - 0xDC00));
				// The low half is used up here; the next pass would otherwise add a '?' for it.
				++Index;
				continue;
			}
			Text += '?';
			continue;
		}
		if (Unit >= 0xDC00 && Unit <= 0xDFFF)
		{
			Text += '?';
			continue;
		}
		AppendUtf8(Text, Unit);
	}
	return Text;
}

// Ranks the records that carry NameId and returns the best one as UTF-8: Windows US English, other
// Windows languages, Unicode, then Macintosh English. Among equals the first in the table stays,
// since a later one must rank strictly higher. The result is empty when no record can be decoded.
std::string FindName(std::span<const std::uint8_t> Table, std::uint16_t NameId)
{
	if (Table.size() < 6)
	{
		return {};
	}
	const std::uint16_t Count = ReadU16(Table.data() + 2);
	const std::size_t Storage = ReadU16(Table.data() + 4);
	std::string Best;
	int BestRank = 0;
	// The second condition admits only records that lie whole within the table, so a count too
	// large for it ends the loop early.
	for (std::size_t Index = 0; Index < Count && 6 + (Index + 1) * 12 <= Table.size(); ++Index)
	{
		const std::uint8_t* Record = Table.data() + 6 + Index * 12;
		const std::uint16_t Platform = ReadU16(Record);
		const std::uint16_t Language = ReadU16(Record + 4);
		const std::uint16_t Id = ReadU16(Record + 6);
		const std::size_t Length = ReadU16(Record + 8);
		// A record's offset counts from the string storage, not from the start of the table.
		const std::size_t Offset = Storage + ReadU16(Record + 10);
		if (Id != NameId || Length == 0 || Offset + Length > Table.size())
		{
			continue;
		}
		const std::uint8_t* Text = Table.data() + Offset;
		std::string Decoded;
		int Rank = 0;
		if (Platform == 3)
		{
			Decoded = Utf16BeToUtf8(Text, Length);
			Rank = Language == 0x0409 ? 4 : 3;
		}
		else if (Platform == 0)
		{
			Decoded = Utf16BeToUtf8(Text, Length);
			Rank = 2;
		}
		else if (Platform == 1 && Language == 0)
		{
			// Macintosh bytes from 0x80 up are in an encoding of their own and would be invalid
			// UTF-8 if copied, so each becomes '?'.
			for (std::size_t Byte = 0; Byte < Length; ++Byte)
			{
				if (Text[Byte] != 0)
				{
					Decoded += Text[Byte] < 0x80 ? static_cast<char>(Text[Byte]) : '?';
				}
			}
			Rank = 1;
		}
		if (!Decoded.empty() && Rank > BestRank)
		{
			Best = std::move(Decoded);
			BestRank = Rank;
		}
	}
	return Best;
}
} // namespace

TResult<FFontFileInfo> ReadFontFileInfo(const std::filesystem::path& FontFile)
{
	using FResult = TResult<FFontFileInfo>;
	const std::string Name = FontFile.filename().string();
	std::error_code Error;
	const std::uintmax_t Size = std::filesystem::file_size(FontFile, Error);
	if (Error)
	{
		return FResult::Failure("Cannot read " + FontFile.string());
	}
	if (Size > MaxFontBytes)
	{
		return FResult::Failure(Name + " is bigger than the game loads (32 MB).");
	}
	EFileReadStep Step = EFileReadStep::None;
	FReadableFile Stream = FReadableFile::Open(FontFile, Step);
	if (!Stream.IsOpen())
	{
		return FResult::Failure("Cannot open the font: " + DescribeFileReadFailure(Step, FontFile, MaxFontBytes));
	}
	std::uint8_t Header[12] = {};
	if (!ReadBytes(Stream, 0, Header, sizeof(Header)))
	{
		return FResult::Failure(Name + " is not a font.");
	}
	std::uint64_t RecordsStart = 12;
	// A collection holds several fonts, and the first one speaks for the file. Its header
	// overwrites the collection's in Header, so the code below reads both kinds alike.
	if (ReadU32(Header) == 0x74746366) // "ttcf"
	{
		std::uint8_t FirstOffset[4] = {};
		if (ReadU32(Header + 8) == 0 || !ReadBytes(Stream, 12, FirstOffset, sizeof(FirstOffset)))
		{
			return FResult::Failure(Name + " is an empty font collection.");
		}
		const std::uint64_t Offset = ReadU32(FirstOffset);
		// Offset is 64 bits wide, so a 32-bit value near its top cannot wrap round when 12 is
		// added and slip past the check.
		if (Offset + 12 > Size || !ReadBytes(Stream, Offset, Header, sizeof(Header)))
		{
			return FResult::Failure(Name + " is not a font.");
		}
		RecordsStart = Offset + 12;
	}
	const std::uint32_t Version = ReadU32(Header);
	if (Version != 0x00010000 && Version != 0x4F54544F && Version != 0x74727565) // 1.0, "OTTO", "true"
	{
		return FResult::Failure(Name + " is not a TrueType or OpenType font.");
	}
	const std::uint32_t TableCount = ReadU16(Header + 4);
	if (TableCount < 1 || TableCount > MaxTables)
	{
		return FResult::Failure(Name + " is not a font.");
	}
	// A table record takes 16 bytes, with the tag at 0, the offset at 8 and the length at 12. The
	// limit on TableCount keeps this buffer to 4096 bytes.
	std::vector<std::uint8_t> Records(TableCount * 16);
	if (!ReadBytes(Stream, RecordsStart, Records.data(), Records.size()))
	{
		return FResult::Failure(Name + " is cut off.");
	}
	bool bOutlines = false;
	bool bNameTable = false;
	std::uint64_t NameOffset = 0;
	std::uint64_t NameLength = 0;
	for (std::uint32_t Index = 0; Index < TableCount; ++Index)
	{
		const std::uint8_t* Record = Records.data() + Index * 16;
		const std::uint32_t Tag = ReadU32(Record);
		bOutlines = bOutlines || Tag == 0x676C7966 || Tag == 0x43464620; // "glyf", "CFF "
		if (Tag == 0x6E616D65)                                           // "name"
		{
			bNameTable = true;
			NameOffset = ReadU32(Record + 8);
			NameLength = ReadU32(Record + 12);
		}
	}
	if (!bOutlines)
	{
		return FResult::Failure(Name + " has no outlines (a bitmap or colour font).");
	}
	// The length is bounded before it sizes the buffer below, and 6 bytes is the least that
	// FindName can read a header from.
	if (!bNameTable || NameLength < 6 || NameLength > MaxNameTableBytes || NameOffset + NameLength > Size)
	{
		return FResult::Failure(Name + " has no readable name.");
	}
	std::vector<std::uint8_t> NameTable(NameLength);
	if (!ReadBytes(Stream, NameOffset, NameTable.data(), NameTable.size()))
	{
		return FResult::Failure(Name + " is cut off.");
	}
	FFontFileInfo Info;
	// Names 16 and 17 are the typographic family and style, which a font may leave out; 1 and 2
	// are the older names to fall back on.
	Info.Family = FindName(NameTable, 16);
	if (Info.Family.empty())
	{
		Info.Family = FindName(NameTable, 1);
	}
	Info.Style = FindName(NameTable, 17);
	if (Info.Style.empty())
	{
		Info.Style = FindName(NameTable, 2);
	}
	// Only the family is required; a font without a style name succeeds with Style empty.
	if (Info.Family.empty())
	{
		return FResult::Failure(Name + " has no family name.");
	}
	return FResult::Success(std::move(Info));
}
