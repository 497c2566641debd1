/*
 * Wraps folder descriptors and does file work relative to them. OpenPlace steps from a parent's
 * descriptor to its child's until the last name is left, and the resulting place is what
 * GetEntryStatus and RenamePlace work on. Each FHeldFolder owns one descriptor, with -1 for none.
 */
#include "Content/HeldFolder.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace ContentPaths
{
namespace
{
// Reads errno, so it must run before another call can overwrite it.
std::error_code LastError()
{
	return std::error_code(errno, std::generic_category());
}

constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
} // namespace

FHeldFolder::~FHeldFolder()
{
	if (Descriptor >= 0)
	{
		::close(Descriptor);
	}
}

FHeldFolder::FHeldFolder(FHeldFolder&& Other) noexcept : Descriptor(Other.Descriptor)
{
	// Both objects would otherwise close the same number, which may belong to another file by
	// then.
	Other.Descriptor = -1;
}

FHeldFolder& FHeldFolder::operator=(FHeldFolder&& Other) noexcept
{
	if (this != &Other)
	{
		if (Descriptor >= 0)
		{
			::close(Descriptor);
		}
		Descriptor = Other.Descriptor;
		Other.Descriptor = -1;
	}
	return *this;
}

std::error_code FHeldFolder::Open(const std::filesystem::path& Folder, FHeldFolder& OutFolder)
{
	// Opened in a local first, so OutFolder keeps what it held when the open fails.
	FHeldFolder Opened;
	Opened.Descriptor = ::open(Folder.c_str(), FolderFlags);
	if (Opened.Descriptor < 0)
	{
		return LastError();
	}
	OutFolder = std::move(Opened);
	return {};
}

std::error_code FHeldFolder::Sync() const
{
	return Descriptor >= 0 && ::fsync(Descriptor) != 0 ? LastError() : std::error_code();
}

std::error_code OpenPlace(const FHeldFolder& Root, std::string_view Path, bool bMakeFolders, FHeldPlace& OutPlace)
{
	// An absolute path would make openat ignore the folder it is given.
	if (Path.empty() || Path.front() == '/')
	{
		return std::make_error_code(std::errc::invalid_argument);
	}
	FHeldFolder Folder;
	// Borrowed, never closed through this variable: Root's descriptor first, then that of Folder.
	int At = Root.Get();
	for (std::size_t Start = 0;;)
	{
		const std::size_t Slash = Path.find('/', Start);
		const std::string Name(Path.substr(Start, Slash == std::string_view::npos ? Path.npos : Slash - Start));
		// Besides the dot names, this refuses "a//b" and "a/", where a name comes out empty.
		if (Name.empty() || Name == "." || Name == "..")
		{
			return std::make_error_code(std::errc::invalid_argument);
		}
		if (Slash == std::string_view::npos)
		{
			if (Folder.Descriptor < 0)
			{
				// For a single name no folder was opened on the way. The place owns its folder, so
				// it gets a duplicate and Root keeps its own descriptor.
				Folder.Descriptor = ::fcntl(Root.Get(), F_DUPFD_CLOEXEC, 0);
				if (Folder.Descriptor < 0)
				{
					return LastError();
				}
			}
			OutPlace.Folder = std::move(Folder);
			OutPlace.Name = Name;
			return {};
		}
		FHeldFolder Next;
		Next.Descriptor = ::openat(At, Name.c_str(), FolderFlags | O_NOFOLLOW);
		if (Next.Descriptor < 0 && errno == ENOENT && bMakeFolders)
		{
			// EEXIST means the name appeared since the openat above; the second openat decides
			// whether it is a folder that may be entered.
			if (::mkdirat(At, Name.c_str(), 0777) != 0 && errno != EEXIST)
			{
				return LastError();
			}
			::fsync(At);
			Next.Descriptor = ::openat(At, Name.c_str(), FolderFlags | O_NOFOLLOW);
		}
		if (Next.Descriptor < 0)
		{
			return LastError();
		}
		// The move closes the previous folder, so At has to be renewed straight after it.
		Folder = std::move(Next);
		At = Folder.Get();
		Start = Slash + 1;
	}
}

bool GetEntryStatus(const FHeldPlace& Place, struct stat& OutStatus)
{
	return ::fstatat(Place.Folder.Get(), Place.Name.c_str(), &OutStatus, AT_SYMLINK_NOFOLLOW) == 0;
}

std::error_code RenamePlace(const FHeldPlace& From, const FHeldPlace& To, bool bReplace)
{
	if (::renameat2(From.Folder.Get(), From.Name.c_str(), To.Folder.Get(), To.Name.c_str(),
	                bReplace ? 0 : RENAME_NOREPLACE) != 0)
	{
		return LastError();
	}
	static_cast<void>(To.Folder.Sync());
	// A rename within one folder changed one folder: flushing it again costs a disk flush a file.
	struct stat ToStatus = {};
	struct stat FromStatus = {};
	// Device and inode together identify a folder. If either fstat fails, the source is flushed
	// too, as the two cannot be shown to be one.
	if (::fstat(To.Folder.Get(), &ToStatus) != 0 || ::fstat(From.Folder.Get(), &FromStatus) != 0 ||
	    ToStatus.st_dev != FromStatus.st_dev || ToStatus.st_ino != FromStatus.st_ino)
	{
		static_cast<void>(From.Folder.Sync());
	}
	return {};
}
} // namespace ContentPaths
