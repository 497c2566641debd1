/*
 * Stores a cubemap as a small binary file and reads it back. The layout is magic, version and face
 * size in 12 bytes, then six faces of four half floats per texel, little-endian throughout. Saving
 * goes through SerializeCubemapFile and loading through DeserializeCubemapFile, so both must
 * change together, along with the version, when the layout changes. Colours are rounded to half
 * precision on the way.
 */
#include "KorvoAssets/CubemapFile.h"

#include "KorvoCore/FileRead.h"
#include "KorvoCore/FileWrite.h"

#include <fmt/format.h>

#include <cmath>
#include <cstring>
#include <string_view>

namespace
{
constexpr std::size_t HeaderBytes = 12;
constexpr std::size_t TexelBytes = 8;
constexpr std::uint8_t Magic[4] = {'K', 'R', 'F', 'L'};

// Exact length for a face size: Size 2 gives 12 + 6 * 8 * 4 = 204 bytes. The multiplication runs
// in size_t, not in 32 bits.
std::size_t GetFileLength(std::uint32_t Size)
{
	return HeaderBytes + 6 * TexelBytes * std::size_t(Size) * Size;
}

// Shifting writes the low byte first whatever the byte order of the machine.
void AppendU32(std::vector<std::uint8_t>& Bytes, std::uint32_t Value)
{
	for (int Shift = 0; Shift < 32; Shift += 8)
	{
		Bytes.push_back(static_cast<std::uint8_t>(Value >> Shift));
	}
}

// Does no bounds check; callers must have compared the length first.
std::uint32_t ReadU32(std::span<const std::uint8_t> Bytes, std::size_t Offset)
{
	return std::uint32_t(Bytes[Offset]) | (std::uint32_t(Bytes[Offset + 1]) << 8) |
	       (std::uint32_t(Bytes[Offset + 2]) << 16) | (std::uint32_t(Bytes[Offset + 3]) << 24);
}

std::uint16_t ReadU16(std::span<const std::uint8_t> Bytes, std::size_t Offset)
{
	return static_cast<std::uint16_t>(Bytes[Offset] | (Bytes[Offset + 1] << 8));
}
} // namespace

// An invalid cubemap gives an empty vector, which callers must treat as failure.
std::vector<std::uint8_t> SerializeCubemapFile(const FCubemap& Cubemap)
{
	std::vector<std::uint8_t> Bytes;
	if (!Cubemap.IsValid())
	{
		return Bytes;
	}
	Bytes.reserve(GetFileLength(Cubemap.Size));
	Bytes.insert(Bytes.end(), std::begin(Magic), std::end(Magic));
	AppendU32(Bytes, CubemapFileVersion);
	AppendU32(Bytes, Cubemap.Size);
	for (const auto& Face : Cubemap.Faces)
	{
		for (const std::uint16_t Half : ToHalfRgba(Face))
		{
			Bytes.push_back(static_cast<std::uint8_t>(Half & 0xFFu));
			Bytes.push_back(static_cast<std::uint8_t>(Half >> 8));
		}
	}
	return Bytes;
}

// The checks build on each other: the length must cover the header before its fields are read, and
// the size must be bounded before it is used to compute a length or allocate faces.
TResult<FCubemap> DeserializeCubemapFile(std::span<const std::uint8_t> Bytes)
{
	if (Bytes.size() < HeaderBytes)
	{
		return TResult<FCubemap>::Failure("The file is too short to be a cubemap file");
	}
	if (std::memcmp(Bytes.data(), Magic, 4) != 0)
	{
		return TResult<FCubemap>::Failure("The file is not a cubemap file");
	}
	const std::uint32_t Version = ReadU32(Bytes, 4);
	if (Version != CubemapFileVersion)
	{
		return TResult<FCubemap>::Failure(
		    fmt::format("The cubemap file has version {}, this build reads version {}", Version, CubemapFileVersion));
	}
	const std::uint32_t Size = ReadU32(Bytes, 8);
	if (Size == 0 || Size > MaxCubemapFileSize)
	{
		return TResult<FCubemap>::Failure(fmt::format("The cubemap file has an unusable size ({})", Size));
	}
	// Demanding the exact length is what lets the loops below read without further bounds checks.
	if (Bytes.size() != GetFileLength(Size))
	{
		return TResult<FCubemap>::Failure("The cubemap file is cut off or has extra data");
	}
	FCubemap Cubemap;
	Cubemap.Size = Size;
	std::size_t Offset = HeaderBytes;
	for (auto& Face : Cubemap.Faces)
	{
		Face.resize(std::size_t(Size) * Size);
		for (glm::vec3& Texel : Face)
		{
			// Three channels are read, but the offset moves on by the full texel, which skips the
			// alpha.
			for (int Channel = 0; Channel < 3; ++Channel)
			{
				const float Value = HalfToFloat(ReadU16(Bytes, Offset + 2 * std::size_t(Channel)));
				// The half format can hold infinity and NaN; one such value would spread through
				// later filtering, so the whole file is refused.
				if (!std::isfinite(Value))
				{
					return TResult<FCubemap>::Failure("The cubemap file holds numbers that are not numbers");
				}
				Texel[Channel] = Value;
			}
			Offset += TexelBytes;
		}
	}
	return TResult<FCubemap>::Success(std::move(Cubemap));
}

FStatus SaveCubemapFile(const FCubemap& Cubemap, const std::filesystem::path& File)
{
	if (!Cubemap.IsValid())
	{
		return FStatus::Failure("There is no cubemap to write");
	}
	// A larger file could be written but never loaded again.
	if (Cubemap.Size > MaxCubemapFileSize)
	{
		return FStatus::Failure(fmt::format("The cubemap size '{}' is above the largest size '{}' that a cubemap "
		                                    "file can hold",
		                                    Cubemap.Size, MaxCubemapFileSize));
	}
	const std::vector<std::uint8_t> Bytes = SerializeCubemapFile(Cubemap);
	// A view of the bytes without a copy, so Bytes has to live until the write is done.
	const std::string_view Text(reinterpret_cast<const char*>(Bytes.data()), Bytes.size());
	if (!WriteFileThroughTemporary(File, Text, {.ParentFolder = EParentFolder::Create}))
	{
		return FStatus::Failure("Cannot write " + File.string());
	}
	return FStatus::Success();
}

TResult<FCubemap> LoadCubemapFile(const std::filesystem::path& File)
{
	// Nothing longer than the largest valid file is read into memory.
	const std::size_t Largest = GetFileLength(MaxCubemapFileSize);
	const FFileReadResult Read = ReadFileWithinLimit(File, Largest);
	// An oversized file gets its own message; other read failures share the generic one below.
	if (Read.FailedStep == EFileReadStep::TooLarge)
	{
		return TResult<FCubemap>::Failure(fmt::format("The cubemap file '{}' is larger than the largest cubemap "
		                                              "file ({} bytes)",
		                                              File.string(), Largest));
	}
	if (!Read)
	{
		return TResult<FCubemap>::Failure("Cannot read the cubemap: " +
		                                  DescribeFileReadFailure(Read.FailedStep, File, Largest));
	}
	// The span borrows from Read, but the texels are decoded into a new cubemap, so the result
	// does not depend on the buffer.
	return DeserializeCubemapFile(
	    std::span(reinterpret_cast<const std::uint8_t*>(Read.Bytes.data()), Read.Bytes.size()));
}
