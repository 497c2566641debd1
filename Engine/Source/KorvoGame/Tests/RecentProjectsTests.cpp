/*
 * Checks the list of recently opened projects: how entries are ordered and capped, how its JSON is
 * read and written, and how stale entries are dropped. Folder paths are normalised before they are
 * compared, so one folder has one entry however it is spelled, and the newest entry comes first.
 * Reading is strict about the file's shape but lenient about single unusable entries. The tests
 * that touch the disk work inside a temporary folder.
 */
#include "KorvoGame/RecentProjects.h"

#include "KorvoTest/TempFolder.h"
#include "KorvoTest/TemporaryFiles.h"

#include <gtest/gtest.h>

namespace
{
std::vector<std::string> GetPaths(const FRecentProjects& Recent)
{
	std::vector<std::string> Paths;
	for (const FRecentProject& Project : Recent.Projects)
	{
		Paths.push_back(Project.Path);
	}
	return Paths;
}

TEST(RecentProjects, NormalisesFolders)
{
	// The root must keep its slash, while other folders lose a trailing one; otherwise '/' would
	// become an empty path.
	EXPECT_EQ(NormalizeProjectFolder("/"), "/");
	EXPECT_EQ(NormalizeProjectFolder("/a/b/"), "/a/b");
	EXPECT_EQ(NormalizeProjectFolder("/a/./b/../c"), "/a/c");
	EXPECT_EQ(NormalizeProjectFolder("rel"), (std::filesystem::current_path() / "rel").generic_string());
}

TEST(RecentProjects, AddMovesOneEntryToTheFront)
{
	FRecentProjects Recent;
	Recent.Add("A", "/p/a");
	Recent.Add("B", "/p/b");
	// This path normalises to /p/a, so the existing entry moves to the front and takes the new
	// name instead of being listed twice.
	Recent.Add("A again", "/p/x/../a/");
	EXPECT_EQ(GetPaths(Recent), (std::vector<std::string>{"/p/a", "/p/b"}));
	EXPECT_EQ(Recent.Projects[0].Name, "A again");
	for (int Index = 0; Index < 10; ++Index)
	{
		Recent.Add("N", "/n/" + std::to_string(Index));
	}
	// Two entries plus ten new ones would make 12. The cap of 10 drops the oldest, /p/b and /p/a,
	// which leaves /n/0 at the back.
	ASSERT_EQ(Recent.Projects.size(), 10u);
	EXPECT_EQ(Recent.Projects.front().Path, "/n/9");
	EXPECT_EQ(Recent.Projects.back().Path, "/n/0");
	EXPECT_FALSE(Recent.Remove("/not/listed"));
	EXPECT_TRUE(Recent.Remove("/n/9/"));
	EXPECT_EQ(Recent.Projects.size(), 9u);
}

TEST(RecentProjects, ReadingRules)
{
	struct FCase
	{
		std::string Text;
		std::string Error;
		std::size_t Count = 0;
	};
	std::string Twelve;
	for (int Index = 0; Index < 12; ++Index)
	{
		Twelve += std::string(Index ? "," : "") + R"({"name": "n", "path": "/p/)" + std::to_string(Index) + "\"}";
	}
	// A wrong type fails the whole file, but an empty path or a repeated folder is just skipped:
	// of the three entries with paths '', '/b' and '/b', one remains. Unknown keys and a different
	// version number are accepted, and twelve valid entries are cut to 10. Failing cases leave
	// Count at 0, so a failed read must also hand back an empty list.
	const FCase Cases[] = {
	    {"nope", "The recent projects file is not a JSON object"},
	    {"[]", "The recent projects file is not a JSON object"},
	    {R"({"projects": []})", "The recent projects file has the wrong format"},
	    {R"({"format": "korvo-recent-projects"})", "The recent projects file needs a 'projects' list"},
	    {R"({"format": "korvo-recent-projects", "projects": [{"name": 1, "path": "/a"}]})",
	     "Every recent project needs a 'name' and a 'path' (text)"},
	    {R"({"format": "korvo-recent-projects", "projects": [3]})",
	     "Every recent project needs a 'name' and a 'path' (text)"},
	    {R"({"format": "korvo-recent-projects", "version": 7, "extra": 1, "projects": []})", "", 0},
	    {R"({"format": "korvo-recent-projects", "projects": [{"name": "a", "path": ""}, {"name": "b", "path": "/b"},
			{"name": "c", "path": "/b"}]})",
	     "", 1},
	    {R"({"format": "korvo-recent-projects", "projects": [)" + Twelve + "]}", "", 10},
	};
	for (const FCase& Case : Cases)
	{
		const TResult<FRecentProjects> Recent = FRecentProjects::FromJson(Case.Text);
		EXPECT_EQ(Recent.bOk, Case.Error.empty()) << Case.Text;
		EXPECT_EQ(Recent.Error, Case.Error) << Case.Text;
		EXPECT_EQ(Recent.Value.Projects.size(), Case.Count) << Case.Text;
	}
}

