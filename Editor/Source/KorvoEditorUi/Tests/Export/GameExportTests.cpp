/*
 * Tests the exporter on real folders: what it writes, which output folders it accepts, and what is
 * left after a refusal, a cancel or a kill. The rule behind most cases is that an earlier export
 * may be replaced but nothing of the user's may be lost, so the tests compare folder listings from
 * before and after. The export seam takes a callback that runs when the new files are copied but
 * not yet in place; with it a test changes the folders at that point. The kill test runs the
 * exporter in a child process.
 */
#include "KorvoEditorUi/Export/GameExport.h"

#include "Export/ExportTestProject.h"
#include "Export/GameExportSeam.h"
#include "KorvoEditorUi/Export/ExportJob.h"
#include "KorvoGame/InstalledGame.h"
#include "KorvoTest/DeathTestChild.h"
#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <optional>

namespace
{
namespace fs = std::filesystem;

struct FProjectFixture
{
	FTempFolder Root;
	fs::path Content;
	fs::path Runtime;
	FGameManifest Manifest;

	// The runtime's file name decides the layout under test: the game's program takes its
	// extension, so Player.exe gives "My Game.exe" and KorvoRuntime gives "My Game".
	explicit FProjectFixture(const std::string& RuntimeName = "Player.exe")
	{
		Content = Root.Get() / "Content";
		Root.Write("Content/Scenes/Main.kmap", EmptyScene);
		Root.Write("Content/Pics/A.png", "picture");
		Runtime = Root.Write("Build/" + RuntimeName, "program");
		Manifest.Name = "My Game";
		Manifest.Scenes = {"Scenes/Main.kmap"};
		// A folder, so the picture gets into the export through it and not through the scene.
		Manifest.Include = {"Pics"};
	}

	FExportOptions Options(const fs::path& Output) const
	{
		FExportOptions Made;
		Made.ContentFolder = Content;
		Made.RuntimeProgram = Runtime;
		Made.OutputFolder = Output;
		return Made;
	}
};

// Begins with the quote that closes the folder's name; the caller puts the opening quote and the
// path before it.
const std::string NoProgram = "' is not empty and is not an earlier export (no program of the game its Game.json "
                              "names stands beside it): choose another folder";

// The iterator does not descend into linked folders, so what a link leads to is not listed.
// fs::relative resolves links, so a link appears as the path of its target. The directory order is
// unspecified, hence the sort, which compares bytes and puts capitals before small letters.
std::vector<std::string> ListTree(const fs::path& Folder)
{
	std::vector<std::string> Entries;
	for (const auto& Entry : fs::recursive_directory_iterator(Folder))
	{
		Entries.push_back(fs::relative(Entry.path(), Folder).generic_string());
	}
	std::sort(Entries.begin(), Entries.end());
	return Entries;
}
// "note 01.txt" to "note <Count>.txt", as the user's files beside an export.
std::vector<std::string> MakeNumberedNotes(int Count)
{
	std::vector<std::string> Notes;
	for (int Number = 1; Number <= Count; ++Number)
	{
		// Two digits keep the names in number order when they are sorted as text, as the refusal
		// lists them.
		Notes.push_back(fmt::format("note {:02}.txt", Number));
	}
	return Notes;
}

// "'note 01.txt', 'note 02.txt', ..." as the refusal lists the first Count of them.
std::string QuoteNumberedNotes(int Count)
{
	std::string List;
	for (const std::string& Note : MakeNumberedNotes(Count))
	{
		List += (List.empty() ? "'" : ", '") + Note + "'";
	}
	return List;
}
} // namespace

TEST(GameExport, AFolderExportHoldsTheProgramManifestAndPlannedContent)
{
	FProjectFixture Project;
	// Neither folder exists yet, so the export has to make the parent as well.
	const fs::path Output = Project.Root.Get() / "Out/Deeper";
	const TResult<FExportReport> Report = ExportGame(Project.Manifest, Project.Options(Output));
	ASSERT_TRUE(Report) << Report.Error;
	// The scene and the picture. The program and Game.json are not counted, and the byte sum below
	// leaves them out too.
	EXPECT_EQ(Report.Value.FilesCopied, 2u);
	EXPECT_EQ(Report.Value.BytesCopied, std::string(EmptyScene).size() + std::string("picture").size());
	EXPECT_EQ(Report.Value.ProgramPath, Output / "My Game.exe");
	EXPECT_EQ(ListTree(Output),
	          (std::vector<std::string>{"Content", "Content/Pics", "Content/Pics/A.png", "Content/Scenes",
	                                    "Content/Scenes/Main.kmap", "Game.json", "My Game.exe"}));
	const TResult<FGameManifest> Written = LoadGameManifest(Output / "Game.json");
	ASSERT_TRUE(Written) << Written.Error;
	ASSERT_EQ(Written.Value.Files.size(), 2u);
	// The file list is in path order, not in the order of the manifest's fields, which name the
	// scene first.
	EXPECT_EQ(Written.Value.Files[0].Path, "Pics/A.png");
	// The length of "picture".
	EXPECT_EQ(Written.Value.Files[0].Size, 7u);

	// Exporting again replaces the earlier export.
	EXPECT_TRUE(ExportGame(Project.Manifest, Project.Options(Output)));
}

