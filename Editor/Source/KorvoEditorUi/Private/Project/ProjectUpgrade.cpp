/*
 * Finds the files of a project whose format version is behind the current one and rewrites them. A
 * scan walks the folder, reads each version and lists the older, the unusable and the unsettled
 * files; a scan of heads can be completed by SettleUpgradeScan, whose result MergeUpgradeScan
 * folds back in. The upgrade looks at whole files again and refuses while any is unusable or has
 * no path of steps. It copies every older file into a backup folder before it rewrites the first,
 * and those copies are the source for putting files back when a later rewrite fails.
 */
#include "KorvoEditorUi/Project/ProjectUpgrade.h"

#include "KorvoAssets/AnimationSidecar.h"
#include "KorvoAssets/MaterialAsset.h"
#include "KorvoCore/FileRead.h"
#include "KorvoCore/FileWrite.h"
#include "KorvoCore/JsonObjectReader.h"
#include "KorvoCore/JsonTextCheck.h"
#include "KorvoCore/SceneFile.h"
#include "KorvoEditorUi/Project/ProjectFile.h"
#include "KorvoUI/UiFile.h"
#include "Project/BackupFolder.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <iterator>
#include <optional>
#include <system_error>

namespace
{
// The largest file the readers of these formats take: a scene's.
constexpr std::uint64_t MaxUpgradeFileBytes = MaxSceneFileBytes;

struct FFileLook
{
	std::string Path;
	// Points into the caller's formats, which must outlive the look. It has to be set before
	// LookAtFile, which uses it without a check.
	const FFormatInfo* Format = nullptr;
	// Stays 0 unless the look ends as Usable.
	std::int32_t Version = 0;
};

bool HasSuffix(std::string_view Text, std::string_view Suffix)
{
	// The sizes are compared first: for a name of 3 characters and a suffix of 5 the subtraction
	// would wrap around, and substr would throw.
	return Text.size() >= Suffix.size() && Text.substr(Text.size() - Suffix.size()) == Suffix;
}

// The first match wins, so if one extension were the tail of another, the order of Formats would
// decide. Null entries are passed over.
const FFormatInfo* FindFormat(std::string_view FileName, std::span<const FFormatInfo* const> Formats)
{
	for (const FFormatInfo* Format : Formats)
	{
		if (Format && HasSuffix(FileName, Format->Extension))
		{
			return Format;
		}
	}
	return nullptr;
}

// The walk's own paths, relative to the folder as given: a link to a file is skipped rather
// than followed, since its target may lie outside the project.
std::vector<std::filesystem::path> FindFormatFiles(const std::filesystem::path& ProjectFolder,
                                                   std::span<const FFormatInfo* const> Formats)
{
	std::vector<std::filesystem::path> Found;
	std::error_code Error;
	std::filesystem::recursive_directory_iterator Walk(
	    ProjectFolder, std::filesystem::directory_options::skip_permission_denied, Error);
	for (const std::filesystem::recursive_directory_iterator End; !Error && Walk != End; Walk.increment(Error))
	{
		const std::string Name = Walk->path().filename().string();
		std::error_code StatusError;
		// Describes the entry itself. A plain status would follow a link and report its target,
		// and the link test below would not catch it.
		const std::filesystem::file_status Own = Walk->symlink_status(StatusError);
		if (StatusError)
		{
			continue;
		}
		if (std::filesystem::is_symlink(Own))
		{
			Walk.disable_recursion_pending();
			continue;
		}
		if (std::filesystem::is_directory(Own))
		{
			// Backups holds the copies of earlier upgrades, which would otherwise be found as
			// older files and upgraded too. The names are tested at every depth, but only for
			// folders: a file that begins with a dot is still taken.
			if (Name == "Backups" || (!Name.empty() && Name.front() == '.'))
			{
				Walk.disable_recursion_pending();
			}
			continue;
		}
		if (std::filesystem::is_regular_file(Own) && FindFormat(Name, Formats))
		{
			Found.push_back(Walk->path().lexically_relative(ProjectFolder));
		}
	}
	// A directory is walked in no particular order; sorting makes the lists, the messages and the
	// order of the rewrites repeatable.
	std::sort(Found.begin(), Found.end());
	return Found;
}

// A bounded look reads this much of a file's head.
constexpr std::uint64_t LookBytes = 64 * 1024;

enum class ELookOutcome : std::uint8_t
{
	Usable,
	Unusable,
	Unsettled, // the version does not stand in the head a bounded look reads
};

// Look must come with its path and format. Its version is filled in only for Usable, and
// OutUnusable only for Unusable. Usable covers current files as well as older ones; ListOlderFiles
// separates them later.
ELookOutcome LookAtFile(const std::filesystem::path& ProjectFolder, FFileLook& Look, EUpgradeScanReach Reach,
                        const std::atomic<bool>* Stop, std::string& OutUnusable)
{
	const std::filesystem::path File = ProjectFolder / Look.Path;
	const bool bBounded = Reach == EUpgradeScanReach::Head;
	// The version stands at the head of a file as every writer here writes it, so the rest
	// of a large scene is not read at all.
	const FJsonCheck Head = CheckJsonFile(File, MaxUpgradeFileBytes,
	                                      {.Kept = {Look.Format->VersionKey},
	                                       .bStopAfterKept = true,
	                                       .HeadBytes = bBounded ? LookBytes : 0,
	                                       .Stop = Stop});
	if (Head.FailedRead == EFileReadStep::TooLarge)
	{
		OutUnusable = fmt::format("{}: is larger than the limit of {} bytes", Look.Path, MaxUpgradeFileBytes);
		return ELookOutcome::Unusable;
	}
	if (Head.FailedRead != EFileReadStep::None)
	{
		OutUnusable = fmt::format("{}: cannot be read", Look.Path);
		return ELookOutcome::Unusable;
	}
	if (!Head.Parse || !Head.bObject)
	{
		OutUnusable = fmt::format("{}: is not a JSON object", Look.Path);
		return ELookOutcome::Unusable;
	}
	// A version past the head may follow another of its name, which the open takes: only a
	// read of all that stands before it says which is the first.
	if (Head.bPartial)
	{
		return ELookOutcome::Unsettled;
	}
	const TResult<std::int32_t> Version = ReadFormatVersion(Head.Head, *Look.Format);
	if (!Version)
	{
		OutUnusable = fmt::format("{}: {}", Look.Path, Version.Error);
		return ELookOutcome::Unusable;
	}
	// A newer file counts as unusable rather than as nothing to do, so a single one makes
	// UpgradeProjectFiles refuse the whole project.
	if (GetFormatAge(Version.Value, *Look.Format) == EFormatAge::Newer)
	{
		OutUnusable = fmt::format("{}: version {} is newer than the version {} that this KORVO reads (update KORVO)",
		                          Look.Path, Version.Value, Look.Format->CurrentVersion);
		return ELookOutcome::Unusable;
	}
	Look.Version = Version.Value;
	return ELookOutcome::Usable;
}

// The usable files of Paths in their order; the others' messages go to OutUnusable, and those a
// bounded look leaves open to OutUnsettled.
std::vector<FFileLook> LookAtFiles(const std::filesystem::path& ProjectFolder, const std::vector<std::string>& Paths,
                                   std::span<const FFormatInfo* const> Formats, EUpgradeScanReach Reach,
                                   const std::atomic<bool>* Stop, std::vector<std::string>& OutUnusable,
                                   std::vector<std::string>& OutUnsettled)
{
	std::vector<FFileLook> Looks;
	for (const std::string& Path : Paths)
	{
		FFileLook Look;
		Look.Path = Path;
		Look.Format = FindFormat(std::filesystem::path(Path).filename().string(), Formats);
		// Such a path ends up in none of the lists. The walk already filters by the same formats,
		// so this matters for paths handed to SettleUpgradeScan.
		if (!Look.Format)
		{
			continue;
		}
		std::string Unusable;
		switch (LookAtFile(ProjectFolder, Look, Reach, Stop, Unusable))
		{
		case ELookOutcome::Usable:
			Looks.push_back(std::move(Look));
			break;
		case ELookOutcome::Unusable:
			OutUnusable.push_back(std::move(Unusable));
			break;
		case ELookOutcome::Unsettled:
			OutUnsettled.push_back(Path);
			break;
		}
	}
	return Looks;
}

// Fails only when the folder is not there; files that cannot be used are reported through the
// lists instead. OutFileCount covers every file of a known format, whatever its look came to.
TResult<std::vector<FFileLook>> LookAtProject(const std::filesystem::path& ProjectFolder,
                                              std::span<const FFormatInfo* const> Formats, EUpgradeScanReach Reach,
                                              std::vector<std::string>& OutUnusable,
                                              std::vector<std::string>& OutUnsettled, std::int32_t& OutFileCount)
{
	std::error_code Error;
	if (!std::filesystem::is_directory(ProjectFolder, Error))
	{
		return TResult<std::vector<FFileLook>>::Failure(
		    fmt::format("The project folder {} does not exist", ProjectFolder.string()));
	}
	std::vector<std::string> Paths;
	for (const std::filesystem::path& Relative : FindFormatFiles(ProjectFolder, Formats))
	{
		Paths.push_back(Relative.generic_string());
	}
	OutFileCount = static_cast<std::int32_t>(Paths.size());
	// No stop flag is passed, so this look runs through all the files; SettleUpgradeScan is the
	// one that can hand one on.
	return TResult<std::vector<FFileLook>>::Success(
	    LookAtFiles(ProjectFolder, Paths, Formats, Reach, nullptr, OutUnusable, OutUnsettled));
}

// The version is the one the look found, so a report made after the rewrite still says which
// version the file came from.
FUpgradableFile DescribeFile(const FFileLook& Look)
{
	return FUpgradableFile{Look.Path, Look.Format->Name, Look.Version, Look.Format->CurrentVersion};
}

std::vector<FUpgradableFile> ListOlderFiles(const std::vector<FFileLook>& Looks)
{
	std::vector<FUpgradableFile> Files;
	for (const FFileLook& Look : Looks)
	{
		// Only current files are dropped here, since LookAtFile has already turned the newer ones
		// away.
		if (GetFormatAge(Look.Version, *Look.Format) == EFormatAge::Older)
		{
			Files.push_back(DescribeFile(Look));
		}
	}
	return Files;
}

// The file brought to the current version, as text: built whole, one file at a time, within
// the multiple of its size that the scene reader allows itself. Empty text when the whole file
// turns out current after all (it changed since the look).
TResult<std::string> WriteUpgradedText(const std::filesystem::path& File, const FFileLook& Look)
{
	// The limit is applied again because the file may have grown since the look.
	FFileReadResult Read = ReadFileWithinLimit(File, MaxUpgradeFileBytes);
	if (!Read)
	{
		return TResult<std::string>::Failure(DescribeFileReadFailure(Read.FailedStep, File, MaxUpgradeFileBytes));
	}
	FOrderedJson Document;
	FJsonParseResult Parsed =
	    ParseOrderedJsonText(Read.Bytes, Document, {.MaxBytes = Read.Bytes.size() * MaxSceneDocumentBytesPerTextByte});
	if (Parsed)
	{
		// Where the root names the version twice, the first value counts, as it does in the look,
		// so the steps start from the version that was judged.
		Parsed = KeepFirstRootValues(Read.Bytes, {Look.Format->VersionKey}, Document);
	}
	// Swapping with an empty temporary gives the memory back, which clear() need not do, so the
	// old text is not held beside the document and the new text.
	std::string().swap(Read.Bytes);
	if (!Parsed || !Document.is_object())
	{
		return TResult<std::string>::Failure(
		    fmt::format("{} is not a JSON object{}{}", Look.Path, Parsed ? "" : ": ", Parsed.Detail));
	}
	const TResult<std::int32_t> Steps = UpgradeFormat(Document, *Look.Format);
	if (!Steps)
	{
		return TResult<std::string>::Failure(Steps.Error);
	}
	// No steps taken means empty text, which UpgradeProjectFiles reads as a file to leave alone.
	return TResult<std::string>::Success(Steps.Value > 0 ? DumpFormatJson(Document, *Look.Format) : std::string());
}

std::string WriteMessage(const FFileWriteResult& Result, const std::filesystem::path& Target)
{
	if (Result.FailedStep == EFileWriteStep::Replace)
	{
		return fmt::format("Cannot replace {}", Target.string());
	}
	return fmt::format("Cannot write {}", Target.string());
}
// A refusal that says nothing was changed takes the backups it copied along, and the Backups
// folder when the copies made it; only while the way to them is real, so nothing is removed
// through a link planted on it meanwhile.
void RemoveBackupsMade(const std::filesystem::path& ProjectFolder, const std::filesystem::path& BackupFolder,
                       bool bBackupsWereThere)
{
	// The check is given the path of a file, as it is before each copy, so a name below
	// BackupFolder is passed rather than the folder itself.
	if (!CheckBackupWay(ProjectFolder, BackupFolder / "Made"))
	{
		return;
	}
	std::error_code Error;
	// The error is not looked at: the caller is already returning the failure that led here.
	std::filesystem::remove_all(BackupFolder, Error);
	if (!bBackupsWereThere)
	{
		// Unlike remove_all, this removes only an empty folder, so a Backups folder that has
		// gained something else in the meantime stays.
		std::filesystem::remove(BackupFolder.parent_path(), Error);
	}
}
} // namespace

