#pragma once

// The ".nimbra" probe file (magic "KNIM", version 1): a 44-byte little-endian header (probe
// counts, spacing, origin, scene hash) and one 48-byte record of four RGB coefficients per
// probe, X fastest, nothing after. The reader returns a whole grid or a message, never a
// partial one; saves go through a temporary file renamed over the target. Also names baked
// files below the Content folder.

#include "KorvoCore/NimbraGrid.h"
#include "KorvoCore/Result.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::uint32_t NimbraFileVersion = 1;

// Writes the grid unchecked, one record per probe the grid holds.
std::vector<std::uint8_t> SerializeNimbraGrid(const FNimbraProbeGrid& Grid);

TResult<FNimbraProbeGrid> DeserializeNimbraGrid(std::span<const std::uint8_t> Bytes);

// Refuses an invalid grid; creates missing parent folders.
FStatus SaveNimbraGrid(const FNimbraProbeGrid& Grid, const std::filesystem::path& File);

TResult<FNimbraProbeGrid> LoadNimbraGrid(const std::filesystem::path& File);

// "Nimbra/<scene>_<volume>.nimbra" with names cut to ASCII letters and digits. When that
// cut changed a name (or a name holds "_"), a short hash of both original names is
// appended, so two different pairs never share a file.
std::string MakeNimbraBakePath(std::string_view SceneName, std::string_view VolumeName);

// The same naming for baked reflection probes, ".reflection" cubemap files.
std::string MakeReflectionBakePath(std::string_view SceneName, std::string_view ProbeName);
