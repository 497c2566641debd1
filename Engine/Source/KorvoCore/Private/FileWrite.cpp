#include "KorvoCore/FileWrite.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr std::string_view TemporaryEnding = ".tmp";
constexpr std::size_t SuffixDigits = 16;
// A file name may hold 255 bytes; the dot, the suffix and the ending must still fit.
constexpr std::size_t MaxKeptNameBytes = 200;
constexpr int NameAttempts = 32;
constexpr std::size_t CopyBlockBytes = 1 << 16;

FFileWriteResult MakeFailure(EFileWriteStep Step, int Errno)
{
	FFileWriteResult Result;
	Result.FailedStep = Step;
	Result.Error = std::error_code(Errno, std::generic_category());
	return Result;
}

FFileWriteResult MakeFailure(EFileWriteStep Step, std::error_code Error)
{
	FFileWriteResult Result;
	Result.FailedStep = Step;
	Result.Error = Error;
	return Result;
}

class FFileWriteCategory final : public std::error_category
{
public:
	const char* name() const noexcept override { return "file write"; }
	std::string message(int) const override
	{
		return "its temporary file was removed by another program before it could take the file's place";
	}
};

const FFileWriteCategory& GetFileWriteCategory()
{
	static const FFileWriteCategory Category;
	return Category;
}

// The writer's lock, taken before the first byte and held until the temporary is renamed or
// removed; true when another program (a sweep) holds it already, so the file is about to go.
// Where the file system keeps no locks at all the write goes on without one: no sweep can take
// one there either.
bool IsLockedByAnother(int Descriptor)
{
	while (::flock(Descriptor, LOCK_EX | LOCK_NB) != 0)
	{
		if (errno != EINTR)
		{
			return errno == EWOULDBLOCK;
		}
	}
	return false;
}

// True while Path still names the file open as Descriptor.
bool IsStillNamed(const std::filesystem::path& Path, int Descriptor)
{
	struct stat Named = {};
	struct stat Open = {};
	return ::lstat(Path.c_str(), &Named) == 0 && ::fstat(Descriptor, &Open) == 0 && Named.st_dev == Open.st_dev &&
	       Named.st_ino == Open.st_ino;
}

