/*
 * Reads and writes materials as versioned JSON and loads the images that their texture slots name.
 * Loading resolves the path against the content folder, reads the file within a size limit, parses
 * it and corrects the numbers; saving corrects them again before writing. One slot table, indexed
 * by the texture enum, supplies the JSON keys to the parser, the serialiser and the lookup
 * functions. Failures are returned as messages, and the load functions add the path the caller
 * passed.
 */
#include "KorvoAssets/MaterialAsset.h"

#include "KorvoAssets/Uri.h"
#include "KorvoCore/FileRead.h"
#include "KorvoCore/FileWrite.h"
#include "KorvoCore/JsonObjectReader.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
// 256 MiB (256 * 1024 * 1024).
constexpr std::uint64_t MaxTextureFileBytes = 268435456;

struct FSlotInfo
{
	std::string_view Key;
	std::string_view Label;
	bool bSrgb;
};

// The order must follow the values of EMaterialTexture, because the enum value is the index here
// and in TexturePaths. The flag is true for the two slots that hold colours; the others hold data
// that must be sampled without sRGB conversion.
constexpr FSlotInfo SlotInfos[MaterialTextureCount] = {
    {"BaseColorTexture", "Base Color", true}, {"MetallicRoughnessTexture", "Metallic Roughness", false},
    {"NormalTexture", "Normal", false},       {"OcclusionTexture", "Occlusion", false},
    {"EmissiveTexture", "Emissive", true},
};

const FSlotInfo* FindSlot(EMaterialTexture Slot)
{
	// The unsigned cast turns a negative value into a huge one, so a single comparison rejects
	// both ends of the range.
	const std::size_t Index = static_cast<std::size_t>(Slot);
	return Index < MaterialTextureCount ? &SlotInfos[Index] : nullptr;
}

float Clamp01(float Value)
{
	// The finite test has to come first, since std::clamp hands NaN back unchanged. It also sends
	// infinity to 0, not 1: 1.7 gives 1, but +infinity gives 0.
	return std::isfinite(Value) ? std::clamp(Value, 0.0f, 1.0f) : 0.0f;
}

glm::vec3 Clamp01(const glm::vec3& Value)
{
	return glm::vec3(Clamp01(Value.x), Clamp01(Value.y), Clamp01(Value.z));
}

// JSON numbers beyond the float range become infinite (and are then sanitised) rather than
// being converted out of range.
float ToFloat(double Value)
{
	if (Value > double(std::numeric_limits<float>::max()))
	{
		return std::numeric_limits<float>::infinity();
	}
	if (Value < -double(std::numeric_limits<float>::max()))
	{
		return -std::numeric_limits<float>::infinity();
	}
	// NaN fails both comparisons above and stays NaN through the cast, to be replaced by
	// SanitizeMaterialAsset.
	return static_cast<float>(Value);
}

FStatus ReadColor(const FOrderedJson& Document, const char* Key, glm::vec3& Out)
{
	// Seeded with the current colour, so the reader starts from the asset's defaults. Out is
	// assigned only after a successful read, so a failure leaves it as it was.
	double Values[3] = {double(Out.x), double(Out.y), double(Out.z)};
	if (FStatus Read = ReadJsonNumbers(Document, "", Key, Values, "three numbers [red, green, blue]"); !Read)
	{
		return Read;
	}
	Out = glm::vec3(ToFloat(Values[0]), ToFloat(Values[1]), ToFloat(Values[2]));
	return FStatus::Success();
}

FStatus ReadFloat(const FOrderedJson& Document, const char* Key, float& Out)
{
	double Value = double(Out);
	if (FStatus Read = ReadJsonNumber(Document, "", Key, Value); !Read)
	{
		return Read;
	}
	Out = ToFloat(Value);
	return FStatus::Success();
}

std::string GetFileNameText(const std::filesystem::path& File)
{
	return File.filename().string();
}

} // namespace

