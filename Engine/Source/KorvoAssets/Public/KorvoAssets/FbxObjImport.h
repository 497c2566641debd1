#pragma once

// FBX and OBJ (with its MTL library) import into the in-memory model. The conversion is
// static: every mesh instance is baked into world space (+X right, +Y up, +Z front, metres),
// one root node per mesh and no hierarchy; materials map onto metallic-roughness; textures
// come from files below the model's folder or from content embedded in the file. Skins,
// animations, cameras and lights are not imported. All file access of the import, material
// libraries and external references included, stays inside the model's folder.

#include "KorvoAssets/ImportedModel.h"
#include "KorvoCore/Result.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct FFbxObjImportLimits
{
	std::uint64_t MaxFileBytes = 1073741824;
	std::uint64_t MaxTriangles = 20000000;
	std::uint64_t MaxTextureBytes = 268435456; // per texture file read beside the model
};

// ".fbx" or ".obj", compared without regard to case; the extension includes its dot.
bool IsFbxObjModelExtension(const std::string& Extension);

// Warnings (a skipped flattened mesh, a texture not found) are appended when Warnings is not
// null, also when the conversion fails; nothing is logged.
TResult<FImportedModel> LoadFbxObjModelFromFile(const std::filesystem::path& File, std::vector<std::string>* Warnings,
                                                const FFbxObjImportLimits& Limits = {});
