/*
 * Builds its images from the inside out: MakeNamedFont has MakeNameTable pack the name records,
 * then MakeFont puts the directory in front. Numbers are written high byte first, as sfnt
 * requires.
 */
#pragma once

// Small sfnt images built in memory: an offset table, table records and a naming table, so
// font tests need no font files.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct FNameRecord
{
	std::uint16_t Platform = 3;
	std::uint16_t Language = 0x0409;
	std::uint16_t NameId = 1;
	std::string Bytes; // already encoded
};

// A character beyond 16 bits arrives as two units and is written as two pairs; u"A" gives 00 41.
inline std::string Utf16Be(std::u16string_view Text)
{
	std::string Bytes;
	for (const char16_t Unit : Text)
	{
		Bytes += static_cast<char>(Unit >> 8);
		Bytes += static_cast<char>(Unit & 0xFF);
	}
	return Bytes;
}

// Keeps only the low 16 bits, so counts, lengths and offsets passed in must stay below 65536.
inline void PutU16(std::string& Bytes, std::uint32_t Value)
{
	Bytes += static_cast<char>((Value >> 8) & 0xFF);
	Bytes += static_cast<char>(Value & 0xFF);
}

inline void PutU32(std::string& Bytes, std::uint32_t Value)
{
	PutU16(Bytes, Value >> 16);
	PutU16(Bytes, Value & 0xFFFF);
}

inline std::string MakeNameTable(const std::vector<FNameRecord>& Records)
{
	std::string Table;
	PutU16(Table, 0);
	PutU16(Table, static_cast<std::uint32_t>(Records.size()));
	// Where the text begins: a 6-byte header plus 12 bytes per record, so 30 for two records.
	PutU16(Table, static_cast<std::uint32_t>(6 + Records.size() * 12));
	std::string Storage;
	for (const FNameRecord& Record : Records)
	{
		PutU16(Table, Record.Platform);
		PutU16(Table, 1);
		PutU16(Table, Record.Language);
		PutU16(Table, Record.NameId);
		PutU16(Table, static_cast<std::uint32_t>(Record.Bytes.size()));
		// Counted from the start of the text, so it must be read before this record's bytes are
		// appended.
		PutU16(Table, static_cast<std::uint32_t>(Storage.size()));
		Storage += Record.Bytes;
	}
	return Table + Storage;
}

struct FTable
{
	std::string Tag;
	std::string Bytes;
};

// An sfnt image: the offset table, the records and the tables one after the other.
inline std::string MakeFont(const std::vector<FTable>& Tables, std::string Version = std::string("\0\1\0\0", 4))
{
	std::string Font = Version;
	PutU16(Font, static_cast<std::uint32_t>(Tables.size()));
	PutU16(Font, 0);
	PutU16(Font, 0);
	PutU16(Font, 0);
	std::uint32_t Offset = static_cast<std::uint32_t>(12 + Tables.size() * 16);
	for (const FTable& Table : Tables)
	{
		// Must be exactly four characters, or the 16-byte records and every offset shift.
		Font += Table.Tag;
		PutU32(Font, 0);
		PutU32(Font, Offset);
		PutU32(Font, static_cast<std::uint32_t>(Table.Bytes.size()));
		Offset += static_cast<std::uint32_t>(Table.Bytes.size());
	}
	for (const FTable& Table : Tables)
	{
		Font += Table.Bytes;
	}
	return Font;
}

inline std::string MakeNamedFont(const std::vector<FNameRecord>& Records)
{
	// Offsets start at 12 + 2 * 16 = 44; the four filler bytes put the naming table at 48.
	return MakeFont({{"glyf", "...."}, {"name", MakeNameTable(Records)}});
}
