/*
 * Runs the model behind the project browser without a window: the list of recent projects with its
 * file on disk, and the form for a new project. Each test owns a temporary folder that also serves
 * as the model's home, so "~" paths resolve inside it. Tests call the model and then read its
 * public fields, which it updates in place. Saving is checked by building a second model over the
 * same list file and looking at what it reads back.
 */
#include "KorvoEditorUi/Project/ProjectBrowserModel.h"

#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>

namespace
{
struct FBrowserFolders
{
	// Must stay the first member: the initialisers of the two paths below call Temp.Get(), and
	// members are initialised in declaration order.
	FTempFolder Temp;
	std::filesystem::path Recent = Temp.Get() / "settings" / "RecentProjects.json";
	std::filesystem::path Projects = Temp.Get() / "Projects";

	// Every call builds an independent model, so calling it twice with one file acts like closing
	// and restarting the editor. An empty path gives a model that keeps no list. The last argument
	// is the home folder that "~" stands for.
	FProjectBrowserModel MakeModel(std::filesystem::path RecentFile) const
	{
		return FProjectBrowserModel(std::move(RecentFile), Projects, MakeProjectTemplates({}), "0.1.0",
		                            Temp.Get().string());
	}

	// Creates the project directly on disk, outside the Projects folder, so the model knows
	// nothing of it until a test opens it and the suggested names are not affected.
	std::filesystem::path MakeProject(const std::string& Name) const
	{
		FNewProjectOptions Options;
		Options.ParentDirectory = Temp.Get() / "Elsewhere";
		Options.Name = Name;
		return CreateProject(Options).Value.Directory;
	}
};
} // namespace

TEST(ProjectBrowserModelTests, OpeningPutsTheProjectFirstOnceAndSavesTheList)
{
	FBrowserFolders Folders;
	FProjectBrowserModel Model = Folders.MakeModel(Folders.Recent);
	EXPECT_TRUE(Model.RecentViews.empty());
	EXPECT_TRUE(Model.ErrorText.empty()) << "a missing file is an empty list";
	EXPECT_EQ(Model.ParentFolder, Folders.Projects.string());
	EXPECT_EQ(Model.NewName, "MyProject");

	const std::filesystem::path First = Folders.MakeProject("First");
	const std::filesystem::path Second = Folders.MakeProject("Second");
	ASSERT_TRUE(Model.OpenProject(First.string()));
	ASSERT_TRUE(Model.OpenProject(Second.string()));
	// The trailing slash makes a different string for the same folder. The list was Second, First;
	// reopening must move First to the front and not add a third row.
	const TResult<FProject> Again = Model.OpenProject(First.string() + "/");
	ASSERT_TRUE(Again) << Again.Error;
	ASSERT_EQ(Model.RecentViews.size(), 2u);
	EXPECT_EQ(Model.RecentViews[0].Name, "First");
	EXPECT_EQ(Model.RecentViews[0].Path, NormalizeProjectFolder(First));
	EXPECT_EQ(Model.RecentViews[1].Name, "Second");

	// This model has only the file to go by, so two rows here prove that opening a project saved
	// the list.
	FProjectBrowserModel Reread = Folders.MakeModel(Folders.Recent);
	ASSERT_EQ(Reread.RecentViews.size(), 2u);
	EXPECT_EQ(Reread.RecentViews[0].Path, NormalizeProjectFolder(First));

	// A path of blanks counts as no path and gets its own message. In the next check "~" is
	// already expanded in the error text.
	EXPECT_EQ(Model.OpenProject("  ").Error, "Type or choose the project's folder.");
	EXPECT_EQ(Model.OpenProject("~/Nothing").Error,
	          "There is no project file at " + (Folders.Temp.Get() / "Nothing").string());
}

