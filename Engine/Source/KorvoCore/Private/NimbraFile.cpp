/*
 * Stores probe grids as binary files and builds the relative paths that baked data is kept under.
 * Saving validates the grid, serializes it to little-endian bytes and writes them through a
 * temporary file. Loading caps the file size, reads the bytes and accepts them only if the header,
 * the exact length and every coefficient pass their checks. The writer and the reader spell out
 * the same byte layout separately, so both must change together, along with the size constants.
 */
#include "KorvoCore/NimbraFile.h"

#include "KorvoCore/FileRead.h"
#include "KorvoCore/FileWrite.h"

#include <fmt/format.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <string_view>

namespace
{
// Magic at byte 0, version at 4, three counts at 8, spacing at 20, origin at 24 and the scene hash
// at 36, which ends at 44.
constexpr std::size_t HeaderBytes = 44;
// Four coefficients of three 4-byte floats each.
constexpr std::size_t RecordBytes = 48;
// Matches the probe limit in FNimbraGridLayout::IsValid; if that limit grew alone, LoadNimbraGrid
// would refuse large files that are valid.
constexpr std::size_t MaxProbes = 65536;
constexpr std::uint32_t Magic = 0x4D494E4Bu; // "KNIM" read as a little-endian word

void AppendU32(std::vector<std::uint8_t>& Bytes, std::uint32_t Value)
{
	// Shifting puts the low byte first whatever the byte order of the machine.
	for (int Shift = 0; Shift < 32; Shift += 8)
	{
		Bytes.push_back(static_cast<std::uint8_t>(Value >> Shift));
	}
}

void AppendU64(std::vector<std::uint8_t>& Bytes, std::uint64_t Value)
{
	AppendU32(Bytes, static_cast<std::uint32_t>(Value));
	AppendU32(Bytes, static_cast<std::uint32_t>(Value >> 32));
}

void AppendFloat(std::vector<std::uint8_t>& Bytes, float Value)
{
	AppendU32(Bytes, std::bit_cast<std::uint32_t>(Value));
}

// Does no bounds check of its own; the caller must have made sure that four bytes exist at Offset.
std::uint32_t ReadU32(std::span<const std::uint8_t> Bytes, std::size_t Offset)
{
	return std::uint32_t(Bytes[Offset]) | (std::uint32_t(Bytes[Offset + 1]) << 8) |
	       (std::uint32_t(Bytes[Offset + 2]) << 16) | (std::uint32_t(Bytes[Offset + 3]) << 24);
}

float ReadFloat(std::span<const std::uint8_t> Bytes, std::size_t Offset)
{
	return std::bit_cast<float>(ReadU32(Bytes, Offset));
}

bool IsAsciiAlphanumeric(char Byte)
{
	return (Byte >= 'a' && Byte <= 'z') || (Byte >= 'A' && Byte <= 'Z') || (Byte >= '0' && Byte <= '9');
}

// Works byte by byte, so a two-byte UTF-8 letter becomes "__". The fallback is used only for empty
// text, since any other text keeps its length.
std::string Clean(std::string_view Text, std::string_view Fallback)
{
	std::string Cleaned;
	Cleaned.reserve(Text.size());
	for (const char Byte : Text)
	{
		Cleaned.push_back(IsAsciiAlphanumeric(Byte) ? Byte : '_');
	}
	return Cleaned.empty() ? std::string(Fallback) : Cleaned;
}

// FNV-1a over both names with the first one's length in front, so ("ab", "c") and ("a", "bc")
// hash apart.
std::uint64_t HashNamePair(std::string_view First, std::string_view Second)
{
	std::uint64_t Hash = 14695981039346656037ull;
	auto Add = [&Hash](std::uint8_t Byte)
	{
		Hash ^= Byte;
		Hash *= 1099511628211ull;
	};
	const std::uint64_t Length = First.size();
	for (int Shift = 0; Shift < 64; Shift += 8)
	{
		Add(static_cast<std::uint8_t>(Length >> Shift));
	}
	for (const char Byte : First)
	{
		Add(static_cast<std::uint8_t>(Byte));
	}
	for (const char Byte : Second)
	{
		Add(static_cast<std::uint8_t>(Byte));
	}
	return Hash;
}

// A cleaned name is ambiguous when it is not the name itself or holds the "_" that joins the
// two parts; only then does the path carry a hash of the originals.
std::string MakeBakePath(std::string_view SceneName, std::string_view ItemName, std::string_view ItemFallback,
                         std::string_view Extension)
{
	const std::string Scene = Clean(SceneName, "Scene");
	const std::string Item = Clean(ItemName, ItemFallback);
	// Without the hash, the pairs ("A_B", "C") and ("A", "B_C") would share the path of A_B_C. An
	// empty name differs from its fallback, so it is hashed too and stays apart from an item
	// really called "Volume".
	const bool bAmbiguous = Scene != SceneName || Item != ItemName || Scene.find('_') != std::string::npos ||
	                        Item.find('_') != std::string::npos;
	if (!bAmbiguous)
	{
		// "Main" and "Hall" with ".nimbra" give "Nimbra/Main_Hall.nimbra".
		return fmt::format("Nimbra/{}_{}{}", Scene, Item, Extension);
	}
	const std::uint64_t Hash = HashNamePair(SceneName, ItemName);
	// Folds the upper half of the hash into the lower, so all 64 bits affect the eight hex digits.
	return fmt::format("Nimbra/{}_{}_{:08x}{}", Scene, Item, static_cast<std::uint32_t>(Hash ^ (Hash >> 32)),
	                   Extension);
}
} // namespace

