/*
 * Keeps an open file's bytes in step with the disk, where other programs may change it too.
 * ReadHeldFile takes the bytes and a stamp, LookAtHeldFile uses the stamp to notice later changes
 * cheaply, and SaveHeldFile and RemoveHeldFile compare the bytes themselves before they touch the
 * file. The describing functions word the outcome for the user.
 */
#include "KorvoEditorUi/Shell/HeldFile.h"

#include "KorvoCore/FileRead.h"
#include "KorvoCore/FileWrite.h"

#include <optional>
#include <system_error>

namespace
{
// The Shown name's folder part: "Content/A" of "Content/A/B.kmat".
std::string_view GetShownFolder(std::string_view Shown)
{
	const std::size_t Slash = Shown.rfind('/');
	// A name without a slash gives an empty view.
	return Slash == std::string_view::npos ? std::string_view() : Shown.substr(0, Slash);
}

std::string DescribeError(const std::error_code& Error)
{
	return Error ? Error.message() : std::string("the system gave no reason");
}

FHeldFileSave MakeFailure(std::string Message)
{
	return FHeldFileSave{EHeldFileSave::Failed, std::move(Message)};
}

FHeldFileSave MakeChanged(const std::string& Shown, bool bWhileSaving)
{
	return FHeldFileSave{EHeldFileSave::Changed,
	                     Shown +
	                         (bWhileSaving ? " was changed by another program while it was being saved"
	                                       : " was changed on disk by another program") +
	                         ", so nothing was written: replace that change or load the file as it is now."};
}
} // namespace

// An empty stamp stands for "not known": if either the time or the size cannot be read, neither is
// kept, so a half-filled stamp is never compared.
FFileStamp ReadFileStamp(const std::filesystem::path& Path)
{
	std::error_code Error;
	FFileStamp Stamp;
	Stamp.WriteTime = std::filesystem::last_write_time(Path, Error);
	if (Error)
	{
		return FFileStamp{};
	}
	Stamp.Size = std::filesystem::file_size(Path, Error);
	return Error ? FFileStamp{} : Stamp;
}

TResult<FHeldFile> ReadHeldFile(const std::filesystem::path& File, std::string_view Shown, std::uint64_t MaxBytes)
{
	FHeldFile Held;
	// The stamp from before the read: a write that lands after it moves the stamp again.
	Held.Stamp = ReadFileStamp(File);
	FFileReadResult Read = ReadFileWithinLimit(File, MaxBytes);
	if (!Read)
	{
		return TResult<FHeldFile>::Failure(DescribeFileReadFailure(Read.FailedStep, std::string(Shown), MaxBytes));
	}
	Held.Bytes = std::move(Read.Bytes);
	Held.bOnDisk = true;
	return TResult<FHeldFile>::Success(std::move(Held));
}

// Compares stamps first and reads the file only when they differ. A file rewritten with the same
// bytes gives Holds. For other bytes the result carries them while Held.Bytes stays as it was, so
// the caller decides whether to take them. As the stamp moves on, one change is reported once.
FHeldFileLook LookAtHeldFile(const std::filesystem::path& File, FHeldFile& Held, std::uint64_t MaxBytes)
{
	std::error_code Error;
	if (!std::filesystem::is_regular_file(File, Error))
	{
		// Forgetting the stamp makes the next look read a file that comes back, even one with its
		// old time and size.
		Held.Stamp = FFileStamp{};
		return FHeldFileLook{EHeldFileLook::Missing, {}};
	}
	const FFileStamp Stamp = ReadFileStamp(File);
	if (Stamp == FFileStamp{} || Stamp == Held.Stamp)
	{
		return FHeldFileLook{};
	}
	FFileReadResult Read = ReadFileWithinLimit(File, MaxBytes);
	if (!Read)
	{
		// Held.Stamp is left alone, so the next look tries the read again.
		return FHeldFileLook{};
	}
	// This stamp was taken before the read, so a write that lands during it still shows as a
	// difference next time.
	Held.Stamp = Stamp;
	if (Held.bOnDisk && Read.Bytes == Held.Bytes)
	{
		return FHeldFileLook{EHeldFileLook::Holds, {}};
	}
	return FHeldFileLook{EHeldFileLook::Changed, std::move(Read.Bytes)};
}

