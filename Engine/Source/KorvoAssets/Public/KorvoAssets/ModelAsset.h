#pragma once

// Turns a Model component's asset name into an FImportedModel: "terrain:" and "brush:"
// names are generated models, "builtin:cube" is made here, every other name is a file below
// the Content folder. No cache and no state: callers remember results and failures.

#include "KorvoAssets/ImportedModel.h"
#include "KorvoCore/Result.h"

#include <filesystem>
#include <string_view>

// The first kind of name that matches decides; nothing falls through to a later kind.
TResult<FImportedModel> LoadModelAsset(std::string_view Name, const std::filesystem::path& ContentRoot);

bool IsTerrainAsset(std::string_view Name); // starts with "terrain:", case matters
bool IsBrushAsset(std::string_view Name);   // starts with "brush:", case matters

// Edge 1, centred on the origin, flat faces, one material "Cube"; cannot fail.
FImportedModel MakeCubeModel();
