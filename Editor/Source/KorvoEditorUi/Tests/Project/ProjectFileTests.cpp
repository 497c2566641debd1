/*
 * Pins how a project record travels between memory, text and disk: WriteProject and ParseProject
 * turn it into text and back, LoadProject and SaveProject tie it to a folder, and MakeGameManifest
 * derives from it what a game needs. The writing, parsing and manifest tests work in memory alone,
 * while the loading and saving tests build their own temporary folders, so none relies on files
 * left by another. Error messages are compared as whole sentences, so rewording one in the reader
 * means changing it here as well.
 */
#include "KorvoEditorUi/Project/ProjectFile.h"

#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// Serves both as the exact output expected of WriteProject and as the input of the loading tests,
// so a change to the writer's layout shows up here first. It names Scenes/Main.kmap, so a folder
// holding this text loads only if Content/Scenes/Main.kmap is there too.
constexpr const char* BlankProjectText = "{\n"
                                         "  \"format\": \"korvo-project\",\n"
                                         "  \"version\": 1,\n"
                                         "  \"name\": \"Project\",\n"
                                         "  \"engineVersion\": \"0.1.0\",\n"
                                         "  \"defaultScene\": \"Scenes/Main.kmap\"\n"
                                         "}\n";

// Members is pasted straight after the name, so it must be empty or start with a comma: ",
// \"game\": 5" makes the root end in "name": "Game", "game": 5}. With no default scene among the
// members, the project loads without any scene file.
std::string Project(const std::string& Members)
{
	return "{\"format\": \"korvo-project\", \"version\": 1, \"name\": \"Game\"" + Members + "}";
}

// Builds a JSON array of distinct strings: ListOf(3, "S") gives ["S0", "S1", "S2"] and a Count of
// 0 gives []. The number keeps the entries apart, since a repeated include is refused with a
// message of its own and would hide the one about the limit. Prefix is not escaped, so it must
// hold no quote or backslash.
std::string ListOf(int Count, const std::string& Prefix)
{
	std::string List = "[";
	for (int Index = 0; Index < Count; ++Index)
	{
		// The separator goes before an entry, not after it, so no trailing comma is left, which
		// JSON does not allow.
		List += (Index ? ", \"" : "\"") + Prefix + std::to_string(Index) + "\"";
	}
	return List + "]";
}
} // namespace

TEST(ProjectFileTests, WritesTheBlankProjectAndTheDefaultRecordInTheirExactForm)
{
	FProject Blank;
	Blank.EngineVersion = "0.1.0";
	Blank.DefaultScene = "Scenes/Main.kmap";
	EXPECT_EQ(WriteProject(Blank), BlankProjectText);
	// Fields left at their defaults are omitted, not written as empty text: the engine version and
	// the default scene have no line here, while the name falls back to "Project".
	EXPECT_EQ(WriteProject(FProject()),
	          "{\n  \"format\": \"korvo-project\",\n  \"version\": 1,\n  \"name\": \"Project\"\n}\n");
}

