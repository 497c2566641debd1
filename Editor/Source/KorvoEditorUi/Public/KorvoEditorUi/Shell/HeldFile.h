#pragma once

// A file an editor window holds open, judged by what it holds: the editor keeps the bytes it
// last read from the file or wrote to it, and another program's change is a file holding other
// bytes (the write stamp only spares reading an untouched file at every look). A save replaces
// the file only while it still holds those bytes, checked on the very file the save displaces,
// unless the user chose to replace the other program's change. A file deleted while open is
// written again, its folder too, and the save's sentence says so; a failure names its reason.
// Main thread; blocking; no state beyond the FHeldFile the caller keeps.

#include "KorvoCore/Result.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

// What the disk says of a file: a write changes its time, or its size where the file clock ticks
// too coarsely to tell two writes apart. Empty when the file cannot be looked at.
struct FFileStamp
{
	std::filesystem::file_time_type WriteTime = std::filesystem::file_time_type::min();
	std::uintmax_t Size = 0;

	bool operator==(const FFileStamp&) const = default;
};

FFileStamp ReadFileStamp(const std::filesystem::path& Path);

struct FHeldFile
{
	// The bytes the editor last read from the file or wrote to it.
	std::string Bytes;
	// A file stood there then; false for a file the editor has yet to make.
	bool bOnDisk = false;
	// The file's stamp at the last look; empty makes the next look read the file.
	FFileStamp Stamp;
};

enum class EHeldFileLook : std::uint8_t
{
	Untouched, // the stamp is the one of the last look; nothing was read
	Holds,     // read again, it holds the held bytes
	Changed,   // it holds other bytes (in FHeldFileLook::Bytes)
	Missing,   // no regular file stands there
};

struct FHeldFileLook
{
	EHeldFileLook State = EHeldFileLook::Untouched;
	std::string Bytes;
};

// Reads the file (at most MaxBytes) as the editor holds it from now on, or a sentence naming the
// file as Shown.
TResult<FHeldFile> ReadHeldFile(const std::filesystem::path& File, std::string_view Shown, std::uint64_t MaxBytes);

// Looks at the file; a file that cannot be read now counts as untouched until the next look.
FHeldFileLook LookAtHeldFile(const std::filesystem::path& File, FHeldFile& Held, std::uint64_t MaxBytes);

enum class EHeldFileSave : std::uint8_t
{
	Saved,
	Changed, // another program's change stands on disk; nothing was written
	Failed,
};

struct FHeldFileWrite
{
	std::filesystem::path File = {};
	// How the sentences name the file: "Content/Materials/Floor.kmat".
	std::string Shown = {};
	std::string_view Bytes = {};
	// The user chose to replace whatever another program wrote.
	bool bReplaceChange = false;
	// Tests only: runs when the new file is written beside the old one, right before it takes the
	// old one's place, where another program's write could slip in.
	std::function<void()> BeforeReplace = nullptr;
};

struct FHeldFileSave
{
	EHeldFileSave Outcome = EHeldFileSave::Saved;
	// Saved: the Log line ("Saved Content/A.kmat", or "... again, after it was deleted while
	// open, and made its folder Content/F again."). Otherwise the sentence of why not.
	std::string Message;
};

// On Saved, Held holds the new bytes.
FHeldFileSave SaveHeldFile(const FHeldFileWrite& Write, FHeldFile& Held);
// Saves "no file" (Write.Bytes unused): removes the file unless another program changed it
// (checked just before), and then Held holds no file. "Saved <Shown>: removed." on success.
FHeldFileSave RemoveHeldFile(const FHeldFileWrite& Write, FHeldFile& Held);

// The Log lines of a look that found another program's change: taken by a clean editor
// ("Loaded <Shown> again: another program changed it."), or standing beside unsaved edits.
std::string DescribeTakenChange(std::string_view Shown);
std::string DescribeChangeUnderEdits(std::string_view Shown);

// Why the file is not there, for a Log line: "Content/A/B.kmat is gone: its folder Content/A was
// deleted." or "Content/A/B.kmat is gone: it was deleted or moved."
std::string DescribeMissingFile(const std::filesystem::path& File, std::string_view Shown);
// What an editor holding edits of a missing file says Save will do: write the file again, and
// its folder when that is gone too.
std::string DescribeMissingFileSave(const std::filesystem::path& File);
// A look found the held file gone under unsaved edits. The first time (bFileMissing still false)
// it is flagged and the question about an earlier change dropped, as Save writes the file again
// unasked; gives the Log line to write then, empty after.
std::string NoteFileGoneUnderEdits(const std::filesystem::path& File, std::string_view Shown, bool& bFileMissing,
                                   bool& bChangedOnDisk);
