#include "KorvoEditorUi/Project/ProjectBrowserApp.h"

#include "KorvoGame/InstalledGame.h"
#include "KorvoPlatform/Window.h"
#include "KorvoTest/LogCapture.h"
#include "KorvoTest/TempFolder.h"
#include "KorvoTest/TestWindow.h"
#include "KorvoTest/WaitForEvent.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

namespace
{
constexpr const char* FakeRecordVariable = "KORVO_FAKE_EDITOR_RECORD";
constexpr const char* FakeExitVariable = "KORVO_FAKE_EDITOR_EXIT";

// Started as a fake editor, this test program writes its arguments one a line and then either
// ends at once with the given code or stays, as a starting editor would, until the test program
// that started it ends: however late a loaded machine lets the test look, it is still running.
const bool bFakeEditorChecked = []
{
	const char* Record = std::getenv(FakeRecordVariable);
	if (!Record)
	{
		return false;
	}
	std::string Arguments;
	{
		std::ifstream Cmdline("/proc/self/cmdline", std::ios::binary);
		Arguments.assign(std::istreambuf_iterator<char>(Cmdline), std::istreambuf_iterator<char>());
	}
	// The kernel ends each argument with a null byte, so each one, the last included, ends up on a
	// line of its own.
	std::replace(Arguments.begin(), Arguments.end(), '\0', '\n');
	{
		std::ofstream(std::string(Record) + ".part", std::ios::binary) << Arguments;
	}
	// The rename makes the record appear complete, as the waiting test reads it as soon as the
	// name exists.
	std::filesystem::rename(std::string(Record) + ".part", Record);
	const char* Exit = std::getenv(FakeExitVariable);
	if (Exit && std::string(Exit) != "stay")
	{
		std::_Exit(std::atoi(Exit));
	}
	// When the starter ends, the system gives this process another parent, so a changed parent id
	// means the test program is gone. The ten minutes are only an upper limit.
	const pid_t Starter = ::getppid();
	WaitForEvent([Starter] { return ::getppid() != Starter; }, std::chrono::minutes(10));
	std::_Exit(0);
}();

// Points the browser's user folders and the fake editor's settings at a test folder.
class FBrowserEnvironment
{
public:
	FBrowserEnvironment(const FTempFolder& Temp, const std::string& FakeExit)
	{
		Save("HOME", Temp.Get().string());
		Save("XDG_CONFIG_HOME", (Temp.Get() / "config").string());
		Save(FakeRecordVariable, (Temp.Get() / "editor-arguments.txt").string());
		Save(FakeExitVariable, FakeExit);
	}
	// A variable that was unset before is removed again rather than set to an empty text, which is
	// why the saved values are optional.
	~FBrowserEnvironment()
	{
		for (const auto& [Name, Value] : Saved)
		{
			if (Value)
			{
				::setenv(Name.c_str(), Value->c_str(), 1);
			}
			else
			{
				::unsetenv(Name.c_str());
			}
		}
	}
	// A copy would restore the variables a second time, possibly while the other guard is still in
	// use.
	FBrowserEnvironment(const FBrowserEnvironment&) = delete;
	FBrowserEnvironment& operator=(const FBrowserEnvironment&) = delete;

private:
	void Save(const std::string& Name, const std::string& Value)
	{
		const char* Old = std::getenv(Name.c_str());
		// The old value is copied before the variable is set, because the pointer from getenv may
		// not survive the change.
		Saved.emplace_back(Name, Old ? std::optional<std::string>(Old) : std::nullopt);
		::setenv(Name.c_str(), Value.c_str(), 1);
	}

	std::vector<std::pair<std::string, std::optional<std::string>>> Saved;
};

std::string WaitForFile(const std::filesystem::path& File)
{
	WaitForEvent([&File] { return std::filesystem::exists(File); });
	return FTempFolder::Read(File);
}

// Asks FinishLaunch until it answers true or the launch is over, ended by the editor.
bool FinishWithin(FProjectBrowserUi& Ui, FEditorLaunch& Launch, double Now)
{
	bool bFinished = false;
	// Now stays the same on every try, so a time inside the splash can only end the wait through
	// the editor's exit, which makes LaunchTime negative. A time past the splash ends it with
	// true.
	WaitForEvent([&] { return (bFinished = FinishLaunch(Ui, Launch, Now)) || Launch.LaunchTime < 0.0; });
	return bFinished;
}
} // namespace

