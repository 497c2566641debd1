#pragma once

// Which Content files an exported game needs. The plan starts from the manifest's scenes and
// the scenes that scripts name, follows every file the scenes' components, the materials,
// the models (with their animation and collision sidecars), the scripts and the screens name,
// and adds the include list. A reference the game cannot do without fails the whole plan with
// one sentence; references that only scripts or screens make become warnings. Every planned
// file is a regular file inside the Content folder after symbolic links are resolved: a link
// that leads out of Content fails the plan. Reads only; any thread.

#include "KorvoCore/Result.h"
#include "KorvoGame/GameManifest.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct FContentPlan
{
	std::vector<std::string> Files;    // Content-relative, '/' separators, byte-wise ascending, each once
	std::vector<std::string> Warnings; // one sentence per reference the game will miss, in the order found
};

TResult<FContentPlan> PlanGameContent(const std::filesystem::path& ContentDirectory, const FGameManifest& Manifest);

// The files of PlanGameContent alone: what a new project made from a template copies.
TResult<std::vector<std::string>> PlanTemplateFiles(const std::filesystem::path& ContentDirectory,
                                                    const FGameManifest& Manifest);

// The paths that stand in quotes in a script and end in ".kmap", in any letter case, left to
// right without overlap: each string read as Lua reads it, with names of any sign the engine
// loads. A linear scan, safe on texts of any length.
std::vector<std::string> FindQuotedScenePaths(std::string_view Text);

// The same for the asset files a script may load: models, materials, pictures, sounds, fonts,
// environments and screens.
std::vector<std::string> FindQuotedAssetPaths(std::string_view Text);
