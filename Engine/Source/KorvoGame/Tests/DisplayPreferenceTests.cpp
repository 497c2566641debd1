/*
 * Checks how a player's window mode is kept on disk and applied at startup.
 * GetDisplayPreferencePath turns a settings folder and a game name into a file path,
 * SaveDisplayPreference writes that file, and LoadDisplayPreference reads it back, giving no value
 * for a file it cannot use. ChooseStartupWindowMode then weighs the saved mode against the game's
 * own.
 */
#include "KorvoGame/DisplayPreference.h"

#include "KorvoTest/TempFolder.h"
#include "KorvoTest/TemporaryFiles.h"

#include <gtest/gtest.h>

namespace
{
TEST(DisplayPreference, PathRule)
{
	const std::filesystem::path Settings = "/cfg/korvo";
	EXPECT_EQ(GetDisplayPreferencePath(Settings, "My Game 2"), Settings / "Games" / "My Game 2" / "Display.json");
	EXPECT_EQ(GetDisplayPreferencePath(Settings, "a.b-c_d"), Settings / "Games" / "a.b-c_d" / "Display.json");
	// A name that is empty, is only dots, holds a separator or colon, or goes beyond ASCII gives
	// an empty path, which SaveDisplayPreference later refuses with its own message.
	for (const char* Name : {"", ".", "..", "a/b", "a:b", "Caf\xc3\xa9", "a\\b"})
	{
		EXPECT_TRUE(GetDisplayPreferencePath(Settings, Name).empty()) << Name;
	}
	EXPECT_TRUE(GetDisplayPreferencePath("", "Game").empty());
}

TEST(DisplayPreference, LenientReading)
{
	const FTempFolder Folder;
	struct FCase
	{
		const char* Text;
		std::optional<EWindowMode> Expected;
	};
	const FCase Cases[] = {
	    {R"({"windowMode": "fullscreen"})", EWindowMode::Fullscreen},
	    {R"({"windowMode": "windowed", "version": 3})", EWindowMode::Windowed},
	    {R"({"windowMode": "Fullscreen"})", std::nullopt},
	    {R"({"windowMode": 1})", std::nullopt},
	    {R"({})", std::nullopt},
	    {"", std::nullopt},
	    {"[\"fullscreen\"]", std::nullopt},
	    {"{\"windowMode\": \"fullscreen\" // x\n}", std::nullopt},
	};
	// A wrong type, wrong letter case, JSON comment or missing file gives nullopt without an
	// error, while an extra key such as version is passed over.
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(LoadDisplayPreference(Folder.Write("Display.json", Case.Text)), Case.Expected) << Case.Text;
	}
	EXPECT_EQ(LoadDisplayPreference(Folder.Get() / "missing.json"), std::nullopt);
}

TEST(DisplayPreference, SaveCreatesFoldersAndWritesExactText)
{
	const FTempFolder Folder;
	const std::filesystem::path File = GetDisplayPreferencePath(Folder.Get(), "New Game");
	ASSERT_TRUE(SaveDisplayPreference(File, EWindowMode::Fullscreen));
	EXPECT_EQ(FTempFolder::Read(File), "{\n  \"windowMode\": \"fullscreen\"\n}\n");
	// The first save had to create both folders; this one goes over an existing file, so it covers
	// replacement.
	ASSERT_TRUE(SaveDisplayPreference(File, EWindowMode::Windowed));
	EXPECT_EQ(FTempFolder::Read(File), "{\n  \"windowMode\": \"windowed\"\n}\n");
	EXPECT_EQ(LoadDisplayPreference(File), EWindowMode::Windowed);
	EXPECT_FALSE(HasTemporaryFileBeside(File));
}

TEST(DisplayPreference, SaveFailures)
{
	const FTempFolder Folder;
	EXPECT_EQ(SaveDisplayPreference("", EWindowMode::Windowed).Error, "There is no place to keep the display choice");
	// A plain file named Games blocks the folder, and the error names the folder that could not be
	// made, not the file to be saved.
	const std::filesystem::path Blocker = Folder.Write("Games", "a file where a folder should be");
	const std::filesystem::path Under = Blocker / "G" / "Display.json";
	EXPECT_EQ(SaveDisplayPreference(Under, EWindowMode::Windowed).Error, "Cannot create " + (Blocker / "G").string());
	// A folder in the place of the file: the rename fails and the .tmp goes away.
	const std::filesystem::path Taken = Folder.Get() / "Taken" / "Display.json";
	std::filesystem::create_directories(Taken / "inner");
	EXPECT_EQ(SaveDisplayPreference(Taken, EWindowMode::Windowed).Error, "Cannot replace " + Taken.string());
	EXPECT_FALSE(HasTemporaryFileBeside(Taken));
}

TEST(DisplayPreference, StartupModeChoice)
{
	// The first argument is the fallback: the saved mode in the third wins only while the flag is
	// true and a mode was saved.
	EXPECT_EQ(ChooseStartupWindowMode(EWindowMode::Windowed, true, EWindowMode::Fullscreen), EWindowMode::Fullscreen);
	EXPECT_EQ(ChooseStartupWindowMode(EWindowMode::Windowed, false, EWindowMode::Fullscreen), EWindowMode::Windowed);
	EXPECT_EQ(ChooseStartupWindowMode(EWindowMode::Fullscreen, true, std::nullopt), EWindowMode::Fullscreen);
	EXPECT_EQ(ChooseStartupWindowMode(EWindowMode::Fullscreen, true, EWindowMode::Windowed), EWindowMode::Windowed);
}
} // namespace
