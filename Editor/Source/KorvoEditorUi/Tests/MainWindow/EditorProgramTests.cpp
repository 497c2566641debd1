/*
 * Checks what the editor settles before its main window is in use: the titles, the window's place
 * on the monitor and, above all, the startup plan. PlanEditorStartup makes that plan from parsed
 * options, the installation's paths and a settings folder, and names the scenes, the save path and
 * the project's folders. Planning also acts on the disk, where it records the project as recent
 * and removes leftovers of a save, so the tests look at files as well as at the result. The last
 * test follows the whole way from arguments through plan, session and window to a rename in the
 * content browser.
 */
#include "KorvoEditorUi/MainWindow/EditorProgram.h"

#include "KorvoEditorUi/MainWindow/EditorOptions.h"
#include "KorvoEditorUi/MainWindow/EditorUi.h"
#include "KorvoEditorUi/Project/ProjectCreation.h"
#include "KorvoEditorUi/Project/ProjectFile.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Viewport/EditorCamera.h"
#include "KorvoTest/TempFolder.h"
#include "Support/ImguiFixture.h"

#include "KorvoGame/RecentProjects.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{
// A temporary installation beside a new project "Demo". The installation's Scenes folder starts
// empty, so a test that needs a scene file there writes it. Temp is declared first and so removed
// last.
struct FPlanFixture
{
	FTempFolder Temp;
	FInstallPaths Paths;
	std::filesystem::path Project;

	FPlanFixture()
	{
		Paths.ContentDirectory = Temp.Get() / "Install/Content";
		std::filesystem::create_directories(Paths.ContentDirectory / "Scenes");
		FNewProjectOptions Options;
		Options.ParentDirectory = Temp.Get();
		Options.Name = "Demo";
		Project = CreateProject(Options).Value.Directory;
	}

	// Only a path: the fixture does not create the folder, so a file found in it was put there by
	// the plan.
	std::filesystem::path Settings() const { return Temp.Get() / "Settings"; }
};

// The process works in Folder while the object lives, as the editor started from there does.
struct FWorkingFolderScope
{
	// The working folder belongs to the whole process, not to a thread. Saved is set in the
	// initializer list, before the body changes the folder it has to remember.
	explicit FWorkingFolderScope(const std::filesystem::path& Folder) : Saved(std::filesystem::current_path())
	{
		std::filesystem::current_path(Folder);
	}
	~FWorkingFolderScope() { std::filesystem::current_path(Saved); }
	// Not copyable, since a copy's destructor would switch the folder back while the first object
	// is still in use.
	FWorkingFolderScope(const FWorkingFolderScope&) = delete;
	FWorkingFolderScope& operator=(const FWorkingFolderScope&) = delete;

	std::filesystem::path Saved;
};
} // namespace

TEST(EditorProgramTest, TitlesShowThePlayAndUnsavedStates)
{
	EXPECT_EQ(MakeEditorBaseTitle(""), "KORVO Editor");
	EXPECT_EQ(MakeEditorBaseTitle("Demo"), "KORVO Editor - Demo");
	// The flags are playing, unsaved and native menu, in that order. Playing wins over unsaved:
	// with both set, the title shows "(playing)" and no star.
	EXPECT_EQ(MakeEditorWindowTitle("KORVO Editor - Demo", false, false, false), "KORVO Editor - Demo");
	EXPECT_EQ(MakeEditorWindowTitle("KORVO Editor - Demo", false, true, false), "KORVO Editor - Demo *");
	EXPECT_EQ(MakeEditorWindowTitle("KORVO Editor - Demo", true, true, false), "KORVO Editor - Demo (playing)");
	EXPECT_EQ(MakeEditorWindowTitle("KORVO Editor", false, true, true), "KORVO Editor")
	    << "a native menu shows the unsaved state itself";
}