// Checks the disk, prepares the new content, then replaces the target only if it still holds what
// was checked. Held changes only after the commit succeeds, so a failed save can be tried again.
FHeldFileSave SaveHeldFile(const FHeldFileWrite& Write, FHeldFile& Held)
{
	const std::filesystem::path& File = Write.File;
	std::error_code Error;
	// symlink_status does not follow links, so a link whose target is gone still counts as
	// standing.
	const bool bStands = std::filesystem::exists(std::filesystem::symlink_status(File, Error));
	std::optional<std::string> OnDisk;
	if (bStands)
	{
		FFileReadResult Read = ReadFileWithinLimit(File, UnlimitedFileBytes);
		if (!Read)
		{
			return MakeFailure("Cannot write " + Write.Shown + ": " +
			                   DescribeFileReadFailure(Read.FailedStep, Write.Shown, UnlimitedFileBytes) + ".");
		}
		OnDisk = std::move(Read.Bytes);
		// Without leave to replace, a file that appeared where none was held counts as a change,
		// just like different bytes.
		if (!Write.bReplaceChange && (!Held.bOnDisk || *OnDisk != Held.Bytes))
		{
			return MakeChanged(Write.Shown, false);
		}
	}
	const bool bFolderGone = !bStands && File.has_parent_path() && !std::filesystem::exists(File.parent_path(), Error);
	const std::string Folder(GetShownFolder(Write.Shown));
	if (bFolderGone)
	{
		std::filesystem::create_directories(File.parent_path(), Error);
		if (Error)
		{
			return MakeFailure("Cannot write " + Write.Shown + ": its folder " + Folder +
			                   " is gone and cannot be made again (" + Error.message() + ").");
		}
	}
	FPreparedFile Prepared;
	if (const FFileWriteResult Written = PrepareFileWrite(File, Write.Bytes, {}, Prepared); !Written)
	{
		return MakeFailure("Cannot write " + Write.Shown + ": " + DescribeError(Written.Error) + ".");
	}
	// Runs once the new content is prepared and before the target is replaced; a failed
	// preparation never gets here.
	if (Write.BeforeReplace)
	{
		Write.BeforeReplace();
	}
	// OnDisk is what was read above, or nothing if no file stood. Even with bReplaceChange, only
	// the content seen then is replaced; a later change ends in the Changed answer.
	const FFileWriteResult Committed = Prepared.CommitIfTargetHolds(OnDisk);
	if (Committed.FailedStep == EFileWriteStep::Changed)
	{
		return MakeChanged(Write.Shown, true);
	}
	if (!Committed)
	{
		return MakeFailure("Cannot write " + Write.Shown + ": " + DescribeError(Committed.Error) + ".");
	}
	// Must be worked out before bOnDisk is set below, or a first save would read as a save after
	// deletion.
	const bool bWrittenAgain = !bStands && Held.bOnDisk;
	Held.Bytes = std::string(Write.Bytes);
	Held.bOnDisk = true;
	// The next look reads the file once: a write right after this one is then seen.
	Held.Stamp = FFileStamp{};
	if (!bWrittenAgain)
	{
		return FHeldFileSave{EHeldFileSave::Saved, "Saved " + Write.Shown};
	}
	return FHeldFileSave{EHeldFileSave::Saved, "Saved " + Write.Shown + " again, after it was deleted while open" +
	                                               (bFolderGone ? ", and made its folder " + Folder + " again." : ".")};
}

// A file that is already gone counts as removed. Without bReplaceChange, a file that cannot be
// read is treated as changed, since its bytes cannot be compared.
FHeldFileSave RemoveHeldFile(const FHeldFileWrite& Write, FHeldFile& Held)
{
	std::error_code Error;
	if (std::filesystem::exists(std::filesystem::symlink_status(Write.File, Error)))
	{
		const FFileReadResult Read = ReadFileWithinLimit(Write.File, UnlimitedFileBytes);
		if (!Write.bReplaceChange && (!Read || !Held.bOnDisk || Read.Bytes != Held.Bytes))
		{
			return MakeChanged(Write.Shown, false);
		}
		// remove also returns false when the file vanished in the meantime; only a set error is a
		// failure.
		if (!std::filesystem::remove(Write.File, Error) && Error)
		{
			return MakeFailure("Cannot remove " + Write.Shown + ": " + Error.message() + ".");
		}
	}
	Held = FHeldFile{};
	return FHeldFileSave{EHeldFileSave::Saved, "Saved " + Write.Shown + ": removed."};
}

std::string DescribeTakenChange(std::string_view Shown)
{
	return "Loaded " + std::string(Shown) + " again: another program changed it.";
}

std::string DescribeChangeUnderEdits(std::string_view Shown)
{
	return std::string(Shown) + " was changed on disk by another program; Save asks before it replaces that change.";
}

std::string DescribeMissingFile(const std::filesystem::path& File, std::string_view Shown)
{
	std::error_code Error;
	const std::string_view Folder = GetShownFolder(Shown);
	if (File.has_parent_path() && !Folder.empty() && !std::filesystem::exists(File.parent_path(), Error))
	{
		return std::string(Shown) + " is gone: its folder " + std::string(Folder) + " was deleted.";
	}
	return std::string(Shown) + " is gone: it was deleted or moved.";
}

// Gives its message once: bFileMissing, set here, makes further calls return an empty string until
// the caller clears it. bChangedOnDisk is dropped because no disk version is left to load.
std::string NoteFileGoneUnderEdits(const std::filesystem::path& File, std::string_view Shown, bool& bFileMissing,
                                   bool& bChangedOnDisk)
{
	if (bFileMissing)
	{
		return {};
	}
	bFileMissing = true;
	bChangedOnDisk = false;
	return DescribeMissingFile(File, Shown) + " " + DescribeMissingFileSave(File);
}

std::string DescribeMissingFileSave(const std::filesystem::path& File)
{
	std::error_code Error;
	if (File.has_parent_path() && !std::filesystem::exists(File.parent_path(), Error))
	{
		return "The file was deleted with its folder. Save writes both again.";
	}
	return "The file was deleted. Save writes it again.";
}
