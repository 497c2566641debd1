#pragma once

// The "KRFL" cubemap file of baked reflection probes: a 12-byte header (magic, version 1,
// face size 1..1024) and six faces of RGBA half-float texels, little-endian, nothing after.
// Readers refuse any file that is not exactly such a file; writes go through a temporary file
// renamed over the target, so a failed save leaves the old file as it was.

#include "KorvoAssets/Cubemap.h"
#include "KorvoCore/Result.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

inline constexpr std::uint32_t CubemapFileVersion = 1;
inline constexpr std::uint32_t MaxCubemapFileSize = 1024; // largest face size a file may hold

// The file's bytes; empty for an invalid cubemap. Sizes above the limit are written all the
// same (the reader refuses them; SaveCubemapFile does not write them).
std::vector<std::uint8_t> SerializeCubemapFile(const FCubemap& Cubemap);

TResult<FCubemap> DeserializeCubemapFile(std::span<const std::uint8_t> Bytes);

// Creates missing parent folders.
FStatus SaveCubemapFile(const FCubemap& Cubemap, const std::filesystem::path& File);

TResult<FCubemap> LoadCubemapFile(const std::filesystem::path& File);