std::span<const FFormatInfo* const> GetProjectFormats()
{
	// Static because the returned span only points at the array and has to stay valid after the
	// call.
	static const std::array<const FFormatInfo*, 5> Formats = {&GetProjectFormatInfo(), &GetSceneFormatInfo(),
	                                                          &GetMaterialFormatInfo(), &GetAnimationsFormatInfo(),
	                                                          &GetUiFormatInfo()};
	return Formats;
}

// Changes nothing on disk. Files that are already current show up only in FileCount.
TResult<FProjectUpgradeScan> ScanProjectForUpgrade(const std::filesystem::path& ProjectFolder,
                                                   std::span<const FFormatInfo* const> Formats, EUpgradeScanReach Reach)
{
	FProjectUpgradeScan Scan;
	TResult<std::vector<FFileLook>> Looks =
	    LookAtProject(ProjectFolder, Formats, Reach, Scan.Unusable, Scan.Unsettled, Scan.FileCount);
	if (!Looks)
	{
		return TResult<FProjectUpgradeScan>::Failure(Looks.Error);
	}
	Scan.Files = ListOlderFiles(Looks.Value);
	return TResult<FProjectUpgradeScan>::Success(std::move(Scan));
}

FProjectUpgradeScan SettleUpgradeScan(const std::filesystem::path& ProjectFolder,
                                      std::span<const FFormatInfo* const> Formats,
                                      const std::vector<std::string>& Unsettled, const std::atomic<bool>* Stop)
{
	FProjectUpgradeScan Scan;
	const std::vector<FFileLook> Looks = LookAtFiles(ProjectFolder, Unsettled, Formats, EUpgradeScanReach::WholeFiles,
	                                                 Stop, Scan.Unusable, Scan.Unsettled);
	Scan.Files = ListOlderFiles(Looks);
	// Counts just the paths given here, not the files of the project.
	Scan.FileCount = static_cast<std::int32_t>(Unsettled.size());
	return Scan;
}

