#pragma once

// The strict glTF 2.0 importer: a ".gltf" JSON file or a ".glb" container (told apart by
// content, never by extension) becomes one FImportedModel. The first problem ends the whole
// import with one sentence behind the JSON path of the offending element; no partial model
// is returned and nothing is logged, except the warning for a dropped normal or occlusion
// texture. No global state: imports on different threads are independent.

#include "KorvoAssets/ImportedModel.h"
#include "KorvoCore/Result.h"

#include <cstdint>
#include <filesystem>
#include <span>

struct FGltfLimits
{
	// The glTF or GLB file itself, and every byte of it plus the external buffers and images
	// it names, counted together for one model.
	std::uint64_t MaxFileBytes = 536870912;
	std::uint32_t MaxJsonDepth = 64; // deepest nesting of arrays and objects
	// Vertices (the decoded attributes and the vertex records built from them), indices and
	// key frames, for the whole model. Every use of an accessor counts, since each primitive
	// or channel keeps its own copy.
	std::uint64_t MaxDecodedBytes = 536870912;
};

// Joint numbers in vertices are unsigned 16-bit.
inline constexpr std::uint32_t MaxSkinJoints = 65536;

// Relative URIs resolve against the file's folder; failures are "'<path>': <message>".
TResult<FImportedModel> LoadGltfFromFile(const std::filesystem::path& Path, const FGltfLimits& Limits = {});

// The bytes need to stay valid for the call only; the model owns copies of all it keeps.
TResult<FImportedModel> LoadGltfFromMemory(std::span<const std::uint8_t> Bytes,
                                           const std::filesystem::path& BaseDirectory, const FGltfLimits& Limits = {});
