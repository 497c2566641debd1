#include "KorvoEditorUi/Export/GameExport.h"

#include "Export/GameExportSeam.h"
#include "KorvoCore/FileWrite.h"
#include "KorvoEditorUi/Export/ContentPlan.h"
#include "KorvoEditorUi/Export/MacInfoPlist.h"
#include "KorvoEditorUi/Project/ProjectFile.h"
#include "KorvoGame/GameFileNames.h"
#include "KorvoGame/InstalledGame.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <set>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// How many of the entries that stop an export its sentence names one by one.
constexpr std::size_t MaxNamedOthers = 20;

bool IsInside(const fs::path& Inner, const fs::path& Outer)
{
	std::error_code Error;
	const fs::path CanonicalInner = fs::weakly_canonical(Inner, Error);
	if (Error)
	{
		return false;
	}
	const fs::path CanonicalOuter = fs::weakly_canonical(Outer, Error);
	if (Error)
	{
		return false;
	}
	const fs::path Relative = CanonicalInner.lexically_relative(CanonicalOuter);
	return !Relative.empty() && *Relative.begin() != "..";
}

// The files a file browser leaves in a folder it showed. Only a file counts: a folder or a link
// of such a name may hold or lead to anything.
bool IsSystemFile(const fs::path& Path)
{
	const std::string Name = Path.filename().string();
	const bool bSystemName = Name == ".DS_Store" || Name == "Thumbs.db" || Name == ".localized" ||
	                         Name == "desktop.ini" || (Name.size() >= 2 && Name.compare(0, 2, "._") == 0);
	std::error_code Error;
	return bSystemName && fs::is_regular_file(fs::symlink_status(Path, Error));
}

bool IsRegularFile(const fs::path& Path)
{
	std::error_code Error;
	return fs::is_regular_file(Path, Error);
}

// The direct entries' names; false when the listing broke off after the folder was opened.
bool ListNames(const fs::path& Folder, std::vector<std::string>& OutNames)
{
	std::error_code Error;
	fs::directory_iterator Listing(Folder, Error);
	if (Error)
	{
		return true;
	}
	const fs::directory_iterator End;
	while (Listing != End)
	{
		OutNames.push_back(Listing->path().filename().string());
		Listing.increment(Error);
		if (Error)
		{
			return false;
		}
	}
	return true;
}

bool EqualsNoCase(const std::string& Left, const std::string& Right)
{
	return std::equal(Left.begin(), Left.end(), Right.begin(), Right.end(),
	                  [](char A, char B)
	                  {
		                  const auto Lower = [](char C)
		                  {
			                  return (C >= 'A' && C <= 'Z') ? static_cast<char>(C - 'A' + 'a') : C;
		                  };
		                  return Lower(A) == Lower(B);
	                  });
}

// A game's program is its name alone, or with ".exe" for Windows: "Demo 1.0", "Demo 1.0.exe".
// The name itself may hold dots, so nothing is cut off it.
bool IsProgramOf(const std::string& FileName, const std::string& GameName)
{
	if (FileName.compare(0, GameName.size(), GameName) != 0)
	{
		return false;
	}
	const std::string Extension = FileName.substr(GameName.size());
	return Extension.empty() || EqualsNoCase(Extension, ".exe");
}