TEST(GameExport, ABundleExportLaysOutAnApplication)
{
	FProjectFixture Project("KorvoRuntime");
	// Takes every execute bit away, so the exported program can be started only if the export sets
	// them itself.
	fs::permissions(Project.Runtime, fs::perms::owner_read | fs::perms::owner_write);
	const fs::path Output = Project.Root.Get() / "Out";
	FExportOptions Options = Project.Options(Output);
	Options.bMacBundle = true;
	const TResult<FExportReport> Report = ExportGame(Project.Manifest, Options);
	ASSERT_TRUE(Report) << Report.Error;
	const fs::path Program = Output / "My Game.app/Contents/MacOS/My Game";
	EXPECT_EQ(Report.Value.ProgramPath, Program);
	const fs::perms Permissions = fs::status(Program).permissions();
	EXPECT_NE(Permissions & fs::perms::others_exec, fs::perms::none);
	// The copy stays writable for its owner; adding execute rights must not drop the others.
	EXPECT_NE(Permissions & fs::perms::owner_write, fs::perms::none);
	EXPECT_TRUE(fs::is_regular_file(Output / "My Game.app/Contents/Info.plist"));
	// In a bundle the manifest and the content lie under Contents/Resources, apart from the
	// program in Contents/MacOS.
	EXPECT_TRUE(fs::is_regular_file(Output / "My Game.app/Contents/Resources/Game.json"));
	EXPECT_TRUE(fs::is_regular_file(Output / "My Game.app/Contents/Resources/Content/Scenes/Main.kmap"));
	// And a bundle export counts as an earlier export the next time.
	EXPECT_TRUE(ExportGame(Project.Manifest, Options));
}

TEST(GameExport, TheOutputFolderRulesRefuseOrReplace)
{
	struct FCase
	{
		const char* Name;
		std::vector<std::string> Existing; // files below the output folder before the export
		std::string Error;                 // empty: the export succeeds
	};
	const std::string NotEmpty = "' is not empty and is not an earlier export (it has no Game.json or .app): choose "
	                             "another folder";
	// System files are recognised by name and only as files: a folder called "._Photos" is the
	// user's. A Game.json alone does not make an earlier export, since the program of the game has
	// to stand beside it, and the bundle extension has to be in lower case.
	const FCase Cases[] = {
	    {"system files only", {".DS_Store", "Thumbs.db", "._x", "desktop.ini", ".localized"}, ""},
	    {"a folder named like a system file", {"._Photos/Holiday.jpg"}, NotEmpty},
	    {"a one-letter file", {"a"}, NotEmpty},
	    {"a Game.json without its program", {"Game.json", "notes.txt"}, NoProgram},
	    {"an upper-case bundle extension", {"Old.APP/Contents/Resources/Game.json"}, NotEmpty},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		FProjectFixture Project;
		const fs::path Output = Project.Root.Get() / "Out";
		fs::create_directories(Output);
		for (const std::string& File : Case.Existing)
		{
			Project.Root.Write("Out/" + File, "kept");
		}
		const TResult<FExportReport> Report = ExportGame(Project.Manifest, Project.Options(Output));
		if (Case.Error.empty())
		{
			EXPECT_TRUE(Report) << Report.Error;
			// The folder is replaced as a whole, so system files in it go as well.
			EXPECT_FALSE(fs::exists(Output / ".DS_Store"));
		}
		else
		{
			EXPECT_EQ(Report.Error, "'" + Output.string() + Case.Error);
			for (const std::string& File : Case.Existing)
			{
				// A refusal has to leave what was there in place.
				EXPECT_TRUE(fs::exists(Output / File)) << File;
			}
		}
	}

	FProjectFixture Project;
	const fs::path File = Project.Root.Write("Out.txt", "x");
	EXPECT_EQ(ExportGame(Project.Manifest, Project.Options(File)).Error,
	          "'" + File.string() + "' exists and is not a folder");
	// The Content folder itself, a folder inside it, and the project folder that contains it: the
	// overlap is refused in both directions.
	for (const fs::path& Overlapping : {Project.Content, Project.Content / "Export", Project.Root.Get()})
	{
		EXPECT_EQ(ExportGame(Project.Manifest, Project.Options(Overlapping)).Error,
		          "The output folder and the Content folder cannot contain each other")
		    << Overlapping;
	}
	// The check comes before any folder is created.
	EXPECT_FALSE(fs::exists(Project.Content / "Export"));
	EXPECT_EQ(ExportGame(Project.Manifest, Project.Options({})).Error, "No output folder was given");
	FExportOptions NoRuntime = Project.Options(Project.Root.Get() / "Out");
	// A folder, not a file; it gets the same message as a missing program.
	NoRuntime.RuntimeProgram = Project.Root.Get() / "Build";
	EXPECT_EQ(ExportGame(Project.Manifest, NoRuntime).Error, "The runtime program '" +
	                                                             NoRuntime.RuntimeProgram.string() +
	                                                             "' does not exist (build KorvoRuntime first)");
}