// Writes whatever it is given; SaveNimbraGrid is the one that checks the grid first.
std::vector<std::uint8_t> SerializeNimbraGrid(const FNimbraProbeGrid& Grid)
{
	std::vector<std::uint8_t> Bytes;
	Bytes.reserve(HeaderBytes + RecordBytes * Grid.Probes.size());
	AppendU32(Bytes, Magic);
	AppendU32(Bytes, NimbraFileVersion);
	for (int Axis = 0; Axis < 3; ++Axis)
	{
		AppendU32(Bytes, static_cast<std::uint32_t>(Grid.Layout.Counts[Axis]));
	}
	AppendFloat(Bytes, Grid.Layout.Spacing);
	for (int Axis = 0; Axis < 3; ++Axis)
	{
		AppendFloat(Bytes, Grid.Layout.Origin[Axis]);
	}
	AppendU64(Bytes, Grid.SceneHash);
	for (const FNimbraSh& Probe : Grid.Probes)
	{
		for (const glm::vec3& Coefficient : Probe)
		{
			AppendFloat(Bytes, Coefficient.r);
			AppendFloat(Bytes, Coefficient.g);
			AppendFloat(Bytes, Coefficient.b);
		}
	}
	return Bytes;
}

TResult<FNimbraProbeGrid> DeserializeNimbraGrid(std::span<const std::uint8_t> Bytes)
{
	using FGridResult = TResult<FNimbraProbeGrid>;
	// The fixed-offset header reads below rely on this check.
	if (Bytes.size() < HeaderBytes)
	{
		return FGridResult::Failure("The file is too short to be a Nimbra probe file");
	}
	if (ReadU32(Bytes, 0) != Magic)
	{
		return FGridResult::Failure("The file is not a Nimbra probe file");
	}
	const std::uint32_t Version = ReadU32(Bytes, 4);
	if (Version != NimbraFileVersion)
	{
		return FGridResult::Failure(fmt::format("The Nimbra probe file has version {}, this build reads version {}",
		                                        Version, NimbraFileVersion));
	}
	FNimbraProbeGrid Grid;
	for (int Axis = 0; Axis < 3; ++Axis)
	{
		Grid.Layout.Counts[Axis] = static_cast<std::int32_t>(ReadU32(Bytes, 8 + 4 * std::size_t(Axis)));
	}
	Grid.Layout.Spacing = ReadFloat(Bytes, 20);
	for (int Axis = 0; Axis < 3; ++Axis)
	{
		Grid.Layout.Origin[Axis] = ReadFloat(Bytes, 24 + 4 * std::size_t(Axis));
	}
	Grid.SceneHash = std::uint64_t(ReadU32(Bytes, 36)) | (std::uint64_t(ReadU32(Bytes, 40)) << 32);
	// Checked before the count is used, because it limits the resize below to 65536 probes however
	// large the counts in the file are.
	if (!Grid.Layout.IsValid())
	{
		return FGridResult::Failure("The Nimbra probe file has a grid that cannot be used");
	}
	const std::size_t ProbeCount = static_cast<std::size_t>(Grid.Layout.GetProbeCount());
	// An exact match keeps every read in the loop below in bounds. A 2 x 2 x 2 grid, for example,
	// must be 44 + 48 * 8 = 428 bytes.
	if (Bytes.size() != HeaderBytes + RecordBytes * ProbeCount)
	{
		return FGridResult::Failure("The Nimbra probe file is cut short or has extra data");
	}
	Grid.Probes.resize(ProbeCount);
	std::size_t Offset = HeaderBytes;
	for (FNimbraSh& Probe : Grid.Probes)
	{
		for (glm::vec3& Coefficient : Probe)
		{
			for (int Channel = 0; Channel < 3; ++Channel)
			{
				Coefficient[Channel] = ReadFloat(Bytes, Offset);
				Offset += 4;
			}
			// One infinite or NaN channel rejects the whole file, since blending would spread it
			// to every point sampled near that probe.
			if (!std::isfinite(Coefficient.r) || !std::isfinite(Coefficient.g) || !std::isfinite(Coefficient.b))
			{
				return FGridResult::Failure("The Nimbra probe file holds a number that is not a number");
			}
		}
	}
	return FGridResult::Success(std::move(Grid));
}