// What an earlier export in the output folder made, as paths relative to that folder: for the
// plain export and for each bundle, the manifest, the program of the game the manifest names and
// every file the manifest lists. An export counts only when its program stands beside its
// manifest. Listed paths are only ever compared with what the folder holds, so a manifest that
// names paths elsewhere cannot make anything outside the folder look like the export's own.
bool CollectEarlierExports(const fs::path& Output, const std::vector<std::string>& Names, std::set<fs::path>& OutOwn)
{
	bool bFound = false;
	const auto AddExport = [&](const fs::path& Root, const fs::path& ProgramFolder, const fs::path& Bundle)
	{
		const TResult<FGameManifest> Earlier = LoadGameManifest(Output / Root / GameManifestFileName);
		if (!Earlier)
		{
			return;
		}
		std::vector<fs::path> Programs;
		if (!Bundle.empty())
		{
			if (IsRegularFile(Output / ProgramFolder / Earlier.Value.Name))
			{
				Programs.push_back(ProgramFolder / Earlier.Value.Name);
			}
		}
		else
		{
			for (const std::string& Name : Names)
			{
				if (IsProgramOf(Name, Earlier.Value.Name) && IsRegularFile(Output / Name))
				{
					Programs.push_back(Name);
				}
			}
		}
		if (Programs.empty())
		{
			return;
		}
		bFound = true;
		OutOwn.insert(Programs.begin(), Programs.end());
		OutOwn.insert((Root / GameManifestFileName).lexically_normal());
		if (!Bundle.empty())
		{
			OutOwn.insert(Bundle / "Contents" / "Info.plist");
		}
		for (const FGameFile& File : Earlier.Value.Files)
		{
			OutOwn.insert((Root / ProjectContentFolderName / fs::path(File.Path)).lexically_normal());
		}
	};
	AddExport({}, {}, {});
	for (const std::string& Name : Names)
	{
		if (fs::path(Name).extension() == ".app")
		{
			AddExport(fs::path(Name) / "Contents" / "Resources", fs::path(Name) / "Contents" / "MacOS", Name);
		}
	}
	return bFound;
}

// Walks the folder Relative below Output without following links, into the folders that lead to
// the earlier export's own files, and collects every entry that export did not make (a user's
// file, a folder of theirs, a link), not looked into. System files go with the export, as they
// would from an empty folder. False when a listing broke off.
bool FindOthers(const fs::path& Output, const fs::path& Relative, const std::set<fs::path>& Own,
                const std::set<fs::path>& OwnFolders, std::vector<fs::path>& OutOthers)
{
	std::vector<std::string> Names;
	if (!ListNames(Output / Relative, Names))
	{
		return false;
	}
	std::sort(Names.begin(), Names.end());
	for (const std::string& Name : Names)
	{
		const fs::path Entry = Relative / Name;
		std::error_code Error;
		const fs::file_status Status = fs::symlink_status(Output / Entry, Error);
		if (fs::is_directory(Status) && OwnFolders.contains(Entry))
		{
			if (!FindOthers(Output, Entry, Own, OwnFolders, OutOthers))
			{
				return false;
			}
		}
		else if (!fs::is_regular_file(Status) || (!Own.contains(Entry) && !IsSystemFile(Output / Entry)))
		{
			OutOthers.push_back(Entry);
		}
	}
	return true;
}

// Success when Output holds the earlier export's own files and nothing else; otherwise the
// sentence names what is there.
FStatus CheckEarlierExportAlone(const fs::path& Output, const std::set<fs::path>& Own)
{
	std::set<fs::path> OwnFolders;
	for (const fs::path& File : Own)
	{
		for (fs::path Folder = File.parent_path(); !Folder.empty(); Folder = Folder.parent_path())
		{
			OwnFolders.insert(Folder);
		}
	}
	std::vector<fs::path> Others;
	if (!FindOthers(Output, {}, Own, OwnFolders, Others))
	{
		return FStatus::Failure("Cannot read the folder '" + Output.string() + "'");
	}
	if (Others.empty())
	{
		return FStatus::Success();
	}
	// Every entry by name, so the user can find each one, up to a screenful.
	const std::size_t Named = std::min(Others.size(), MaxNamedOthers);
	std::string List;
	for (std::size_t Index = 0; Index < Named; ++Index)
	{
		const bool bLast = Index + 1 == Named && Named == Others.size();
		List += (Index == 0 ? "'" : (bLast ? " and '" : ", '")) + Others[Index].generic_string() + "'";
	}
	if (Named < Others.size())
	{
		const std::size_t More = Others.size() - Named;
		List += fmt::format(" and {} more {}", More, More == 1 ? "entry" : "entries");
	}
	return FStatus::Failure(fmt::format("'{}' holds an earlier export and {}, which the earlier export did not "
	                                    "make: move {} out of the folder or choose another folder",
	                                    Output.string(), List, Others.size() == 1 ? "it" : "them"));
}