// A received project may bring a link where its default output folder stands: the export must
// not follow it out of the project, while links of the user's own, above the project or on the
// way to a folder chosen outside it, are followed as any path is.
TEST(GameExport, ALinkInsideTheProjectOnTheOutputsWayStopsTheExport)
{
	struct FCase
	{
		const char* Name;
		const char* Link;    // below the project's folder, or "/" and below another folder
		const char* Content; // the Content folder as the export is given it, below the project's folder
		const char* Output;  // below the folder of the link
		const char* Refused; // the link the refusal names, below the project's folder; empty: the export succeeds
	};
	const FCase Cases[] = {
	    {"the export folder", "Export", "Content", "Export/Ubuntu", "Export"},
	    {"a folder deeper down", "Export/Games", "Content", "Export/Games/Ubuntu", "Export/Games"},
	    {"the project reached through a link", "Linked", "Linked/Content", "Linked/Export/Ubuntu", ""},
	    {"a folder outside the project", "/Elsewhere", "Content", "Elsewhere/Ubuntu", ""},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		FProjectFixture Project;
		FTempFolder Other;
		const fs::path Outside = Other.Get() / "Outside";
		Other.Write("Outside/notes.txt", "mine");
		const bool bElsewhere = Case.Link[0] == '/';
		const fs::path Base = bElsewhere ? Other.Get() : Project.Root.Get();
		// The leading slash only marks a link outside the project and has to be skipped: joining
		// an absolute path would throw Base away and put the link at the root of the file system.
		const fs::path Link = Base / (Case.Link + (bElsewhere ? 1 : 0));
		// "Export/Games" needs its real parent folder before the link can be made.
		fs::create_directories(Link.parent_path());
		// The project reached through a link leads to the project, the others out of it.
		fs::create_directory_symlink(std::string_view(Case.Link) == "Linked" ? Project.Root.Get() : Outside, Link);
		FExportOptions Options = Project.Options(Base / Case.Output);
		// For "Linked/Content" the project itself is reached through the link. The link is then on
		// the way to the project and not inside it, so the export goes ahead.
		Options.ContentFolder = Project.Root.Get() / Case.Content;
		const TResult<FExportReport> Report = ExportGame(Project.Manifest, Options);
		if (Case.Refused[0] == '\0')
		{
			EXPECT_TRUE(Report) << Report.Error;
			continue;
		}
		// The message names the link, not the output folder: for "Export/Games/Ubuntu" it is
		// "Export/Games".
		EXPECT_EQ(Report.Error, "'" + (Project.Root.Get() / Case.Refused).string() +
		                            "' is a symbolic link inside the project folder, so the export would not stay "
		                            "there: choose the folder it leads to itself");
		// Nothing was written through the link before the refusal.
		EXPECT_EQ(ListTree(Outside), std::vector<std::string>{"notes.txt"});
	}
}