TEST(ProjectFileTests, RoundTripsEveryFieldInTheFixedOrderWithRawUtf8)
{
	FProject Full;
	Full.Name = "Racer";
	Full.DefaultScene = "Scenes/Track.kmap";
	// A start screen may be listed twice and both entries must survive in order, unlike an
	// include, whose repeat is refused.
	Full.StartScreens = {"Title", "Title", "Über"};
	Full.Include = {"Music", "Données/a.png"};
	Full.Game.Company = "Åke & Co";
	Full.Game.WindowWidth = 800;
	Full.Game.WindowHeight = 600;
	const std::string Text = WriteProject(Full);
	EXPECT_NE(Text.find("\"company\": \"Åke & Co\""), std::string::npos) << Text;
	EXPECT_LT(Text.find("\"startScreens\""), Text.find("\"include\""));
	EXPECT_LT(Text.find("\"include\""), Text.find("\"game\""));
	const TResult<FProject> Read = ParseProject(Text);
	ASSERT_TRUE(Read) << Read.Error;
	EXPECT_EQ(Read.Value.Name, Full.Name);
	EXPECT_EQ(Read.Value.DefaultScene, Full.DefaultScene);
	EXPECT_EQ(Read.Value.StartScreens, Full.StartScreens);
	EXPECT_EQ(Read.Value.Include, Full.Include);
	EXPECT_EQ(Read.Value.Game, Full.Game);
	// ParseProject sees only text and cannot know a folder; LoadProject is what fills Directory.
	EXPECT_TRUE(Read.Value.Directory.empty());

	// The fixed order binds the writer only: here the format comes last and the project is still
	// read.
	const TResult<FProject> Reordered =
	    ParseProject("{\"name\": \"A\", \"defaultScene\": \"x.kmap\", \"version\": 1, \"format\": \"korvo-project\"}");
	ASSERT_TRUE(Reordered) << Reordered.Error;
	EXPECT_EQ(Reordered.Value.DefaultScene, "x.kmap");
}

TEST(ProjectFileTests, ReaderRejectsEachProblemWithItsWholeMessage)
{
	struct FCase
	{
		std::string Text;
		std::string Message;
	};
	// The first failing check decides the message, so the order of checks is pinned too:
	// {"format": "other", "extra": 1} has a wrong format and no version, yet the unknown key is
	// reported. A version of 1.0 is refused although its value is whole, because JSON reads it as
	// a floating-point number. Counts and lengths stand one past their limits: 9 screens, 65
	// includes, a name of 65 characters. The backslash case is escaped twice, once for C++ and
	// once for JSON, so the reader gets a\b.kmap.
	const std::vector<FCase> Cases = {
	    {"not json", "The project file is not a JSON object"},
	    {"[1, 2]", "The project file is not a JSON object"},
	    {"{\"format\": \"other\", \"extra\": 1}", "The project file has an unknown key 'extra'"},
	    {"{\"format\": \"other\", \"version\": 1, \"name\": \"A\"}",
	     "The project file must have \"format\": \"korvo-project\""},
	    {"{\"format\": \"korvo-project\", \"name\": \"A\"}", "The project file has no \"version\" (a whole number)"},
	    {"{\"format\": \"korvo-project\", \"version\": \"1\", \"name\": \"A\"}",
	     "The \"version\" of the project file must be a whole number"},
	    {"{\"format\": \"korvo-project\", \"version\": 1.0, \"name\": \"A\"}",
	     "The \"version\" of the project file must be a whole number"},
	    {"{\"format\": \"korvo-project\", \"version\": -1, \"name\": \"A\"}",
	     "The \"version\" of the project file must be a whole number"},
	    {"{\"format\": \"korvo-project\", \"version\": 2, \"name\": \"A\"}",
	     "The project file has version 2, newer than the version 1 that this KORVO reads: update KORVO to open it"},
	    {"{\"format\": \"korvo-project\", \"version\": 0, \"name\": \"A\"}",
	     "The project file has version 0 and this KORVO cannot upgrade it (no step from version 0)"},
	    {"{\"format\": \"korvo-project\", \"version\": 1}", "The project file needs a 'name' (text)"},
	    {"{\"format\": \"korvo-project\", \"version\": 1, \"name\": 3}", "The project file needs a 'name' (text)"},
	    {"{\"format\": \"korvo-project\", \"version\": 1, \"name\": \"\"}", "The game name must be 1 to 64 characters"},
	    {Project(", \"engineVersion\": 1"), "'engineVersion' must be text"},
	    {Project(", \"defaultScene\": false"), "'defaultScene' must be text"},
	    {Project(", \"startScreens\": \"Title\""), "'startScreens' must be a list of screen names"},
	    {Project(", \"startScreens\": [\"Title\", 2]"), "'startScreens' must be a list of screen names (text)"},
	    {Project(", \"include\": \"a\""), "'include' must be a list of paths (text)"},
	    {Project(", \"include\": [1]"), "'include' must be a list of paths (text)"},
	    {Project(", \"game\": 5"), "'game' must be an object"},
	    {Project(", \"defaultScene\": \".kmap\""),
	     "The default scene '.kmap' must be a path inside the Content folder that ends with .kmap"},
	    {Project(", \"defaultScene\": \"../x.kmap\""),
	     "The default scene '../x.kmap' must be a path inside the Content folder that ends with .kmap"},
	    {Project(", \"defaultScene\": \"/a.kmap\""),
	     "The default scene '/a.kmap' must be a path inside the Content folder that ends with .kmap"},
	    {Project(", \"defaultScene\": \"a\\\\b.kmap\""),
	     "The default scene 'a\\b.kmap' must be a path inside the Content folder that ends with .kmap"},
	    {Project(", \"defaultScene\": \"C:x.kmap\""),
	     "The default scene 'C:x.kmap' must be a path inside the Content folder that ends with .kmap"},
	    {Project(", \"defaultScene\": \"a.kmat\""),
	     "The default scene 'a.kmat' must be a path inside the Content folder that ends with .kmap"},
	    {Project(", \"startScreens\": " + ListOf(9, "S")), "A project can show at most 8 start screens"},
	    {Project(", \"startScreens\": [\"\"]"), "A start screen needs a name (up to 64 characters)"},
	    {Project(", \"startScreens\": [\"" + std::string(65, 'x') + "\"]"),
	     "A start screen needs a name (up to 64 characters)"},
	    {Project(", \"include\": " + ListOf(65, "I")), "A project can list at most 64 extra files or folders"},
	    {Project(", \"include\": [\"a/../b\"]"), "The extra file 'a/../b' must be a path inside the Content folder"},
	    {Project(", \"include\": [\"a\", \"b\", \"a\"]"), "The extra file 'a' is listed twice"},
	};
	for (const FCase& Case : Cases)
	{
		const TResult<FProject> Read = ParseProject(Case.Text);
		// EXPECT lets the remaining cases run after a failure, and the text printed with it tells
		// which case it was.
		EXPECT_FALSE(Read) << Case.Text;
		EXPECT_EQ(Read.Error, Case.Message) << Case.Text;
	}
	// The other side of the limits above: exactly 8 screens and 64 includes pass, and a.kmap
	// passes with one character before the extension where .kmap alone is refused.
	for (const std::string& Accepted :
	     {Project(", \"defaultScene\": \"a.kmap\""), Project(", \"startScreens\": " + ListOf(8, "S")),
	      Project(", \"include\": " + ListOf(64, "I"))})
	{
		EXPECT_TRUE(ParseProject(Accepted)) << Accepted;
	}
}

