/*
 * Checks where the editor looks for its content and where it may write. The first tests resolve
 * paths from a marker file in made-up install trees; the later ones prepare and open the state and
 * settings folders on the real file system. Cases work in fresh temporary folders, and several
 * redirect TMPDIR, because a folder below the temporary folder gets different treatment from one
 * elsewhere. Refusals are checked by the returned path or error, by the log, and by the link's
 * target staying empty.
 */
#include "KorvoEditorUi/Shell/InstallPaths.h"

#include "KorvoEditorUi/Shell/EditorPaths.h"

#include "KorvoTest/LogCapture.h"
#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace
{
// None of these paths has to exist, since the tests only compare them. Each field has a different
// value, so a swapped pair shows up as a failure.
FInstallPaths MakeDevelopmentLayout()
{
	FInstallPaths Paths;
	Paths.ContentDirectory = "/src/Content";
	Paths.FontFile = "/src/font.ttf";
	Paths.RuntimeProgram = "/build/Runtime/KorvoRuntime";
	Paths.RuntimesDirectory = "/src/Runtimes";
	Paths.EditorStateDirectory = "/build/EditorState";
	return Paths;
}

// Compares field by field to name the one that differs. A field added to FInstallPaths needs its
// own line here, or a wrong value in it goes unnoticed.
void ExpectSamePaths(const FInstallPaths& Actual, const FInstallPaths& Expected, const std::string& Case)
{
	EXPECT_EQ(Actual.bInstalled, Expected.bInstalled) << Case;
	EXPECT_EQ(Actual.ContentDirectory, Expected.ContentDirectory) << Case;
	EXPECT_EQ(Actual.FontFile, Expected.FontFile) << Case;
	EXPECT_EQ(Actual.RuntimeProgram, Expected.RuntimeProgram) << Case;
	EXPECT_EQ(Actual.RuntimesDirectory, Expected.RuntimesDirectory) << Case;
	EXPECT_EQ(Actual.EditorStateDirectory, Expected.EditorStateDirectory) << Case;
}

// Points the temporary folder at a test folder for the life of the object.
class FTemporaryFolderOverride
{
public:
	explicit FTemporaryFolderOverride(const std::filesystem::path& Folder)
	{
		if (const char* Previous = std::getenv("TMPDIR"))
		{
			// Copied before setenv runs, because the pointer from getenv refers to the environment
			// itself and may not survive the change.
			Saved = Previous;
			bHadValue = true;
		}
		::setenv("TMPDIR", Folder.c_str(), 1);
	}
	// TMPDIR belongs to the whole process, so leaving it changed would move the temporary folder
	// for later tests. The destructor also runs when an ASSERT leaves the test early.
	~FTemporaryFolderOverride()
	{
		if (bHadValue)
		{
			::setenv("TMPDIR", Saved.c_str(), 1);
		}
		else
		{
			::unsetenv("TMPDIR");
		}
	}

private:
	std::string Saved;
	// Tells a variable that was set but empty from one that was not set; Saved is empty in both
	// cases.
	bool bHadValue = false;
};
} // namespace