TEST(GameExport, AnEarlierExportOfAGameWithDotsInItsNameIsReplaced)
{
	for (const char* Runtime : {"Player.exe", "KorvoRuntime"})
	{
		// In "Demo 1.0" the ".0" looks like a file extension. Code that took the name apart as a
		// path would search for "Demo" and fail to recognise its own export.
		for (const char* Name : {"Demo 1.0", "v2.beta.3", "My Game"})
		{
			SCOPED_TRACE(std::string(Runtime) + " " + Name);
			FProjectFixture Project(Runtime);
			Project.Manifest.Name = Name;
			const fs::path Output = Project.Root.Get() / "Out";
			// The first export goes into a new folder; the second is the one that has to recognise
			// it.
			ASSERT_TRUE(ExportGame(Project.Manifest, Project.Options(Output)));
			const TResult<FExportReport> Again = ExportGame(Project.Manifest, Project.Options(Output));
			EXPECT_TRUE(Again) << Again.Error;
		}
	}
	// Another game's program beside the manifest is no earlier export of it.
	FProjectFixture Project;
	// The two programs below are near misses for "Demo 1.0": "Demo 1.0.1" is the name with what
	// looks like an extension added, "Demo.exe" is the name with its last part replaced.
	Project.Root.Write("Out/Game.json", R"({"format": "korvo-game", "version": 1, "name": "Demo 1.0",)"
	                                    R"( "scenes": ["Scenes/Main.kmap"]})");
	Project.Root.Write("Out/Demo 1.0.1", "program");
	Project.Root.Write("Out/Demo.exe", "program");
	EXPECT_EQ(ExportGame(Project.Manifest, Project.Options(Project.Root.Get() / "Out")).Error,
	          "'" + (Project.Root.Get() / "Out").string() + NoProgram);
}

TEST(GameExport, AGameWhoseManifestThePlayerWouldNotReadIsRefusedBeforeWriting)
{
	// Each file costs its path and about 80 bytes of the list; enough long names pass the limit.
	FProjectFixture Project;
	const std::string Long(200, 'n');
	// Sized to pass the limit: an entry takes "Many/", 200 letters, a number and about 80 bytes,
	// so more than 280, while the division allows 216. The list ends up roughly a third too long.
	const std::size_t Count = MaxGameManifestBytes / (Long.size() + 16);
	fs::create_directories(Project.Content / "Many");
	for (std::size_t Index = 0; Index < Count; ++Index)
	{
		// Empty files are enough, since only the list of them has to be large. The number at the
		// end keeps the names apart.
		std::ofstream(Project.Content / "Many" / (Long + std::to_string(Index)));
	}
	Project.Manifest.Include = {"Many"};
	const fs::path Output = Project.Root.Get() / "Out";
	const TResult<FExportReport> Report = ExportGame(Project.Manifest, Project.Options(Output));
	ASSERT_FALSE(Report);
	// One more than the files made here, for the scene. The pictures folder is not included,
	// because Include was replaced above.
	EXPECT_TRUE(
	    Report.Error.starts_with(fmt::format("The game's {} files are too many for its Game.json: ", Count + 1)))
	    << Report.Error;
	EXPECT_TRUE(
	    Report.Error.ends_with(fmt::format("more than the limit of {} bytes the player reads", MaxGameManifestBytes)))
	    << Report.Error;
	EXPECT_FALSE(fs::exists(Output)) << "nothing was written";
}

