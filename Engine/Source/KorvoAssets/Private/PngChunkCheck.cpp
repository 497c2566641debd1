#include "PngChunkCheck.h"

#include <array>
#include <cstring>

namespace
{
constexpr std::array<std::uint8_t, 8> PngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Length and type before each chunk's data, its checksum after.
constexpr std::uint64_t ChunkHeadBytes = 8;
constexpr std::uint64_t ChunkChecksumBytes = 4;

std::uint32_t ReadBigEndian32(const std::uint8_t* Bytes)
{
	return (std::uint32_t(Bytes[0]) << 24) | (std::uint32_t(Bytes[1]) << 16) | (std::uint32_t(Bytes[2]) << 8) |
	       std::uint32_t(Bytes[3]);
}
} // namespace

bool HasPngDataWithinFile(std::span<const std::uint8_t> Bytes)
{
	if (Bytes.size() < PngSignature.size() || std::memcmp(Bytes.data(), PngSignature.data(), PngSignature.size()) != 0)
	{
		return true;
	}
	std::uint64_t Offset = PngSignature.size();
	while (Bytes.size() - Offset >= ChunkHeadBytes)
	{
		const std::uint64_t Length = ReadBigEndian32(Bytes.data() + Offset);
		const std::uint64_t Left = Bytes.size() - Offset - ChunkHeadBytes;
		const bool bData = std::memcmp(Bytes.data() + Offset + 4, "IDAT", 4) == 0;
		if (bData && Length > Left)
		{
			return false;
		}
		// The decoder stops at the end chunk, and after any other chunk that overruns the
		// file it reads only zeros, which never reserve anything.
		if (std::memcmp(Bytes.data() + Offset + 4, "IEND", 4) == 0 || Length + ChunkChecksumBytes > Left)
		{
			return true;
		}
		Offset += ChunkHeadBytes + Length + ChunkChecksumBytes;
	}
	return true;
}