TEST(InstallPaths, TheMarkerDecidesBetweenInstalledAndDevelopmentLayouts)
{
	const FTempFolder Temp;
	const std::filesystem::path Root = Temp.Get();
	// The text is deliberately not JSON: the marker counts by being there, whatever it contains.
	Temp.Write("Release/KorvoInstall.json", "not even json");
	Temp.Write("Game.app/Contents/Resources/KorvoInstall.json", "");
	std::filesystem::create_directories(Root / "Game.app/Contents/MacOS");
	// This bundle has a marker in both places, so the result shows which one is looked for first.
	Temp.Write("Both.app/Contents/MacOS/KorvoInstall.json", "");
	Temp.Write("Both.app/Contents/Resources/KorvoInstall.json", "");
	Temp.Write("lower.app/Contents/Resources/KorvoInstall.json", "");
	std::filesystem::create_directories(Root / "lower.app/Contents/macos");
	// Makes a folder that bears the marker's name, to show that only a file counts.
	std::filesystem::create_directories(Root / "Folder/KorvoInstall.json");
	const FInstallPaths Development = MakeDevelopmentLayout();

	// Base holds the data and Program the executable. They are the same folder when the marker
	// lies beside the program, but in a bundle Base is Contents/Resources and Program is
	// Contents/MacOS.
	const auto Installed = [&](const std::filesystem::path& Base, const std::filesystem::path& Program)
	{
		FInstallPaths Paths;
		Paths.bInstalled = true;
		Paths.ContentDirectory = Base / "Content";
		Paths.FontFile = Base / "Fonts" / "Roboto-Medium.ttf";
		Paths.RuntimeProgram = Program / "KorvoRuntime";
		Paths.RuntimesDirectory = Base / "Runtimes";
		Paths.EditorStateDirectory = "/home/u/.config/korvo/EditorState";
		return Paths;
	};

	// The trailing separator case turns on a rule of std::filesystem: the last component of a path
	// ending in a slash is empty, so it is not "MacOS" and the development layout is expected.
	const struct
	{
		const char* Name;
		std::filesystem::path ProgramFolder;
		FInstallPaths Expected;
	} Cases[] = {
	    {"no program folder", "", Development},
	    {"marker beside the program", Root / "Release", Installed(Root / "Release", Root / "Release")},
	    {"bundle", Root / "Game.app/Contents/MacOS",
	     Installed(Root / "Game.app/Contents/Resources", Root / "Game.app/Contents/MacOS")},
	    {"beside wins over bundle", Root / "Both.app/Contents/MacOS",
	     Installed(Root / "Both.app/Contents/MacOS", Root / "Both.app/Contents/MacOS")},
	    {"bundle rule is case-sensitive", Root / "lower.app/Contents/macos", Development},
	    {"trailing separator", std::filesystem::path((Root / "Game.app/Contents/MacOS").string() + "/"), Development},
	    {"a folder is no marker", Root / "Folder", Development},
	    {"no marker", Root, Development},
	};
	for (const auto& Case : Cases)
	{
		ExpectSamePaths(ResolveInstallPaths(Case.ProgramFolder, "/home/u/.config/korvo", "KorvoRuntime", Development),
		                Case.Expected, Case.Name);
	}
}

TEST(InstallPaths, WithoutASettingsFolderStateGoesBelowTheTemporaryFolder)
{
	const FTempFolder Temp;
	Temp.Write("Release/KorvoInstall.json", "");
	const FTemporaryFolderOverride Override(Temp.Get() / "tmp");
	// The override only sets the variable and makes no folder, so the folder is made here before
	// the paths are resolved.
	std::filesystem::create_directories(Temp.Get() / "tmp");
	const FInstallPaths Paths =
	    ResolveInstallPaths(Temp.Get() / "Release", "", "KorvoRuntime", MakeDevelopmentLayout());
	EXPECT_EQ(Paths.EditorStateDirectory, Temp.Get() / "tmp" / "KORVO" / "EditorState");
}

TEST(EditorPaths, ResolvedOnceForTheProcess)
{
	const FInstallPaths& First = GetEditorPaths();
	// Equal addresses show that both calls hand out one object; equal contents would not.
	EXPECT_EQ(&First, &GetEditorPaths());
	EXPECT_FALSE(First.bInstalled) << "a test program has no install marker beside it";
	EXPECT_EQ(First.ContentDirectory, std::filesystem::path(KORVO_SOURCE_DIR) / "Content");
}