TEST(GameExport, AnEarlierExportLosesOnlyItsOwnFilesAndAnythingElseStopsTheExport)
{
	// A row describes an earlier export, what was then added to its folder, and whether the next
	// export may replace it.
	struct FCase
	{
		const char* Name;
		bool bBundle;
		// The game the earlier export was made for.
		const char* EarlierName;
		// Added below the output folder after the earlier export: a path ending in "/" is a
		// folder, "->" makes a link to the user's precious folder, "=>" one to the project's Content
		// folder, anything else a file.
		std::vector<std::string> Added;
		// Empty: the export replaces the earlier one; else what the refusal names after the folder.
		std::string Refusal;
	};
	const std::string Move =
	    ", which the earlier export did not make: move it out of the folder or choose another folder";
	// Two kinds of extra files may go with the earlier export: the names the system makes, and
	// "._" twins, even of a file the export did not make. Folders and links with such names may
	// not. A refusal names the topmost entry, so "Docs/plan.txt" is reported as 'Docs', in byte
	// order, so 'Zip.zip' comes before 'notes.txt'. Twenty entries are named at most: of 23 notes
	// the last 3 are only counted.
	const FCase Cases[] = {
	    {"an earlier export alone", false, "My Game", {}, ""},
	    {"an earlier export of the game under its old name", false, "Old Game", {}, ""},
	    {"the twins macOS keeps of the export's own files and folders",
	     false,
	     "My Game",
	     {"._Game.json", "Content/Pics/._A.png", "._Content", "._My Game.exe"},
	     ""},
	    {"a twin of a file the export did not make", false, "My Game", {"._draft.txt"}, ""},
	    {"system files its manifest does not list",
	     false,
	     "My Game",
	     {"Content/Pics/Thumbs.db", "desktop.ini", ".DS_Store", ".localized", "Content/._Pics"},
	     ""},
	    {"system files beside the user's notes",
	     false,
	     "My Game",
	     {".DS_Store", "notes.txt", "Content/Pics/Thumbs.db"},
	     " holds an earlier export and 'notes.txt'" + Move},
	    {"a folder named like a system file", false, "My Game", {"._Docs/"}, " holds an earlier export and '._Docs'" + Move},
	    {"a link named like a system file",
	     false,
	     "My Game",
	     {".DS_Store->"},
	     " holds an earlier export and '.DS_Store'" + Move},
	    {"the user's notes beside it",
	     false,
	     "My Game",
	     {"notes.txt"},
	     " holds an earlier export and 'notes.txt'" + Move},
	    {"the user's picture among the export's",
	     false,
	     "My Game",
	     {"Content/Pics/Mine.png"},
	     " holds an earlier export and 'Content/Pics/Mine.png'" + Move},
	    {"an empty folder of the user's", false, "My Game", {"Docs/"}, " holds an earlier export and 'Docs'" + Move},
	    {"a link to the user's folder", false, "My Game", {"Link->"}, " holds an earlier export and 'Link'" + Move},
	    {"a link named like the export's own folder, to the project's Content",
	     false,
	     "My Game",
	     {"Content=>"},
	     " holds an earlier export and 'Content'" + Move},
	    {"a link where the export's own file was",
	     false,
	     "My Game",
	     {"Content/Pics/A.png->"},
	     " holds an earlier export and 'Content/Pics/A.png'" + Move},
	    {"several things of the user's",
	     false,
	     "My Game",
	     {"notes.txt", "Docs/plan.txt", "Zip.zip"},
	     " holds an earlier export and 'Docs', 'Zip.zip' and 'notes.txt', which the earlier export did not make: move "
	     "them out of the folder or choose another folder"},
	    {"more of the user's things than a screen shows",
	     false,
	     "My Game",
	     MakeNumberedNotes(23),
	     " holds an earlier export and " + QuoteNumberedNotes(20) +
	         " and 3 more entries, which the earlier export did not make: move them out of the folder or choose "
	         "another folder"},
	    {"an earlier bundle alone", true, "My Game", {"My Game.app/Contents/._Info.plist"}, ""},
	    {"a system file in a bundle", true, "My Game", {"My Game.app/Contents/.DS_Store"}, ""},
	    {"the user's notes beside a bundle",
	     true,
	     "My Game",
	     {"notes.txt"},
	     " holds an earlier export and 'notes.txt'" + Move},
	    {"the user's file inside a bundle",
	     true,
	     "My Game",
	     {"My Game.app/Contents/Resources/Icon.icns"},
	     " holds an earlier export and 'My Game.app/Contents/Resources/Icon.icns'" + Move},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		FProjectFixture Project(Case.bBundle ? "KorvoRuntime" : "Player.exe");
		const fs::path Output = Project.Root.Get() / "Out";
		// Stands beside the output folder as the target of the "->" links; it would be emptied if
		// the export deleted through one.
		const fs::path Precious = Project.Root.Write("Precious/keep.txt", "keep");
		FExportOptions Options = Project.Options(Output);
		Options.bMacBundle = Case.bBundle;
		FGameManifest Earlier = Project.Manifest;
		// Under "Old Game" the earlier program has another file name than the new one, so writing
		// over files of the same name would leave it behind.
		Earlier.Name = Case.EarlierName;
		ASSERT_TRUE(ExportGame(Earlier, Options));
		for (const std::string& Added : Case.Added)
		{
			if (Added.ends_with("->") || Added.ends_with("=>"))
			{
				const fs::path Link = Output / Added.substr(0, Added.size() - 2);
				// A link cannot be made where something stands, and some cases put one in place of
				// the export's own file or folder. For a new name this removes nothing.
				fs::remove_all(Link);
				fs::create_directory_symlink(Added.ends_with("->") ? Precious.parent_path() : Project.Content, Link);
			}
			else if (Added.ends_with("/"))
			{
				fs::create_directories(Output / Added);
			}
			else
			{
				Project.Root.Write("Out/" + Added, "the user's");
			}
		}
		// Taken after the additions, so it holds the user's entries as well.
		const std::vector<std::string> Before = ListTree(Output);

		// Runs through the job, which turns an exception into a failed result whose text the
		// refusal check then shows.
		FExportJob Job;
		ASSERT_TRUE(Job.Start(Project.Manifest, Options));
		Job.Wait();
		const std::optional<TResult<FExportReport>> Result = Job.TakeResult();
		ASSERT_TRUE(Result);
		// Checked for replaced and refused exports alike: the files the links lead to, and the
		// project's own content, must survive both.
		EXPECT_EQ(FTempFolder::Read(Precious), "keep");
		EXPECT_EQ(FTempFolder::Read(Project.Content / "Pics/A.png"), "picture");
		EXPECT_EQ(FTempFolder::Read(Project.Content / "Scenes/Main.kmap"), EmptyScene);
		if (!Case.Refusal.empty())
		{
			EXPECT_EQ(Result->Error, "'" + Output.string() + "'" + Case.Refusal);
			// Equal listings show that the refusal came before the first removal and left no extra
			// files.
			EXPECT_EQ(ListTree(Output), Before) << "nothing is removed";
			continue;
		}
		ASSERT_TRUE(*Result) << Result->Error;
		// Exactly what an export into a new folder holds: the earlier files, old program and
		// system files included, are gone.
		FExportOptions FreshOptions = Options;
		FreshOptions.OutputFolder = Project.Root.Get() / "Fresh";
		ASSERT_TRUE(ExportGame(Project.Manifest, FreshOptions));
		// Comparing with a fresh export finds leftovers and missing files without a list to keep
		// up for each layout.
		EXPECT_EQ(ListTree(Output), ListTree(FreshOptions.OutputFolder));
	}
}

