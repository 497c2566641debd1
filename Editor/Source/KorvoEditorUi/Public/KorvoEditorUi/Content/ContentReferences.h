#pragma once

// Keeping the project's files pointing at items that move. A reference is the value of a member
// that holds a content path: a scene's component fields so marked, a material's textures, a
// screen's pictures and fonts, the project file's and the game manifest's scene and file lists;
// names, labels, clip names and titles never count, however they look. In scripts it is a
// content path standing whole in double or single quotes, or the quoted start of a path below a
// folder, but never a top-level folder's bare name (or an extensionless file's). An item is named
// by every path that reaches it, through links inside Content too; scripts directly in Scripts
// are also named by module in "Script" values. Searched are scenes, scripts, materials, screens
// and the extra files (the project file and the game manifest); animation and collision sidecars
// name no content. A file that is a link is read through, never written. A rewrite prepares
// every changed file before it replaces any, so it changes all of them or none. Main thread.

#include "KorvoCore/Result.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct FReferenceScope
{
	std::filesystem::path ContentDirectory;
	std::vector<std::filesystem::path> ExtraFiles; // searched too; missing ones are skipped
	// The project's crash-recovery folder, or empty: a recovery copy standing there follows a
	// move or rename as the scene it copies does, but is never reported as naming anything.
	std::filesystem::path RecoveryFolder{};
};

// The display names (content paths, or the bare names of extra files) of every file that names
// the path, in sorted order. Unreadable files are skipped.
std::vector<std::string> FindContentReferences(const FReferenceScope& Scope, std::string_view Path);

// Rewrites every file that names OldPath (or lies below it) to NewPath; gives the display names
// of the files changed. On failure no file has changed. The same machinery as a move's rewrite
// (ContentRelocation.cpp), without the move.
TResult<std::vector<std::string>> RewriteContentReferences(const FReferenceScope& Scope, std::string_view OldPath,
                                                           std::string_view NewPath);

// A script's text as a move of OldPath to NewPath (already made on disk) rewrites a script there:
// for an editor that holds the script open, so its text names what the file on disk names.
std::string RewriteScriptReferences(const std::filesystem::path& ContentFolder, std::string_view Text,
                                    std::string_view OldPath, std::string_view NewPath);
