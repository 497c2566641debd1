#include "KorvoCore/FileWrite.h"

#include <fstream>

namespace
{
FFileWriteResult MakeFailure(EFileWriteStep Step, std::error_code Error = {})
{
	FFileWriteResult Result;
	Result.FailedStep = Step;
	Result.Error = Error;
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
	std::ofstream Stream(Temporary, std::ios::binary | std::ios::trunc);
	if (!Stream.is_open())
	{
		if (Options.Cleanup == ETemporaryCleanup::AnyEntry)
		{
			RemoveQuietly(Temporary);
		}
		return MakeFailure(EFileWriteStep::Open);
	}
	Stream.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
	// Closing flushes; a failure there would otherwise rename a cut-short file over a good one.
	Stream.close();
	if (!Stream)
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
	return FFileWriteResult();
}