TEST(ProjectBrowserLaunch, StartsTheEditorOnTheFolderAndEndsAfterTheSplash)
{
	ASSERT_FALSE(bFakeEditorChecked);
	FTempFolder Temp;
	const FBrowserEnvironment Environment(Temp, "stay");
	FProjectBrowserModel Model({}, Temp.Get(), {}, "0.1.0", "");
	FProjectBrowserUi Ui(Model, "", "0.1.0", false);
	FEditorLaunch Launch;

	// An empty program path and a path that does not exist give different messages, and neither
	// starts a launch.
	LaunchEditor(Ui, Launch, {}, "/p/Racer", {}, 10.0);
	EXPECT_EQ(Ui.ActionError, "Cannot find the editor program to start.");
	LaunchEditor(Ui, Launch, "/no/such/editor", "/p/Racer", {}, 10.0);
	EXPECT_EQ(Ui.ActionError, "Cannot start /no/such/editor: No such file or directory");
	EXPECT_LT(Launch.LaunchTime, 0.0) << "no splash after a failed start";

	Ui.ActionError.clear();
	// The folder name starts with a dash to show that it still reaches the editor as the value
	// after --project, not as an option.
	LaunchEditor(Ui, Launch, GetExecutablePath(), "/p/-Racer", {}, 10.0);
	EXPECT_EQ(Ui.ActionError, "");
	EXPECT_EQ(Launch.ProjectName, "-Racer");
	EXPECT_EQ(WaitForFile(Temp.Get() / "editor-arguments.txt"),
	          GetExecutablePath().string() + "\n--project\n/p/-Racer\n");
	// The launch began at 10.0, so 11.5 is exactly 1.5 s later and still too early, while 11.6 is
	// enough.
	EXPECT_FALSE(FinishLaunch(Ui, Launch, 11.5)) << "the splash shows for a little over 1.5 s";
	EXPECT_TRUE(FinishLaunch(Ui, Launch, 11.6));
	EXPECT_EQ(Ui.ActionError, "");
}

TEST(ProjectBrowserLaunch, TheEditorIsStartedWithTheRunOptionsTheBrowserWasGiven)
{
	FTempFolder Temp;
	const FBrowserEnvironment Environment(Temp, "stay");
	FProjectBrowserModel Model({}, Temp.Get(), {}, "0.1.0", "");
	FProjectBrowserUi Ui(Model, "", "0.1.0", false);
	FEditorLaunch Launch;
	// The options follow the project folder in the order given, each as an argument of its own.
	LaunchEditor(Ui, Launch, GetExecutablePath(), "/p/Racer",
	             {"--no-audio", "--api-port", "0", "--environment", "builtin:sky"}, 10.0);
	EXPECT_EQ(Ui.ActionError, "");
	EXPECT_EQ(WaitForFile(Temp.Get() / "editor-arguments.txt"),
	          GetExecutablePath().string() +
	              "\n--project\n/p/Racer\n--no-audio\n--api-port\n0\n--environment\nbuiltin:sky\n");
	EXPECT_TRUE(FinishWithin(Ui, Launch, 12.0));
}

TEST(ProjectBrowserLaunch, AnEditorThatStopsDuringTheSplashBringsTheBrowserBackWithItsExitCode)
{
	FTempFolder Temp;
	const FBrowserEnvironment Environment(Temp, "3");
	FProjectBrowserModel Model({}, Temp.Get(), {}, "0.1.0", "");
	FProjectBrowserUi Ui(Model, "", "0.1.0", false);
	FEditorLaunch Launch;
	LaunchEditor(Ui, Launch, GetExecutablePath(), "/p/Racer", {}, 10.0);
	ASSERT_GE(Launch.LaunchTime, 0.0);
	// At 10.5 only half a second of the splash has passed, so the launch can end here only because
	// the editor stopped.
	EXPECT_FALSE(FinishWithin(Ui, Launch, 10.5));
	EXPECT_LT(Launch.LaunchTime, 0.0) << "the browser is back to choosing";
	EXPECT_EQ(Ui.ActionError, "The editor stopped as it started (exit code 3). Try opening the project again.");
}

TEST(ProjectBrowserLaunch, WithoutADisplayTheBrowserLogsTheFailedStepAndEndsWithOne)
{
	// The value is copied since the pointer must not be used after the variable is removed.
	const char* Display = std::getenv("DISPLAY");
	const std::string SavedDisplay = Display ? Display : "";
	::unsetenv("DISPLAY");
	FLogCapture Log;
	const int Result = RunProjectBrowser({}, false);
	// DISPLAY is put back before the checks, so a failed one cannot leave later window tests
	// without a display.
	if (Display)
	{
		::setenv("DISPLAY", SavedDisplay.c_str(), 1);
	}
	EXPECT_EQ(Result, 1);
	std::vector<FCapturedLine> Lines;
	for (FCapturedLine& Line : Log.Take())
	{
		// Other categories may log as well while the window fails to open; only the browser's own
		// lines are counted.
		if (Line.Category == "Editor")
		{
			Lines.push_back(std::move(Line));
		}
	}
	// This must stop the test on failure, since the lines below index into the list.
	ASSERT_EQ(Lines.size(), 2u);
	EXPECT_EQ(Lines[0].Message, "KORVO Project Browser 0.1.0");
	EXPECT_EQ(Lines[0].Verbosity, ELogVerbosity::Info);
	EXPECT_EQ(Lines.back().Message, "Failed to create window");
	EXPECT_EQ(Lines.back().Verbosity, ELogVerbosity::Error);
}

