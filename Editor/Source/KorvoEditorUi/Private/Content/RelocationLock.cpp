#include "Content/RelocationLock.h"

#include "KorvoCore/Log.h"

#include <cerrno>
#include <fcntl.h>
#include <system_error>

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ContentPaths
{
namespace
{
constexpr const char* LockFileName = ".KorvoRelocationLock";

// 0 once locked, else the error; with bWait it waits while another program holds it.
int Lock(int Descriptor, bool bWait)
{
	while (::flock(Descriptor, LOCK_EX | (bWait ? 0 : LOCK_NB)) != 0)
	{
		if (errno != EINTR)
		{
			return errno;
		}
	}
	return 0;
}

bool IsSameFile(const struct stat& A, const struct stat& B)
{
	return A.st_dev == B.st_dev && A.st_ino == B.st_ino;
}

std::string DescribeError(int Error)
{
	return std::error_code(Error, std::generic_category()).message();
}
} // namespace

FRelocationLock::~FRelocationLock()
{
	Release();
}

FRelocationLock::FRelocationLock(FRelocationLock&& Other) noexcept
    : Folder(std::move(Other.Folder)), File(Other.File), bFolderLocked(Other.bFolderLocked),
      bTakenByAnother(Other.bTakenByAnother)
{
	Other.File = -1;
	Other.bFolderLocked = false;
}

FRelocationLock& FRelocationLock::operator=(FRelocationLock&& Other) noexcept
{
	if (this != &Other)
	{
		Release();
		Folder = std::move(Other.Folder);
		File = Other.File;
		bFolderLocked = Other.bFolderLocked;
		bTakenByAnother = Other.bTakenByAnother;
		Other.File = -1;
		Other.bFolderLocked = false;
	}
	return *this;
}

void FRelocationLock::Release()
{
	if (File >= 0)
	{
		// Removed while still locked: a program waiting on this file then finds it gone from its
		// name and takes the lock on the next one.
		struct stat Locked = {};
		struct stat Named = {};
		if (::fstat(File, &Locked) == 0 && ::fstatat(Folder.Get(), LockFileName, &Named, AT_SYMLINK_NOFOLLOW) == 0 &&
		    IsSameFile(Locked, Named))
		{
			::unlinkat(Folder.Get(), LockFileName, 0);
		}
		::close(File);
		File = -1;
	}
	Folder = FHeldFolder();
	bFolderLocked = false;
}

FRelocationLock FRelocationLock::Take(const std::filesystem::path& ContentFolder,
                                      const std::function<void(const std::string&)>* Waiting)
{
	FRelocationLock Taken;
	bool bToldWaiting = false;
	// 0 once locked; EWOULDBLOCK while another program holds it and this one does not wait.
	const auto LockWaiting = [&](int Descriptor)
	{
		const int Error = Lock(Descriptor, false);
		if (Error != EWOULDBLOCK || Waiting == nullptr)
		{
			return Error;
		}
		if (*Waiting && !bToldWaiting)
		{
			std::string Sentence = DescribeLockHeld(ContentFolder);
			Sentence[0] = 'A';
			(*Waiting)(Sentence + ": waiting for it to finish before this program reads the project.");
		}
		bToldWaiting = true;
		return Lock(Descriptor, true);
	};
	const auto Unavailable = [&](int Error)
	{
		FLog::Write(ELogVerbosity::Warning, "Editor",
		            "No lock can be taken in " + ContentFolder.string() + " (" + DescribeError(Error) +
		                "), so this program moves and renames files there, and makes whole a move cut short, "
		                "without one: while it does, no other program should work on this project.");
		return FRelocationLock();
	};
	const auto TakenByAnother = []
	{
		FRelocationLock Busy;
		Busy.bTakenByAnother = true;
		return Busy;
	};
	if (const std::error_code Opened = FHeldFolder::Open(ContentFolder, Taken.Folder))
	{
		// No Content folder: nothing there to move or make whole, so nothing to warn of.
		return Opened == std::errc::no_such_file_or_directory ? FRelocationLock() : Unavailable(Opened.value());
	}
	// What earlier versions take; a file system that refuses it on a folder leaves the lock file.
	const int FolderError = LockWaiting(Taken.Folder.Get());
	if (FolderError == EWOULDBLOCK)
	{
		return TakenByAnother();
	}
	Taken.bFolderLocked = FolderError == 0;
	for (;;)
	{
		const int File =
		    ::openat(Taken.Folder.Get(), LockFileName, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
		if (File < 0)
		{
			return Taken.bFolderLocked ? std::move(Taken) : Unavailable(errno);
		}
		struct stat Locked = {};
		struct stat Named = {};
		const int Error = ::fstat(File, &Locked) == 0 && S_ISREG(Locked.st_mode) ? LockWaiting(File) : EINVAL;
		if (Error == 0 && ::fstatat(Taken.Folder.Get(), LockFileName, &Named, AT_SYMLINK_NOFOLLOW) == 0 &&
		    IsSameFile(Locked, Named))
		{
			Taken.File = File;
			return Taken;
		}
		::close(File);
		if (Error == EWOULDBLOCK)
		{
			return TakenByAnother();
		}
		if (Error != 0)
		{
			return Taken.bFolderLocked ? std::move(Taken) : Unavailable(Error);
		}
		// The holder removed it as it let go: the next one is the lock.
	}
}

FRelocationLock TryTakeRelocationLock(const std::filesystem::path& ContentFolder)
{
	return FRelocationLock::Take(ContentFolder, nullptr);
}

FRelocationLock TakeRelocationLock(const std::filesystem::path& ContentFolder,
                                   const std::function<void(const std::string&)>& Waiting)
{
	return FRelocationLock::Take(ContentFolder, &Waiting);
}

std::string DescribeLockHeld(const std::filesystem::path& ContentFolder)
{
	return "another program is moving or renaming files in " + ContentFolder.string() +
	       ", or making whole a move cut short there";
}
} // namespace ContentPaths
