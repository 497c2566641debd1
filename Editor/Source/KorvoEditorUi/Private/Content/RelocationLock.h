#pragma once

// One program at a time works on a Content folder's relocation record: a relocation holds the
// lock from before it looks for a standing record until its own is gone, a recovery from before
// it reads one until it is done, so no program takes another's live record for one a crash left.
// It is an advisory lock (flock) on the Content folder itself: nothing is written for it, a copy
// of the project does not carry it, and a killed program never leaves it held. Released when
// the lock goes. Main thread.

#include "Content/HeldFolder.h"

#include <filesystem>
#include <functional>
#include <string>

namespace ContentPaths
{
struct FRelocationLock
{
	FHeldFolder Folder; // open while the lock is held

	bool IsHeld() const { return Folder.Get() >= 0; }
};

// Taken at once, or not held: another program holds it, or the folder cannot be opened.
FRelocationLock TryTakeRelocationLock(const std::filesystem::path& ContentFolder);

// Waits while another program holds it; Waiting (may be empty) is first given a sentence for the
// Log that says so. Not held only when the folder cannot be opened.
FRelocationLock TakeRelocationLock(const std::filesystem::path& ContentFolder,
                                   const std::function<void(const std::string&)>& Waiting);

// "another program is moving or renaming files in <Content>, or making whole a move cut short
// there"
std::string DescribeLockHeld(const std::filesystem::path& ContentFolder);
} // namespace ContentPaths