const FFormatInfo& GetMaterialFormatInfo()
{
	// Built once, on the first call; the language makes this initialisation thread-safe, and the
	// returned reference stays valid afterwards.
	static const FFormatInfo Info = []
	{
		FFormatInfo Format;
		Format.Name = "material";
		Format.Extension = ".kmat";
		// SerializeMaterialAsset writes this key as a literal, so the two spellings must change
		// together.
		Format.VersionKey = "Version";
		Format.bMissingKeyMeansCurrent = true;
		Format.CurrentVersion = 1;
		Format.Indent = 2;
		Format.IndentChar = ' ';
		return Format;
	}();
	return Info;
}

std::string_view GetMaterialTextureKey(EMaterialTexture Slot)
{
	const FSlotInfo* Info = FindSlot(Slot);
	return Info ? Info->Key : std::string_view();
}

std::string_view GetMaterialTextureLabel(EMaterialTexture Slot)
{
	const FSlotInfo* Info = FindSlot(Slot);
	return Info ? Info->Label : std::string_view();
}

bool IsSrgbTexture(EMaterialTexture Slot)
{
	// A value outside the table counts as not sRGB.
	const FSlotInfo* Info = FindSlot(Slot);
	return Info && Info->bSrgb;
}

bool HasMaterialTextures(const FMaterialAsset& Asset)
{
	return std::any_of(Asset.TexturePaths.begin(), Asset.TexturePaths.end(),
	                   [](const std::string& Path) { return !Path.empty(); });
}

// Starts from a full copy, so the fields not corrected below, such as the texture paths and the
// double-sided flag, pass through unchanged.
FMaterialAsset SanitizeMaterialAsset(const FMaterialAsset& Asset)
{
	FMaterialAsset Result = Asset;
	Result.BaseColor = Clamp01(Asset.BaseColor);
	Result.Emissive = Clamp01(Asset.Emissive);
	Result.Opacity = Clamp01(Asset.Opacity);
	Result.Metallic = Clamp01(Asset.Metallic);
	Result.Roughness = Clamp01(Asset.Roughness);
	for (int Axis = 0; Axis < 2; ++Axis)
	{
		const float Tiling = Asset.Tiling[Axis];
		// Non-finite tiling becomes the neutral 1, not a limit: a file value of 1e39 turns into
		// infinity in ToFloat and ends up as 1 here.
		Result.Tiling[Axis] = std::isfinite(Tiling) ? std::clamp(Tiling, MinMaterialTiling, MaxMaterialTiling) : 1.0f;
	}
	Result.EmissiveIntensity =
	    std::isfinite(Asset.EmissiveIntensity) ? std::clamp(Asset.EmissiveIntensity, 0.0f, MaxEmissiveIntensity) : 1.0f;
	return Result;
}

