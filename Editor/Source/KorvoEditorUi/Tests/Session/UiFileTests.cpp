/*
 * Checks how UI screens are turned into file text, read back from one file, and gathered from a
 * folder tree into an FUiSystem. Files are written to a temporary folder per test, then loaded,
 * and both the result and the exact or leading words of the error are compared. The folder tests
 * also pin the load order, because it decides which of two screens with one name is kept and which
 * file finds no room.
 */
#include "KorvoEditorUi/Session/UiFile.h"

#include "KorvoTest/DeathTestChild.h"
#include "KorvoTest/OrdinaryUser.h"
#include "KorvoTest/TempFolder.h"
#include "KorvoUI/UiFile.h"
#include "KorvoUI/UiSystem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace
{
std::string ScreenText(const std::string& Name)
{
	return SerializeUiDocument(MakeUiDocument(Name));
}

TEST(UiFileTests, AScreensFileTextReadsBackAsTheScreen)
{
	FTempFolder Temp;
	FUiDocument Document = MakeUiDocument("Menu");
	Document.Root.Children.push_back(MakeUiWidget(EUiWidgetType::Button, "Play"));
	const TResult<std::string> Text = MakeUiDocumentFileText(Document);
	ASSERT_TRUE(Text) << Text.Error;
	EXPECT_EQ(Text.Value, SerializeUiDocument(Document));
	const TResult<FUiDocument> Loaded = LoadUiDocumentFile(Temp.Write("Menu.kui", Text.Value));
	ASSERT_TRUE(Loaded) << Loaded.Error;
	EXPECT_EQ(SerializeUiDocument(Loaded.Value), SerializeUiDocument(Document));
}

TEST(UiFileTests, AnInvalidScreenHasNoFileText)
{
	FUiDocument Invalid = MakeUiDocument("Menu");
	Invalid.Root.Children.push_back(MakeUiWidget(EUiWidgetType::Text, "Root"));
	const TResult<std::string> Refused = MakeUiDocumentFileText(Invalid);
	// rfind from position 0 can match only at the very start, so this tests the prefix and leaves
	// the reason after it open.
	EXPECT_EQ(Refused.Error.rfind("The screen cannot be saved: ", 0), 0u) << Refused.Error;
}

TEST(UiFileTests, LoadingChecksSizeExistenceAndContent)
{
	FTempFolder Temp;
	std::string AtLimit = ScreenText("Menu");
	// JSON allows trailing spaces, so the padded file is exactly at the limit and still parses.
	// One space more makes TooBig.kui fail on size alone.
	AtLimit.resize(MaxUiFileBytes, ' ');
	Temp.Write("AtLimit.kui", AtLimit);
	Temp.Write("TooBig.kui", AtLimit + " ");
	Temp.Write("Broken.kui", "not json");
	std::filesystem::create_directories(Temp.Get() / "Folder.kui");

	const TResult<FUiDocument> Limit = LoadUiDocumentFile(Temp.Get() / "AtLimit.kui");
	EXPECT_TRUE(Limit) << Limit.Error;
	EXPECT_EQ(Limit.Value.Name, "Menu");

	struct FCase
	{
		const char* File;
		std::string Expected;
	};
	// The parser's part of the last message is taken from ParseUiDocument, so rewording it there
	// does not break this row.
	const FCase Cases[] = {
	    {"TooBig.kui", "'TooBig.kui' is too big for a UI screen"},
	    {"Missing.kui", "Cannot read 'Missing.kui'"},
	    {"Folder.kui", "Cannot read 'Folder.kui': it is not a regular file"},
	    {"Broken.kui", "'Broken.kui' is not a valid UI screen: " + ParseUiDocument("not json").Error},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(LoadUiDocumentFile(Temp.Get() / Case.File).Error, Case.Expected) << Case.File;
	}
}

TEST(UiFileTests, AFolderLoadsInComponentOrderAndReportsEachUnusableFile)
{
	FTempFolder Temp;
	Temp.Write("b.kui", ScreenText("B"));
	Temp.Write("a.kui", ScreenText("A"));
	Temp.Write("Sub/c.kui", ScreenText("C"));
	Temp.Write("a-b.kui", ScreenText("AB"));
	Temp.Write("a/x.kui", ScreenText("X"));
	Temp.Write("notes.txt", ScreenText("T"));
	Temp.Write("Upper.KUI", ScreenText("U"));
	Temp.Write(".kui", ScreenText("Dot"));
	Temp.Write("same.kui", ScreenText("A"));
	Temp.Write("zz.kui", "{}");
	std::filesystem::create_directories(Temp.Get() / "folder.kui");

	FUiSystem Ui;
	std::vector<std::string> Errors = {"earlier line"};
	// The 5 are a, b, a-b, Sub/c and a/x. notes.txt, Upper.KUI, .kui and the directory folder.kui
	// are passed over without a message. same.kui repeats the name A already loaded from a.kui,
	// and zz.kui holds no valid screen, so those two are reported.
	EXPECT_EQ(LoadUiScreenFolder(Ui, Temp.Get(), &Errors), 5u);
	// Paths compare part by part: "a" is a prefix of "a-b.kui", so a/x.kui comes first, although
	// as plain text '-' sorts before '/'.
	EXPECT_EQ(Ui.GetScreenNames(), (std::vector<std::string>{"C", "X", "AB", "A", "B"}))
	    << "a subfolder's file sorts before a sibling with a hyphen, capitals before small letters";
	ASSERT_EQ(Errors.size(), 3u);
	EXPECT_EQ(Errors[0], "earlier line");
	EXPECT_EQ(Errors[1].rfind("The screen 'same.kui' cannot be used: ", 0), 0u) << Errors[1];
	EXPECT_EQ(Errors[2].rfind("The screen 'zz.kui' cannot be used: 'zz.kui' is not a valid UI screen: ", 0), 0u)
	    << Errors[2];

	FUiSystem Quiet;
	EXPECT_EQ(LoadUiScreenFolder(Quiet, Temp.Get(), nullptr), 5u);
	EXPECT_EQ(LoadUiScreenFolder(Quiet, Temp.Get() / "missing", &Errors), 0u);
	EXPECT_EQ(Errors.size(), 3u) << "a missing folder adds no message";
}

TEST(UiFileTests, AFolderLoadStopsAtTheScreenLimit)
{
	FTempFolder Temp;
	// One file more than the limit of 32. The two-digit numbers make name order equal number
	// order, so s32.kui is the one left over; without the zero, s9.kui would sort last.
	for (int Index = 0; Index < 33; ++Index)
	{
		char Name[16];
		std::snprintf(Name, sizeof(Name), "s%02d.kui", Index);
		Temp.Write(Name, ScreenText("Screen " + std::to_string(Index)));
	}
	FUiSystem Ui;
	std::vector<std::string> Errors;
	EXPECT_EQ(LoadUiScreenFolder(Ui, Temp.Get(), &Errors), 32u);
	ASSERT_EQ(Errors.size(), 1u);
	EXPECT_EQ(Errors[0].rfind("The screen 's32.kui' cannot be used: ", 0), 0u) << Errors[0];
}

TEST(UiFileTests, AnUnreadableSubfolderIsReportedAndTheOthersStillLoad)
{
	FTempFolder Temp;
	Temp.Write("Locked/hidden.kui", ScreenText("Hidden"));
	Temp.Write("Open/shown.kui", ScreenText("Shown"));
	Temp.Write("top.kui", ScreenText("Top"));
	// Permission bits do not stop root, so the child gives up that role before it locks the
	// folder. A child process keeps both changes out of the other tests.
	EXPECT_EXIT(
	    {
		    BecomeOrdinaryUser(Temp.Get());
		    std::filesystem::permissions(Temp.Get() / "Locked", std::filesystem::perms::none);
		    FUiSystem Ui;
		    std::vector<std::string> Errors;
		    const std::uint32_t Added = LoadUiScreenFolder(Ui, Temp.Get(), &Errors);
		    for (const std::string& Error : Errors)
		    {
			    // EXPECT_EXIT matches its pattern against stderr, so the messages go there, while
			    // the exit code carries the counts.
			    std::fprintf(stderr, "%s\n", Error.c_str());
		    }
		    EndDeathTestChild(Added == 2 && Errors.size() == 1 ? 0 : 1);
	    },
	    testing::ExitedWithCode(0), "^Cannot read the folder 'Locked': ");
}
} // namespace
