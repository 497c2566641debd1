#pragma once

// Folders held open, and names used relative to them (openat, renameat, unlinkat), so a path
// read from a file the editor did not just write is followed one name at a time and never
// through a symbolic link: a folder swapped for a link after a check is refused where it is
// used, and a folder that does not exist yet cannot carry a write anywhere. Paths here are
// '/'-separated plain names relative to the folder held. No state beyond the descriptors; main
// thread or any thread alike.

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include <sys/stat.h>

namespace ContentPaths
{
struct FHeldPlace;

// A folder's descriptor, closed when it goes; move-only.
class FHeldFolder
{
public:
	FHeldFolder() = default;
	~FHeldFolder();
	FHeldFolder(FHeldFolder&& Other) noexcept;
	FHeldFolder& operator=(FHeldFolder&& Other) noexcept;
	FHeldFolder(const FHeldFolder&) = delete;
	FHeldFolder& operator=(const FHeldFolder&) = delete;

	// The folder as the program holds it, links in its own path followed: it is where the
	// program works (a project opened through a link included).
	static std::error_code Open(const std::filesystem::path& Folder, FHeldFolder& OutFolder);

	int Get() const { return Descriptor; }
	// Flushes the folder's entries (names made, renamed or removed in it) to the disk; the error
	// when the disk did not.
	std::error_code Sync() const;

private:
	friend std::error_code OpenPlace(const FHeldFolder&, std::string_view, bool, FHeldPlace&);
	int Descriptor = -1;
};

// Where a name stands: the folder that holds it, held open, and the name itself.
struct FHeldPlace
{
	FHeldFolder Folder;
	std::string Name;
};

// The place of Path below Root, its folders opened one by one and never through a symbolic
// link: ELOOP when a folder on the way is a link, ENOTDIR when it is no folder, ENOENT when it
// does not exist (with bMakeFolders those are made instead, each flushed into its parent).
std::error_code OpenPlace(const FHeldFolder& Root, std::string_view Path, bool bMakeFolders, FHeldPlace& OutPlace);

// The entry at the place, a link never followed; false when there is none.
bool GetEntryStatus(const FHeldPlace& Place, struct stat& OutStatus);

// Renames From to To. Unless bReplace, what stands at To is never replaced: the check and the
// rename are one step (EEXIST when taken). Both folders are flushed once it is made; a flush
// that fails leaves the rename made, and is met again where the record that covers it goes.
std::error_code RenamePlace(const FHeldPlace& From, const FHeldPlace& To, bool bReplace);
} // namespace ContentPaths