TEST(ProjectFileTests, LoadsFromTheFolderEitherProjectFileNameOrAnyFile)
{
	FTempFolder Temp;
	const std::filesystem::path Folder = Temp.Get() / "Racer";
	Temp.Write("Racer/Project.vandproj", BlankProjectText);
	Temp.Write("Racer/Content/Scenes/Main.kmap", "{}");
	Temp.Write("Racer/Other.json", Project(""));
	// No Project.korvo.json is written, yet its path must load as well, with the same folder as
	// its directory.
	for (const std::filesystem::path& Path :
	     {Folder, Folder / "Project.vandproj", Folder / "Project.korvo.json", Folder / "Other.json"})
	{
		const TResult<FProject> Loaded = LoadProject(Path);
		ASSERT_TRUE(Loaded) << Path << ": " << Loaded.Error;
		EXPECT_EQ(Loaded.Value.Directory, Folder) << Path;
	}
	// "Game" comes from Other.json, while Project.vandproj beside it says "Project": a file named
	// directly is itself read, not replaced by the folder's usual one.
	EXPECT_EQ(LoadProject(Folder / "Other.json").Value.Name, "Game");

	const std::filesystem::path Empty = Temp.Get() / "Empty";
	std::filesystem::create_directories(Empty);
	EXPECT_EQ(LoadProject(Empty).Error, "There is no project file at " + (Empty / "Project.vandproj").string());

	Temp.Write("Bad/Project.vandproj", "{\"format\": \"korvo-project\"}");
	// The parser's own sentence comes back with the file's path and a colon before it, so the user
	// learns which file is meant.
	EXPECT_EQ(LoadProject(Temp.Get() / "Bad").Error, (Temp.Get() / "Bad" / "Project.vandproj").string() +
	                                                     ": The project file has no \"version\" (a whole number)");

	const std::filesystem::path WorkingFolder = std::filesystem::current_path();
	// The working folder belongs to the whole process, so it is put back right after the load and
	// before the ASSERT, which would leave the test on failure and let later tests run inside
	// Folder.
	std::filesystem::current_path(Folder);
	const TResult<FProject> Bare = LoadProject("Project.vandproj");
	std::filesystem::current_path(WorkingFolder);
	ASSERT_TRUE(Bare) << Bare.Error;
	// The system reports the working folder with its links resolved, so the expected path must be
	// canonical too, or a temporary folder reached through a link would not match.
	EXPECT_EQ(Bare.Value.Directory, std::filesystem::canonical(Folder)) << "a relative path is made absolute";
}