FStatus SaveNimbraGrid(const FNimbraProbeGrid& Grid, const std::filesystem::path& File)
{
	// A probe list that does not match the counts would give a file that DeserializeNimbraGrid
	// refuses.
	if (!Grid.IsValid())
	{
		return FStatus::Failure("The probe grid is not valid and is not saved");
	}
	const std::vector<std::uint8_t> Bytes = SerializeNimbraGrid(Grid);
	// A view into Bytes, which must outlive the write.
	const std::string_view Text(reinterpret_cast<const char*>(Bytes.data()), Bytes.size());
	if (!WriteFileThroughTemporary(File, Text, {.ParentFolder = EParentFolder::Create}))
	{
		return FStatus::Failure("Cannot write " + File.string());
	}
	return FStatus::Success();
}

TResult<FNimbraProbeGrid> LoadNimbraGrid(const std::filesystem::path& File)
{
	using FGridResult = TResult<FNimbraProbeGrid>;
	// Nothing longer than the largest valid file is read into memory.
	const std::size_t Largest = HeaderBytes + RecordBytes * MaxProbes;
	const FFileReadResult Read = ReadFileWithinLimit(File, Largest);
	if (Read.FailedStep == EFileReadStep::TooLarge)
	{
		return FGridResult::Failure(fmt::format("The Nimbra probe file '{}' is larger than the largest probe file "
		                                        "({} bytes)",
		                                        File.string(), Largest));
	}
	// Handles the read failures other than the size limit, which has its own message above.
	if (!Read)
	{
		return FGridResult::Failure("Cannot read the probe file: " +
		                            DescribeFileReadFailure(Read.FailedStep, File, Largest));
	}
	return DeserializeNimbraGrid(
	    std::span(reinterpret_cast<const std::uint8_t*>(Read.Bytes.data()), Read.Bytes.size()));
}

std::string MakeNimbraBakePath(std::string_view SceneName, std::string_view VolumeName)
{
	return MakeBakePath(SceneName, VolumeName, "Volume", ".nimbra");
}

std::string MakeReflectionBakePath(std::string_view SceneName, std::string_view ProbeName)
{
	return MakeBakePath(SceneName, ProbeName, "Probe", ".reflection");
}