TEST(EditorProgramTest, TheWindowOpensInsideTheMonitorsWorkArea)
{
	struct FCase
	{
		const char* Name;
		FIntRect WorkArea;
		FIntRect Expected;
	};
	// Frames of 30 units on top and 1 on the other sides.
	const FIntRect Frame{1, 30, 1, 1};
	// The expected rectangle is the inside of the window, without its frame. In the first case the
	// framed window is 1602 x 931, so it starts at (1920 - 1602) / 2 = 159 and at 54, half of 109
	// rounded down; adding the left and top borders gives 160 and 84. In the third, 1366 - 2 =
	// 1364 and 740 - 31 = 709 remain, placed at 1920 + 1 and 28 + 30.
	const FCase Cases[] = {
	    {"a large screen keeps 1600x900, centred", {0, 0, 1920, 1040}, {160, 84, 1600, 900}},
	    {"a 1280x720 screen shrinks it, title bar included", {0, 0, 1280, 690}, {1, 30, 1278, 659}},
	    {"a work area not at the origin, under a top bar", {1920, 28, 1366, 740}, {1921, 58, 1364, 709}},
	};
	for (const FCase& Case : Cases)
	{
		const FIntRect Fitted = FitEditorWindowToWorkArea(Case.WorkArea, Frame);
		EXPECT_EQ(Fitted.X, Case.Expected.X) << Case.Name;
		EXPECT_EQ(Fitted.Y, Case.Expected.Y) << Case.Name;
		EXPECT_EQ(Fitted.Width, Case.Expected.Width) << Case.Name;
		EXPECT_EQ(Fitted.Height, Case.Expected.Height) << Case.Name;
	}
}

TEST(EditorProgramTest, ScenesAndTheSavePathFollowTheCommandLine)
{
	FPlanFixture Fixture;
	const std::filesystem::path Content = Fixture.Project / "Content";
	const std::string Install = Fixture.Paths.ContentDirectory.string();
	struct FCase
	{
		const char* Name;
		FEditorOptions Options;
		std::vector<std::string> Scenes;
		std::string SavePath;
	};
	// The cases build on one another: scenes named on the command line take the place of the
	// project's default scene. Exactly one named scene is also the save path, while two leave it
	// empty, since one file could not hold both.
	FEditorOptions WithProject;
	WithProject.ProjectPath = Fixture.Project.string();
	FEditorOptions ProjectAndOneScene = WithProject;
	ProjectAndOneScene.ScenePaths = {"/tmp/one.kmap"};
	FEditorOptions ProjectAndTwoScenes = WithProject;
	ProjectAndTwoScenes.ScenePaths = {"/tmp/one.kmap", "/tmp/two.kmap"};
	FEditorOptions OneScene;
	// A relative path has to come back as it was written, not made absolute.
	OneScene.ScenePaths = {"rel/one.kmap"};
	FEditorOptions Smoke;
	Smoke.bSmokeTest = true;
	const std::vector<FCase> Cases = {
	    {"the project's default scene",
	     WithProject,
	     {(Content / "Scenes/Main.kmap").string()},
	     (Content / "Scenes/Main.kmap").string()},
	    {"one scene with a project", ProjectAndOneScene, {"/tmp/one.kmap"}, "/tmp/one.kmap"},
	    {"two scenes save nowhere", ProjectAndTwoScenes, {"/tmp/one.kmap", "/tmp/two.kmap"}, ""},
	    {"one scene as written", OneScene, {"rel/one.kmap"}, "rel/one.kmap"},
	    {"the demo scenes are never saved over",
	     Smoke,
	     {Install + "/Scenes/DemoGrid.kmap", Install + "/Scenes/Showcase.kmap"},
	     ""},
	};
	for (const FCase& Case : Cases)
	{
		// The scenes under /tmp are not written by this test: the plan names scenes, and loading
		// them comes later through the session.
		const TResult<FEditorStartupPlan> Plan = PlanEditorStartup(Case.Options, Fixture.Paths, Fixture.Settings());
		ASSERT_TRUE(Plan) << Case.Name << ": " << Plan.Error;
		EXPECT_EQ(Plan.Value.Scenes, Case.Scenes) << Case.Name;
		EXPECT_EQ(Plan.Value.SavePath.string(), Case.SavePath) << Case.Name;
	}

	// Without a project or scenes the installation's own editor scene opens, still unsaved to.
	Fixture.Temp.Write("Install/Content/Scenes/Editor.kmap", "{}");
	const TResult<FEditorStartupPlan> Plain = PlanEditorStartup(FEditorOptions(), Fixture.Paths, Fixture.Settings());
	ASSERT_TRUE(Plain);
	EXPECT_EQ(Plain.Value.Scenes, (std::vector<std::string>{Install + "/Scenes/Editor.kmap"}));
	EXPECT_TRUE(Plain.Value.SavePath.empty());
}

