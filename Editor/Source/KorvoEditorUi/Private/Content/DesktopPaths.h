#pragma once

// The two places where the content browser meets the desktop: showing an item in the file
// manager, and the path a user types for an import.

#include "KorvoCore/Result.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace ContentPaths
{
// Starts the desktop's file manager on the folder (or a file's folder) without waiting. The
// program gets an argument vector, never a shell line, and an absolute path, so no name can
// act as an option or a command.
FStatus ShowInFileManager(const std::filesystem::path& Path);

// Trims white space, removes one pair of enclosing quotes, trims again, and puts Home in place
// of a leading "~" that stands alone or before '/' or '\'.
std::string ExpandTypedPath(std::string_view Text, std::string_view Home);
} // namespace ContentPaths