TEST(ProjectBrowserModelTests, MissingProjectsAreMarkedAndStayUntilForgotten)
{
	FBrowserFolders Folders;
	FProjectBrowserModel Model = Folders.MakeModel(Folders.Recent);
	const std::filesystem::path Gone = Folders.MakeProject("Gone");
	ASSERT_TRUE(Model.OpenProject(Gone.string()));
	std::filesystem::remove_all(Gone);
	// The folder was deleted without the model being told; the missing mark is checked once the
	// list has been reloaded.
	Model.Reload();
	ASSERT_EQ(Model.RecentViews.size(), 1u);
	EXPECT_TRUE(Model.RecentViews[0].bMissing);

	// Forgetting a path that is not in the list changes nothing.
	Model.ForgetRecent("/not/listed");
	EXPECT_EQ(Model.RecentViews.size(), 1u);
	Model.ForgetRecent(Model.RecentViews[0].Path);
	EXPECT_TRUE(Model.RecentViews.empty());
	// Forgetting is saved too: a model built afresh finds no rows.
	EXPECT_TRUE(Folders.MakeModel(Folders.Recent).RecentViews.empty());
}

TEST(ProjectBrowserModelTests, AnOldStyleProjectIsListedAndHandedOnWithoutBeingConverted)
{
	FBrowserFolders Folders;
	FProjectBrowserModel Model = Folders.MakeModel(Folders.Recent);
	// Only the old file name exists here. Opening must read it where it is and must not write a
	// Project.vandproj beside it.
	Folders.Temp.Write("Old/Project.korvo.json", "{\"format\": \"korvo-project\", \"version\": 1, \"name\": \"Old\"}");
	const TResult<FProject> Opened = Model.OpenProject((Folders.Temp.Get() / "Old").string());
	ASSERT_TRUE(Opened) << Opened.Error;
	EXPECT_EQ(Opened.Value.Directory, Folders.Temp.Get() / "Old");
	EXPECT_FALSE(std::filesystem::exists(Folders.Temp.Get() / "Old" / "Project.vandproj"));
	ASSERT_EQ(Model.RecentViews.size(), 1u);
	EXPECT_EQ(Model.RecentViews[0].Name, "Old");
	EXPECT_FALSE(Model.RecentViews[0].bMissing);

	// Giving the project file instead of its folder leads to the same directory, so the existing
	// row is reused.
	const TResult<FProject> ByFile = Model.OpenProject((Folders.Temp.Get() / "Old" / "Project.korvo.json").string());
	ASSERT_TRUE(ByFile) << ByFile.Error;
	EXPECT_EQ(ByFile.Value.Directory, Folders.Temp.Get() / "Old");
	EXPECT_EQ(Model.RecentViews.size(), 1u);
}

TEST(ProjectBrowserModelTests, UnreadableListIsReportedAndReplacedByTheNextSave)
{
	FBrowserFolders Folders;
	// The file exists but does not parse, which is reported, unlike a missing file, which silently
	// means an empty list.
	Folders.Temp.Write("settings/RecentProjects.json", "not json");
	FProjectBrowserModel Model = Folders.MakeModel(Folders.Recent);
	EXPECT_EQ(Model.ErrorText, "The list of recent projects could not be read (The recent projects file is not a "
	                           "JSON object). It will be replaced.");
	// Opening a project saves the list over the bad file, which clears the error and leaves one
	// row.
	ASSERT_TRUE(Model.OpenProject(Folders.MakeProject("Fresh").string()));
	EXPECT_TRUE(Model.ErrorText.empty());
	EXPECT_EQ(Folders.MakeModel(Folders.Recent).RecentViews.size(), 1u);

	// A list that cannot be saved keeps the change in memory and says why.
	std::filesystem::remove(Folders.Recent);
	// A directory with something in it now stands where the list file belongs. It cannot be
	// replaced by a file, so the save fails while the opening itself still succeeds.
	std::filesystem::create_directories(Folders.Recent / "blocked");
	ASSERT_TRUE(Model.OpenProject(Folders.MakeProject("Blocked").string()));
	EXPECT_EQ(Model.ErrorText, "Cannot replace " + Folders.Recent.string());
}

