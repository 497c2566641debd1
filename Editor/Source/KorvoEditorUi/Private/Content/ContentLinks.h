#pragma once

// Symbolic links inside the Content folder, seen from a move or rename: the other paths by
// which a moved item is reached (a scene may name "LinkDir/Walker.gltf" where LinkDir leads to
// Models), and the links that would stop reaching what they reach now. Paths here are content
// paths whose folders are real folders (no link among them), as a plan's changes are. Main
// thread; no state.

#include "KorvoEditorUi/Content/ContentOperations.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ContentPaths
{
struct FContentLink
{
	std::string Path;                  // where the link stands
	std::filesystem::path Text;        // what it says
	std::optional<std::string> Target; // what it reaches, when that is inside Content; none when dangling or outside
	bool bDangling = false;            // it reaches nothing today
};

// Every link below Content that the browser lists (hidden entries left out), by path.
std::vector<FContentLink> ListContentLinks(const std::filesystem::path& ContentFolder);

// Past this many, a move would have to search for more ways of naming one item than any real
// project holds; links that lead back into their own folders make the count grow without end.
inline constexpr std::size_t MaxReachingPaths = 1024;

// The paths by which references reach what a change moves, each with where it leads after the
// change: the item's own path first, then the paths through links that lead to it or to a
// folder above it, then those through links that lead inside it. False when there would be
// more than MaxReachingPaths.
bool ListReferenceChanges(const std::vector<FContentLink>& Links, const FContentPathChange& Change,
                          std::vector<FContentPathChange>& OutChanges);

// The links that would no longer reach what they reach now once the changes are made: links
// to what moves, and links that move and say where to go relative to themselves.
std::vector<std::string> ListBrokenLinks(const std::filesystem::path& ContentFolder,
                                         const std::vector<FContentLink>& Links,
                                         const std::vector<FContentPathChange>& Changes);
} // namespace ContentPaths