// Settled must come from Scan's own unsettled paths. Its FileCount is not added, since the first
// scan counted those files already: with 10 files of which 3 were unsettled, the count stays 10.
void MergeUpgradeScan(FProjectUpgradeScan& Scan, FProjectUpgradeScan&& Settled)
{
	// Replaced rather than appended: what Settled still leaves open is all that remains of the old
	// list.
	Scan.Unsettled = std::move(Settled.Unsettled);
	std::ranges::move(Settled.Files, std::back_inserter(Scan.Files));
	// The settled files were appended behind the others, so the list is put back into the order of
	// its paths.
	std::ranges::sort(Scan.Files, {}, &FUpgradableFile::Path);
	std::ranges::move(Settled.Unusable, std::back_inserter(Scan.Unusable));
	std::ranges::sort(Scan.Unusable);
}

// Empty when there is nothing to tell. One older and two unusable files give "1 file of this
// project was made by ..." followed by "2 files cannot be used by ...". Unsettled files are not
// mentioned, so the text is complete only once they are merged in.
std::string DescribeProjectUpgrade(const FProjectUpgradeScan& Scan)
{
	std::string Text;
	if (const std::size_t Count = Scan.Files.size(); Count > 0)
	{
		Text = fmt::format("{} {} of this project {} made by an older KORVO and can be upgraded.", Count,
		                   Count == 1 ? "file" : "files", Count == 1 ? "was" : "were");
	}
	if (const std::size_t Count = Scan.Unusable.size(); Count > 0)
	{
		Text += fmt::format("{}{} {} cannot be used by this KORVO (a newer version, or damaged).",
		                    Text.empty() ? "" : " ", Count, Count == 1 ? "file" : "files");
	}
	return Text;
}