// Removes the folder it was given when the export fails, whatever way it leaves.
class FOutputCleanup
{
public:
	explicit FOutputCleanup(fs::path InFolder) : Folder(std::move(InFolder)) {}
	~FOutputCleanup()
	{
		if (bArmed)
		{
			std::error_code Ignored;
			fs::remove_all(Folder, Ignored);
		}
	}
	FOutputCleanup(const FOutputCleanup&) = delete;
	FOutputCleanup& operator=(const FOutputCleanup&) = delete;
	void Disarm() { bArmed = false; }

private:
	fs::path Folder;
	bool bArmed = true;
};

FStatus CopyChecked(const fs::path& Source, const fs::path& Destination, const FGameFile& Expected)
{
	std::error_code Error;
	fs::create_directories(Destination.parent_path(), Error);
	if (Error)
	{
		return FStatus::Failure("Cannot create '" + Destination.parent_path().string() + "': " + Error.message());
	}
	if (const FFileWriteResult Copied = CopyFileThroughTemporary(Source, Destination); !Copied)
	{
		return FStatus::Failure("Cannot copy '" + Source.string() + "': " + Copied.Error.message());
	}
	const TResult<FGameFile> Copy = DescribeFile(Destination, Expected.Path);
	if (!Copy || Copy.Value.Size != Expected.Size || Copy.Value.Hash != Expected.Hash)
	{
		return FStatus::Failure("The copy of '" + Source.string() +
		                        "' is not the same as the original (is the disk full, or did the file change?)");
	}
	return FStatus::Success();
}

// Describes, copies and proves every planned file. Files are independent, so a few workers
// share them; the result keeps the plan's order and the first failure in that order wins.
TResult<std::vector<FGameFile>> CopyPlannedFiles(const std::vector<std::string>& Files, const FExportOptions& Options,
                                                 const fs::path& Destination)
{
	using FResult = TResult<std::vector<FGameFile>>;
	// Folders first, so the workers never race to make the same one.
	std::set<fs::path> Folders;
	for (const std::string& Path : Files)
	{
		Folders.insert((Destination / Path).parent_path());
	}
	for (const fs::path& Folder : Folders)
	{
		std::error_code Error;
		fs::create_directories(Folder, Error);
		if (Error)
		{
			return FResult::Failure("Cannot create '" + Folder.string() + "': " + Error.message());
		}
	}

	std::vector<FGameFile> Described(Files.size());
	std::vector<std::string> Failures(Files.size());
	std::atomic<std::size_t> Next{0};
	std::atomic<bool> bFailed{false};
	const auto Work = [&]()
	{
		for (std::size_t Index = Next++; Index < Files.size(); Index = Next++)
		{
			if (bFailed.load() || (Options.CancelRequested && Options.CancelRequested->load()))
			{
				return;
			}
			try
			{
				const fs::path Source = Options.ContentFolder / Files[Index];
				TResult<FGameFile> Entry = DescribeFile(Source, Files[Index]);
				FStatus Status = Entry ? CopyChecked(Source, Destination / Files[Index], Entry.Value)
				                       : FStatus::Failure(Entry.Error);
				if (!Status)
				{
					Failures[Index] = std::move(Status.Error);
					bFailed = true;
					return;
				}
				Described[Index] = std::move(Entry.Value);
			}
			catch (const std::exception& Error)
			{
				Failures[Index] = std::string("Cannot copy '") + Files[Index] + "': " + Error.what();
				bFailed = true;
				return;
			}
		}
	};
	const std::size_t WorkerCount =
	    std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, std::min<std::size_t>(8, Files.size() + 1));
	std::vector<std::thread> Workers;
	for (std::size_t Worker = 1; Worker < WorkerCount; ++Worker)
	{
		Workers.emplace_back(Work);
	}
	Work();
	for (std::thread& Worker : Workers)
	{
		Worker.join();
	}
	if (Options.CancelRequested && Options.CancelRequested->load())
	{
		return FResult::Failure("The export was cancelled");
	}
	for (std::string& Failure : Failures)
	{
		if (!Failure.empty())
		{
			return FResult::Failure(std::move(Failure));
		}
	}
	return FResult::Success(std::move(Described));
}