TEST(RecentProjects, SaveAndLoadRoundTrip)
{
	const FTempFolder Folder;
	const std::filesystem::path File = Folder.Get() / "new" / "settings" / RecentProjectsFileName;
	// A file that does not exist yet counts as an empty list, not an error, as on a first start.
	// Neither parent folder exists either, so Save has to make both.
	const TResult<FRecentProjects> Missing = FRecentProjects::Load(File);
	ASSERT_TRUE(Missing);
	EXPECT_TRUE(Missing.Value.Projects.empty());

	FRecentProjects Recent;
	Recent.Add("One", "/p/one");
	Recent.Add("Tw\xc3\xb6", "/p/two");
	ASSERT_TRUE(Recent.Save(File));
	EXPECT_EQ(FTempFolder::Read(File),
	          "{\n  \"format\": \"korvo-recent-projects\",\n  \"version\": 1,\n  \"projects\": [\n"
	          "    {\n      \"name\": \"Tw\xc3\xb6\",\n      \"path\": \"/p/two\"\n    },\n"
	          "    {\n      \"name\": \"One\",\n      \"path\": \"/p/one\"\n    }\n  ]\n}\n");
	const TResult<FRecentProjects> Loaded = FRecentProjects::Load(File);
	ASSERT_TRUE(Loaded) << Loaded.Error;
	EXPECT_EQ(GetPaths(Loaded.Value), GetPaths(Recent));
	EXPECT_EQ(Loaded.Value.Projects[0].Name, "Tw\xc3\xb6");
}

TEST(RecentProjects, InvalidUtf8NamesDoNotBreakSaving)
{
	FRecentProjects Recent;
	// The bytes 0xff and 0xfe never occur in valid UTF-8. Saving must not throw on them; the name
	// gets U+FFFD, the bytes ef bf bd, in their place.
	Recent.Add("Bad\xff", "/p/\xfe");
	std::string Text;
	EXPECT_NO_THROW(Text = Recent.ToJson());
	EXPECT_NE(Text.find("Bad\xef\xbf\xbd"), std::string::npos);
}

TEST(RecentProjects, SaveFailures)
{
	const FTempFolder Folder;
	// A plain file stands where a parent folder is needed, so making the folder must fail. Just
	// the start of the message is compared because the system's own wording follows.
	const std::filesystem::path Blocker = Folder.Write("file", "x");
	EXPECT_EQ(FRecentProjects()
	              .Save(Blocker / "sub" / "R.json")
	              .Error.rfind("Cannot make the folder " + (Blocker / "sub").string() + ": ", 0),
	          0u);
	// The target is a folder with something in it, which a file cannot replace. The failed save
	// must not leave its temporary file behind.
	const std::filesystem::path Taken = Folder.Get() / "Taken";
	std::filesystem::create_directories(Taken / "inner");
	EXPECT_EQ(FRecentProjects().Save(Taken).Error, "Cannot replace " + Taken.string());
	EXPECT_FALSE(HasTemporaryFileBeside(Taken));
}

TEST(RecentProjects, RemoveMissingKeepsProjectsOfEitherFormat)
{
	const FTempFolder Folder;
	Folder.Write("New/Project.vandproj", "{}");
	Folder.Write("Old/Project.korvo.json", "{}");
	// This folder exists but holds no project file, whereas 'Nowhere' does not exist at all; both
	// must go. The two kept entries stay in newest-first order.
	std::filesystem::create_directories(Folder.Get() / "Gone");
	FRecentProjects Recent;
	Recent.Add("Gone", Folder.Get() / "Gone");
	Recent.Add("Old", Folder.Get() / "Old");
	Recent.Add("Nowhere", Folder.Get() / "Nowhere");
	Recent.Add("New", Folder.Get() / "New");
	Recent.RemoveMissing();
	ASSERT_EQ(Recent.Projects.size(), 2u);
	EXPECT_EQ(Recent.Projects[0].Name, "New");
	EXPECT_EQ(Recent.Projects[1].Name, "Old");
}
} // namespace