TEST(ProjectFileTests, AProjectFileThatIsNoFileIsNamedForWhatItIsAndNeverWaitedOn)
{
	struct FCase
	{
		const char* What;
		// Puts something at the project file's path.
		std::function<void(const FTempFolder& Temp, const std::filesystem::path& File)> Place;
		// {} is the project file's path; empty: the project loads.
		std::string Error;
	};
	// A link is judged by what it leads to: a regular file loads, a device is refused, and a
	// missing target is reported as no project file. The pipe has no writer, so a loader that
	// simply opened it for reading would hang the test instead of failing it.
	const FCase Cases[] = {
	    {"a project file",
	     [](const FTempFolder& Temp, const std::filesystem::path&)
	     { Temp.Write("Racer/Project.vandproj", BlankProjectText); },
	     ""},
	    {"a read-only project file",
	     [](const FTempFolder& Temp, const std::filesystem::path& File)
	     {
		     Temp.Write("Racer/Project.vandproj", BlankProjectText);
		     // Comes after the write, since an ordinary user cannot open the file for writing once
		     // it is read-only.
		     std::filesystem::permissions(File, std::filesystem::perms::owner_read |
		                                            std::filesystem::perms::group_read |
		                                            std::filesystem::perms::others_read);
	     },
	     ""},
	    {"a link to a project file elsewhere",
	     [](const FTempFolder& Temp, const std::filesystem::path& File)
	     { std::filesystem::create_symlink(Temp.Write("Shared/Project.vandproj", BlankProjectText), File); },
	     ""},
	    {"a pipe",
	     [](const FTempFolder&, const std::filesystem::path& File) { ASSERT_EQ(::mkfifo(File.c_str(), 0600), 0); },
	     "{} is a pipe (FIFO), not a project file: it is not read, since reading a pipe waits for whatever writes into "
	     "it"},
	    {"a link to /dev/zero",
	     [](const FTempFolder&, const std::filesystem::path& File)
	     { std::filesystem::create_symlink("/dev/zero", File); },
	     "{} is a link to '/dev/zero', which is a device, not a project file: it is not read, since a device such as "
	     "/dev/zero never ends"},
	    {"a folder",
	     [](const FTempFolder&, const std::filesystem::path& File) { std::filesystem::create_directory(File); },
	     "{} is a folder, not a project file (a project file is a text file)"},
	    {"a link to nothing",
	     [](const FTempFolder&, const std::filesystem::path& File)
	     { std::filesystem::create_symlink("Gone.vandproj", File); },
	     "There is no project file at {}: it is a link to 'Gone.vandproj', which does not exist"},
	    {"nothing", [](const FTempFolder&, const std::filesystem::path&) {}, "There is no project file at {}"},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		FTempFolder Temp;
		// The scene that BlankProjectText names is present in all rows, so what stands at the
		// project file's path alone decides the outcome.
		Temp.Write("Racer/Content/Scenes/Main.kmap", "{}");
		const std::filesystem::path File = Temp.Get() / "Racer/Project.vandproj";
		// An ASSERT failing inside Place leaves only the lambda; the checks below still run.
		Case.Place(Temp, File);
		std::string Expected = Case.Error;
		// The path is known only once Temp exists, so it is filled in here, on a copy. The
		// messages hold at most one {}, so replacing the first is enough: "{} is a folder, ..."
		// becomes the full path followed by the same words.
		if (const std::size_t At = Expected.find("{}"); At != std::string::npos)
		{
			Expected.replace(At, 2, File.string());
		}
		EXPECT_EQ(LoadProject(Temp.Get() / "Racer").Error, Expected);
		// Named directly, the same sentence; a folder named so is taken for a project folder.
		std::error_code Error;
		// is_directory follows links and answers false for a pipe, a device, a dangling link and
		// nothing at all, so only the folder row skips the direct load.
		if (!std::filesystem::is_directory(File, Error))
		{
			EXPECT_EQ(LoadProject(File).Error, Expected);
		}
	}
}