TEST(ProjectBrowserModelTests, WithoutAListFileNothingIsKeptOrWritten)
{
	FBrowserFolders Folders;
	FProjectBrowserModel Model = Folders.MakeModel({});
	ASSERT_TRUE(Model.OpenProject(Folders.MakeProject("P").string()));
	EXPECT_TRUE(Model.RecentViews.empty());
	EXPECT_TRUE(Model.ErrorText.empty());
	// A save would have made this folder, so its absence shows that nothing was written.
	EXPECT_FALSE(std::filesystem::exists(Folders.Temp.Get() / "settings"));
}

TEST(ProjectBrowserModelTests, FormProblemsComeInOrderAndCreatingSuggestsTheNextName)
{
	FBrowserFolders Folders;
	FProjectBrowserModel Model = Folders.MakeModel({});
	// Used in two ways below: as a location that is a file, and as a project name already taken by
	// a file.
	Folders.Temp.Write("AFile", "x");
	Folders.Temp.Write("Projects/Full/notes.txt", "x");
	std::filesystem::create_directories(Folders.Projects / "Empty");
	struct FCase
	{
		std::string Name;
		std::string Parent;
		std::string Problem;
	};
	// The cases go from the name to the location and then to the target folder. An empty Problem
	// means the form is accepted: an empty target folder may be used, and a location may be
	// several levels short of existing.
	const std::vector<FCase> Cases = {
	    {" Lead", "~/Projects", "The game name ' Lead' cannot start or end with a space or a dot"},
	    {"CON", "~/Projects", "The game name 'CON' is reserved by Windows"},
	    {"Game", "  ", "Choose a folder for the project."},
	    {"Game", "~/AFile", "The location is a file, not a folder."},
	    {"Full", "~/Projects", "A folder named 'Full' already exists there and is not empty."},
	    {"AFile", "~", "A folder named 'AFile' already exists there and is not empty."},
	    {"Empty", "~/Projects", ""},
	    {"Game", "~/Not/Yet/Made", ""},
	};
	for (const FCase& Case : Cases)
	{
		// Both fields are set in every round because one model serves all cases; otherwise a value
		// would carry over from the case before.
		Model.SetNewName(Case.Name);
		Model.SetParentFolder(Case.Parent);
		EXPECT_EQ(Model.ValidateNewProject(), Case.Problem) << Case.Name << " in " << Case.Parent;
	}
	Model.SetNewName("");
	EXPECT_EQ(Model.GetNewProjectFolder(), "");
	// The folder is put together even for a name that validation refuses, whereas an empty name
	// gives an empty string.
	Model.SetNewName("CON");
	Model.SetParentFolder("~");
	EXPECT_EQ(Model.GetNewProjectFolder(), Folders.Temp.Get().string() + "/CON");

	// An index equal to the size is one past the last template, so the selection must stay at 0.
	Model.SetTemplateIndex(Model.Templates.size());
	EXPECT_EQ(Model.TemplateIndex, 0u);
	Model.SetNewName("MyProject");
	Model.SetParentFolder("~/Projects");
	// Creating takes the name MyProject, so the form moves on to "MyProject 2". The location keeps
	// the "~" as typed, although the created directory is a full path.
	const TResult<FProject> Made = Model.CreateNewProject();
	ASSERT_TRUE(Made) << Made.Error;
	EXPECT_EQ(Made.Value.Directory, Folders.Projects / "MyProject");
	EXPECT_EQ(Model.NewName, "MyProject 2");
	EXPECT_EQ(Model.ParentFolder, "~/Projects");

	Model.SetNewName("Full");
	// Creating applies the same checks as ValidateNewProject and returns the same text.
	EXPECT_EQ(Model.CreateNewProject().Error, "A folder named 'Full' already exists there and is not empty.");
	EXPECT_EQ(FProjectBrowserModel({}, {}, {}, "", "").ValidateNewProject(), "There is no template to start from.");
}
