/*
 * Splits a binary glTF buffer into its JSON text and optional binary chunk, checking the header
 * and the chunk bounds on the way. The binary chunk is a view of the caller's bytes, which must
 * stay alive while it is used.
 */
#include "KorvoAssets/GlbContainer.h"

#include <fmt/format.h>

namespace
{
constexpr std::uint32_t GlbMagic = 0x46546C67;
constexpr std::uint32_t JsonChunkType = 0x4E4F534A;
constexpr std::uint32_t BinChunkType = 0x004E4942;
constexpr std::size_t GlbHeaderBytes = 12;
// The header plus the 8 bytes of one chunk header.
constexpr std::size_t MinGlbBytes = 20;

// Reads the low byte first on any machine and at any alignment. The caller guarantees four bytes
// from Offset.
std::uint32_t ReadUInt32(std::span<const std::uint8_t> Bytes, std::size_t Offset)
{
	return std::uint32_t(Bytes[Offset]) | (std::uint32_t(Bytes[Offset + 1]) << 8) |
	       (std::uint32_t(Bytes[Offset + 2]) << 16) | (std::uint32_t(Bytes[Offset + 3]) << 24);
}
} // namespace

bool LooksLikeGlb(std::span<const std::uint8_t> Bytes)
{
	return Bytes.size() >= 4 && ReadUInt32(Bytes, 0) == GlbMagic;
}

TResult<FGlbContents> ParseGlbContainer(std::span<const std::uint8_t> Bytes)
{
	using FResult = TResult<FGlbContents>;
	if (Bytes.size() < MinGlbBytes)
	{
		return FResult::Failure("The .glb file is too small");
	}
	if (ReadUInt32(Bytes, 0) != GlbMagic)
	{
		return FResult::Failure("Not a .glb file (bad magic)");
	}
	const std::uint32_t Version = ReadUInt32(Bytes, 4);
	if (Version != 2)
	{
		return FResult::Failure(fmt::format("Unsupported .glb version {} (only 2 is supported)", Version));
	}
	const std::uint32_t Length = ReadUInt32(Bytes, 8);
	// The buffer may be longer than the declared length; whatever follows is ignored, as Length is
	// the end from here on.
	if (Length > Bytes.size() || Length < MinGlbBytes)
	{
		return FResult::Failure("The .glb header length does not match the file");
	}
	FGlbContents Contents;
	bool bExpectJson = true;
	std::size_t Offset = GlbHeaderBytes;
	while (Offset < Length)
	{
		// Every bound is checked as "what is left" so that offset + length can never wrap.
		if (Length - Offset < 8)
		{
			return FResult::Failure("The .glb file has a truncated chunk header");
		}
		const std::uint32_t ChunkLength = ReadUInt32(Bytes, Offset);
		const std::uint32_t ChunkType = ReadUInt32(Bytes, Offset + 4);
		Offset += 8;
		// With Length 100 and Offset 20, a chunk of 80 bytes fits and one of 81 is refused.
		if (ChunkLength > Length - Offset)
		{
			return FResult::Failure("A .glb chunk is longer than the file");
		}
		const std::span<const std::uint8_t> Data = Bytes.subspan(Offset, ChunkLength);
		Offset += ChunkLength;
		if (bExpectJson)
		{
			if (ChunkType != JsonChunkType)
			{
				return FResult::Failure("The first .glb chunk must be JSON");
			}
			Contents.Json = std::string_view(reinterpret_cast<const char*>(Data.data()), Data.size());
			bExpectJson = false;
		}
		else if (ChunkType == BinChunkType && !Contents.bHasBinaryChunk)
		{
			// Only the first binary chunk is kept; further ones and unknown types are stepped
			// over.
			Contents.BinaryChunk = Data;
			Contents.bHasBinaryChunk = true;
		}
	}
	return FResult::Success(Contents);
}
