#pragma once

// New items inside the Content folder: a folder, a scene, a material, a screen or a Lua script,
// each with its first content. Each takes the Content folder, the content path of the folder
// to create in (empty: Content itself) and the name without extension, and gives the new
// item's content path. Nothing is ever overwritten: an item made at the same name in between
// makes the call fail. Main thread; no state.

#include "KorvoCore/Result.h"

#include <filesystem>
#include <string>
#include <string_view>

TResult<std::string> CreateContentFolder(const std::filesystem::path& ContentFolder, std::string_view Folder,
                                         std::string_view Name);
TResult<std::string> CreateContentScene(const std::filesystem::path& ContentFolder, std::string_view Folder,
                                        std::string_view Name);
TResult<std::string> CreateContentMaterial(const std::filesystem::path& ContentFolder, std::string_view Folder,
                                           std::string_view Name);
TResult<std::string> CreateContentUiScreen(const std::filesystem::path& ContentFolder, std::string_view Folder,
                                           std::string_view Name);
TResult<std::string> CreateContentScript(const std::filesystem::path& ContentFolder, std::string_view Folder,
                                         std::string_view Name);

// The first text of a new script: a table named after the script that compiles whatever the
// name (bytes that cannot stand in a Lua name are dropped; a leading digit, an empty result
// or a Lua reserved word get "Script" in front).
std::string MakeScriptTemplate(std::string_view Name);
