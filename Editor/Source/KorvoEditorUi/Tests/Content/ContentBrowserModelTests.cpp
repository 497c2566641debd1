/*
 * Checks the model behind the content browser on temporary folders: how typed paths are resolved,
 * how entries are listed, sorted and searched, and what happens at links and unreadable folders.
 * Navigate moves a current folder, held as a path relative to Content in which the empty string is
 * Content itself, while List and ListFolders are given a folder or a search text. Expected lists
 * are compared in order, so they fix the sorting as well as the contents.
 */
#include "KorvoEditorUi/Content/ContentBrowserModel.h"

#include "KorvoTest/DeathTestChild.h"
#include "KorvoTest/OrdinaryUser.h"
#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace
{
std::vector<std::string> GetNames(const std::vector<FContentEntry>& Entries)
{
	std::vector<std::string> Names;
	for (const FContentEntry& Entry : Entries)
	{
		Names.push_back(Entry.Name);
	}
	return Names;
}

TEST(ContentBrowserModel, NavigatesLexicallyAndRefusesWhatLeavesContent)
{
	FTempFolder Content;
	std::filesystem::create_directories(Content.Get() / "Models" / "Trees");
	std::filesystem::create_directories(Content.Get() / "Textures");
	Content.Write("Models/readme.txt", "x");
	struct FCase
	{
		std::string Text;
		std::string Current; // after the call
		std::string Error;   // empty when the call succeeds
	};
	// Paths are worked out as text first: missing/.. is Content even though there is no such
	// folder, and a/../../x is refused because the second step up leaves Content. Refusals for
	// leaving quote the text as typed, while the message for a missing folder quotes the resolved
	// path, so Nothing/ loses its slash.
	const FCase Cases[] = {
	    {"", "", ""},
	    {".", "", ""},
	    {"./", "", ""},
	    {"Models/..", "", ""},
	    {"missing/..", "", ""},
	    {"Models/", "Models", ""},
	    {"Models//Trees", "Models/Trees", ""},
	    {"Models/../Textures/", "Textures", ""},
	    {"../x", "", "'../x' is not inside the Content folder"},
	    {"a/../../x", "", "'a/../../x' is not inside the Content folder"},
	    {"/etc", "", "'/etc' is not inside the Content folder"},
	    {"Models\\Trees", "", "'Models\\Trees' is not inside the Content folder"},
	    {"C:/x", "", "'C:/x' is not inside the Content folder"},
	    {"Models/readme.txt", "", "There is no folder 'Models/readme.txt' in the Content folder"},
	    {"Nothing/", "", "There is no folder 'Nothing' in the Content folder"},
	};
	for (const FCase& Case : Cases)
	{
		// A new model for each row, so that the expected folder never depends on the row before.
		FContentBrowserModel Model(Content.Get());
		const FStatus Status = Model.Navigate(Case.Text);
		EXPECT_EQ(Status.Error, Case.Error) << Case.Text;
		EXPECT_EQ(Model.GetCurrent(), Case.Current) << Case.Text;
	}
}

TEST(ContentBrowserModel, GoesUpOneLevelAtATimeAndSplitsThePath)
{
	FTempFolder Content;
	std::filesystem::create_directories(Content.Get() / "A" / "B" / "C");
	FContentBrowserModel Model(Content.Get());
	ASSERT_TRUE(Model.Navigate("A/B/C"));
	EXPECT_EQ(Model.GetPathParts(), (std::vector<std::string>{"A", "B", "C"}));
	for (const char* Expected : {"A/B", "A", ""})
	{
		EXPECT_TRUE(Model.GoUp());
		EXPECT_EQ(Model.GetCurrent(), Expected);
	}
	// At Content itself there is nowhere to go, and GoUp says so by returning false.
	EXPECT_FALSE(Model.GoUp());
	EXPECT_TRUE(Model.GetPathParts().empty());
}

TEST(ContentBrowserModel, ListsFoldersFirstThenByLowerCaseThenExactName)
{
	FTempFolder Content;
	for (const char* Folder : {"zeta", "beta", ".git"})
	{
		std::filesystem::create_directories(Content.Get() / Folder);
	}
	// Rock.png and rock.png differ in case only, so this needs a file system that keeps them
	// apart.
	for (const char* File :
	     {"Alpha.png", "alpha.lua", "Rock.png", "rock.png", "Beta.kmap", ".hidden.png", ".git/x.png"})
	{
		Content.Write(File, "12345");
	}
	FContentBrowserModel Model(Content.Get());
	const std::vector<FContentEntry> Entries = Model.List("");
	// In lower case alpha.lua comes before alpha.png, so the capital in Alpha.png does not put it
	// first. Rock.png and rock.png are equal in lower case, and the exact name decides: R sorts
	// before r. Names that begin with a dot are left out.
	EXPECT_EQ(GetNames(Entries), (std::vector<std::string>{"beta", "zeta", "alpha.lua", "Alpha.png", "Beta.kmap",
	                                                       "Rock.png", "rock.png"}));
	EXPECT_EQ(Entries[0].Kind, EContentKind::Folder);
	EXPECT_EQ(Entries[0].Size, 0u);
	EXPECT_EQ(Entries[3].Kind, EContentKind::Image);
	EXPECT_EQ(Entries[3].Size, 5u);
	EXPECT_EQ(Entries[3].Path, "Alpha.png");
	EXPECT_EQ(GetNames(Model.ListFolders("")), (std::vector<std::string>{"beta", "zeta"}));
	EXPECT_TRUE(Model.ListFolders("../").empty());
}

TEST(ContentBrowserModel, SearchesNamesRecursivelyIgnoringCaseUpToTheCap)
{
	FTempFolder Content;
	Content.Write("Models/Trees/OAK.glb", "x");
	Content.Write("Models/oak bark.png", "x");
	Content.Write("Models/.cache/oak.png", "x");
	Content.Write("Other.txt", "x");
	FContentBrowserModel Model(Content.Get());
	const std::vector<FContentEntry> Found = Model.List("Oak");
	// Sorted by name and not by folder: a space sorts before a dot, so oak bark.png comes first.
	// The match under .cache is missing because hidden folders are not searched.
	EXPECT_EQ(GetNames(Found), (std::vector<std::string>{"oak bark.png", "OAK.glb"}));
	EXPECT_EQ(Found[1].Path, "Models/Trees/OAK.glb");
	// A single space is a search text of its own and is not trimmed to nothing.
	EXPECT_EQ(GetNames(Model.List(" ")), (std::vector<std::string>{"oak bark.png"}));

	FTempFolder Many;
	// Every one of the 600 names holds an f, so the count has to stay above MaxSearchResults for
	// the cap to show.
	for (int Index = 0; Index < 600; ++Index)
	{
		Many.Write("f" + std::to_string(Index) + ".png", "");
	}
	EXPECT_EQ(FContentBrowserModel(Many.Get()).List("F").size(), FContentBrowserModel::MaxSearchResults);
}

TEST(ContentBrowserModel, ListsLinksButNeverEntersOneThatLeadsOutside)
{
	FTempFolder Outside;
	Outside.Write("secret/key.png", "x");
	FTempFolder Content;
	std::filesystem::create_directories(Content.Get() / "Models");
	// Two links to folders, one leading out of Content and one staying within it, so that the
	// tests below show it is the target that decides.
	std::filesystem::create_directory_symlink(Outside.Get() / "secret", Content.Get() / "Out");
	std::filesystem::create_directory_symlink(Content.Get() / "Models", Content.Get() / "In");
	FContentBrowserModel Model(Content.Get());
	const std::vector<FContentEntry> Entries = Model.List("");
	ASSERT_EQ(GetNames(Entries), (std::vector<std::string>{"In", "Models", "Out"}));
	EXPECT_EQ(Entries[0].Kind, EContentKind::Folder);
	EXPECT_FALSE(Entries[0].bLeadsOutside);
	EXPECT_TRUE(Entries[2].bLeadsOutside);
	EXPECT_EQ(Entries[2].Path, "Out");
	// As text Out is inside Content, so this refusal can only come from following the link.
	EXPECT_EQ(Model.Navigate("Out").Error, "'Out' is not inside the Content folder");
	EXPECT_EQ(Model.GetCurrent(), "");
	EXPECT_TRUE(Model.Navigate("In"));
	EXPECT_TRUE(Model.ListFolders("Out").empty());
	// The full listing shows Out with its mark, but the list of folders leaves it out, as it
	// cannot be entered.
	EXPECT_EQ(GetNames(Model.ListFolders("")), (std::vector<std::string>{"In", "Models"}));
	EXPECT_TRUE(FContentBrowserModel(Content.Get()).List("key").empty()) << "a search never descends into a link";
}

TEST(ContentBrowserModel, ASearchThatMeetsAnUnreadableFolderSaysSo)
{
	FTempFolder Content;
	Content.Write("a.png", "x");
	Content.Write("Locked/b.png", "x");
	// Runs in a child process, since giving up the user's rights would otherwise last for the
	// tests that follow. An ordinary user is needed because root can read a folder whatever its
	// permissions. The order in which a folder is read is not fixed, so a.png may or may not be
	// found before Locked stops the search: both 0 and 1 results pass.
	EXPECT_EXIT(
	    {
		    BecomeOrdinaryUser(Content.Get());
		    std::filesystem::permissions(Content.Get() / "Locked", std::filesystem::perms::none);
		    std::string Problem;
		    const std::vector<FContentEntry> Found = FContentBrowserModel(Content.Get()).List(".png", &Problem);
		    std::fputs(Problem.c_str(), stderr);
		    EndDeathTestChild(Found.size() <= 1 ? 0 : 1);
	    },
	    testing::ExitedWithCode(0), "^The listing stopped early: cannot read ");
}
} // namespace
