#pragma once

// The project browser run mode of KorvoEditor: a small window of its own in which the user
// picks, opens or creates a project, after which it starts this same program with "--project"
// and the project's absolute folder, shows a short splash and ends. An editor that stops while
// the splash shows brings the browser back with its exit code. Main thread only.

#include "KorvoEditorUi/Project/ProcessStart.h"
#include "KorvoEditorUi/Project/ProjectBrowserModel.h"
#include "KorvoEditorUi/Project/ProjectBrowserUi.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class FWindow;
class FToolWindow;

inline constexpr double BrowserSplashSeconds = 1.5;

// The editor started from the browser, watched while the splash shows.
struct FEditorLaunch
{
	double LaunchTime = -1.0; // below 0: nothing started yet
	FChildProcess Editor;
	std::string ProjectName; // the folder's last name, for the splash
};

// Starts Program with "--project" and Folder, then EditorArguments; a failure goes to the
// window's ActionError.
void LaunchEditor(FProjectBrowserUi& Ui, FEditorLaunch& Launch, const std::filesystem::path& Program,
                  const std::string& Folder, const std::vector<std::string>& EditorArguments, double Now);

// After a launch: true when the browser should end (the editor kept running through the
// splash). An editor that ended before resets the launch and says why in ActionError.
bool FinishLaunch(FProjectBrowserUi& Ui, FEditorLaunch& Launch, double Now);

class FProjectBrowserApp
{
public:
	// Null after logging the step that failed. Planner works out what a template's scenes need,
	// Recovery makes a project whole before it is opened.
	static std::unique_ptr<FProjectBrowserApp> Create(std::unique_ptr<FWindow> Window,
	                                                  const std::filesystem::path& ContentDirectory, bool bNewProject,
	                                                  FTemplateContentPlanner Planner = {},
	                                                  FProjectRecovery Recovery = {});
	~FProjectBrowserApp();
	FProjectBrowserApp(const FProjectBrowserApp&) = delete;
	FProjectBrowserApp& operator=(const FProjectBrowserApp&) = delete;

	// One frame; false once the browser is done: the window closed, the editor started, or the
	// window could no longer be drawn (then GetExitCode is 1).
	bool RunFrame();
	int GetExitCode() const { return ExitCode; }

	FProjectBrowserModel& GetModel() { return *Model; }
	FProjectBrowserUi& GetUi() { return *Ui; }
	const FEditorLaunch& GetLaunch() const { return Launch; }
	// The program started for a chosen project: this program itself.
	std::filesystem::path EditorProgram;
	// What that editor is started with after its project: the run options this browser was
	// started with.
	std::vector<std::string> EditorArguments;

private:
	FProjectBrowserApp() = default;

	std::unique_ptr<FToolWindow> Tool;
	std::unique_ptr<FProjectBrowserModel> Model;
	std::unique_ptr<FProjectBrowserUi> Ui;
	FEditorLaunch Launch;
	std::string VersionText;
	int ExitCode = 0;
};

// The whole run mode: 0 when the window was closed or the editor started, 1 when the window
// could not start. ContentDirectory holds the example content the templates come from; the
// editor started for a project gets EditorArguments after it; Recovery runs on each project
// before it is opened.
int RunProjectBrowser(const std::filesystem::path& ContentDirectory, bool bNewProject,
                      FTemplateContentPlanner Planner = {}, std::vector<std::string> EditorArguments = {},
                      FProjectRecovery Recovery = {});