TResult<FMaterialAsset> ParseMaterialAsset(std::string_view Text)
{
	using FAssetResult = TResult<FMaterialAsset>;
	FOrderedJson Document;
	ParseOrderedJsonText(Text, Document);
	KeepFirstRootValues(Text, {GetMaterialFormatInfo().VersionKey}, Document);
	// Valid JSON that is not an object, such as [1, 2], is refused here too, so the lookups by key
	// below can rely on an object.
	if (Document.is_discarded() || !Document.is_object())
	{
		return FAssetResult::Failure("The file is not a JSON object");
	}
	// A file without a Type is accepted; one whose Type is present but is another string, or not a
	// string, is refused.
	if (const auto Type = Document.find("Type"); Type != Document.end() && (!Type->is_string() || *Type != "Material"))
	{
		return FAssetResult::Failure("The file is not a material (its Type is not \"Material\")");
	}
	if (const TResult<std::int32_t> Upgraded = UpgradeFormat(Document, GetMaterialFormatInfo()); !Upgraded)
	{
		return FAssetResult::Failure(Upgraded.Error);
	}

	FMaterialAsset Asset;
	// All six reads run before the first result is checked. A braced list is evaluated left to
	// right, so with both Opacity and Roughness malformed, the Opacity error is reported.
	const FStatus Reads[] = {
	    ReadColor(Document, "BaseColor", Asset.BaseColor),
	    ReadFloat(Document, "Opacity", Asset.Opacity),
	    ReadFloat(Document, "Metallic", Asset.Metallic),
	    ReadFloat(Document, "Roughness", Asset.Roughness),
	    ReadColor(Document, "Emissive", Asset.Emissive),
	    ReadFloat(Document, "EmissiveIntensity", Asset.EmissiveIntensity),
	};
	for (const FStatus& Read : Reads)
	{
		if (!Read)
		{
			return FAssetResult::Failure(Read.Error);
		}
	}
	if (const FStatus Read = ReadJsonBool(Document, "", "DoubleSided", Asset.bDoubleSided); !Read)
	{
		return FAssetResult::Failure(Read.Error);
	}
	double Tiling[2] = {double(Asset.Tiling.x), double(Asset.Tiling.y)};
	if (const FStatus Read = ReadJsonNumbers(Document, "", "Tiling", Tiling, "two numbers [horizontal, vertical]");
	    !Read)
	{
		return FAssetResult::Failure(Read.Error);
	}
	Asset.Tiling = glm::vec2(ToFloat(Tiling[0]), ToFloat(Tiling[1]));
	for (std::size_t Slot = 0; Slot < MaterialTextureCount; ++Slot)
	{
		// The path is stored as written; it is resolved and checked only when
		// LoadMaterialTextureImage is called with it.
		if (const FStatus Read =
		        ReadJsonText(Document, "", SlotInfos[Slot].Key, Asset.TexturePaths[Slot], "a path written as text");
		    !Read)
		{
			return FAssetResult::Failure(Read.Error);
		}
	}
	// Numbers out of range are corrected, not refused: an Opacity of 3 loads as 1.
	return FAssetResult::Success(SanitizeMaterialAsset(Asset));
}

std::string SerializeMaterialAsset(const FMaterialAsset& Asset)
{
	// JSON has no notation for NaN or infinity, so they must be replaced before the numbers are
	// written.
	const FMaterialAsset A = SanitizeMaterialAsset(Asset);
	auto Color = [](const glm::vec3& Value)
	{
		return FOrderedJson::array({double(Value.x), double(Value.y), double(Value.z)});
	};
	FOrderedJson Document = FOrderedJson::object();
	Document["Type"] = "Material";
	Document["Version"] = GetMaterialFormatInfo().CurrentVersion;
	Document["BaseColor"] = Color(A.BaseColor);
	Document["Opacity"] = double(A.Opacity);
	Document["Metallic"] = double(A.Metallic);
	Document["Roughness"] = double(A.Roughness);
	Document["Emissive"] = Color(A.Emissive);
	Document["EmissiveIntensity"] = double(A.EmissiveIntensity);
	Document["DoubleSided"] = A.bDoubleSided;
	Document["Tiling"] = FOrderedJson::array({double(A.Tiling.x), double(A.Tiling.y)});
	for (std::size_t Slot = 0; Slot < MaterialTextureCount; ++Slot)
	{
		// Slots without a texture get no key.
		if (!A.TexturePaths[Slot].empty())
		{
			Document[std::string(SlotInfos[Slot].Key)] = A.TexturePaths[Slot];
		}
	}
	return DumpFormatJson(Document, GetMaterialFormatInfo());
}

