#pragma once

// Where a "--scene" path given on the command line points. Scenes are named relative to the
// content folder everywhere else (the manifest, the scripts' scene requests), so a relative
// path that names no file in the working folder is looked for in the content folder too.

#include <filesystem>
#include <string>

// An absolute path stays as it is. A relative one becomes the working folder's file when that
// exists, else the content folder's file when that exists, else the working folder's path, so
// that the load error names the full path that was tried.
std::string ResolveScenePath(const std::string& Scene, const std::filesystem::path& WorkingFolder,
                             const std::filesystem::path& ContentFolder);
