#pragma once

// Saving a file so that a reader never sees half of it: the bytes go to "<file>.tmp", which
// is then renamed over the file. On any failure the old file is untouched and the ".tmp" is
// removed. The result names the step that failed; each caller words its own message.

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <system_error>

enum class EParentFolder : std::uint8_t
{
	MustExist, // a missing folder fails the open
	Create,    // missing folders are made first; a bare file name needs none
};

// What a failed write may remove at the temporary path when it could not open it.
enum class ETemporaryCleanup : std::uint8_t
{
	OwnFileOnly, // only a file this write opened: an entry in the way is someone else's
	AnyEntry,    // whatever stands there, even an entry this write could not open
};

struct FFileWriteOptions
{
	EParentFolder ParentFolder = EParentFolder::MustExist;
	ETemporaryCleanup Cleanup = ETemporaryCleanup::OwnFileOnly;
};

enum class EFileWriteStep : std::uint8_t
{
	None,
	MakeFolder,
	Open,
	Write,
	Replace,
};

struct FFileWriteResult
{
	EFileWriteStep FailedStep = EFileWriteStep::None;
	std::error_code Error; // the system's reason, for MakeFolder and Replace

	explicit operator bool() const { return FailedStep == EFileWriteStep::None; }
};

// "<File>.tmp", where the bytes stand until the rename.
std::filesystem::path GetTemporaryFilePath(const std::filesystem::path& File);

FFileWriteResult WriteFileThroughTemporary(const std::filesystem::path& File, std::string_view Bytes,
                                           const FFileWriteOptions& Options = {});
