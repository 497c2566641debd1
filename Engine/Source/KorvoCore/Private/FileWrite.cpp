#include "KorvoCore/FileWrite.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace
{
FFileWriteResult MakeFailure(EFileWriteStep Step, std::error_code Error = {})
{
	FFileWriteResult Result;
	Result.FailedStep = Step;
	Result.Error = Error;
	return Result;
}

bool WriteAll(int Descriptor, std::string_view Bytes)
{
	while (!Bytes.empty())
	{
		const ssize_t Written = ::write(Descriptor, Bytes.data(), Bytes.size());
		if (Written < 0)
		{
			if (errno == EINTR)
			{
				continue;
			}
			return false;
		}
		Bytes.remove_prefix(static_cast<std::size_t>(Written));
	}
	return true;
}

// 0, or the errno of the folder's open or flush.
int SyncFolder(const std::filesystem::path& File)
{
	const std::filesystem::path Folder = File.has_parent_path() ? File.parent_path() : std::filesystem::path(".");
	const int Descriptor = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (Descriptor < 0)
	{
		return errno;
	}
	const int Result = ::fsync(Descriptor) == 0 ? 0 : errno;
	::close(Descriptor);
	return Result;
}

void RemoveQuietly(const std::filesystem::path& Path)
{
	std::error_code Ignored;
	std::filesystem::remove(Path, Ignored);
}
} // namespace

std::filesystem::path GetTemporaryFilePath(const std::filesystem::path& File)
{
	std::filesystem::path Temporary = File;
	Temporary += ".tmp";
	return Temporary;
}

FFileWriteResult WriteFileThroughTemporary(const std::filesystem::path& File, std::string_view Bytes,
                                           const FFileWriteOptions& Options)
{
	if (Options.ParentFolder == EParentFolder::Create && File.has_parent_path())
	{
		std::error_code Error;
		std::filesystem::create_directories(File.parent_path(), Error);
		if (Error)
		{
			return MakeFailure(EFileWriteStep::MakeFolder, Error);
		}
	}
	const std::filesystem::path Temporary = GetTemporaryFilePath(File);
	const int Descriptor = ::open(Temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
	if (Descriptor < 0)
	{
		if (Options.Cleanup == ETemporaryCleanup::AnyEntry)
		{
			RemoveQuietly(Temporary);
		}
		return MakeFailure(EFileWriteStep::Open);
	}
	// The bytes reach the disk before the rename: otherwise a power cut soon after could leave
	// the new name pointing at an empty file.
	const bool bWritten = WriteAll(Descriptor, Bytes) && ::fsync(Descriptor) == 0;
	const bool bClosed = ::close(Descriptor) == 0;
	if (!bWritten || !bClosed)
	{
		RemoveQuietly(Temporary);
		return MakeFailure(EFileWriteStep::Write);
	}
	std::error_code Error;
	std::filesystem::rename(Temporary, File, Error);
	if (Error)
	{
		RemoveQuietly(Temporary);
		return MakeFailure(EFileWriteStep::Replace, Error);
	}
	// The rename itself lives in the folder, which is flushed too.
	if (const int SyncError = SyncFolder(File); SyncError != 0)
	{
		return MakeFailure(EFileWriteStep::Replace, std::error_code(SyncError, std::generic_category()));
	}
	return FFileWriteResult();
}