TResult<FMaterialAsset> LoadMaterialAsset(std::string_view AssetPath, const std::filesystem::path& ContentFolder)
{
	using FAssetResult = TResult<FMaterialAsset>;
	const TResult<std::filesystem::path> Resolved = ResolveRelativeUri(ContentFolder, AssetPath);
	if (!Resolved)
	{
		return FAssetResult::Failure(
		    fmt::format("Material '{}' is not a valid asset path: {}", AssetPath, Resolved.Error));
	}
	const FFileReadResult Bytes = ReadFileWithinLimit(Resolved.Value, MaxMaterialFileBytes);
	// Tested before the general failure so that an oversized file gets a message stating the
	// limit.
	if (Bytes.FailedStep == EFileReadStep::TooLarge)
	{
		return FAssetResult::Failure(fmt::format("Cannot load material '{}': The file is larger than the limit of {} "
		                                         "bytes",
		                                         AssetPath, MaxMaterialFileBytes));
	}
	if (!Bytes)
	{
		return FAssetResult::Failure(fmt::format("Cannot read material '{}'", AssetPath));
	}
	TResult<FMaterialAsset> Parsed = ParseMaterialAsset(Bytes.Bytes);
	if (!Parsed)
	{
		return FAssetResult::Failure(fmt::format("Cannot load material '{}': {}", AssetPath, Parsed.Error));
	}
	return Parsed;
}

FStatus SaveMaterialAssetFile(const std::filesystem::path& File, const FMaterialAsset& Asset)
{
	// A failure in the Replace step is worded "Cannot save", any other "Cannot write". Both
	// messages give the file name without its folder.
	const FFileWriteResult Written = WriteFileThroughTemporary(File, SerializeMaterialAsset(Asset));
	if (Written.FailedStep == EFileWriteStep::Replace)
	{
		return FStatus::Failure(fmt::format("Cannot save '{}': {}", GetFileNameText(File), Written.Error.message()));
	}
	if (!Written)
	{
		return FStatus::Failure(fmt::format("Cannot write '{}': {}", GetFileNameText(File), Written.Error.message()));
	}
	return FStatus::Success();
}

TResult<FDecodedImage> LoadMaterialTextureImage(std::string_view TexturePath,
                                                const std::filesystem::path& ContentFolder)
{
	using FImageResult = TResult<FDecodedImage>;
	const TResult<std::filesystem::path> Resolved = ResolveRelativeUri(ContentFolder, TexturePath);
	if (!Resolved)
	{
		return FImageResult::Failure(
		    fmt::format("Texture '{}' is not a valid asset path: {}", TexturePath, Resolved.Error));
	}
	std::string Extension = Resolved.Value.extension().string();
	// Lowercases ASCII letters only, independent of the locale, so ".JPG" matches ".jpg".
	for (char& Byte : Extension)
	{
		if (Byte >= 'A' && Byte <= 'Z')
		{
			Byte = static_cast<char>(Byte - 'A' + 'a');
		}
	}
	// Checked before the file is read. The extension only decides admission: DecodeImage receives
	// the bytes without it.
	if (Extension != ".png" && Extension != ".jpg" && Extension != ".jpeg")
	{
		return FImageResult::Failure(fmt::format("Texture '{}' must be a PNG or JPEG image", TexturePath));
	}
	const FFileReadResult Bytes = ReadFileWithinLimit(Resolved.Value, MaxTextureFileBytes);
	// An empty file can be read successfully, so it needs its own test beside the size limit.
	if (Bytes.FailedStep == EFileReadStep::TooLarge || (Bytes && Bytes.Bytes.empty()))
	{
		return FImageResult::Failure(fmt::format("Texture '{}' is empty or too big", TexturePath));
	}
	if (!Bytes)
	{
		return FImageResult::Failure(fmt::format("Cannot read texture '{}'", TexturePath));
	}
	// A view into the buffer that Bytes owns, so Bytes must stay alive until decoding is done.
	const std::span<const std::uint8_t> Data(reinterpret_cast<const std::uint8_t*>(Bytes.Bytes.data()),
	                                         Bytes.Bytes.size());
	TResult<FDecodedImage> Decoded = DecodeImage(Data, FImageLimits());
	if (!Decoded)
	{
		return FImageResult::Failure(fmt::format("Cannot decode texture '{}': {}", TexturePath, Decoded.Error));
	}
	return Decoded;
}
