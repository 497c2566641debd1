#pragma once

// Byte classes of Lua source as the script editor reads it. Explicit ASCII tests through one
// table: the C classifiers are undefined for a negative char and follow the locale, and a byte
// of 0x80 or above (part of a UTF-8 sequence) must never count as a letter. The tokenizer runs
// these over every byte of a script on each keystroke, hence a table lookup each.

#include <array>
#include <cstdint>

namespace ScriptCharacters
{
enum : std::uint8_t
{
	Letter = 1,
	Digit = 2,
	Underscore = 4,
	Space = 8,
};

constexpr std::array<std::uint8_t, 256> MakeClasses()
{
	std::array<std::uint8_t, 256> Classes{};
	for (int Byte = 'a'; Byte <= 'z'; ++Byte)
	{
		Classes[static_cast<std::size_t>(Byte)] = Letter;
		Classes[static_cast<std::size_t>(Byte - 'a' + 'A')] = Letter;
	}
	for (int Byte = '0'; Byte <= '9'; ++Byte)
	{
		Classes[static_cast<std::size_t>(Byte)] = Digit;
	}
	Classes['_'] = Underscore;
	for (const char Byte : {' ', '\t', '\n', '\v', '\f', '\r'})
	{
		Classes[static_cast<unsigned char>(Byte)] = Space;
	}
	return Classes;
}

inline constexpr std::array<std::uint8_t, 256> Classes = MakeClasses();

constexpr bool Is(char Byte, std::uint8_t Mask)
{
	return (Classes[static_cast<unsigned char>(Byte)] & Mask) != 0;
}
} // namespace ScriptCharacters

constexpr bool IsAsciiLetter(char Byte)
{
	return ScriptCharacters::Is(Byte, ScriptCharacters::Letter);
}

constexpr bool IsAsciiDigit(char Byte)
{
	return ScriptCharacters::Is(Byte, ScriptCharacters::Digit);
}

// Letters, digits and "_": what Lua names are made of.
constexpr bool IsNameCharacter(char Byte)
{
	return ScriptCharacters::Is(Byte,
	                            ScriptCharacters::Letter | ScriptCharacters::Digit | ScriptCharacters::Underscore);
}

constexpr bool IsNameStart(char Byte)
{
	return ScriptCharacters::Is(Byte, ScriptCharacters::Letter | ScriptCharacters::Underscore);
}

constexpr bool IsAsciiSpace(char Byte)
{
	return ScriptCharacters::Is(Byte, ScriptCharacters::Space);
}

constexpr char ToAsciiLower(char Byte)
{
	return IsAsciiLetter(Byte) && Byte <= 'Z' ? static_cast<char>(Byte - 'A' + 'a') : Byte;
}