TEST(EditorProgramTest, AProjectSetsFoldersNameAndRecentList)
{
	FPlanFixture Fixture;
	FEditorOptions Options;
	Options.ProjectPath = Fixture.Project.string();
	const TResult<FEditorStartupPlan> Plan = PlanEditorStartup(Options, Fixture.Paths, Fixture.Settings());
	ASSERT_TRUE(Plan) << Plan.Error;
	EXPECT_EQ(Plan.Value.ProjectName, "Demo");
	EXPECT_EQ(Plan.Value.ContentFolder, Fixture.Project / "Content");
	EXPECT_EQ(Plan.Value.ScriptsFolder, Fixture.Project / "Content/Scripts");
	// The folder is held in the form NormalizeProjectFolder gives, so the expected value goes
	// through the same function.
	EXPECT_EQ(Plan.Value.ProjectFolder, NormalizeProjectFolder(Fixture.Project));
	// Nothing else in this test records the project, so the entry read here comes from making the
	// plan.
	const TResult<FRecentProjects> Recent = FRecentProjects::Load(Fixture.Settings() / "RecentProjects.json");
	ASSERT_TRUE(Recent);
	ASSERT_EQ(Recent.Value.Projects.size(), 1u);
	EXPECT_EQ(Recent.Value.Projects.front().Name, "Demo");

	// A second fixture with a settings folder of its own: in the first one, the list written above
	// would already exist and the check for its absence could not hold.
	FPlanFixture Smoke;
	Options.ProjectPath = Smoke.Project.string();
	Options.bSmokeTest = true;
	ASSERT_TRUE(PlanEditorStartup(Options, Smoke.Paths, Smoke.Settings()));
	EXPECT_FALSE(std::filesystem::exists(Smoke.Settings() / "RecentProjects.json"))
	    << "the smoke test leaves the recent projects alone";
}

TEST(EditorProgramTest, OpeningAProjectRemovesWhatAnInterruptedSaveLeft)
{
	FPlanFixture Fixture;
	// The two names differ in more than their ending: the leftover starts with a dot and carries
	// 16 hexadecimal digits before ".tmp", while the user's file has neither.
	const std::filesystem::path Leftover = Fixture.Project / "Content/Scenes/.Main.kmap.0123456789abcdef.tmp";
	const std::filesystem::path Mine = Fixture.Project / "Content/Scenes/Main.kmap.tmp";
	std::filesystem::create_directories(Leftover.parent_path());
	// Each stream is a temporary that closes at the end of its statement, so both files are
	// complete on disk before the plan is made.
	std::ofstream(Leftover) << "half a scene";
	std::ofstream(Mine) << "the user's own";
	FEditorOptions Options;
	Options.ProjectPath = Fixture.Project.string();
	ASSERT_TRUE(PlanEditorStartup(Options, Fixture.Paths, Fixture.Settings()));
	EXPECT_FALSE(std::filesystem::exists(Leftover));
	EXPECT_TRUE(std::filesystem::exists(Mine)) << "a file of the user's that merely ends in .tmp stays";
}

TEST(EditorProgramTest, ProjectsThatCannotOpenAreRefused)
{
	FPlanFixture Fixture;
	FEditorOptions Options;
	Options.ProjectPath = (Fixture.Temp.Get() / "Missing").string();
	const TResult<FEditorStartupPlan> Missing = PlanEditorStartup(Options, Fixture.Paths, Fixture.Settings());
	ASSERT_FALSE(Missing);
	// Only the start of the message is compared; the reason after it is left open.
	EXPECT_TRUE(Missing.Error.starts_with("Cannot open the project: ")) << Missing.Error;

	// The project file is readable and Content exists, so the missing default scene is the one
	// thing that stops the plan. Naming a scene below opens the same project without changing the
	// file.
	Fixture.Temp.Write("Bare/Project.vandproj", "{\"format\": \"korvo-project\", \"version\": 1, \"name\": \"Bare\"}");
	std::filesystem::create_directories(Fixture.Temp.Get() / "Bare/Content");
	Options.ProjectPath = (Fixture.Temp.Get() / "Bare").string();
	const TResult<FEditorStartupPlan> Bare = PlanEditorStartup(Options, Fixture.Paths, Fixture.Settings());
	ASSERT_FALSE(Bare);
	EXPECT_EQ(Bare.Error, "The project 'Bare' has no default scene (set \"defaultScene\" in Project.vandproj)");
	Options.ScenePaths = {"/tmp/one.kmap"};
	EXPECT_TRUE(PlanEditorStartup(Options, Fixture.Paths, Fixture.Settings())) << "a --scene opens it";
}

