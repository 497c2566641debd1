/*
 * Turns RGBA8 pixels into a PNG in memory, and bytes into Base64 text. The pixel rows are put into
 * a zlib stream of stored blocks, so nothing is compressed and the result is slightly larger than
 * the pixels. That stream becomes the single IDAT chunk between IHDR and IEND, each with its own
 * CRC.
 */
#include "KorvoEditorUi/Control/PngEncoder.h"

#include <array>
#include <cstddef>

namespace
{
// A stored deflate block gives its length in 16 bits, so longer data must be split.
constexpr std::uint32_t StoredBlockLimit = 65535;

constexpr std::array<std::uint32_t, 256> MakeCrcTable()
{
	std::array<std::uint32_t, 256> Table{};
	for (std::uint32_t Index = 0; Index < 256; ++Index)
	{
		std::uint32_t Value = Index;
		for (int Bit = 0; Bit < 8; ++Bit)
		{
			Value = (Value & 1u) != 0 ? 0xEDB88320u ^ (Value >> 1) : Value >> 1;
		}
		Table[Index] = Value;
	}
	return Table;
}

constexpr std::array<std::uint32_t, 256> CrcTable = MakeCrcTable();

std::uint32_t Crc32(std::span<const std::uint8_t> Bytes)
{
	// Starting from all ones makes leading zero bytes change the result; PNG also wants the final
	// inversion.
	std::uint32_t Value = 0xFFFFFFFFu;
	for (const std::uint8_t Byte : Bytes)
	{
		Value = CrcTable[(Value ^ Byte) & 0xFFu] ^ (Value >> 8);
	}
	return ~Value;
}

std::uint32_t Adler32(std::span<const std::uint8_t> Bytes)
{
	constexpr std::uint32_t Modulus = 65521;
	// 5552 bytes is the longest run whose sums cannot overflow 32 bits before the reduction.
	constexpr std::size_t Run = 5552;
	std::uint32_t A = 1;
	std::uint32_t B = 0;
	for (std::size_t Start = 0; Start < Bytes.size(); Start += Run)
	{
		const std::size_t End = Start + Run < Bytes.size() ? Start + Run : Bytes.size();
		for (std::size_t Index = Start; Index < End; ++Index)
		{
			A += Bytes[Index];
			B += A;
		}
		A %= Modulus;
		B %= Modulus;
	}
	return (B << 16) | A;
}

void AppendBigEndian(std::vector<std::uint8_t>& Out, std::uint32_t Value)
{
	Out.push_back(static_cast<std::uint8_t>(Value >> 24));
	Out.push_back(static_cast<std::uint8_t>(Value >> 16));
	Out.push_back(static_cast<std::uint8_t>(Value >> 8));
	Out.push_back(static_cast<std::uint8_t>(Value));
}

void AppendChunk(std::vector<std::uint8_t>& Out, const char (&Type)[5], std::span<const std::uint8_t> Data)
{
	AppendBigEndian(Out, static_cast<std::uint32_t>(Data.size()));
	const std::size_t TypeStart = Out.size();
	Out.insert(Out.end(), Type, Type + 4);
	Out.insert(Out.end(), Data.begin(), Data.end());
	// The CRC covers the type and the data but not the length, so it starts at TypeStart and is
	// taken once both are in Out.
	AppendBigEndian(Out, Crc32(std::span<const std::uint8_t>(Out).subspan(TypeStart)));
}
} // namespace