TEST(ProjectFileTests, LoadingNeedsTheContentFolderAndTheDefaultScene)
{
	FTempFolder Temp;
	Temp.Write("NoContent/Project.vandproj", BlankProjectText);
	const std::filesystem::path NoContent = Temp.Get() / "NoContent";
	// The same project is loaded before and after Content is made, which shows that the folder is
	// checked before the scene. The message uses the name from the file, 'Project', not that of
	// the folder, NoContent.
	EXPECT_EQ(LoadProject(NoContent).Error,
	          "The project 'Project' has no Content folder (expected " + (NoContent / "Content").string() + ")");
	std::filesystem::create_directories(NoContent / "Content");
	EXPECT_EQ(LoadProject(NoContent).Error,
	          "The default scene 'Scenes/Main.kmap' of the project 'Project' does not exist");

	// Names no default scene, so an empty Content folder is enough, and the manifest then lists no
	// scene instead of an empty path.
	Temp.Write("NoScene/Project.vandproj", Project(""));
	std::filesystem::create_directories(Temp.Get() / "NoScene" / "Content");
	const TResult<FProject> Loaded = LoadProject(Temp.Get() / "NoScene");
	ASSERT_TRUE(Loaded) << Loaded.Error;
	EXPECT_TRUE(MakeGameManifest(Loaded.Value).Scenes.empty());
}

TEST(ProjectFileTests, ReadingAnOldStyleProjectLeavesItAsItWasUnlessTheEditorConvertsIt)
{
	FTempFolder Temp;
	const std::filesystem::path Folder = Temp.Get() / "Old";
	const std::string OldText = "{\n  \"format\": \"korvo-project\",\n  \"version\": 1,\n  \"name\": \"Old\",\n"
	                            "  \"defaultScene\": \"Scenes/Main.scene.json\"\n}\n";
	Temp.Write("Old/Project.korvo.json", OldText);
	Temp.Write("Old/Content/Scenes/Main.scene.json", "{}");

	// Must run before the conversion below, which renames files in this same folder. Without the
	// second argument an old project is only reported: its text stays byte for byte and no new
	// project file appears beside it.
	const TResult<FProject> Read = LoadProject(Folder);
	EXPECT_EQ(Read.Error,
	          "The project in " + Folder.string() + " was made by an older KORVO: open it in the editor to convert it");
	EXPECT_EQ(FTempFolder::Read(Folder / "Project.korvo.json"), OldText);
	EXPECT_FALSE(std::filesystem::exists(Folder / "Project.vandproj"));

	const TResult<FProject> Converted = LoadProject(Folder, ELegacyProject::Convert);
	ASSERT_TRUE(Converted) << Converted.Error;
	// The record follows the renamed file: Scenes/Main.scene.json becomes Scenes/Main.kmap.
	EXPECT_EQ(Converted.Value.DefaultScene, "Scenes/Main.kmap");
	EXPECT_GT(Converted.Value.Migration.RenamedFiles, 0);
}