TEST(EditorPaths, StateFolderBelowTheTemporaryFolderIsPrivate)
{
	const FTempFolder Temp;
	const FTemporaryFolderOverride Override(Temp.Get());
	const std::filesystem::path State = Temp.Get() / "KORVO" / "EditorState";

	const FStatus Made = PrepareEditorStateDirectory(State, {});
	ASSERT_TRUE(Made) << Made.Error;
	// Both levels are checked, since a private state folder inside an open parent could still be
	// renamed or replaced through that parent.
	for (const std::filesystem::path& Folder : {Temp.Get() / "KORVO", State})
	{
		struct stat Status = {};
		// lstat looks at the entry itself, where stat would follow a link and report the mode of
		// its target.
		ASSERT_EQ(::lstat(Folder.c_str(), &Status), 0);
		EXPECT_EQ(Status.st_mode & 0777, 0700u) << Folder;
	}
	EXPECT_TRUE(PrepareEditorStateDirectory(State, {})) << "an existing private folder is used again";
}

TEST(EditorPaths, StateFolderRefusesWhatAnotherUserCouldPlant)
{
	const FTempFolder Temp;
	const FTemporaryFolderOverride Override(Temp.Get());
	std::filesystem::create_directories(Temp.Get() / "elsewhere");
	// The link stands one level above the requested folder, and the error expected below names the
	// link, not the folder that was asked for.
	std::filesystem::create_directory_symlink(Temp.Get() / "elsewhere", Temp.Get() / "KORVO");

	const FStatus Linked = PrepareEditorStateDirectory(Temp.Get() / "KORVO" / "EditorState", {});
	EXPECT_FALSE(Linked);
	EXPECT_EQ(Linked.Error, "Cannot use the editor state folder '" + (Temp.Get() / "KORVO").string() +
	                            "': it is a symbolic link, which another user could have placed there.");
	EXPECT_FALSE(std::filesystem::exists(Temp.Get() / "elsewhere" / "EditorState")) << "nothing made through the link";

	// The editor then keeps no state folder at all, and says so.
	FLogCapture Log;
	// An empty path is how the caller learns that there is no state folder. The reason goes to the
	// log, as the same error text followed by what the user loses.
	EXPECT_EQ(OpenEditorStateDirectory(Temp.Get() / "KORVO" / "EditorState", {}), std::filesystem::path());
	const std::vector<FCapturedLine> Lines = Log.Take();
	ASSERT_EQ(Lines.size(), 1u);
	EXPECT_EQ(Lines[0].Message, Linked.Error + " The editor writes nothing there: the panel layout lasts for this "
	                                           "session only, and screenshots are saved only where a request names "
	                                           "a path.");
	EXPECT_TRUE(std::filesystem::is_empty(Temp.Get() / "elsewhere"));
	// A refusal is not remembered: another folder opens normally straight afterwards.
	EXPECT_EQ(OpenEditorStateDirectory(Temp.Get() / "Own" / "EditorState", {}), Temp.Get() / "Own" / "EditorState");

	// Only root can give a folder to another user, so other accounts skip this part. Root could
	// still write into the folder, so the refusal has to come from comparing owners and not from a
	// failed write.
	if (::geteuid() == 0)
	{
		std::filesystem::create_directories(Temp.Get() / "Other");
		ASSERT_EQ(::chown((Temp.Get() / "Other").c_str(), 12345, 12345), 0);
		const FStatus Foreign = PrepareEditorStateDirectory(Temp.Get() / "Other" / "EditorState", {});
		EXPECT_EQ(Foreign.Error, "Cannot use the editor state folder '" + (Temp.Get() / "Other").string() +
		                             "': it belongs to another user.");
	}
}

TEST(EditorPaths, StateFolderElsewhereIsMadeWithItsParents)
{
	const FTempFolder Temp;
	// Points TMPDIR away from the state folder, so the rules for places below the temporary folder
	// do not apply.
	const FTemporaryFolderOverride Override(Temp.Get() / "unrelated");
	const std::filesystem::path State = Temp.Get() / "settings" / "korvo" / "EditorState";
	ASSERT_TRUE(PrepareEditorStateDirectory(State, {}));
	EXPECT_TRUE(std::filesystem::is_directory(State));

	// A regular file stands where a parent folder is needed, so creating the folder must fail.
	// Only the start of the message is compared.
	Temp.Write("blocked", "a file");
	const FStatus Blocked = PrepareEditorStateDirectory(Temp.Get() / "blocked" / "EditorState", {});
	EXPECT_FALSE(Blocked);
	EXPECT_NE(Blocked.Error.find("Cannot create the editor state folder '"), std::string::npos) << Blocked.Error;
}