// A file the user drops into the output folder while the export runs is theirs: the export
// stops before the swap would remove it with the earlier export, which stays as it was.
TEST(GameExport, AFileDroppedIntoTheOutputFolderWhileTheExportRunsStopsIt)
{
	FProjectFixture Project;
	const fs::path Output = Project.Root.Get() / "Out";
	ASSERT_TRUE(ExportGame(Project.Manifest, Project.Options(Output)));
	const std::vector<std::string> Earlier = ListTree(Output);
	// The folder holds only the earlier export when the run starts and gets the user's file in the
	// callback. Only a check made again after the copying can see it.
	const TResult<FExportReport> Report =
	    ExportSeam::ExportGame(Project.Manifest, Project.Options(Output),
	                           [&] { Project.Root.Write("Out/Late.txt", "mine"); });
	EXPECT_EQ(Report.Error, "'" + Output.string() +
	                            "' holds an earlier export and 'Late.txt', which the earlier export did not make: "
	                            "move it out of the folder or choose another folder");
	EXPECT_EQ(FTempFolder::Read(Output / "Late.txt"), "mine");
	std::vector<std::string> Expected = Earlier;
	Expected.push_back("Late.txt");
	// The new name belongs in the middle of the list, between Game.json and the program, so the
	// list has to be sorted again.
	std::sort(Expected.begin(), Expected.end());
	std::vector<std::string> After = ListTree(Output);
	std::sort(After.begin(), After.end());
	EXPECT_EQ(After, Expected) << "the earlier export stays whole";
}

TEST(GameExport, GameNamesThatTakeTheLayoutsPlaceAreRefused)
{
	// The program's file is the game's name plus the runtime's extension, and it must not meet the
	// Content folder or Game.json. "Content" clashes without an extension but not as
	// "Content.exe"; "Game" clashes only when the runtime ends in ".json".
	const struct
	{
		const char* RuntimeName;
		const char* GameName;
		bool bRefused;
	} Cases[] = {
	    {"KorvoRuntime", "Content", true},
	    {"KorvoRuntime", "content", false}, // a Linux game: the file system tells them apart
	    {"Player.json", "Game", true},
	    {"Player.exe", "Content", false},
	};
	for (const auto& Case : Cases)
	{
		FProjectFixture Project(Case.RuntimeName);
		Project.Manifest.Name = Case.GameName;
		const fs::path Output = Project.Root.Get() / "Out";
		const TResult<FExportReport> Report = ExportGame(Project.Manifest, Project.Options(Output));
		EXPECT_EQ(!Report, Case.bRefused) << Case.GameName << ": " << Report.Error;
		if (Case.bRefused)
		{
			EXPECT_NE(Report.Error.find("cannot be used"), std::string::npos) << Report.Error;
			// Refused before the output folder is made.
			EXPECT_FALSE(fs::exists(Output));
		}
	}
}

