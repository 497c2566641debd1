#pragma once

// Old-style project folders ("Project.korvo.json", ".scene.json", ".material.json") are
// converted in place, once, to the current names, and the old names inside the project's
// text files are rewritten so references keep working. The conversion reads and checks
// everything before it renames anything, and a failure part-way puts every renamed and
// rewritten file back, so a failed conversion leaves an old-style project that can be
// converted again.

#include "KorvoCore/Result.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

struct FLegacyMigrationReport
{
	std::int32_t RenamedFiles = 0; // the project file included
	std::int32_t RewrittenFiles = 0;
};

// Holds "Project.korvo.json" and no "Project.vandproj" (regular files only).
bool IsLegacyProjectFolder(const std::filesystem::path& Folder);

// Holds a project file of either format.
bool HasProjectFile(const std::filesystem::path& Folder);

// Text with the old project, scene and material file names replaced, in that order.
std::string RewriteLegacyFileNames(std::string_view Text);

// Zero counts and no change when the folder is not old-style. A Content that is a link leading out
// of Folder fails the conversion, with nothing changed.
TResult<FLegacyMigrationReport> MigrateLegacyProject(const std::filesystem::path& Folder);
