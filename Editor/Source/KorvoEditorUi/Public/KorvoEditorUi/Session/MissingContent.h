#pragma once

// The content files a scene names that are not there: the values of the fields its component
// types mark as content paths, resolved as the engine's loaders resolve them, that lead to
// nothing in the Content folder (or cannot be resolved at all). Generated and built-in assets
// ("builtin:", "brush:", "terrain:") and empty values name no file. Each path is looked up once,
// however many entities name it. Main thread.

#include "KorvoCore/Reflection.h"
#include "KorvoCore/Registry.h"

#include <filesystem>
#include <string>
#include <vector>

// In the order first met; empty when ContentFolder is empty.
std::vector<std::string> FindMissingContentPaths(const FRegistry& Registry, const FTypeRegistry& Types,
                                                 const std::filesystem::path& ContentFolder);

// One sentence naming the scene's file and the first of the missing paths, with how many more.
std::string DescribeMissingContent(const std::filesystem::path& SceneFile, const std::vector<std::string>& Missing);