TEST(GameExport, AFailureAfterCreatingRemovesOnlyWhatItMade)
{
	FProjectFixture Project;
	// Already set when the export starts, so it stops at its first look at the flag and the test
	// needs no second thread.
	std::atomic<bool> Cancelled{true};
	const fs::path Output = Project.Root.Get() / "New/Out";
	FExportOptions Options = Project.Options(Output);
	Options.CancelRequested = &Cancelled;
	EXPECT_EQ(ExportGame(Project.Manifest, Options).Error, "The export was cancelled");
	// Neither "New" nor "New/Out" existed before, so cleaning up only the output folder would
	// leave an empty parent behind.
	EXPECT_FALSE(fs::exists(Project.Root.Get() / "New"));
	EXPECT_TRUE(fs::exists(Project.Root.Get()));
}

// The exporter killed while it copies (here by the system's own file-size limit, whose signal
// ends the process at the write past it) leaves the earlier export playable, and a folder the
// next export takes.
TEST(GameExport, AnExportKilledWhileItCopiesLeavesTheEarlierOnePlayable)
{
	struct FCase
	{
		const char* Name;
		bool bEarlier; // an earlier export stands in the folder
		bool bBundle;
		const char* BigFile; // what the kill comes in: "Build/Player.exe" or a Content file
	};
	const FCase Cases[] = {
	    {"over an earlier export, in the player's copy", true, false, "Build/Player.exe"},
	    {"over an earlier export, in a picture's copy", true, false, "Content/Pics/Big.png"},
	    {"over an earlier bundle, in the player's copy", true, true, "Build/KorvoRuntime"},
	    {"into a new folder, in the player's copy", false, false, "Build/Player.exe"},
	};
	// Four times the limit below, so the kill comes in the middle of this file's copy. The other
	// files are far smaller and pass.
	constexpr std::size_t BigBytes = 4 << 20;
	constexpr rlim_t KilledPast = 1 << 20;
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		FProjectFixture Project(Case.bBundle ? "KorvoRuntime" : "Player.exe");
		const fs::path Output = Project.Root.Get() / "Out";
		FExportOptions Options = Project.Options(Output);
		Options.bMacBundle = Case.bBundle;
		// The folder with Game.json and Content, which is where an installed game is opened from.
		const fs::path GameRoot = Case.bBundle ? Output / "My Game.app/Contents/Resources" : Output;
		if (Case.bEarlier)
		{
			ASSERT_TRUE(ExportGame(Project.Manifest, Options));
		}
		const std::vector<std::string> Earlier = Case.bEarlier ? ListTree(Output) : std::vector<std::string>();
		// Written after the earlier export, which therefore holds the small version; only the
		// export to be killed meets the big one.
		Project.Root.Write(Case.BigFile, std::string(BigBytes, 'b'));
		// Lets the final check tell the new export from the earlier one, whose picture has the old
		// text.
		Project.Root.Write("Content/Pics/A.png", "a newer picture");

		// The statement runs in a child process, so the lowered limit and the kill do not touch
		// the test itself. The signal goes back to its default action because with it ignored the
		// write would only fail, and the exporter would clean up as after any error.
		// EndDeathTestChild is reached only if the export survives, and then the expected signal
		// is missing and the test fails.
		EXPECT_EXIT(
		    {
			    rlimit Limit = {};
			    ::getrlimit(RLIMIT_FSIZE, &Limit);
			    Limit.rlim_cur = KilledPast;
			    ::setrlimit(RLIMIT_FSIZE, &Limit);
			    std::signal(SIGXFSZ, SIG_DFL);
			    static_cast<void>(ExportGame(Project.Manifest, Options));
			    EndDeathTestChild(0);
		    },
		    testing::KilledBySignal(SIGXFSZ), "");

		if (Case.bEarlier)
		{
			EXPECT_EQ(ListTree(Output), Earlier) << "the earlier export is as it was";
			// Equal names do not prove equal contents, so the game is opened and its files
			// verified as well.
			const TResult<FInstalledGame> Game = OpenInstalledGame(GameRoot);
			ASSERT_TRUE(Game) << Game.Error;
			EXPECT_TRUE(VerifyGameContent(Game.Value)) << "the earlier export still plays";
		}
		else
		{
			EXPECT_FALSE(fs::exists(Output)) << "no half export stands at the output folder";
		}

		// The limit applied only to the child, so the same export can now copy the big file.
		FExportJob Job;
		ASSERT_TRUE(Job.Start(Project.Manifest, Options));
		Job.Wait();
		const std::optional<TResult<FExportReport>> Result = Job.TakeResult();
		ASSERT_TRUE(Result);
		ASSERT_TRUE(*Result) << Result->Error;
		EXPECT_EQ(FTempFolder::Read(GameRoot / "Content/Pics/A.png"), "a newer picture");
		FExportOptions FreshOptions = Options;
		FreshOptions.OutputFolder = Project.Root.Get() / "Fresh";
		ASSERT_TRUE(ExportGame(Project.Manifest, FreshOptions));
		EXPECT_EQ(ListTree(Output), ListTree(FreshOptions.OutputFolder));
		// An unfinished export lies beside the output folder, not in it, so the project folder is
		// listed to find leftovers. "Fresh" is the test's own folder from just above.
		std::vector<std::string> Beside;
		for (const auto& Entry : fs::directory_iterator(Project.Root.Get()))
		{
			Beside.push_back(Entry.path().filename().string());
		}
		std::sort(Beside.begin(), Beside.end());
		EXPECT_EQ(Beside, (std::vector<std::string>{"Build", "Content", "Fresh", "Out"}))
		    << "what the killed export wrote is gone";
	}

	// A folder of that kind whose export holds it is another export at work, however old it is.
	FProjectFixture Project;
	const fs::path Output = Project.Root.Get() / "Out";
	// Named like the working folder of an export into "Out", so that the next export considers it
	// for removal.
	const fs::path Working = Project.Root.Write(".Out.0123456789abcdef.tmp/Content/Pics/A.png", "picture");
	// Three steps up from A.png: past Pics and Content to the working folder itself.
	const fs::path WorkingFolder = Working.parent_path().parent_path().parent_path();
	// An hour old, so that only the lock, and not a recent change, can protect it.
	fs::last_write_time(WorkingFolder, fs::file_time_type::clock::now() - std::chrono::hours(1));
	const int Held = ::open(WorkingFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	ASSERT_GE(Held, 0);
	// A flock belongs to the opened descriptor, not to the process. This shared lock therefore
	// blocks an exclusive one taken through another descriptor in the same process, and the test
	// can play the part of a second exporter.
	ASSERT_EQ(::flock(Held, LOCK_SH), 0);
	ASSERT_TRUE(ExportGame(Project.Manifest, Project.Options(Output)));
	EXPECT_EQ(FTempFolder::Read(Working), "picture");
	::close(Held);
}

