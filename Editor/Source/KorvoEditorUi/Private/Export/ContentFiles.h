#pragma once

// The scripts and screens of a game's content folder, as the plan and the checks both find
// them: regular files only, sorted; a folder that cannot be listed gives what was found so far.

#include <filesystem>
#include <vector>

// The ".lua" files directly in the "Scripts" folder.
std::vector<std::filesystem::path> ListTopLevelScripts(const std::filesystem::path& ContentDirectory);

// The ".kui" files anywhere under the "UI" folder.
std::vector<std::filesystem::path> ListScreenFiles(const std::filesystem::path& ContentDirectory);