// The first folder of Path that does not exist yet: what creating Path makes.
fs::path FindFirstMissingFolder(const fs::path& Path)
{
	fs::path Missing = Path;
	for (fs::path Parent = Path.parent_path(); !Parent.empty() && Parent != Missing; Parent = Parent.parent_path())
	{
		std::error_code Error;
		if (fs::exists(fs::symlink_status(Parent, Error)))
		{
			break;
		}
		Missing = Parent;
	}
	return Missing;
}

// Success when the export may take Output's place: nothing stands there, or an empty folder (but
// for system files), or an earlier export alone. Nothing is changed.
FStatus CheckOutputFolder(const fs::path& Output)
{
	std::error_code Error;
	const fs::file_status Own = fs::symlink_status(Output, Error);
	if (Error || !fs::exists(Own))
	{
		return FStatus::Success();
	}
	if (fs::is_symlink(Own))
	{
		return FStatus::Failure("'" + Output.string() + "' is a symbolic link: choose the folder itself");
	}
	if (!fs::is_directory(Own))
	{
		return FStatus::Failure("'" + Output.string() + "' exists and is not a folder");
	}
	std::vector<std::string> Names;
	if (!ListNames(Output, Names))
	{
		return FStatus::Failure("Cannot read the folder '" + Output.string() + "'");
	}
	if (std::all_of(Names.begin(), Names.end(), [&](const std::string& Name) { return IsSystemFile(Output / Name); }))
	{
		return FStatus::Success();
	}
	std::set<fs::path> Earlier;
	if (CollectEarlierExports(Output, Names, Earlier))
	{
		return CheckEarlierExportAlone(Output, Earlier);
	}
	const bool bLooksLikeExport = std::any_of(
	    Names.begin(), Names.end(),
	    [](const std::string& Name) { return Name == GameManifestFileName || fs::path(Name).extension() == ".app"; });
	return FStatus::Failure("'" + Output.string() + "' is not empty and is not an earlier export (" +
	                        (bLooksLikeExport ? "no program of the game its Game.json names stands beside it"
	                                          : "it has no Game.json or .app") +
	                        "): choose another folder");
}

// Absolute and normal, without a trailing "/", so that its name and its parent are the folder's own.
fs::path MakeOutputPath(const fs::path& Folder)
{
	std::error_code Error;
	fs::path Made = fs::absolute(Folder, Error).lexically_normal();
	return Made.has_filename() ? Made : Made.parent_path();
}

// A folder of the project's own on the output's way that is a link: a received project's link
// would take an export shown as a folder inside the project out of it, over whatever stands
// where it leads. Links above the project folder are the user's own; the output folder itself
// is CheckOutputFolder's.
FStatus CheckNoLinkInsideProject(const fs::path& Output, const fs::path& ContentFolder)
{
	const fs::path Project = MakeOutputPath(ContentFolder).parent_path();
	const fs::path Relative = MakeOutputPath(Output).lexically_relative(Project);
	if (Relative.empty() || *Relative.begin() == "..")
	{
		return FStatus::Success();
	}
	fs::path Reached = Project;
	for (const fs::path& Element : Relative.parent_path())
	{
		Reached /= Element;
		std::error_code Error;
		const fs::file_status Status = fs::symlink_status(Reached, Error);
		if (!fs::exists(Status))
		{
			break;
		}
		if (fs::is_symlink(Status))
		{
			return FStatus::Failure("'" + Reached.string() +
			                        "' is a symbolic link inside the project folder, so the export would not stay "
			                        "there: choose the folder it leads to itself");
		}
	}
	return FStatus::Success();
}

