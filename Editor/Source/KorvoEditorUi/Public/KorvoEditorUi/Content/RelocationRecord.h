#pragma once

// A move, rename or reference rewrite changes many files, and a crash can come between any two
// of those changes. So before anything moves the relocation writes a small record into the
// Content folder, atomically: what moves where, and for each file it rewrites where its new text
// and a copy of its old text wait, each written in full beside the file, and a digest of each
// text. The record is removed last, so one found at the next open says the relocation was cut
// short: RecoverRelocation then finishes it when every file holds its new text or has it waiting
// whole, and undoes it otherwise, so the project ends with every reference old and the items
// back, or every reference new and the items moved. What each file holds decides, never where it
// is stored on the disk, so a copied project recovers as the original would. Paths in the record
// are relative to the Content folder, "../<name>" for the project's own files beside it; a record
// naming any other place, or a path that reaches a link (as written, or once a move line of the
// record took it along), is not obeyed, and every change is made from the folders held open, one
// name at a time, so a folder swapped for a link meanwhile is refused where it is used. One
// program at a time works on a record: a relocation and a recovery each hold the Content
// folder's relocation lock while they do (where the file system gives no lock at all, the Log
// says so and the work goes on). Main thread; no state.

#include "KorvoCore/Result.h"
#include "KorvoEditorUi/Content/ContentOperations.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

// A file's bytes in short: enough to tell a file's old text from its new one.
struct FTextDigest
{
	std::uint64_t Size = 0;
	std::uint64_t Hash = 0; // FNV-1a 64 of the bytes

	bool operator==(const FTextDigest&) const = default;
};

// One rewritten file; each path is where it stands before anything moves.
struct FRelocatedFile
{
	std::filesystem::path File;
	std::filesystem::path NewText; // the new text, a temporary file beside File
	std::filesystem::path OldText; // a copy of the old text, beside File too
	FTextDigest NewDigest;         // of the new text
	FTextDigest OldDigest;         // of the old text
};

// A record holds a few lines per rewritten file: this is room for tens of thousands of them with
// long names. A larger record is none this editor wrote; it is refused by its size, unread.
inline constexpr std::uint64_t MaxRelocationRecordBytes = std::uint64_t(32) << 20;

struct FRelocationRecord
{
	std::string Verb;                        // "move" or "rename"; empty for a rewrite of references alone
	FContentPathChange Item;                 // what the user moved, renamed or rewrote the references to
	std::vector<FContentPathChange> Changes; // what moves: the item, then its side files
	std::vector<FRelocatedFile> Files;
};

// The points between the steps of a relocation, for tests that cut one short there.
enum class ERelocationStep : std::uint8_t
{
	Prepared,   // every new text and old copy written; no record yet
	Recorded,   // the record written; nothing moved
	Moved,      // the item of that index moved
	Committing, // every item moved; no new text in place yet
	Committed,  // the file of that index has its new text
	Cleared,    // the old copy of that file removed
};
using FRelocationSteps = std::function<void(ERelocationStep Step, std::size_t Index)>;

// A folder whose entries the relocation changed that the disk did not flush: the record that
// covers them stays, so the next open makes sure of them. No Folder when every one was flushed.
struct FUnflushedFolder
{
	std::filesystem::path Folder;
	std::error_code Error;

	bool IsFlushed() const { return Folder.empty(); }
};

// "cannot flush <folder> to the disk: <error>"
std::string DescribeUnflushed(const FUnflushedFolder& Unflushed);

// Where a relocation failed, and why: a move ("Cannot rename ..."), or the commit of a file.
// Unflushed alone is no failure: every step was made, but the record stays.
struct FRelocationFailure
{
	FStatus Moved = FStatus::Success();
	std::filesystem::path File; // the file whose new text could not take its place
	std::error_code Error;
	FUnflushedFolder Unflushed;

	bool IsFailed() const { return !Moved || !File.empty(); }
};

// A file the undo could not give its old text back, and where that old text is kept.
struct FUnrestoredFile
{
	std::filesystem::path File;
	std::filesystem::path OldText;
};

struct FRelocationUndo
{
	std::vector<FUnrestoredFile> Unrestored;
	FStatus ItemsBack = FStatus::Success(); // the first item that could not be put back
	FUnflushedFolder Unflushed;             // the undo was whole, but its record stays

	bool IsWhole() const { return Unrestored.empty() && ItemsBack; }
};

std::filesystem::path GetRelocationRecordPath(const std::filesystem::path& ContentFolder);

// The digest of a regular file's bytes, a link never followed; empty when it cannot be read.
std::optional<FTextDigest> DigestFile(const std::filesystem::path& File);

// Written through a temporary file and flushed, folder and all; refused past the size bound.
FStatus WriteRelocationRecord(const std::filesystem::path& ContentFolder, const FRelocationRecord& Record);

// Moves what has not moved yet, puts each new text in place and removes the old copies, then
// the record; every folder a step changed is flushed before the record goes, and while one
// does not flush the record stays (Unflushed says which). Steps is told of
// each step done; it may be empty.
FRelocationFailure FinishRelocation(const std::filesystem::path& ContentFolder, const FRelocationRecord& Record,
                                    const FRelocationSteps& Steps);

// Throws away the new texts not yet in place, gives each file that holds its new text its old
// one back, and puts every moved item back. An old copy is removed only once its file holds the
// old text again. The record is removed only when all of it worked; otherwise it stays, so the
// next open tries again.
FRelocationUndo UndoRelocation(const std::filesystem::path& ContentFolder, const FRelocationRecord& Record);

// Finishes or undoes the relocation a record in ContentFolder says was cut short, holding the
// lock: while another program holds it, Waiting (may be empty) is told so first. Gives one
// sentence for the Log naming the operation and what became of it, empty when there was no
// record; fails with a sentence when the record cannot be trusted (nothing changes, and the
// sentence says what to check and do) or the project could not be made whole (the record then
// stays).
TResult<std::string> RecoverRelocation(const std::filesystem::path& ContentFolder,
                                       const std::function<void(const std::string&)>& Waiting = {});
