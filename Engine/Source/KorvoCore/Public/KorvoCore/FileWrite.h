#pragma once

// Saving a file so that a reader never sees half of it, and so that nothing else is ever
// touched: the bytes go to a temporary file beside the target under a name no one else uses
// (".<file>.<16 hex digits>.tmp"), created exclusively and never through a link, flushed, then
// renamed over the target. A file that is replaced keeps its permission bits, and its owner and
// group where this process may hand them on (else at least the group it may); one its owner may
// not write (no owner write bit), or this process may not (its effective ids), is refused at Open
// with permission_denied, as it stands; a link at the target is replaced by the new file, never
// written through. On any failure the
// target is untouched and only the temporary file this write created is removed; a file or link
// already standing at any other name is left alone. The result names the step that failed; each
// caller words its own message. Any thread.
// The writer holds an exclusive flock on its temporary file from before its first byte for as
// long as the file stands under its temporary name, so a program sweeping leftovers can tell a
// live write from one a kill cut short by whether it can take that lock. A temporary that is
// removed anyway fails the write with MakeTemporaryFileLostError's error. For tests, while the
// file named by the environment variable KORVO_TEST_HOLD_FLUSH_WHILE stands, each write waits
// before its flush, as on a disk too busy to answer.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <sys/types.h>
#include <system_error>

enum class EParentFolder : std::uint8_t
{
	MustExist, // a missing folder fails the open
	Create,    // missing folders are made first; a bare file name needs none
};

enum class EExistingFile : std::uint8_t
{
	Replace, // the new bytes take the place of whatever file stands at the target
	Keep,    // anything at the target fails the write at Replace with file_exists, in the same step
};

struct FFileWriteOptions
{
	EParentFolder ParentFolder = EParentFolder::MustExist;
	EExistingFile Existing = EExistingFile::Replace;
	// Empty: a replaced file's own bits, or 0666 before the umask for a new file. A copy sets
	// its source's (before the umask).
	std::optional<std::uint32_t> Permissions = std::nullopt;
	// Tests only: the number behind each temporary name's 16 hex digits, so a test can plant
	// something at the very name the write opens first. Empty: the system's random numbers.
	std::function<std::uint64_t()> TemporarySuffix = nullptr;
};

enum class EFileWriteStep : std::uint8_t
{
	None,
	MakeFolder,
	Open,
	Read, // a copy's source could not be read
	Write,
	Replace,
	Changed, // the target held something other than the caller expected; it stands as it was
};

// The error of a write whose temporary file another program removed before it took the
// target's place; its message says so.
std::error_code MakeTemporaryFileLostError();

struct FFileWriteResult
{
	EFileWriteStep FailedStep = EFileWriteStep::None;
	std::error_code Error; // the system's reason

	explicit operator bool() const { return FailedStep == EFileWriteStep::None; }
};

// Hands the bytes of a streamed write on; false when they could not be written.
using FFileByteSink = std::function<bool(std::string_view)>;
// Produces a file's bytes through the sink; false ends the write as failed at Write.
using FFileProducer = std::function<bool(const FFileByteSink&)>;

// A temporary file written in full and flushed, waiting to replace its target. Moving it hands
// the file on; dropping it uncommitted removes the temporary file, and only when it is still
// the very file this write created.
class FPreparedFile
{
public:
	FPreparedFile() = default;
	FPreparedFile(FPreparedFile&& Other) noexcept;
	FPreparedFile& operator=(FPreparedFile&& Other) noexcept;
	FPreparedFile(const FPreparedFile&) = delete;
	FPreparedFile& operator=(const FPreparedFile&) = delete;
	~FPreparedFile();

	const std::filesystem::path& GetTarget() const { return Target; }
	const std::filesystem::path& GetTemporary() const { return Temporary; }