// An export is written into a hidden folder beside its output folder, named like the writer's
// temporaries, and takes the output's place only once it is whole. Its export holds a shared
// lock on it from its making until it is placed or removed; one a kill cut short holds nothing
// but what it wrote (or the earlier export it had just replaced), and no lock, so the next export
// into the same folder takes it away, holding it exclusively meanwhile. Where a folder cannot be
// locked at all (NFS refuses an exclusive lock on a folder), it stays: it may be an export at work.
void RemoveUnfinishedExports(const fs::path& Output)
{
	const std::string Name = Output.filename().string();
	std::error_code Error;
	for (fs::directory_iterator Listing(Output.parent_path(), Error), End; !Error && Listing != End;
	     Listing.increment(Error))
	{
		std::error_code EntryError;
		if (!IsTemporaryFileNameFor(Listing->path().filename().string(), Name) ||
		    !fs::is_directory(Listing->symlink_status(EntryError)))
		{
			continue;
		}
		const int Folder = ::open(Listing->path().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
		if (Folder >= 0 && ::flock(Folder, LOCK_EX | LOCK_NB) == 0)
		{
			fs::remove_all(Listing->path(), EntryError);
		}
		if (Folder >= 0)
		{
			::close(Folder);
		}
	}
}

// The shared lock an export holds on a folder of its own under a temporary name (its staging
// folder, or the earlier export stepped aside), for as long as it may still need it.
class FExportFolderLock
{
public:
	explicit FExportFolderLock(const fs::path& Folder)
	    : Descriptor(::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC))
	{
		if (Descriptor >= 0)
		{
			static_cast<void>(::flock(Descriptor, LOCK_SH));
		}
	}
	~FExportFolderLock()
	{
		if (Descriptor >= 0)
		{
			::close(Descriptor);
		}
	}
	FExportFolderLock(const FExportFolderLock&) = delete;
	FExportFolderLock& operator=(const FExportFolderLock&) = delete;

	// False when Folder no longer names the folder locked: another export's sweep took it between
	// its making and the lock.
	bool IsStillNamed(const fs::path& Folder) const
	{
		struct stat Named = {};
		struct stat Held = {};
		return Descriptor >= 0 && ::lstat(Folder.c_str(), &Named) == 0 && ::fstat(Descriptor, &Held) == 0 &&
		       Named.st_dev == Held.st_dev && Named.st_ino == Held.st_ino;
	}

private:
	int Descriptor = -1;
};

// Puts the whole new export at Staging in Output's place in one step; the earlier folder there, if
// any, is then at OutOld.
FStatus PutExportInPlace(const fs::path& Staging, const fs::path& Output, fs::path& OutOld)
{
	std::error_code Error;
	const bool bReplace = fs::exists(fs::symlink_status(Output, Error));
	const auto Failure = [&](int Errno)
	{
		return FStatus::Failure("Cannot put the new export in place at '" + Output.string() +
		                        "': " + std::generic_category().message(Errno));
	};
	if (!bReplace)
	{
		return ::renameat2(AT_FDCWD, Staging.c_str(), AT_FDCWD, Output.c_str(), RENAME_NOREPLACE) == 0
		           ? FStatus::Success()
		           : Failure(errno);
	}
	if (::renameat2(AT_FDCWD, Staging.c_str(), AT_FDCWD, Output.c_str(), RENAME_EXCHANGE) == 0)
	{
		OutOld = Staging;
		return FStatus::Success();
	}
	if (errno != EINVAL)
	{
		return Failure(errno);
	}
	// A file system that cannot swap two names in one step: the earlier folder steps aside first,
	// under a name the next export knows as unfinished work should a kill come between.
	const fs::path Aside = MakeTemporaryPathBeside(Output);
	const FExportFolderLock AsideLock(Output);
	if (::rename(Output.c_str(), Aside.c_str()) != 0)
	{
		return Failure(errno);
	}
	if (::rename(Staging.c_str(), Output.c_str()) != 0)
	{
		const int Errno = errno;
		static_cast<void>(::rename(Aside.c_str(), Output.c_str()));
		return Failure(Errno);
	}
	OutOld = Aside;
	return FStatus::Success();
}

// The Game.json of the export, with the widest size and hash every file could have, must stay
// within what the player reads: otherwise the game would be written and then not open.
FStatus CheckManifestFits(const FGameManifest& Manifest, const std::vector<std::string>& Files)
{
	FGameManifest Widest = Manifest;
	Widest.Files.clear();
	Widest.Files.reserve(Files.size());
	for (const std::string& File : Files)
	{
		Widest.Files.push_back({File, UINT64_MAX, UINT64_MAX});
	}
	const std::size_t Bytes = WriteGameManifest(Widest).size();
	if (Bytes > MaxGameManifestBytes)
	{
		return FStatus::Failure(fmt::format("The game's {} files are too many for its Game.json: the list could take "
		                                    "{} bytes, more than the limit of {} bytes the player reads",
		                                    Files.size(), Bytes, MaxGameManifestBytes));
	}
	return FStatus::Success();
}

