#pragma once

// Where a content path lies after an item of the Content folder moved or was renamed: the one
// rule the scene, the content browser and every editor that holds a file open follow, so they
// all agree with the references the move rewrote on disk. Content paths are '/'-separated,
// relative to the Content folder and compared byte by byte. No state.

#include <string>
#include <string_view>

// Where Path lies after the item at OldPath moved to NewPath (a folder takes its contents along).
std::string MapContentPath(std::string_view Path, std::string_view OldPath, std::string_view NewPath);

// Moves Path along with an item that moved from OldPath to NewPath. A deleted item (NewPath
// empty) leaves Path as it is: whatever names a deleted file keeps naming it until the user
// changes that. True when Path changed.
bool FollowContentPath(std::string& Path, std::string_view OldPath, std::string_view NewPath);
