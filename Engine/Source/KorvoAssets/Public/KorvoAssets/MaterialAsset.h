#pragma once

// Material files (".kmat"): a small JSON document of surface colours, metallic and roughness,
// emission, double-sidedness, tiling and up to five texture paths. Reading is forgiving about
// values (out-of-range numbers are clamped, unknown keys ignored, "Type" may be absent) and
// strict about types. Writing is byte-exact: fixed key order, 2-space indentation, numbers as
// the shortest form of the widened float, a final line break, through a temporary file renamed
// over the target. Nothing here logs; callers do.

#include "KorvoAssets/ImageDecoding.h"
#include "KorvoCore/FormatVersion.h"
#include "KorvoCore/Result.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

inline constexpr float MaxEmissiveIntensity = 100.0f;
inline constexpr float MinMaterialTiling = 0.01f;
inline constexpr float MaxMaterialTiling = 1000.0f;
// A material file is a few hundred bytes; anything past this is not read.
inline constexpr std::uint64_t MaxMaterialFileBytes = 1048576;

// The five texture slots; the value indexes every five-slot array.
enum class EMaterialTexture : std::uint8_t
{
	BaseColor = 0,
	MetallicRoughness = 1,
	Normal = 2,
	Occlusion = 3,
	Emissive = 4,
};

inline constexpr std::size_t MaterialTextureCount = 5;

struct FMaterialAsset
{
	glm::vec3 BaseColor{0.8f, 0.8f, 0.8f};
	float Opacity = 1.0f;
	float Metallic = 0.0f;
	float Roughness = 0.5f;
	glm::vec3 Emissive{0.0f, 0.0f, 0.0f};
	float EmissiveIntensity = 1.0f;
	bool bDoubleSided = false;
	std::array<std::string, MaterialTextureCount> TexturePaths; // content-relative, empty = none
	glm::vec2 Tiling{1.0f, 1.0f};
};

// The one record of the material format (".kmat", version key "Version", 2 spaces).
const FFormatInfo& GetMaterialFormatInfo();

// The file key ("BaseColorTexture", ...); empty for a value outside the slots.
std::string_view GetMaterialTextureKey(EMaterialTexture Slot);
// The display label ("Base Color", ...); empty for a value outside the slots.
std::string_view GetMaterialTextureLabel(EMaterialTexture Slot);
// Base colour and emissive maps hold sRGB colour; the others linear data.
bool IsSrgbTexture(EMaterialTexture Slot);
bool HasMaterialTextures(const FMaterialAsset& Asset);

// Every number clamped into its range; non-finite colours and 0..1 values become 0, a
// non-finite intensity or tiling 1.
FMaterialAsset SanitizeMaterialAsset(const FMaterialAsset& Asset);

TResult<FMaterialAsset> ParseMaterialAsset(std::string_view Text);
// Always reads back to the sanitised asset.
std::string SerializeMaterialAsset(const FMaterialAsset& Asset);

// AssetPath is relative to ContentFolder and may not leave it.
TResult<FMaterialAsset> LoadMaterialAsset(std::string_view AssetPath, const std::filesystem::path& ContentFolder);
// Folders are not created; a failed save leaves the old file untouched.
FStatus SaveMaterialAssetFile(const std::filesystem::path& File, const FMaterialAsset& Asset);

// A content-relative PNG or JPEG decoded to RGBA8 with the default image limits.
TResult<FDecodedImage> LoadMaterialTextureImage(std::string_view TexturePath,
                                                const std::filesystem::path& ContentFolder);