TEST(ProjectBrowserWindow, RunsInARealWindowCreatesAProjectAndStartsTheEditorOnIt)
{
	FTempFolder Temp;
	const FBrowserEnvironment Environment(Temp, "stay");
	FWindowDesc Desc;
	Desc.Title = "KORVO - Projects";
	Desc.Width = 1100;
	Desc.Height = 680;
	std::unique_ptr<FProjectBrowserApp> App = FProjectBrowserApp::Create(CreateTestWindow(Desc), {}, true);
	ASSERT_NE(App, nullptr) << "the test display and software Vulkan are there";
	// By default the browser starts its own program as the editor, which here is the test program
	// and so becomes the fake editor.
	EXPECT_EQ(App->EditorProgram, GetExecutablePath());
	// The settings path comes from XDG_CONFIG_HOME and the projects folder from HOME, both pointed
	// at the temporary folder by the guard.
	EXPECT_EQ(App->GetModel().RecentProjectsFile, Temp.Get() / "config" / "korvo" / "RecentProjects.json");
	EXPECT_EQ(App->GetModel().ParentFolder, (Temp.Get() / "KorvoProjects").string());
	for (int Frame = 0; Frame < 5; ++Frame)
	{
		ASSERT_TRUE(App->RunFrame());
	}

	// What "Create project" does, then frames until the splash is over.
	FProjectBrowserUi& Ui = App->GetUi();
	const TResult<FProject> Made = App->GetModel().CreateNewProject();
	ASSERT_TRUE(Made) << Made.Error;
	Ui.ChosenFolder = NormalizeProjectFolder(Made.Value.Directory);
	Ui.bHasChoice = true;
	const auto Start = std::chrono::steady_clock::now();
	// RunFrame answers false once the browser is done; the 20 seconds only keep a stuck launch
	// from hanging the test.
	while (App->RunFrame() && std::chrono::steady_clock::now() - Start < std::chrono::seconds(20))
	{
	}
	EXPECT_EQ(App->GetExitCode(), 0);
	EXPECT_EQ(App->GetLaunch().ProjectName, "MyProject");
	// The clock started before the launch, so a shorter time would mean that the splash was cut
	// off.
	EXPECT_GT(std::chrono::steady_clock::now() - Start, std::chrono::milliseconds(1500));
	EXPECT_EQ(WaitForFile(Temp.Get() / "editor-arguments.txt"),
	          GetExecutablePath().string() + "\n--project\n" + (Temp.Get() / "KorvoProjects" / "MyProject").string() +
	              "\n");
	EXPECT_TRUE(std::filesystem::exists(Temp.Get() / "config" / "korvo" / "RecentProjects.json"));
}

// A settings folder that is a link is refused as the editor refuses it: the browser keeps no
// recent list, and what it does writes nothing where the link leads.
TEST(ProjectBrowserWindow, ASettingsFolderThatIsALinkIsNeitherReadNorWritten)
{
	FTempFolder Temp;
	FTempFolder Outside;
	const FBrowserEnvironment Environment(Temp, "stay");
	std::filesystem::create_directories(Temp.Get() / "config");
	// Only the innermost settings folder is a link; the config folder above it is a real one.
	std::filesystem::create_directory_symlink(Outside.Get(), Temp.Get() / "config" / "korvo");
	FWindowDesc Desc;
	Desc.Title = "KORVO - Projects";
	std::unique_ptr<FProjectBrowserApp> App = FProjectBrowserApp::Create(CreateTestWindow(Desc), {}, true);
	ASSERT_NE(App, nullptr) << "the test display and software Vulkan are there";
	EXPECT_EQ(App->GetModel().RecentProjectsFile, std::filesystem::path()) << "no recent list at all";
	ASSERT_TRUE(App->RunFrame());
	// Creating a project is the step that could add to the recent list, so it is run before
	// looking for files behind the link.
	ASSERT_TRUE(App->GetModel().CreateNewProject());
	EXPECT_TRUE(std::filesystem::is_empty(Outside.Get())) << "nothing written through the link";
}
