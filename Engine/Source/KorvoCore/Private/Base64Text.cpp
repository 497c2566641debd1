/*
 * Converts bytes to padded Base64 text and back. Both directions work on groups of three bytes and
 * four characters, packed into the low 24 bits of an integer. The decoder's lookup table is
 * derived from the encoder's alphabet at compile time, so the two cannot drift apart.
 */
#include "KorvoCore/Base64Text.h"

#include <array>

namespace
{
constexpr std::string_view Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> MakeDigitTable()
{
	std::array<std::int8_t, 256> Table{};
	// Index 0 is a real digit, 'A', so characters outside the alphabet need -1 to stand apart.
	Table.fill(-1);
	for (std::size_t Index = 0; Index < Alphabet.size(); ++Index)
	{
		Table[static_cast<unsigned char>(Alphabet[Index])] = static_cast<std::int8_t>(Index);
	}
	return Table;
}

constexpr std::array<std::int8_t, 256> DigitTable = MakeDigitTable();
} // namespace

std::string EncodeBase64Text(std::span<const std::uint8_t> Bytes)
{
	// Sized once and written by index: appending character by character costs twice as much on
	// the half-megabyte height texts of large terrains.
	std::string Text((Bytes.size() + 2) / 3 * 4, '=');
	char* Out = Text.data();
	std::size_t Index = 0;
	for (; Index + 3 <= Bytes.size(); Index += 3)
	{
		const std::uint32_t Group = (std::uint32_t{Bytes[Index]} << 16) | (std::uint32_t{Bytes[Index + 1]} << 8) |
		                            std::uint32_t{Bytes[Index + 2]};
		*Out++ = Alphabet[(Group >> 18) & 63];
		*Out++ = Alphabet[(Group >> 12) & 63];
		*Out++ = Alphabet[(Group >> 6) & 63];
		*Out++ = Alphabet[Group & 63];
	}
	const std::size_t Left = Bytes.size() - Index;
	if (Left > 0)
	{
		// One or two bytes remain, and the unwritten places keep the '=' they were filled with.
		// The single byte 0x4D gives digits 19 and 16, hence "TQ==".
		std::uint32_t Group = std::uint32_t{Bytes[Index]} << 16;
		if (Left == 2)
		{
			Group |= std::uint32_t{Bytes[Index + 1]} << 8;
		}
		Out[0] = Alphabet[(Group >> 18) & 63];
		Out[1] = Alphabet[(Group >> 12) & 63];
		if (Left == 2)
		{
			Out[2] = Alphabet[(Group >> 6) & 63];
		}
	}
	return Text;
}

bool DecodeBase64Text(std::string_view Text, std::vector<std::uint8_t>& OutBytes)
{
	OutBytes.clear();
	if (Text.size() % 4 != 0)
	{
		return false;
	}
	OutBytes.reserve(Text.size() / 4 * 3);
	for (std::size_t Start = 0; Start < Text.size(); Start += 4)
	{
		const bool bLastGroup = Start + 4 == Text.size();
		const char Third = Text[Start + 2];
		const char Fourth = Text[Start + 3];
		int Padding = 0;
		// Padding counts only in the last group. An '=' anywhere else has digit -1 in the table
		// and fails below.
		if (bLastGroup && Fourth == '=')
		{
			Padding = Third == '=' ? 2 : 1;
		}
		else if (bLastGroup && Third == '=')
		{
			return false;
		}
		std::uint32_t Group = 0;
		for (int Place = 0; Place < 4 - Padding; ++Place)
		{
			const std::int8_t Digit = DigitTable[static_cast<unsigned char>(Text[Start + Place])];
			if (Digit < 0)
			{
				// OutBytes keeps the groups decoded before the bad character, so callers must go
				// by the return value.
				return false;
			}
			Group |= static_cast<std::uint32_t>(Digit) << (18 - 6 * Place);
		}
		OutBytes.push_back(static_cast<std::uint8_t>(Group >> 16));
		if (Padding < 2)
		{
			OutBytes.push_back(static_cast<std::uint8_t>(Group >> 8));
		}
		if (Padding < 1)
		{
			OutBytes.push_back(static_cast<std::uint8_t>(Group));
		}
	}
	return true;
}
