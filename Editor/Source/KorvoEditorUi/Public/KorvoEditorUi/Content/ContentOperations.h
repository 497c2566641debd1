#pragma once

// Changing existing items of the Content folder: move into another folder, rename, duplicate
// beside itself and delete, each on one file or one whole folder tree addressed by its content
// path. Only the disk changes; callers rewrite references afterwards. Nothing is ever
// overwritten: a move or rename onto a taken name fails in the same system call that would
// have replaced it. No path that follows a symbolic link out of Content is acted on. Main
// thread; no state.

#include "KorvoCore/Result.h"

#include <filesystem>
#include <string>
#include <string_view>

// Gives the item's new content path. An empty target folder is the Content folder itself.
TResult<std::string> MoveContent(const std::filesystem::path& ContentFolder, std::string_view Path,
                                 std::string_view TargetFolder);
// The new name is taken whole, extension included; the same name changes nothing.
TResult<std::string> RenameContent(const std::filesystem::path& ContentFolder, std::string_view Path,
                                   std::string_view NewName);
// "Oak Copy.glb", then "Oak Copy 2.glb" ...; a failed folder copy leaves nothing behind.
TResult<std::string> DuplicateContent(const std::filesystem::path& ContentFolder, std::string_view Path);
// Removes the item and everything below it; links inside are removed, never followed.
FStatus DeleteContent(const std::filesystem::path& ContentFolder, std::string_view Path);
