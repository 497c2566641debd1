#pragma once

// Byte classes of Lua source as the script editor reads it. Explicit ASCII tests: the C
// classifiers are undefined for a negative char and follow the locale, and a byte of 0x80 or
// above (part of a UTF-8 sequence) must never count as a letter.

constexpr bool IsAsciiLetter(char Byte)
{
	return (Byte >= 'a' && Byte <= 'z') || (Byte >= 'A' && Byte <= 'Z');
}

constexpr bool IsAsciiDigit(char Byte)
{
	return Byte >= '0' && Byte <= '9';
}

// Letters, digits and "_": what Lua names are made of.
constexpr bool IsNameCharacter(char Byte)
{
	return IsAsciiLetter(Byte) || IsAsciiDigit(Byte) || Byte == '_';
}

constexpr bool IsNameStart(char Byte)
{
	return IsAsciiLetter(Byte) || Byte == '_';
}

constexpr bool IsAsciiSpace(char Byte)
{
	return Byte == ' ' || Byte == '\t' || Byte == '\n' || Byte == '\v' || Byte == '\f' || Byte == '\r';
}

constexpr char ToAsciiLower(char Byte)
{
	return Byte >= 'A' && Byte <= 'Z' ? static_cast<char>(Byte - 'A' + 'a') : Byte;
}
