#pragma once

// The files a model names by relative paths (a glTF file's buffers and images, an OBJ file's
// material libraries and their textures) as content paths, and which of them other models
// name too. These files break when the model moves without them. Main thread; no state.

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ContentPaths
{
// The existing files below Content that the model names, each once; none for other kinds.
std::vector<std::string> ListModelDependencies(const std::filesystem::path& ContentFolder, std::string_view ModelPath);

// Every file that a model other than ModelPath names, anywhere in Content.
std::set<std::string> ListFilesOtherModelsUse(const std::filesystem::path& ContentFolder, std::string_view ModelPath);
} // namespace ContentPaths