// A second export into the same folder while the first still writes (its files copied, its
// folder not yet in place) leaves the first's folder alone: both end whole, the later in place.
TEST(GameExport, ASecondExportIntoTheSameFolderLeavesTheOneAtWorkAlone)
{
	FProjectFixture Project;
	const fs::path Output = Project.Root.Get() / "Out";
	std::optional<TResult<FExportReport>> Second;
	// The callback runs a whole second export while the first has copied its files but not put
	// them in place. The first then finds a finished export in a folder that was missing when it
	// began, and has to replace it as an earlier one.
	const TResult<FExportReport> First =
	    ExportSeam::ExportGame(Project.Manifest, Project.Options(Output),
	                           [&]
	                           {
		                           // Changed after the first export copied its picture, so the
		                           // contents show which of the two exports is in place.
		                           Project.Root.Write("Content/Pics/A.png", "the second's picture");
		                           Second = ExportGame(Project.Manifest, Project.Options(Output));
	                           });
	// Empty if the callback never ran, in which case the checks below would say nothing about two
	// exports.
	ASSERT_TRUE(Second);
	EXPECT_TRUE(*Second) << Second->Error;
	ASSERT_TRUE(First) << "the first export lost its folder to the second: " << First.Error;
	// Verifying against the manifest would also find a mixture, with the files of one export
	// beside the list of the other.
	const TResult<FInstalledGame> Game = OpenInstalledGame(Output);
	ASSERT_TRUE(Game) << Game.Error;
	EXPECT_TRUE(VerifyGameContent(Game.Value)) << "the export in place plays";
	EXPECT_EQ(FTempFolder::Read(Output / "Content/Pics/A.png"), "picture") << "the first export, placed last, stands";
	std::vector<std::string> Beside;
	for (const auto& Entry : fs::directory_iterator(Project.Root.Get()))
	{
		Beside.push_back(Entry.path().filename().string());
	}
	std::sort(Beside.begin(), Beside.end());
	// Both working folders are gone: the first's by being put in place, and the second's export
	// was replaced by it.
	EXPECT_EQ(Beside, (std::vector<std::string>{"Build", "Content", "Out"})) << "no export's folder is left";
}
