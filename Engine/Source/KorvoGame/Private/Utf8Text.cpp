/*
 * Copies text and puts a replacement character in place of bytes that are not well-formed UTF-8.
 * ReplaceInvalidUtf8 walks the input and asks GetSequenceLength at each offset whether to copy a
 * whole sequence or replace one byte.
 */
#include "Utf8Text.h"

#include <cstdint>

namespace
{
constexpr std::string_view ReplacementCharacter = "\xEF\xBF\xBD";

// Length of the well-formed sequence at Offset, or 0 when the byte there starts none.
std::size_t GetSequenceLength(std::string_view Text, std::size_t Offset)
{
	const auto Byte = [&Text](std::size_t Index)
	{
		return static_cast<std::uint8_t>(Text[Index]);
	};
	const std::uint8_t Lead = Byte(Offset);
	if (Lead < 0x80)
	{
		return 1;
	}
	std::size_t Length = 0;
	std::uint8_t Low = 0x80;
	std::uint8_t High = 0xBF;
	// 0xC0 and 0xC1 are excluded because they could only begin overlong forms.
	if (Lead >= 0xC2 && Lead <= 0xDF)
	{
		Length = 2;
	}
	else if (Lead >= 0xE0 && Lead <= 0xEF)
	{
		Length = 3;
		Low = Lead == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
		High = Lead == 0xED ? 0x9F : 0xBF; // no surrogates
	}
	else if (Lead >= 0xF0 && Lead <= 0xF4)
	{
		Length = 4;
		Low = Lead == 0xF0 ? 0x90 : 0x80;
		High = Lead == 0xF4 ? 0x8F : 0xBF; // nothing above U+10FFFF
	}
	else
	{
		return 0;
	}
	// Must come before the continuation bytes are read, as a sequence cut off at the end would
	// otherwise be read past the text.
	if (Offset + Length > Text.size())
	{
		return 0;
	}
	// Only the second byte has a narrowed range: E0 80 80 fails here because 80 is below A0.
	if (Byte(Offset + 1) < Low || Byte(Offset + 1) > High)
	{
		return 0;
	}
	for (std::size_t Index = 2; Index < Length; ++Index)
	{
		if (Byte(Offset + Index) < 0x80 || Byte(Offset + Index) > 0xBF)
		{
			return 0;
		}
	}
	return Length;
}
} // namespace

std::string ReplaceInvalidUtf8(std::string_view Text)
{
	std::string Result;
	Result.reserve(Text.size());
	std::size_t Offset = 0;
	while (Offset < Text.size())
	{
		const std::size_t Length = GetSequenceLength(Text, Offset);
		if (Length == 0)
		{
			Result += ReplacementCharacter;
			// Skipping a single byte keeps valid text after a broken lead: C3 41 gives U+FFFD and
			// then "A".
			++Offset;
			continue;
		}
		Result.append(Text.substr(Offset, Length));
		Offset += Length;
	}
	return Result;
}
