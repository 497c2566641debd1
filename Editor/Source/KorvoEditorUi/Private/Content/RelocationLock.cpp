#include "Content/RelocationLock.h"

#include <cerrno>

#include <sys/file.h>

namespace ContentPaths
{
FRelocationLock TryTakeRelocationLock(const std::filesystem::path& ContentFolder)
{
	FRelocationLock Lock;
	if (FHeldFolder::Open(ContentFolder, Lock.Folder) || ::flock(Lock.Folder.Get(), LOCK_EX | LOCK_NB) != 0)
	{
		return {};
	}
	return Lock;
}

FRelocationLock TakeRelocationLock(const std::filesystem::path& ContentFolder,
                                   const std::function<void(const std::string&)>& Waiting)
{
	FRelocationLock Lock;
	if (FHeldFolder::Open(ContentFolder, Lock.Folder) || ::flock(Lock.Folder.Get(), LOCK_EX | LOCK_NB) == 0)
	{
		return Lock;
	}
	if (Waiting)
	{
		std::string Sentence = DescribeLockHeld(ContentFolder);
		Sentence[0] = 'A';
		Waiting(Sentence + ": waiting for it to finish before this program reads the project.");
	}
	while (::flock(Lock.Folder.Get(), LOCK_EX) != 0)
	{
		if (errno != EINTR)
		{
			return {};
		}
	}
	return Lock;
}

std::string DescribeLockHeld(const std::filesystem::path& ContentFolder)
{
	return "another program is moving or renaming files in " + ContentFolder.string() +
	       ", or making whole a move cut short there";
}
} // namespace ContentPaths