	// Renames the temporary file over the target (or, with Keep, only onto a free name) and
	// flushes the folder. On failure the temporary file is removed.
	FFileWriteResult Commit();
	// Takes the target's place only while the target holds Expected's bytes, or, with no
	// Expected, while nothing stands there; else fails at Changed and leaves what stands. The
	// check is made on the very file the rename displaces (the two swap names at once), so a
	// file another program puts there up to that moment is kept. A link there is judged by the
	// file it leads to and, like any target, replaced, never written through.
	FFileWriteResult CommitIfTargetHolds(const std::optional<std::string_view>& Expected);
	// Gives the temporary file the name NewName (a temporary name beside it, so a sweep knows it
	// as unfinished work), onto a free name only, and keeps it there: from then on this holds only
	// the file's lock, and dropping it leaves the file standing. For a file that outlives its write
	// (a copy an undo needs) and must stay locked while its owner works. On failure nothing changes.
	FFileWriteResult KeepAs(const std::filesystem::path& NewName);
	// Removes the temporary file now.
	void Discard();

private:
	friend FFileWriteResult PrepareFileWrite(const std::filesystem::path&, const FFileProducer&,
	                                         const FFileWriteOptions&, FPreparedFile&);

	std::filesystem::path Target;
	std::filesystem::path Temporary;
	FFileWriteOptions Options;
	dev_t Device = 0;
	ino_t Inode = 0;
	int Descriptor = -1; // open while the temporary stands: it holds the writer's lock
};

// Writes the temporary file for File; nothing at File changes yet.
FFileWriteResult PrepareFileWrite(const std::filesystem::path& File, const FFileProducer& Produce,
                                  const FFileWriteOptions& Options, FPreparedFile& OutPrepared);
FFileWriteResult PrepareFileWrite(const std::filesystem::path& File, std::string_view Bytes,
                                  const FFileWriteOptions& Options, FPreparedFile& OutPrepared);

FFileWriteResult WriteFileThroughTemporary(const std::filesystem::path& File, std::string_view Bytes,
                                           const FFileWriteOptions& Options = {});
FFileWriteResult WriteFileThroughTemporary(const std::filesystem::path& File, const FFileProducer& Produce,
                                           const FFileWriteOptions& Options = {});
// The source's bytes and permission bits, read as they are (a link at the source is read
// through), written like any other file: a link standing at File is replaced, never written through.
FFileWriteResult CopyFileThroughTemporary(const std::filesystem::path& Source, const std::filesystem::path& File,
                                          const FFileWriteOptions& Options = {});

// True for the names this routine gives its temporary files.
bool IsTemporaryFileName(std::string_view Name);
// A new temporary name beside File, of the kind the writer gives its own: for a caller that makes
// something else (a folder) under such a name, so it is known as unfinished work by its name.
std::filesystem::path MakeTemporaryPathBeside(const std::filesystem::path& File);
// True when Name is a temporary name made for a file named Target.
bool IsTemporaryFileNameFor(std::string_view Name, std::string_view Target);
// Flushes Folder's own entries (the names made, renamed or removed in it) to the disk; 0, or the
// errno of its open or flush.
int SyncFolderEntries(const std::filesystem::path& Folder);

enum class ELeftoverSweep : std::uint8_t
{
	Tree,       // Folder and every folder below it, but hidden ones and links
	FolderOnly, // Folder's own files
	OwnTree,    // as Tree, in a folder only the program's own writers write in: every file of a
	            // temporary name there is a write's, though the file it was made for (a first
	            // copy) may not stand
};

// Removes the temporary files that writes cut short (a killed program) left in Folder (or below
// it), and only what is certainly such a file: a regular file (never a link, never followed) of
// a temporary name, beside the file of the name it was made for (for a name the writer cut to
// its first bytes, a file whose name begins with them; in an OwnTree sweep, with or without it),
// whose writer's lock this sweep can take.
// A file whose lock is held (a write another program is making now, however long its flush
// takes) or cannot be had at all stays. Folder itself is walked as given: a caller that must not
// follow a link there checks it first. Gives how many.
std::size_t RemoveLeftoverTemporaryFiles(const std::filesystem::path& Folder,
                                         ELeftoverSweep Sweep = ELeftoverSweep::Tree);
