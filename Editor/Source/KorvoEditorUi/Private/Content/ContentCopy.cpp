/*
 * Copies a folder tree to a destination that must not exist yet, and tries to remove the partial
 * copy if copying fails midway. CopyTree resolves and checks the paths, then CopyFolder recurses
 * with one shared FCopyGuard whose Chain grows and shrinks with the depth. Entries whose name
 * starts with a dot are skipped, as are links leading out of the boundary when one is given.
 */
#include "Content/ContentCopy.h"

#include "Content/ContentPaths.h"
#include "KorvoCore/FileWrite.h"

#include <string>
#include <system_error>
#include <vector>

namespace ContentPaths
{
namespace
{
struct FCopyGuard
{
	std::filesystem::path Destination;        // canonical
	std::filesystem::path Boundary;           // canonical, or empty
	std::vector<std::filesystem::path> Chain; // canonical folders being copied, outermost first
	std::atomic<std::uint64_t>* CopiedFiles = nullptr;
};

// A folder that would make the copy visit itself again: one being copied, one above those, or
// one holding or inside the destination.
bool WouldRecurse(const FCopyGuard& Guard, const std::filesystem::path& Folder)
{
	// While /a/b is being copied, a link in it to /a is refused because /a/b lies within /a. A
	// link to /a/c passes this loop.
	for (const std::filesystem::path& Copying : Guard.Chain)
	{
		if (IsWithin(Copying, Folder))
		{
			return true;
		}
	}
	return IsWithin(Guard.Destination, Folder) || IsWithin(Folder, Guard.Destination);
}

FStatus CopyFolder(const std::filesystem::path& Source, const std::filesystem::path& Destination, FCopyGuard& Guard)
{
	std::error_code Error;
	// symlink_status does not follow links, so even a broken link at the destination counts as
	// existing.
	if (std::filesystem::symlink_status(Destination, Error).type() != std::filesystem::file_type::not_found)
	{
		return FStatus::Failure("Cannot make " + Destination.string() + ": " +
		                        std::make_error_code(std::errc::file_exists).message());
	}
	std::filesystem::create_directories(Destination, Error);
	if (Error)
	{
		return FStatus::Failure("Cannot make " + Destination.string() + ": " + Error.message());
	}
	std::filesystem::directory_iterator Walk(Source, Error);
	for (; !Error && Walk != std::filesystem::directory_iterator(); Walk.increment(Error))
	{
		const std::filesystem::path& Entry = Walk->path();
		const std::string Name = Entry.filename().string();
		if (Name.empty() || Name.front() == '.')
		{
			continue;
		}
		std::error_code EntryError;
		const bool bLink = Walk->is_symlink(EntryError);
		const std::filesystem::path Resolved =
		    bLink ? std::filesystem::weakly_canonical(Entry, EntryError) : std::filesystem::path();
		// A link that cannot be resolved is skipped as well. With an empty boundary any link that
		// resolves may be followed.
		if (bLink && (EntryError || (!Guard.Boundary.empty() && !IsWithin(Resolved, Guard.Boundary))))
		{
			continue; // a link that leads out is never read through
		}
		if (Walk->is_directory(EntryError))
		{
			std::filesystem::path Canonical = bLink ? Resolved : std::filesystem::weakly_canonical(Entry, EntryError);
			// Such a folder is left out without an error, so a copy can succeed and still lack it.
			if (EntryError || WouldRecurse(Guard, Canonical))
			{
				continue;
			}
			Guard.Chain.push_back(std::move(Canonical));
			const FStatus Copied = CopyFolder(Entry, Destination / Name, Guard);
			// Popped before the result is looked at, so the chain again matches the folder being
			// read on both paths.
			Guard.Chain.pop_back();
			if (!Copied)
			{
				return Copied;
			}
			continue;
		}
		const FFileWriteResult Copied =
		    CopyFileThroughTemporary(Entry, Destination / Name, {.Existing = EExistingFile::Keep});
		if (!Copied)
		{
			return FStatus::Failure("Cannot copy " + Entry.string() + ": " + Copied.Error.message());
		}
		// Counts finished files only. The counter is atomic, so another thread can read it as
		// progress while the copy runs.
		if (Guard.CopiedFiles != nullptr)
		{
			++*Guard.CopiedFiles;
		}
	}
	if (Error)
	{
		return FStatus::Failure("Cannot read " + Source.string() + ": " + Error.message());
	}
	return FStatus::Success();
}
} // namespace

FStatus CopyTree(const std::filesystem::path& Source, const std::filesystem::path& Destination,
                 const std::filesystem::path& Boundary, std::atomic<std::uint64_t>* CopiedFiles)
{
	std::error_code Error;
	FCopyGuard Guard;
	// Stored as given, so the caller has to pass a canonical path, or an empty one for no
	// boundary.
	Guard.Boundary = Boundary;
	Guard.CopiedFiles = CopiedFiles;
	const std::filesystem::path SourceCanonical = std::filesystem::weakly_canonical(Source, Error);
	if (Error)
	{
		return FStatus::Failure("Cannot read " + Source.string() + ": " + Error.message());
	}
	Guard.Destination = std::filesystem::weakly_canonical(Destination, Error);
	if (Error)
	{
		return FStatus::Failure("Cannot make " + Destination.string() + ": " + Error.message());
	}
	// Copying /a to /a/b stops here, before anything is created.
	if (IsWithin(Guard.Destination, SourceCanonical))
	{
		return FStatus::Failure("A folder cannot be copied into itself.");
	}
	// CopyFolder makes the same check, but this one must come first: a failure there leads to
	// remove_all below, which would delete a folder that was there before the copy.
	if (std::filesystem::symlink_status(Destination, Error).type() != std::filesystem::file_type::not_found)
	{
		return FStatus::Failure("Cannot make " + Destination.string() + ": " +
		                        std::make_error_code(std::errc::file_exists).message());
	}
	// The source opens the chain, so a link back to it is already caught at the first level.
	Guard.Chain.push_back(SourceCanonical);
	const FStatus Copied = CopyFolder(Source, Destination, Guard);
	if (!Copied)
	{
		// Everything below the destination is this copy's own: it did not exist before.
		std::filesystem::remove_all(Destination, Error);
	}
	return Copied;
}
} // namespace ContentPaths