// Tests only: while the file named by KORVO_TEST_HOLD_FLUSH_WHILE stands, every write waits
// before its flush, as on a disk too busy to answer, so a test can start another program then.
void WaitWhileFlushIsHeld()
{
	const char* Hold = std::getenv("KORVO_TEST_HOLD_FLUSH_WHILE");
	if (Hold == nullptr || *Hold == '\0')
	{
		return;
	}
	struct stat Status = {};
	while (::stat(Hold, &Status) == 0)
	{
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
}

void CloseQuietly(int& Descriptor)
{
	if (Descriptor >= 0)
	{
		// After the flush the bytes are on the disk; closing only lets the lock go.
		::close(Descriptor);
		Descriptor = -1;
	}
}

std::uint64_t MakeSuffixNumber()
{
	std::uint64_t Number = 0;
	if (::getrandom(&Number, sizeof(Number), GRND_NONBLOCK) == static_cast<ssize_t>(sizeof(Number)))
	{
		return Number;
	}
	// No entropy yet: a counter keeps names apart inside the process, time and pid across them.
	static std::atomic<std::uint64_t> Counter = 0;
	const auto Ticks = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
	return (Ticks * 0x9E3779B97F4A7C15ull) ^ (static_cast<std::uint64_t>(::getpid()) << 32) ^ Counter++;
}

std::filesystem::path MakeTemporaryPath(const std::filesystem::path& File, std::uint64_t Suffix)
{
	std::string Name = File.filename().string();
	if (Name.size() > MaxKeptNameBytes)
	{
		Name.resize(MaxKeptNameBytes);
	}
	std::array<char, SuffixDigits + 1> Digits{};
	std::snprintf(Digits.data(), Digits.size(), "%016llx", static_cast<unsigned long long>(Suffix));
	return File.parent_path() / ("." + Name + "." + Digits.data() + std::string(TemporaryEnding));
}

// What a replaced file passes on to the new one.
struct FReplacedFile
{
	std::optional<mode_t> Mode; // empty when the caller chose the bits
	uid_t Owner = 0;
	gid_t Group = 0;
};

// Refused (EACCES, or the system's reason) when the file's owner may not write it, or when this
// process may not. Nothing is passed on for a new name or a link (replaced, not followed).
int CheckReplacedFile(const std::filesystem::path& File, const FFileWriteOptions& Options,
                      std::optional<FReplacedFile>& OutReplaced)
{
	OutReplaced.reset();
	struct stat Status = {};
	if (Options.Existing != EExistingFile::Replace || ::lstat(File.c_str(), &Status) != 0 || !S_ISREG(Status.st_mode))
	{
		return 0;
	}
	// A rename needs only the folder's permission: the file's own would never be asked. The
	// owner bit holds even for the superuser, who may write anything.
	if ((Status.st_mode & S_IWUSR) == 0)
	{
		return EACCES;
	}
	if (::faccessat(AT_FDCWD, File.c_str(), W_OK, AT_EACCESS) != 0)
	{
		return errno;
	}
	FReplacedFile Replaced;
	if (!Options.Permissions)
	{
		Replaced.Mode = Status.st_mode & 07777;
	}
	Replaced.Owner = Status.st_uid;
	Replaced.Group = Status.st_gid;
	OutReplaced = Replaced;
	return 0;
}

// Gives the new file the replaced one's owner and group where this process may, else at least
// its group; a file it may not hand on becomes the writer's own.
void KeepOwnership(int Descriptor, const struct stat& Created, const FReplacedFile& Replaced)
{
	if (Created.st_uid == Replaced.Owner && Created.st_gid == Replaced.Group)
	{
		return;
	}
	if (::fchown(Descriptor, Replaced.Owner, Replaced.Group) != 0 && Created.st_gid != Replaced.Group)
	{
		static_cast<void>(::fchown(Descriptor, static_cast<uid_t>(-1), Replaced.Group));
	}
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

// 0, or the errno of the open or flush of the folder File is in.
int SyncFolder(const std::filesystem::path& File)
{
	return SyncFolderEntries(File.has_parent_path() ? File.parent_path() : std::filesystem::path("."));
}

// Removes the temporary file only while it is still the one this write made: another program
// may have put something of its own there since.
void RemoveOwnFile(const std::filesystem::path& Path, dev_t Device, ino_t Inode)
{
	struct stat Status = {};
	if (::lstat(Path.c_str(), &Status) == 0 && S_ISREG(Status.st_mode) && Status.st_dev == Device &&
	    Status.st_ino == Inode)
	{
		::unlink(Path.c_str());
	}
}

// Whether Path names a regular file holding exactly Expected; a link is read through, as the
// caller read it, though it is never written through.
bool FileHolds(const std::filesystem::path& Path, std::string_view Expected)
{
	const int Descriptor = ::open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
	if (Descriptor < 0)
	{
		return false;
	}
	struct stat Status = {};
	bool bSame = ::fstat(Descriptor, &Status) == 0 && S_ISREG(Status.st_mode) &&
	             static_cast<std::uintmax_t>(Status.st_size) == Expected.size();
	std::array<char, CopyBlockBytes> Block;
	while (bSame && !Expected.empty())
	{
		const ssize_t Read = ::read(Descriptor, Block.data(), std::min(Block.size(), Expected.size()));
		if (Read < 0 && errno == EINTR)
		{
			continue;
		}
		bSame = Read > 0 && Expected.substr(0, static_cast<std::size_t>(Read)) ==
		                        std::string_view(Block.data(), static_cast<std::size_t>(Read));
		Expected.remove_prefix(bSame ? static_cast<std::size_t>(Read) : Expected.size());
	}
	char Extra = 0;
	bSame = bSame && ::read(Descriptor, &Extra, 1) == 0;
	::close(Descriptor);
	return bSame;
}

bool IsHexDigit(char Character)
{
	return (Character >= '0' && Character <= '9') || (Character >= 'a' && Character <= 'f');
}
// The name a temporary name of the writer's holds: its target's, or that name's first bytes.
std::string_view GetKeptName(std::string_view TemporaryName)
{
	return TemporaryName.substr(1, TemporaryName.size() - 2 - SuffixDigits - TemporaryEnding.size());
}

bool IsFileOrLink(const std::filesystem::file_status& Status)
{
	return std::filesystem::is_regular_file(Status) || std::filesystem::is_symlink(Status);
}

// Whether a file (or a link) stands beside the temporary Temporary that the writer could have made
// it for, given the name Kept that the temporary's name holds. A long name was cut to its first
// bytes, so any longer name of those first bytes could have made it.
bool HasFileMadeFor(const std::filesystem::path& Temporary, std::string_view Kept)
{
	const std::filesystem::path Folder = Temporary.parent_path();
	std::error_code Error;
	if (Kept.size() > MaxKeptNameBytes)
	{
		return false;
	}
	if (IsFileOrLink(std::filesystem::symlink_status(Folder / Kept, Error)))
	{
		return true;
	}
	if (Kept.size() < MaxKeptNameBytes)
	{
		return false;
	}
	std::filesystem::directory_iterator Listing(Folder, Error);
	for (; !Error && Listing != std::filesystem::directory_iterator(); Listing.increment(Error))
	{
		const std::string Name = Listing->path().filename().string();
		std::error_code TypeError;
		if (Name.size() > Kept.size() && Name.starts_with(Kept) && Listing->path() != Temporary &&
		    IsFileOrLink(Listing->symlink_status(TypeError)))
		{
			return true;
		}
	}
	return false;
}

// Removes the regular file at Path when its writer's lock can be had, held while it goes: a
// writer still at work holds it, and where no lock can be had at all the file is kept too. A
// shared lock on a file opened for reading is what every file system with locks allows.
bool RemoveUnlockedFile(const std::filesystem::path& Path)
{
	const int Descriptor = ::open(Path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
	if (Descriptor < 0)
	{
		return false;
	}
	int Locked = 0;
	while ((Locked = ::flock(Descriptor, LOCK_SH | LOCK_NB)) != 0 && errno == EINTR)
	{
	}
	struct stat Status = {};
	const bool bRemoved = Locked == 0 && ::fstat(Descriptor, &Status) == 0 && S_ISREG(Status.st_mode) &&
	                      IsStillNamed(Path, Descriptor) && ::unlink(Path.c_str()) == 0;
	::close(Descriptor);
	return bRemoved;
}
} // namespace

std::error_code MakeTemporaryFileLostError()
{
	return std::error_code(1, GetFileWriteCategory());
}

FPreparedFile::FPreparedFile(FPreparedFile&& Other) noexcept
    : Target(std::move(Other.Target)), Temporary(std::move(Other.Temporary)), Options(Other.Options),
      Device(Other.Device), Inode(Other.Inode), Descriptor(Other.Descriptor)
{
	Other.Temporary.clear();
	Other.Descriptor = -1;
}

FPreparedFile& FPreparedFile::operator=(FPreparedFile&& Other) noexcept
{
	if (this != &Other)
	{
		Discard();
		Target = std::move(Other.Target);
		Temporary = std::move(Other.Temporary);
		Options = Other.Options;
		Device = Other.Device;
		Inode = Other.Inode;
		Descriptor = Other.Descriptor;
		Other.Temporary.clear();
		Other.Descriptor = -1;
	}
	return *this;
}

FPreparedFile::~FPreparedFile()
{
	Discard();
}

void FPreparedFile::Discard()
{
	if (!Temporary.empty())
	{
		RemoveOwnFile(Temporary, Device, Inode);
		Temporary.clear();
	}
	CloseQuietly(Descriptor);
}

FFileWriteResult FPreparedFile::Commit()
{
	if (Temporary.empty())
	{
		return MakeFailure(EFileWriteStep::Replace, EINVAL);
	}
	const int Renamed = Options.Existing == EExistingFile::Keep
	                        ? ::renameat2(AT_FDCWD, Temporary.c_str(), AT_FDCWD, Target.c_str(), RENAME_NOREPLACE)
	                        : ::rename(Temporary.c_str(), Target.c_str());
	if (Renamed != 0)
	{
		const int Reason = errno;
		const bool bLost = Reason == ENOENT && !IsStillNamed(Temporary, Descriptor);
		Discard();
		return bLost ? MakeFailure(EFileWriteStep::Replace, MakeTemporaryFileLostError())
		             : MakeFailure(EFileWriteStep::Replace, Reason);
	}
	Temporary.clear();
	CloseQuietly(Descriptor);
	// The rename itself lives in the folder, which is flushed too.
	if (const int SyncError = SyncFolder(Target); SyncError != 0)
	{
		return MakeFailure(EFileWriteStep::Replace, SyncError);
	}
	return FFileWriteResult();
}

FFileWriteResult FPreparedFile::KeepAs(const std::filesystem::path& NewName)
{
	if (Temporary.empty())
	{
		return MakeFailure(EFileWriteStep::Replace, EINVAL);
	}
	if (::renameat2(AT_FDCWD, Temporary.c_str(), AT_FDCWD, NewName.c_str(), RENAME_NOREPLACE) != 0)
	{
		return MakeFailure(EFileWriteStep::Replace, errno);
	}
	// The lock follows the open file, whatever its name: the descriptor stays open.
	Temporary.clear();
	return FFileWriteResult();
}

FFileWriteResult FPreparedFile::CommitIfTargetHolds(const std::optional<std::string_view>& Expected)
{
	if (Temporary.empty())
	{
		return MakeFailure(EFileWriteStep::Replace, EINVAL);
	}
	const auto Fail = [this](EFileWriteStep Step, int Reason)
	{
		Discard();
		return Step == EFileWriteStep::Changed ? MakeFailure(Step, std::error_code()) : MakeFailure(Step, Reason);
	};
	const auto Finish = [this]
	{
		Temporary.clear();
		const int SyncError = SyncFolder(Target);
		return SyncError != 0 ? MakeFailure(EFileWriteStep::Replace, SyncError) : FFileWriteResult();
	};
	bool bGone = !Expected;
	if (Expected && ::renameat2(AT_FDCWD, Temporary.c_str(), AT_FDCWD, Target.c_str(), RENAME_EXCHANGE) == 0)
	{
		// The temporary name now holds what stood at the target the moment the new file took its
		// place: the caller's file is dropped, anyone else's is put back.
		if (FileHolds(Temporary, *Expected))
		{
			::unlink(Temporary.c_str());
			return Finish();
		}
		const int Swapped = ::renameat2(AT_FDCWD, Temporary.c_str(), AT_FDCWD, Target.c_str(), RENAME_EXCHANGE);
		return Fail(Swapped == 0 ? EFileWriteStep::Changed : EFileWriteStep::Replace, errno);
	}
	if (Expected)
	{
		const int Reason = errno;
		// A folder that cannot swap names is checked just before the rename instead.
		if (Reason == EINVAL && FileHolds(Target, *Expected))
		{
			return Commit();
		}
		if (Reason != ENOENT)
		{
			return Fail(Reason == EINVAL ? EFileWriteStep::Changed : EFileWriteStep::Replace, Reason);
		}
		// The file was removed meanwhile: it is written again, onto a free name only.
		bGone = true;
	}
	if (bGone && ::renameat2(AT_FDCWD, Temporary.c_str(), AT_FDCWD, Target.c_str(), RENAME_NOREPLACE) != 0)
	{
		const int Reason = errno;
		return Fail(Reason == EEXIST ? EFileWriteStep::Changed : EFileWriteStep::Replace, Reason);
	}
	return Finish();
}

FFileWriteResult PrepareFileWrite(const std::filesystem::path& File, const FFileProducer& Produce,
                                  const FFileWriteOptions& Options, FPreparedFile& OutPrepared)
{
	OutPrepared.Discard();
	if (Options.ParentFolder == EParentFolder::Create && File.has_parent_path())
	{
		std::error_code Error;
		std::filesystem::create_directories(File.parent_path(), Error);
		if (Error)
		{
			return MakeFailure(EFileWriteStep::MakeFolder, Error);
		}
	}
	std::optional<FReplacedFile> Replaced;
	if (const int Refused = CheckReplacedFile(File, Options, Replaced); Refused != 0)
	{
		return MakeFailure(EFileWriteStep::Open, Refused);
	}
	// O_EXCL with O_CREAT never opens what already stands at the name, a link included.
	std::filesystem::path Temporary;
	int Descriptor = -1;
	for (int Attempt = 0; Attempt < NameAttempts && Descriptor < 0; ++Attempt)
	{
		Temporary = MakeTemporaryPath(File, Options.TemporarySuffix ? Options.TemporarySuffix() : MakeSuffixNumber());
		Descriptor = ::open(Temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
		                    static_cast<mode_t>(Options.Permissions.value_or(0666) & 07777));
		if (Descriptor < 0 && errno != EEXIST)
		{
			return MakeFailure(EFileWriteStep::Open, errno);
		}
		// A sweep may have found the empty file before the lock was taken; it removes what it
		// locks, so that name is left to it.
		if (Descriptor >= 0 && (IsLockedByAnother(Descriptor) || !IsStillNamed(Temporary, Descriptor)))
		{
			::close(Descriptor);
			Descriptor = -1;
		}
	}
	if (Descriptor < 0)
	{
		return MakeFailure(EFileWriteStep::Open, EEXIST);
	}
	struct stat Status = {};
	::fstat(Descriptor, &Status);
	if (Replaced)
	{
		KeepOwnership(Descriptor, Status, *Replaced);
	}
	// Set on the open file, so the umask cannot narrow what the old file allowed; after the
	// owner, whose change clears the set-id bits.
	if (Replaced && Replaced->Mode && ::fchmod(Descriptor, *Replaced->Mode) != 0)
	{
		const int Reason = errno;
		RemoveOwnFile(Temporary, Status.st_dev, Status.st_ino);
		::close(Descriptor);
		return MakeFailure(EFileWriteStep::Write, Reason);
	}
	int WriteError = 0;
	const FFileByteSink Sink = [&](std::string_view Bytes)
	{
		if (WriteError == 0 && !WriteAll(Descriptor, Bytes))
		{
			WriteError = errno;
		}
		return WriteError == 0;
	};
	// The bytes reach the disk before the rename: otherwise a power cut soon after could leave
	// the new name pointing at an empty file.
	bool bWritten = Produce(Sink) && WriteError == 0;
	if (bWritten)
	{
		WaitWhileFlushIsHeld();
	}
	if (bWritten && ::fsync(Descriptor) != 0)
	{
		WriteError = errno;
		bWritten = false;
	}
	if (!bWritten)
	{
		RemoveOwnFile(Temporary, Status.st_dev, Status.st_ino);
		::close(Descriptor);
		return MakeFailure(EFileWriteStep::Write, WriteError == 0 ? EIO : WriteError);
	}
	if (!IsStillNamed(Temporary, Descriptor))
	{
		::close(Descriptor);
		return MakeFailure(EFileWriteStep::Write, MakeTemporaryFileLostError());
	}
	OutPrepared.Target = File;
	OutPrepared.Temporary = std::move(Temporary);
	OutPrepared.Options = Options;
	OutPrepared.Device = Status.st_dev;
	OutPrepared.Inode = Status.st_ino;
	OutPrepared.Descriptor = Descriptor;
	return FFileWriteResult();
}

FFileWriteResult PrepareFileWrite(const std::filesystem::path& File, std::string_view Bytes,
                                  const FFileWriteOptions& Options, FPreparedFile& OutPrepared)
{
	return PrepareFileWrite(
	    File, [Bytes](const FFileByteSink& Sink) { return Sink(Bytes); }, Options, OutPrepared);
}

FFileWriteResult WriteFileThroughTemporary(const std::filesystem::path& File, const FFileProducer& Produce,
                                           const FFileWriteOptions& Options)
{
	FPreparedFile Prepared;
	if (const FFileWriteResult Written = PrepareFileWrite(File, Produce, Options, Prepared); !Written)
	{
		return Written;
	}
	return Prepared.Commit();
}

FFileWriteResult WriteFileThroughTemporary(const std::filesystem::path& File, std::string_view Bytes,
                                           const FFileWriteOptions& Options)
{
	return WriteFileThroughTemporary(
	    File, [Bytes](const FFileByteSink& Sink) { return Sink(Bytes); }, Options);
}

FFileWriteResult CopyFileThroughTemporary(const std::filesystem::path& Source, const std::filesystem::path& File,
                                          const FFileWriteOptions& Options)
{
	// O_NONBLOCK: opening a pipe would wait for a writer; only regular files are copied.
	const int Input = ::open(Source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
	if (Input < 0)
	{
		return MakeFailure(EFileWriteStep::Read, errno);
	}
	struct stat SourceStatus = {};
	if (::fstat(Input, &SourceStatus) != 0 || !S_ISREG(SourceStatus.st_mode))
	{
		::close(Input);
		return MakeFailure(EFileWriteStep::Read, S_ISDIR(SourceStatus.st_mode) ? EISDIR : EINVAL);
	}
	FFileWriteOptions CopyOptions = Options;
	CopyOptions.Permissions = static_cast<std::uint32_t>(SourceStatus.st_mode & 0777);
	int ReadError = 0;
	const FFileProducer Produce = [&](const FFileByteSink& Sink)
	{
		std::string Block(CopyBlockBytes, '\0');
		for (;;)
		{
			const ssize_t Count = ::read(Input, Block.data(), Block.size());
			if (Count < 0 && errno == EINTR)
			{
				continue;
			}
			if (Count < 0)
			{
				ReadError = errno;
				return false;
			}
			if (Count == 0)
			{
				return true;
			}
			if (!Sink(std::string_view(Block.data(), static_cast<std::size_t>(Count))))
			{
				return false;
			}
		}
	};
	FFileWriteResult Written = WriteFileThroughTemporary(File, Produce, CopyOptions);
	::close(Input);
	if (ReadError != 0)
	{
		return MakeFailure(EFileWriteStep::Read, ReadError);
	}
	return Written;
}

bool IsTemporaryFileName(std::string_view Name)
{
	const std::size_t Tail = 1 + SuffixDigits + TemporaryEnding.size();
	if (Name.size() < 2 + Tail || Name.front() != '.' ||
	    Name.substr(Name.size() - TemporaryEnding.size()) != TemporaryEnding)
	{
		return false;
	}
	const std::string_view Suffix = Name.substr(Name.size() - Tail, 1 + SuffixDigits);
	if (Suffix.front() != '.')
	{
		return false;
	}
	for (const char Character : Suffix.substr(1))
	{
		if (!IsHexDigit(Character))
		{
			return false;
		}
	}
	return true;
}

int SyncFolderEntries(const std::filesystem::path& Folder)
{
	const int Descriptor = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (Descriptor < 0)
	{
		return errno;
	}
	const int Result = ::fsync(Descriptor) == 0 ? 0 : errno;
	::close(Descriptor);
	return Result;
}

std::filesystem::path MakeTemporaryPathBeside(const std::filesystem::path& File)
{
	return MakeTemporaryPath(File, MakeSuffixNumber());
}

bool IsTemporaryFileNameFor(std::string_view Name, std::string_view Target)
{
	return IsTemporaryFileName(Name) && GetKeptName(Name) == Target.substr(0, MaxKeptNameBytes);
}

std::size_t RemoveLeftoverTemporaryFiles(const std::filesystem::path& Folder, ELeftoverSweep Sweep)
{
	std::size_t Removed = 0;
	std::error_code Error;
	std::filesystem::recursive_directory_iterator Walk(
	    Folder, std::filesystem::directory_options::skip_permission_denied, Error);
	for (; !Error && Walk != std::filesystem::recursive_directory_iterator(); Walk.increment(Error))
	{
		std::error_code TypeError;
		const std::string Name = Walk->path().filename().string();
		// A hidden folder (".git", a tool's cache) is the user's; the writer never makes one.
		if (Walk->is_directory(TypeError) && (Sweep == ELeftoverSweep::FolderOnly || Name.starts_with(".")))
		{
			Walk.disable_recursion_pending();
			continue;
		}
		if (Walk->is_symlink(TypeError) || !Walk->is_regular_file(TypeError) || !IsTemporaryFileName(Name))
		{
			continue;
		}
		if ((Sweep == ELeftoverSweep::OwnTree || HasFileMadeFor(Walk->path(), GetKeptName(Name))) &&
		    RemoveUnlockedFile(Walk->path()))
		{
			++Removed;
		}
	}
	return Removed;
}