// However the command line spells the project folder, the editor holds it, and its Content
// folder, in one form: a rename of the folder of the default scene, which the project file's
// "include" names too, then keeps the project file in step, as with the absolute path.
TEST(EditorProgramTest, EverySpellingOfTheProjectFolderRenamesLikeTheAbsolutePath)
{
	// The spellings cover a plain relative path, extra dots and slashes, a symbolic link and the
	// project file itself. The empty one stands for the absolute path, which is put in when the
	// arguments are built.
	for (const std::string& Spelling :
	     {std::string("MyGame"), std::string("./MyGame/"), std::string("MyGame/../MyGame"), std::string("Linked"),
	      std::string("Linked/Project.vandproj"), std::string()})
	{
		SCOPED_TRACE("--project '" + Spelling + "'");
		// A new folder for each spelling, because the rename at the end changes the project on
		// disk.
		FTempFolder Temp;
		FInstallPaths Paths;
		Paths.ContentDirectory = Temp.Get() / "Install/Content";
		std::filesystem::create_directories(Paths.ContentDirectory / "Scenes");
		FNewProjectOptions Made;
		Made.ParentDirectory = Temp.Get();
		Made.Name = "MyGame";
		TResult<FProject> Created = CreateProject(Made);
		ASSERT_TRUE(Created) << Created.Error;
		// With "Scenes" in the include list as well as in the default scene's path, the rename has
		// two entries in the project file to update.
		Created.Value.Include = {"Scenes"};
		ASSERT_TRUE(SaveProject(Created.Value));
		// Resolves every symbolic link, including one in the temporary folder's own path, so the
		// comparisons below hold against a single form. The folder must already exist for
		// canonical to succeed.
		const std::filesystem::path Project = std::filesystem::canonical(Created.Value.Directory);
		// A relative link target is resolved from the folder the link stands in, so this reaches
		// MyGame beside it whatever the working folder is.
		std::filesystem::create_directory_symlink("MyGame", Temp.Get() / "Linked");

		// Needed for the relative spellings to be found. It is declared after Temp and so
		// destroyed first, which takes the process out of the folder before it is removed.
		const FWorkingFolderScope Working(Temp.Get());
		const std::vector<std::string> Arguments = {"--project", Spelling.empty() ? Project.string() : Spelling};
		const TResult<FEditorOptions> Options = ParseEditorOptions(Arguments);
		ASSERT_TRUE(Options);
		const TResult<FEditorStartupPlan> Plan = PlanEditorStartup(Options.Value, Paths, {});
		ASSERT_TRUE(Plan) << Plan.Error;
		EXPECT_EQ(Plan.Value.ContentFolder, Project / "Content");
		EXPECT_EQ(Plan.Value.ProjectFolder, Project.string());

		// The editor's own start: the session over the plan, the window over the session.
		FEditorSession Session;
		Session.SetScriptsDirectory(Plan.Value.ScriptsFolder);
		Session.SetContentDirectory(Plan.Value.ContentFolder);
		ASSERT_TRUE(Session.LoadScene(Plan.Value.Scenes.at(0)));
		Session.SetSavePath(Plan.Value.SavePath);
		FEditorCamera Camera;
		FRenderSettings Settings;
		FImguiFixture Ui;
		FEditorUi Window(Session, Camera, nullptr, Settings, Plan.Value.ContentFolder);
		Window.SetProjectContext(Plan.Value.ProjectName, Plan.Value.ProjectFolder, {});
		// The content browser keeps a bare pointer. Session is declared before Window and so
		// outlives it.
		Window.ContentBrowser.Session = &Session;

		// Both names are relative to the Content folder. The rename has to recognise the project's
		// folder in the paths the session and the window were given, which is where a second
		// spelling of it would fail to match.
		const FStatus Renamed = Window.ContentBrowser.RunRename("Scenes", "Levels");
		EXPECT_TRUE(Renamed) << Renamed.Error;
		const TResult<FProject> After = LoadProject(Project);
		ASSERT_TRUE(After) << After.Error;
		// The project file stores scenes relative to Content, so "Scenes/Main.kmap" becomes
		// "Levels/Main.kmap", while the session's save path below is absolute.
		EXPECT_EQ(After.Value.DefaultScene, "Levels/Main.kmap");
		EXPECT_EQ(After.Value.Include, (std::vector<std::string>{"Levels"}));
		EXPECT_EQ(Session.SavePath, Project / "Content/Levels/Main.kmap") << "the open scene follows its folder";
		EXPECT_TRUE(Window.WriteRecoveryCopy()) << "the unsaved work of the scene is still kept";
	}
}
