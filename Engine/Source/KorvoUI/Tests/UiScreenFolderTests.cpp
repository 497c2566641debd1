/*
 * Writes screen files into a temporary folder, loads them into an FUiSystem and checks three
 * results: the number of screens added, the names the system holds and the list of errors. The
 * errors arrive in path order and carry the file, a problem kind and a message. Bad entries must
 * not stop the remaining files from loading.
 */
#include "KorvoUI/UiScreenFolder.h"

#include "KorvoTest/DeathTestChild.h"
#include "KorvoTest/OrdinaryUser.h"
#include "KorvoTest/TempFolder.h"
#include "KorvoUI/UiSystem.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace
{
// Name goes into the JSON unescaped, so it must not hold quotes or backslashes. The text ends with
// the root object's closing brace, which the test with many keys relies on.
std::string MakeScreen(const std::string& Name)
{
	return R"({"Type": "UI", "Version": 1, "Name": ")" + Name +
	       R"(", "Root": {"Name": "Root", "Type": "Panel", "AnchorMax": [1, 1], "OffsetMax": [0, 0]}})";
}

// Path order compares element by element: "a/x.kui" comes before "a-b.kui" although '-'
// sorts before '/' in plain text.
TEST(UiScreenFolder, LoadsScreenFilesInPathOrderAndReportsTheRest)
{
	const FTempFolder Folder;
	Folder.Write("UI/a-b.kui", MakeScreen("Dash"));
	Folder.Write("UI/a/x.kui", MakeScreen("Dash"));
	// The extension is matched by case, so this file is skipped without an error, as are the .txt
	// file and the directory named Folder.kui.
	Folder.Write("UI/Menu.KUI", MakeScreen("Upper"));
	Folder.Write("UI/c.kui", "not json");
	Folder.Write("UI/d.txt", MakeScreen("Text"));
	std::filesystem::create_directories(Folder.Get() / "UI/Folder.kui");
	FUiSystem Ui;
	std::vector<FUiScreenFileError> Errors;
	EXPECT_EQ(LoadUiScreensFromFolder(Ui, Folder.Get() / "UI", Errors), 1);
	EXPECT_EQ(Ui.GetScreenNames(), (std::vector<std::string>{"Dash"}));
	ASSERT_EQ(Errors.size(), 2u);
	EXPECT_EQ(Errors[0].File, Folder.Get() / "UI/a-b.kui");
	EXPECT_EQ(Errors[0].Problem, EUiScreenFileProblem::NotAdded) << "the first in path order wins the name";
	EXPECT_FALSE(Errors[0].Message.empty());
	EXPECT_EQ(Errors[1].File, Folder.Get() / "UI/c.kui");
	EXPECT_EQ(Errors[1].Problem, EUiScreenFileProblem::NotValid);
}

// A folder that does not exist counts as having no screens and is no error, unlike a folder that
// exists but cannot be read.
TEST(UiScreenFolder, MissingFolderFindsNothing)
{
	const FTempFolder Folder;
	FUiSystem Ui;
	std::vector<FUiScreenFileError> Errors;
	EXPECT_TRUE(FindUiScreenFiles(Folder.Get() / "UI").empty());
	EXPECT_EQ(LoadUiScreensFromFolder(Ui, Folder.Get() / "UI", Errors), 0);
	EXPECT_TRUE(Errors.empty());
}
TEST(UiScreenFolder, HostileScreenFilesAreAnsweredWithTheirSentence)
{
	const FTempFolder Folder;
	std::string ManyKeys = MakeScreen("Keys");
	// Dropping the closing brace lets the loop append more members to the same object; the brace
	// is put back afterwards.
	ManyKeys.pop_back();
	for (int Index = 0; Index < 100000; ++Index)
	{
		ManyKeys += ",\"k" + std::to_string(Index) + "\":0";
	}
	ManyKeys += "}";
	Folder.Write("UI/a.kui", ManyKeys);
	Folder.Write("UI/b.kui", std::string(100000, '['));
	// Growing the empty file gives it a size one byte past the limit without building that content
	// in memory.
	std::filesystem::resize_file(Folder.Write("UI/c.kui", ""), MaxUiScreenFileBytes + 1);
	// /dev/zero has no end, so reading through this link would not finish. The link is expected to
	// be skipped, with neither a screen nor an error.
	std::filesystem::create_symlink("/dev/zero", Folder.Get() / "UI/d.kui");
	FUiSystem Ui;
	std::vector<FUiScreenFileError> Errors;
	EXPECT_EQ(LoadUiScreensFromFolder(Ui, Folder.Get() / "UI", Errors), 1) << "unknown keys are ignored";
	ASSERT_EQ(Errors.size(), 2u);
	EXPECT_EQ(Errors[0].Message, "The UI file is not valid JSON");
	EXPECT_EQ(Errors[1].Message,
	          "The UI file is larger than the limit of " + std::to_string(MaxUiScreenFileBytes) + " bytes");
}

// A screen the player cannot read must be named in the log, never be a screen that is
// silently missing from the game.
TEST(UiScreenFolder, UnreadableFilesAndFoldersAreReportedAndTheRestStillLoads)
{
	const FTempFolder Folder;
	Folder.Write("UI/Locked/hidden.kui", MakeScreen("Hidden"));
	Folder.Write("UI/secret.kui", MakeScreen("Secret"));
	Folder.Write("UI/shown.kui", MakeScreen("Shown"));
	// The body runs in a child process, so the change of user does not affect other tests. It
	// comes before the permission changes because a superuser could read the files regardless. The
	// pattern is anchored at both ends, so an extra line on stderr fails the test, and hidden.kui
	// gets no line of its own. The 2 is the numeric value of Problem, so renumbering that enum
	// breaks the match.
	EXPECT_EXIT(
	    {
		    BecomeOrdinaryUser(Folder.Get());
		    std::filesystem::permissions(Folder.Get() / "UI/Locked", std::filesystem::perms::none);
		    std::filesystem::permissions(Folder.Get() / "UI/secret.kui", std::filesystem::perms::none);
		    FUiSystem Ui;
		    std::vector<FUiScreenFileError> Errors;
		    const int Added = LoadUiScreensFromFolder(Ui, Folder.Get() / "UI", Errors);
		    for (const FUiScreenFileError& Error : Errors)
		    {
			    // The parent cannot see the child's Errors, so they travel through stderr, which
			    // the death test compares with its pattern.
			    std::fprintf(stderr, "%s|%d|%s\n", Error.File.filename().c_str(), static_cast<int>(Error.Problem),
			                 Error.Message.c_str());
		    }
		    EndDeathTestChild(Added == 1 && Errors.size() == 2 ? 0 : 1);
	    },
	    testing::ExitedWithCode(0),
	    "^Locked\\|2\\|Cannot read the folder 'Locked': .*\nsecret.kui\\|2\\|The UI file cannot be read\n$");
}
} // namespace
