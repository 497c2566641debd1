/*
 * Pins the text and folder helpers behind choosing a project folder. Home expansion is checked on
 * plain strings with the home folder passed in, so the machine's own home plays no part. Name
 * suggestion and folder listing run against real temporary folders, with files, links and broken
 * links in them.
 */
#include "KorvoEditorUi/Project/FolderNames.h"

#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>

TEST(FolderNamesTests, TrimAndHomeExpansionGiveTheseWholeTexts)
{
	EXPECT_EQ(Trim(" \t\n\v\f\r"), "");
	EXPECT_EQ(Trim("  My  Games \n"), "My  Games");
	struct FCase
	{
		std::string Typed;
		std::string Home;
		std::string Expanded;
	};
	// Outer blanks go first, then one matching pair of quotes, then the blanks inside them: "'
	// ~/Games '" becomes "~/Games" and then "/home/ann/Games". A run of separators after the tilde
	// counts as one, while later ones stay as typed. An unknown home leaves the tilde, and an
	// unpaired quote leaves the text alone.
	const std::vector<FCase> Cases = {
	    {"~/Games", "/home/ann", "/home/ann/Games"},
	    {"  ~/Games  ", "/home/ann", "/home/ann/Games"},
	    {"\"~/Games\"", "/home/ann", "/home/ann/Games"},
	    {"' ~/Games '", "/home/ann", "/home/ann/Games"},
	    {"~\\Games", "/home/ann", "/home/ann/Games"},
	    {"~//Games", "/home/ann", "/home/ann/Games"},
	    {"~/a\\b/", "/home/ann", "/home/ann/a\\b/"},
	    {"~", "/home/ann", "/home/ann"},
	    {"~/", "/home/ann", "/home/ann"},
	    {"~//\\", "/home/ann", "/home/ann"},
	    {"~/Games", "/", "/Games"},
	    {"~/Games", "/home/ann/", "/home/ann/Games"},
	    {"~ann/Games", "/home/ann", "~ann/Games"},
	    {"a~", "/home/ann", "a~"},
	    {"", "/home/ann", ""},
	    {"~/Games", "", "~/Games"},
	    {" \"~/Games\" ", "", "~/Games"},
	    {"\"\"", "/home/ann", ""},
	    {"\"~/Games'", "/home/ann", "\"~/Games'"},
	    {"\"", "/home/ann", "\""},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(ExpandHomePath(Case.Typed, Case.Home), Case.Expanded) << Case.Typed << " with " << Case.Home;
	}
}

TEST(FolderNamesTests, SuggestedNameIsTheFirstFreeOneCountingFromTwo)
{
	FTempFolder Temp;
	EXPECT_EQ(SuggestProjectName(Temp.Get(), "MyProject"), "MyProject");
	Temp.Write("MyProject", "a file counts as taken");
	EXPECT_EQ(SuggestProjectName(Temp.Get(), "MyProject"), "MyProject 2");
	std::filesystem::create_directories(Temp.Get() / "MyProject 2");
	EXPECT_EQ(SuggestProjectName(Temp.Get(), "MyProject"), "MyProject 3");
	std::filesystem::create_symlink(Temp.Get() / "nowhere", Temp.Get() / "Linked");
	EXPECT_EQ(SuggestProjectName(Temp.Get(), "Linked"), "Linked") << "a broken link is free";
	// With "B" itself this takes every name up to "B 9999", where the counting stops: that last
	// name comes back although it is taken.
	for (int Counter = 2; Counter < 10000; ++Counter)
	{
		Temp.Write("Full/B " + std::to_string(Counter), "");
	}
	Temp.Write("Full/B", "");
	EXPECT_EQ(SuggestProjectName(Temp.Get() / "Full", "B"), "B 9999");
}

TEST(FolderNamesTests, SubfoldersAreVisibleFoldersAndLinksToFoldersInCaseFoldedOrder)
{
	FTempFolder Temp;
	// Names that differ only in case must be able to stand side by side here, so the test needs a
	// case-sensitive file system.
	for (const char* Name : {"beta", "Alpha", "alpha", "Beta", "_under", "9nine", ".hidden"})
	{
		std::filesystem::create_directories(Temp.Get() / Name);
	}
	Temp.Write("file.txt", "x");
	std::filesystem::create_directory_symlink(Temp.Get() / "beta", Temp.Get() / "linked");
	std::filesystem::create_symlink(Temp.Get() / "file.txt", Temp.Get() / "tofile");
	std::filesystem::create_symlink(Temp.Get() / "nowhere", Temp.Get() / "broken");
	const TResult<std::vector<std::string>> Listed = ListSubfolders(Temp.Get());
	ASSERT_TRUE(Listed) << Listed.Error;
	// Folding to lower case puts "_under" before "Alpha", since '_' sorts before 'a' but after
	// 'A'. Names equal after folding go capital first.
	EXPECT_EQ(Listed.Value, (std::vector<std::string>{"9nine", "_under", "Alpha", "alpha", "Beta", "beta", "linked"}));

	// A folder with nothing to list is a success with an empty list, unlike a missing folder,
	// which is an error.
	FTempFolder Files;
	Files.Write("a.txt", "x");
	std::filesystem::create_directories(Files.Get() / ".git");
	const TResult<std::vector<std::string>> None = ListSubfolders(Files.Get());
	ASSERT_TRUE(None);
	EXPECT_TRUE(None.Value.empty());

	EXPECT_EQ(ListSubfolders(Temp.Get() / "missing").Error,
	          "Cannot read the folder " + (Temp.Get() / "missing").string() + ": No such file or directory");
}