FStatus CheckProgramName(const FGameManifest& Manifest, const FExportOptions& Options)
{
	if (Options.bMacBundle)
	{
		return FStatus::Success(); // the program lives in the bundle's own MacOS folder
	}
	const std::string ProgramName = Manifest.Name + Options.RuntimeProgram.extension().string();
	// A Windows game is read by a file system that ignores letter case.
	const bool bIgnoreCase = EqualsNoCase(Options.RuntimeProgram.extension().string(), ".exe");
	for (const std::string& Entry : {std::string(GameManifestFileName), std::string(ProjectContentFolderName)})
	{
		if (bIgnoreCase ? EqualsNoCase(ProgramName, Entry) : ProgramName == Entry)
		{
			return FStatus::Failure("The game name '" + Manifest.Name + "' cannot be used: its program '" +
			                        ProgramName + "' would take the place of the game's own '" + Entry + "'");
		}
	}
	return FStatus::Success();
}
} // namespace

TResult<FExportReport> ExportGame(const FGameManifest& Manifest, const FExportOptions& Options)
{
	return ExportSeam::ExportGame(Manifest, Options, {});
}

TResult<FExportReport> ExportSeam::ExportGame(const FGameManifest& Manifest, const FExportOptions& Options,
                                              const std::function<void()>& BeforePlacing)
{
	using FResult = TResult<FExportReport>;
	if (FStatus Valid = ValidateGameManifest(Manifest); !Valid)
	{
		return FResult::Failure(Valid.Error);
	}
	if (!IsRegularFile(Options.RuntimeProgram))
	{
		return FResult::Failure("The runtime program '" + Options.RuntimeProgram.string() +
		                        "' does not exist (build KorvoRuntime first)");
	}
	if (Options.OutputFolder.empty())
	{
		return FResult::Failure("No output folder was given");
	}
	if (FStatus Name = CheckProgramName(Manifest, Options); !Name)
	{
		return FResult::Failure(Name.Error);
	}
	if (IsInside(Options.OutputFolder, Options.ContentFolder) || IsInside(Options.ContentFolder, Options.OutputFolder))
	{
		return FResult::Failure("The output folder and the Content folder cannot contain each other");
	}
	TResult<FContentPlan> Plan = PlanGameContent(Options.ContentFolder, Manifest);
	if (!Plan)
	{
		return FResult::Failure(Plan.Error);
	}
	if (FStatus Fits = CheckManifestFits(Manifest, Plan.Value.Files); !Fits)
	{
		return FResult::Failure(Fits.Error);
	}
	if (FStatus Checked = CheckOutputFolder(Options.OutputFolder); !Checked)
	{
		return FResult::Failure(Checked.Error);
	}
	if (FStatus Inside = CheckNoLinkInsideProject(Options.OutputFolder, Options.ContentFolder); !Inside)
	{
		return FResult::Failure(Inside.Error);
	}

	// The earlier export stays whole and playable while the new one is written beside it.
	const fs::path Output = MakeOutputPath(Options.OutputFolder);
	RemoveUnfinishedExports(Output);
	std::error_code Error;
	const fs::path Parent = Output.parent_path();
	const fs::path CreatedParent =
	    fs::exists(fs::symlink_status(Parent, Error)) ? fs::path() : FindFirstMissingFolder(Parent);
	fs::create_directories(Parent, Error);
	if (Error)
	{
		return FResult::Failure("Cannot create '" + Parent.string() + "': " + Error.message());
	}
	const fs::path Staging = MakeTemporaryPathBeside(Output);
	fs::create_directory(Staging, Error);
	if (Error)
	{
		return FResult::Failure("Cannot create '" + Staging.string() + "' beside '" + Options.OutputFolder.string() +
		                        "' to write the new export in: " + Error.message());
	}
	const FExportFolderLock StagingLock(Staging);
	FOutputCleanup Cleanup(CreatedParent.empty() ? Staging : CreatedParent);
	if (!StagingLock.IsStillNamed(Staging))
	{
		return FResult::Failure("Cannot write the new export in '" + Staging.string() +
		                        "': another export removed it as it was made. Export again.");
	}

	const fs::path Bundle = Staging / (Manifest.Name + ".app");
	const fs::path ContentRoot = Options.bMacBundle ? Bundle / "Contents" / "Resources" : Staging;
	FGameManifest Written = Manifest;
	Written.Files.clear();
	FExportReport Report;
	Report.Warnings = std::move(Plan.Value.Warnings);

	TResult<std::vector<FGameFile>> Copied =
	    CopyPlannedFiles(Plan.Value.Files, Options, ContentRoot / ProjectContentFolderName);
	if (!Copied)
	{
		return FResult::Failure(Copied.Error);
	}
	for (FGameFile& File : Copied.Value)
	{
		Report.BytesCopied += File.Size;
		Written.Files.push_back(std::move(File));
	}
	Report.FilesCopied = static_cast<std::uint32_t>(Written.Files.size());

	const fs::path ProgramPath = Options.bMacBundle
	                                 ? fs::path(Manifest.Name + ".app") / "Contents" / "MacOS" / Manifest.Name
	                                 : fs::path(Manifest.Name + Options.RuntimeProgram.extension().string());
	Report.ProgramPath = Options.OutputFolder / ProgramPath;
	if (Options.bMacBundle)
	{
		fs::create_directories((Staging / ProgramPath).parent_path(), Error);
		if (Error)
		{
			return FResult::Failure("Cannot create '" + (Staging / ProgramPath).parent_path().string() +
			                        "': " + Error.message());
		}
	}
	if (const FFileWriteResult Program =
	        CopyFileThroughTemporary(Options.RuntimeProgram, Staging / ProgramPath, {.Existing = EExistingFile::Keep});
	    !Program)
	{
		return FResult::Failure("Cannot copy the runtime program: " + Program.Error.message());
	}
	if (Options.bMacBundle)
	{
		fs::permissions(Staging / ProgramPath, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
		                fs::perm_options::add, Error);
		if (Error)
		{
			return FResult::Failure("Cannot make the program executable: " + Error.message());
		}
		if (!WriteTextFile(Bundle / "Contents" / "Info.plist", MakeMacInfoPlist(Manifest)))
		{
			return FResult::Failure("Cannot write Info.plist");
		}
	}
	if (!WriteTextFile(ContentRoot / GameManifestFileName, WriteGameManifest(Written)))
	{
		return FResult::Failure("Cannot write Game.json");
	}

	const TResult<FInstalledGame> Opened = OpenInstalledGame(ContentRoot);
	if (!Opened)
	{
		return FResult::Failure("The exported game does not open: " + Opened.Error);
	}
	if (FStatus Verified = VerifyGameContent(Opened.Value); !Verified)
	{
		return FResult::Failure("The exported game does not verify: " + Verified.Error);
	}

	if (BeforePlacing)
	{
		BeforePlacing();
	}
	// What the user put in the folder while the export ran stops it too, before anything moves.
	if (FStatus Checked = CheckOutputFolder(Options.OutputFolder); !Checked)
	{
		return FResult::Failure(Checked.Error);
	}
	const fs::perms Permissions = fs::symlink_status(Output, Error).permissions();
	if (!Error && Permissions != fs::perms::unknown)
	{
		fs::permissions(Staging, Permissions, Error);
	}
	fs::path Old;
	if (FStatus Placed = PutExportInPlace(Staging, Output, Old); !Placed)
	{
		return FResult::Failure(Placed.Error);
	}
	Cleanup.Disarm();
	// The swap reaches the disk before the earlier export goes: a power cut never leaves neither.
	static_cast<void>(SyncFolderEntries(Parent));
	// The earlier export, checked just now to hold nothing else; links in it are removed, never followed.
	if (!Old.empty())
	{
		fs::remove_all(Old, Error);
	}
	return FResult::Success(std::move(Report));
}