TEST(ProjectFileTests, SavingReplacesTheFileWholeAndAFailureLeavesTheOldFileAndNoTemporary)
{
	FTempFolder Temp;
	FProject Project;
	// A default record has a valid name, so the missing folder is its only problem.
	EXPECT_EQ(SaveProject(Project).Error, "The project has no folder to save into");
	Project.Directory = Temp.Get();
	// An empty name is below the minimum of 1 character; it is refused before anything is written,
	// so no file appears.
	Project.Name = "";
	EXPECT_EQ(SaveProject(Project).Error, "The game name must be 1 to 64 characters");
	EXPECT_FALSE(std::filesystem::exists(Temp.Get() / "Project.vandproj"));

	Project.Name = "First";
	ASSERT_TRUE(SaveProject(Project));
	const std::string Saved = FTempFolder::Read(Temp.Get() / "Project.vandproj");

	// A folder where the project file should go cannot be replaced by a rename.
	FTempFolder Blocked;
	std::filesystem::create_directories(Blocked.Get() / "Project.vandproj" / "x");
	Project.Directory = Blocked.Get();
	// Blocked itself can be written to, so the failure comes at the replacing step, after the new
	// text was written; with the missing folder further down, the writing itself fails, hence the
	// other message.
	EXPECT_EQ(SaveProject(Project).Error, "Cannot replace " + (Blocked.Get() / "Project.vandproj").string());
	// The one entry is the Project.vandproj folder made above; a leftover temporary file would
	// make it 2.
	EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Blocked.Get()), std::filesystem::directory_iterator()),
	          1)
	    << "no temporary file stays";

	Project.Directory = Temp.Get() / "missing";
	EXPECT_EQ(SaveProject(Project).Error, "Cannot write " + (Temp.Get() / "missing" / "Project.vandproj").string());
	EXPECT_EQ(FTempFolder::Read(Temp.Get() / "Project.vandproj"), Saved);

	// New files cannot be created in /proc, even by root, so this fails whichever user runs the
	// tests.
	EXPECT_FALSE(WriteTextFile("/proc/self/korvo-no-such-file", "x"));
	EXPECT_TRUE(WriteTextFile(Temp.Get() / "a.txt", "a\r\nb"));
	// Line ends are written as given: a translation in either direction would change the \r\n.
	EXPECT_EQ(FTempFolder::Read(Temp.Get() / "a.txt"), "a\r\nb");
	EXPECT_FALSE(std::filesystem::exists(Temp.Get() / "a.txt.tmp"));
}

TEST(ProjectFileTests, GameManifestCarriesNameScenesScreensIncludesAndSettings)
{
	FProject Project;
	Project.Name = "Racer";
	Project.EngineVersion = "9.9.9";
	Project.DefaultScene = "Scenes/Track.kmap";
	Project.StartScreens = {"Title"};
	Project.Include = {"Music"};
	Project.Game.Version = "1.2.0";
	const FGameManifest Manifest = MakeGameManifest(Project);
	EXPECT_EQ(Manifest.Name, "Racer");
	// The single default scene becomes a list of one.
	EXPECT_EQ(Manifest.Scenes, std::vector<std::string>{"Scenes/Track.kmap"});
	EXPECT_EQ(Manifest.StartScreens, Project.StartScreens);
	EXPECT_EQ(Manifest.Include, Project.Include);
	// The game's own version, 1.2.0, travels inside the settings and is separate from the
	// project's engine version, 9.9.9.
	EXPECT_EQ(Manifest.Settings, Project.Game);
	// The record has no folder here, so the manifest is made from its fields alone; the includes
	// stay in their own list and Files is left empty.
	EXPECT_TRUE(Manifest.Files.empty());
}