std::string MakeUpgradeStamp()
{
	const std::time_t Now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
	std::tm Local{};
	::localtime_r(&Now, &Local);
	// tm_year counts from 1900 and tm_mon from 0, so a tm_mon of 2 is written as 03. The padding
	// gives every field a fixed width, which makes stamps sort by time as text.
	return fmt::format("{:04}{:02}{:02}-{:02}{:02}{:02}", Local.tm_year + 1900, Local.tm_mon + 1, Local.tm_mday,
	                   Local.tm_hour, Local.tm_min, Local.tm_sec);
}

// Looks at the project afresh instead of taking a scan, whose findings may be out of date by now.
// Progress may be null.
TResult<FProjectUpgradeReport> UpgradeProjectFiles(const std::filesystem::path& ProjectFolder, const std::string& Stamp,
                                                   std::span<const FFormatInfo* const> Formats,
                                                   FUpgradeProgress* Progress)
{
	using FResult = TResult<FProjectUpgradeReport>;
	constexpr const char* NotUpgraded = "The project is not upgraded, nothing was changed: ";
	std::vector<std::string> Unusable;
	std::vector<std::string> Unsettled;
	std::int32_t FileCount = 0;
	TResult<std::vector<FFileLook>> Looks =
	    LookAtProject(ProjectFolder, Formats, EUpgradeScanReach::WholeFiles, Unusable, Unsettled, FileCount);
	if (!Looks)
	{
		return FResult::Failure(Looks.Error);
	}
	// One unusable file stops the whole upgrade, and only the first message is passed on.
	if (!Unusable.empty())
	{
		return FResult::Failure(NotUpgraded + Unusable.front());
	}

	// Every file's step path is known from its head, so a file no step leads from changes nothing.
	std::vector<const FFileLook*> Older;
	for (const FFileLook& Look : Looks.Value)
	{
		if (GetFormatAge(Look.Version, *Look.Format) != EFormatAge::Older)
		{
			continue;
		}
		if (const FStatus Path = CheckUpgradePath(Look.Version, *Look.Format); !Path)
		{
			return FResult::Failure(fmt::format("{}{}: {}", NotUpgraded, Look.Path, Path.Error));
		}
		// Points into Looks.Value, which must not change or go away while Older is in use.
		Older.push_back(&Look);
	}
	FProjectUpgradeReport Report;
	if (Older.empty())
	{
		// The report is empty and names no backup folder, as none was made.
		return FResult::Success(std::move(Report));
	}
	if (Progress)
	{
		// Only the files to rewrite are counted, so FilesDone rises by exactly this number when
		// all goes well.
		Progress->FileCount = static_cast<std::int32_t>(Older.size());
	}

	const std::filesystem::path Backups = ProjectFolder / "Backups";
	std::filesystem::path BackupFolder = Backups / ("Upgrade-" + Stamp);
	std::error_code Error;
	// Asked before the first copy, which may create the folder. The status of the entry itself is
	// used, so a link whose target is gone still counts as there.
	const bool bBackupsWereThere = std::filesystem::exists(std::filesystem::symlink_status(Backups, Error));
	// A second upgrade with the same stamp gets "-2" after its name, a third "-3". The folder has
	// to be new, because a refusal removes it whole and would take earlier backups with it.
	for (int Counter = 2; std::filesystem::exists(std::filesystem::symlink_status(BackupFolder, Error)); ++Counter)
	{
		BackupFolder = Backups / fmt::format("Upgrade-{}-{}", Stamp, Counter);
	}
	// All copies are made before the first rewrite, so whichever file fails later, those before it
	// can be put back. Each copy keeps its path relative to the project.
	for (const FFileLook* Look : Older)
	{
		const std::filesystem::path Backup = BackupFolder / Look->Path;
		// Checked before each copy: what the copies made stands below folders found real.
		if (const FStatus Way = CheckBackupWay(ProjectFolder, Backup); !Way)
		{
			RemoveBackupsMade(ProjectFolder, BackupFolder, bBackupsWereThere);
			return FResult::Failure(fmt::format("{}cannot back up {}: {}", NotUpgraded, Look->Path, Way.Error));
		}
		const FFileWriteResult Copied =
		    CopyFileThroughTemporary(ProjectFolder / Look->Path, Backup,
		                             {.ParentFolder = EParentFolder::Create, .Existing = EExistingFile::Keep});
		if (!Copied)
		{
			// Taking the copies away again is what lets the message say that nothing was changed.
			RemoveBackupsMade(ProjectFolder, BackupFolder, bBackupsWereThere);
			return FResult::Failure(fmt::format("{}cannot back up {}", NotUpgraded, Look->Path));
		}
	}

	// One file at a time, so only the file being rewritten is ever held in memory.
	for (std::size_t Index = 0; Index < Older.size(); ++Index)
	{
		const FFileLook& Look = *Older[Index];
		const std::filesystem::path Target = ProjectFolder / Look.Path;
		const TResult<std::string> Text = WriteUpgradedText(Target, Look);
		// Carries a failure to read or upgrade; a failed write is added below, so a single test
		// covers both.
		std::string Failure = Text.Error;
		if (Text && !Text.Value.empty())
		{
			if (const FFileWriteResult Written = WriteFileThroughTemporary(Target, Text.Value); !Written)
			{
				Failure = WriteMessage(Written, Target);
			}
		}
		if (Failure.empty())
		{
			// A file that turned out current is left out of the report but still counts as done.
			if (!Text.Value.empty())
			{
				Report.Files.push_back(DescribeFile(Look));
			}
			if (Progress)
			{
				++Progress->FilesDone;
			}
			continue;
		}
		// Put back what was already rewritten, from its copy, so the project is as it was.
		std::vector<std::string> NotRestored;
		// If the file at index 3 of 5 fails, 0 to 2 are put back. The failed one needs no copy,
		// since its new text goes to a temporary first and replaces it only at the end, and the
		// one after it has not been touched.
		for (std::size_t Done = 0; Done < Index; ++Done)
		{
			const std::string& Earlier = Older[Done]->Path;
			// A failed copy does not end the loop: the rest are still put back, and the message
			// can name each file that was not.
			if (!CopyFileThroughTemporary(BackupFolder / Earlier, ProjectFolder / Earlier))
			{
				NotRestored.push_back(Earlier);
			}
		}
		if (!NotRestored.empty())
		{
			return FResult::Failure(fmt::format("Upgrading {} failed ({}), and {} could not be put back. The files "
			                                    "from before are in {}",
			                                    Look.Path, Failure, fmt::join(NotRestored, ", "),
			                                    BackupFolder.string()));
		}
		// The backups stay in place here, unlike after a refusal, because rewriting had already
		// begun.
		return FResult::Failure(fmt::format("Upgrading {} failed ({}). The project was put back as it was; the files "
		                                    "from before are also in {}",
		                                    Look.Path, Failure, BackupFolder.string()));
	}
	Report.BackupFolder = BackupFolder;
	return FResult::Success(std::move(Report));
}