std::vector<std::uint8_t> EncodePngRgba8(std::uint32_t Width, std::uint32_t Height,
                                         std::span<const std::uint8_t> Pixels)
{
	// The product is taken in 64 bits so that it cannot wrap and match a wrong size. An empty
	// result is the only sign of failure.
	if (Width == 0 || Height == 0 || Width > PngMaxSide || Height > PngMaxSide ||
	    Pixels.size() != std::uint64_t(Width) * Height * 4)
	{
		return {};
	}
	const std::size_t RowBytes = std::size_t(Width) * 4;
	std::vector<std::uint8_t> Filtered;
	Filtered.reserve(std::size_t(Height) * (RowBytes + 1));
	for (std::uint32_t Row = 0; Row < Height; ++Row)
	{
		// Each PNG row starts with a filter type; 0 leaves the row's bytes as they are.
		Filtered.push_back(0);
		const auto RowStart = Pixels.begin() + std::ptrdiff_t(Row * RowBytes);
		Filtered.insert(Filtered.end(), RowStart, RowStart + std::ptrdiff_t(RowBytes));
	}

	const std::size_t Total = Filtered.size();
	std::vector<std::uint8_t> Zlib;
	// Each block costs 5 header bytes; the 16 cover the last partial block (5), the zlib header
	// (2) and the checksum (4).
	Zlib.reserve(Total + 5 * (Total / StoredBlockLimit) + 16);
	Zlib.push_back(0x78);
	Zlib.push_back(0x01);
	std::size_t Done = 0;
	while (Done < Total)
	{
		const std::size_t Count = Total - Done < StoredBlockLimit ? Total - Done : StoredBlockLimit;
		const std::size_t Start = Done;
		Done += Count;
		// Only the last block carries the final flag. 70000 bytes give a block of 65535 with 0,
		// then one of 4465 with 1. The length and its complement follow, low byte first.
		Zlib.push_back(Done == Total ? 1 : 0);
		Zlib.push_back(static_cast<std::uint8_t>(Count));
		Zlib.push_back(static_cast<std::uint8_t>(Count >> 8));
		Zlib.push_back(static_cast<std::uint8_t>(~Count));
		Zlib.push_back(static_cast<std::uint8_t>(~Count >> 8));
		Zlib.insert(Zlib.end(), Filtered.begin() + std::ptrdiff_t(Start), Filtered.begin() + std::ptrdiff_t(Done));
	}
	// The checksum is of the data before it was split into blocks, and is big-endian, unlike the
	// block lengths.
	AppendBigEndian(Zlib, Adler32(Filtered));
	Filtered = {};

	std::vector<std::uint8_t> Header;
	AppendBigEndian(Header, Width);
	AppendBigEndian(Header, Height);
	// 8 bits per channel, colour type 6 (RGBA), then the standard compression and filter methods
	// and no interlacing.
	Header.insert(Header.end(), {8, 6, 0, 0, 0});

	std::vector<std::uint8_t> File;
	File.reserve(8 + 25 + 12 + Zlib.size() + 12);
	File.insert(File.end(), {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A});
	AppendChunk(File, "IHDR", Header);
	AppendChunk(File, "IDAT", Zlib);
	AppendChunk(File, "IEND", {});
	return File;
}

std::string EncodeBase64(std::span<const std::uint8_t> Bytes)
{
	static constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
	std::string Text;
	// Rounds up to whole groups of three: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
	Text.reserve((Bytes.size() + 2) / 3 * 4);
	std::size_t Index = 0;
	for (; Index + 3 <= Bytes.size(); Index += 3)
	{
		const std::uint32_t Group =
		    (std::uint32_t(Bytes[Index]) << 16) | (std::uint32_t(Bytes[Index + 1]) << 8) | Bytes[Index + 2];
		Text.push_back(Alphabet[(Group >> 18) & 63]);
		Text.push_back(Alphabet[(Group >> 12) & 63]);
		Text.push_back(Alphabet[(Group >> 6) & 63]);
		Text.push_back(Alphabet[Group & 63]);
	}
	const std::size_t Left = Bytes.size() - Index;
	if (Left == 1)
	{
		// One byte fills two characters: 77 gives 19 and 16, so "TQ==".
		const std::uint32_t Group = std::uint32_t(Bytes[Index]) << 16;
		Text.push_back(Alphabet[(Group >> 18) & 63]);
		Text.push_back(Alphabet[(Group >> 12) & 63]);
		Text += "==";
	}
	else if (Left == 2)
	{
		const std::uint32_t Group = (std::uint32_t(Bytes[Index]) << 16) | (std::uint32_t(Bytes[Index + 1]) << 8);
		Text.push_back(Alphabet[(Group >> 18) & 63]);
		Text.push_back(Alphabet[(Group >> 12) & 63]);
		Text.push_back(Alphabet[(Group >> 6) & 63]);
		Text.push_back('=');
	}
	return Text;
}
