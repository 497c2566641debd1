#pragma once

// Turning what a user types or browses into folders and names: trimming and "~" expansion of
// typed folders, the first free project name in a folder, and the sorted visible subfolders
// the folder picker shows. Stateless; nothing here changes the disk; any thread.

#include "KorvoCore/Result.h"

#include <filesystem>
#include <string>
#include <vector>

// Without leading and trailing white space.
std::string Trim(const std::string& Text);

// Trimmed, one pair of matching quotes removed, and a leading "~", "~/" or "~\" replaced by
// Home (unchanged when Home is empty). "~user" is left alone.
std::string ExpandHomePath(const std::string& Text, const std::string& Home);

// Base, "Base 2", "Base 3" ... whichever is free in Folder first; "Base 9999" unchecked.
std::string SuggestProjectName(const std::filesystem::path& Folder, const std::string& Base);

// Names of the visible subfolders (links to folders included), case-folded order with a
// bytewise tie-break. Fails with "Cannot read the folder {folder}: {reason}".
TResult<std::vector<std::string>> ListSubfolders(const std::filesystem::path& Folder);
