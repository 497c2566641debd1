#pragma once

// One program at a time works on a Content folder's relocation record: a relocation holds the
// lock from before it looks for a standing record until its own is gone, a recovery from before
// it reads one until it is done, so no program takes another's live record for one a crash left.
// The lock is an advisory lock (flock) on a lock file in the Content folder, opened for writing,
// which every file system users keep projects on honours (NFS among them, which refuses it on a
// folder opened to read); the folder itself is locked too where the file system allows, as
// earlier versions did, so one of them never works on the record beside this one. The lock file
// is removed as the lock goes, so a project keeps no trace of it, and a killed program never
// leaves it held. Only "held by another" counts as another program: where no lock can be had
// at all (no lock service, a folder that cannot be written), the Log says so once and the work
// goes on without it. Main thread.

#include "Content/HeldFolder.h"

#include <filesystem>
#include <functional>
#include <string>

namespace ContentPaths
{
// The lock as taken; released (and its file removed) when it goes. Move-only.
class FRelocationLock
{
public:
	FRelocationLock() = default;
	~FRelocationLock();
	FRelocationLock(FRelocationLock&& Other) noexcept;
	FRelocationLock& operator=(FRelocationLock&& Other) noexcept;
	FRelocationLock(const FRelocationLock&) = delete;
	FRelocationLock& operator=(const FRelocationLock&) = delete;

	bool IsHeld() const { return bFolderLocked || File >= 0; }
	// Another program holds it: the one case the work must not go on.
	bool IsTakenByAnother() const { return bTakenByAnother; }

private:
	friend FRelocationLock TryTakeRelocationLock(const std::filesystem::path&);
	friend FRelocationLock TakeRelocationLock(const std::filesystem::path&,
	                                          const std::function<void(const std::string&)>&);
	// Waiting null: taken at once or not at all.
	static FRelocationLock Take(const std::filesystem::path& ContentFolder,
	                            const std::function<void(const std::string&)>* Waiting);
	void Release();

	FHeldFolder Folder; // the Content folder, open while the lock is held
	int File = -1;      // the lock file, locked
	bool bFolderLocked = false;
	bool bTakenByAnother = false;
};

// Taken at once, or taken by another program, or not to be had at all (the Log says why).
FRelocationLock TryTakeRelocationLock(const std::filesystem::path& ContentFolder);

// Waits while another program holds it; Waiting (may be empty) is first given a sentence for the
// Log that says so. Not held only when no lock can be had at all (the Log says why).
FRelocationLock TakeRelocationLock(const std::filesystem::path& ContentFolder,
                                   const std::function<void(const std::string&)>& Waiting);

// "another program is moving or renaming files in <Content>, or making whole a move cut short
// there"
std::string DescribeLockHeld(const std::filesystem::path& ContentFolder);
} // namespace ContentPaths