// Wherever the settings and state folders lie, a link among the editor's own folders is refused
// before anything is made through it, and the settings folder is checked as the state folder is.
TEST(EditorPaths, EveryPlacementChecksEveryFolderTheEditorWritesIn)
{
	// All paths are relative to the test folder. An empty Temporary makes the test folder itself
	// the temporary folder, so the settings then lie below it.
	struct FCase
	{
		const char* Name;
		const char* Temporary;
		const char* State;
		// The folder that is a link to a folder outside; none when empty.
		const char* Linked;
	};
	const FCase Cases[] = {
	    {"settings outside the temporary folder", "tmp", "config/korvo/EditorState", ""},
	    {"its state folder a link", "tmp", "config/korvo/EditorState", "config/korvo/EditorState"},
	    {"its settings folder a link", "tmp", "config/korvo/EditorState", "config/korvo"},
	    {"its screenshot folder a link", "tmp", "config/korvo/EditorState", "config/korvo/EditorState/Screenshots"},
	    {"settings below the temporary folder, the settings folder a link", "", "config/korvo/EditorState",
	     "config/korvo"},
	    {"a build tree's state folder a link", "tmp", "build/EditorState", "build/EditorState"},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		const FTempFolder Temp;
		const FTempFolder Outside;
		const FTemporaryFolderOverride Override(Temp.Get() / Case.Temporary);
		std::filesystem::create_directories(Temp.Get() / Case.Temporary);
		const std::filesystem::path Settings = Temp.Get() / "config/korvo";
		const std::filesystem::path State = Temp.Get() / Case.State;
		// With an empty Case.Linked this is only the test folder, so the branches below test the
		// string and not this path.
		const std::filesystem::path Linked = Temp.Get() / Case.Linked;
		if (*Case.Linked != '\0')
		{
			// Makes only the parents, because the link can be created only where nothing exists
			// yet.
			std::filesystem::create_directories(Linked.parent_path());
			std::filesystem::create_directory_symlink(Outside.Get(), Linked);
		}

		FLogCapture Log;
		const std::filesystem::path Opened = OpenEditorStateDirectory(State, Settings);
		const std::filesystem::path SettingsOpened = OpenUserSettingsDirectory(Settings);
		// Decides which reason the message gives: below the temporary folder another user could
		// have placed the link, elsewhere the editor simply keeps to its own folders.
		const bool bShared = *Case.Temporary == '\0';
		if (*Case.Linked == '\0')
		{
			EXPECT_EQ(Opened, State);
			EXPECT_EQ(SettingsOpened, Settings);
			EXPECT_TRUE(std::filesystem::is_directory(State / ScreenshotFolderName));
			EXPECT_TRUE(Log.Take().empty());
			continue;
		}
		// A link at any of the tested levels costs the whole state folder, even when only
		// Screenshots is the link.
		EXPECT_EQ(Opened, std::filesystem::path()) << "the state folder is refused";
		EXPECT_EQ(PrepareEditorStateDirectory(State, Settings).Error,
		          "Cannot use the editor state folder '" + Linked.string() + "': it is a symbolic link, " +
		              (bShared ? "which another user could have placed there."
		                       : "and the editor writes its files only into folders of its own."));
		// A linked settings folder is refused for both calls, as the state folder lies inside it.
		// In the other cases the settings folder still opens.
		const bool bSettingsLinked = Linked == Settings;
		EXPECT_EQ(SettingsOpened, bSettingsLinked ? std::filesystem::path() : Settings);
		// PrepareEditorStateDirectory has also run by now, so the count shows too that it returns
		// its error without logging it.
		EXPECT_EQ(Log.Take().size(), bSettingsLinked ? 2u : 1u) << "each refusal is told once";
		EXPECT_TRUE(std::filesystem::is_empty(Outside.Get())) << "nothing made through the link";
	}
}
