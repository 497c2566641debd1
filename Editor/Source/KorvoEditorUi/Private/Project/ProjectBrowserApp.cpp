/*
 * Runs the project browser window and hands over to the editor. Each frame draws either the
 * browser or, once an editor has been started, a splash. A folder chosen in the browser goes to
 * LaunchEditor, which starts the editor as a child process; FinishLaunch then watches that child
 * from frame to frame. If the editor ends during the splash, the browser comes back with an error,
 * and if it outlasts the splash, the browser closes. FEditorLaunch carries this state, and a
 * negative LaunchTime means that nothing has been launched.
 */
#include "KorvoEditorUi/Project/ProjectBrowserApp.h"

#include "KorvoCore/Log.h"
#include "KorvoCore/Version.h"
#include "KorvoEditorUi/Shell/EditorPaths.h"
#include "KorvoEditorUi/Shell/EditorTheme.h"
#include "KorvoEditorUi/Shell/ToolWindow.h"
#include "KorvoGame/InstalledGame.h"
#include "KorvoGame/RecentProjects.h"
#include "KorvoGame/UserFolders.h"
#include "KorvoPlatform/Window.h"

#include <fmt/format.h>
#include <imgui.h>

#include <cmath>

namespace
{
constexpr const char* SplashStatus = "Starting the editor...";

// The start-up splash: title, version, the project's name, a moving bar and the status line.
void DrawLaunchSplash(const std::string& Version, const std::string& ProjectName, double Time)
{
	const ImGuiViewport* Viewport = ImGui::GetMainViewport();
	ImGui::SetNextWindowPos(Viewport->Pos);
	ImGui::SetNextWindowSize(Viewport->Size);
	const ImGuiWindowFlags Flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
	                               ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoNav;
	if (ImGui::Begin("##Splash", nullptr, Flags))
	{
		const ImVec2 Size = ImGui::GetWindowSize();
		ImGui::SetCursorPos(ImVec2(Size.x * 0.1f, Size.y * 0.35f));
		ImGui::SetWindowFontScale(2.2f);
		ImGui::TextColored(EditorAccentColor(), "KORVO");
		ImGui::SetWindowFontScale(1.0f);
		ImGui::SetCursorPosX(Size.x * 0.1f);
		ImGui::TextColored(FProjectBrowserUi::MutedColor, "Version %s", Version.c_str());
		if (!ProjectName.empty())
		{
			ImGui::SetCursorPosX(Size.x * 0.1f);
			ImGui::TextUnformatted(ProjectName.c_str());
		}
		ImGui::SetCursorPosX(Size.x * 0.1f);
		const ImVec2 BarStart = ImGui::GetCursorScreenPos();
		const float BarWidth = Size.x * 0.8f;
		// Phase runs from 0 to 1 every 1.2 seconds, and the lit part trails it, cut off at both
		// ends. At Time 1.8 it is 0.5, so the bar is lit from 25% to 55% of its width.
		const float Phase = static_cast<float>(std::fmod(Time, 1.2) / 1.2);
		ImDrawList* DrawList = ImGui::GetWindowDrawList();
		DrawList->AddRectFilled(BarStart, ImVec2(BarStart.x + BarWidth, BarStart.y + 4.0f), IM_COL32(40, 44, 54, 255));
		const float Left = BarStart.x + BarWidth * std::max(0.0f, Phase - 0.25f);
		const float Right = BarStart.x + BarWidth * std::min(1.0f, Phase + 0.05f);
		DrawList->AddRectFilled(ImVec2(Left, BarStart.y), ImVec2(Right, BarStart.y + 4.0f),
		                        ImGui::ColorConvertFloat4ToU32(EditorAccentColor()));
		// Drawing through the draw list doesn't move the layout cursor, so this reserves the bar's
		// space for the text below.
		ImGui::Dummy(ImVec2(BarWidth, 12.0f));
		ImGui::SetCursorPosX(Size.x * 0.1f);
		ImGui::TextColored(FProjectBrowserUi::MutedColor, "%s", SplashStatus);
	}
	// ImGui needs End after each Begin, even one that returned false.
	ImGui::End();
}

std::string DescribeEnd(const FChildExit& End)
{
	if (End.bSignalled)
	{
		return fmt::format("The editor stopped as it started (signal {}). Try opening the project again.", End.Code);
	}
	return fmt::format("The editor stopped as it started (exit code {}). Try opening the project again.", End.Code);
}
} // namespace

// Starts the editor on Folder. A failure puts its message in Ui.ActionError and leaves Launch
// untouched, so the browser simply stays on screen.
void LaunchEditor(FProjectBrowserUi& Ui, FEditorLaunch& Launch, const std::filesystem::path& Program,
                  const std::string& Folder, const std::vector<std::string>& EditorArguments, double Now)
{
	if (Program.empty())
	{
		Ui.ActionError = "Cannot find the editor program to start.";
		return;
	}
	std::vector<std::string> Arguments = {"--project", Folder};
	Arguments.insert(Arguments.end(), EditorArguments.begin(), EditorArguments.end());
	TResult<FChildProcess> Started = StartChildProcess(Program, Arguments);
	if (!Started)
	{
		Ui.ActionError = Started.Error;
		return;
	}
	Launch.Editor = Started.Value;
	Launch.ProjectName = std::filesystem::path(Folder).filename().string();
	// This is what marks the launch as under way, so it is set only after the child has started;
	// Now must not be negative.
	Launch.LaunchTime = Now;
}

// Returns true when the browser has done its work and may close. It does nothing while no launch
// is under way.
bool FinishLaunch(FProjectBrowserUi& Ui, FEditorLaunch& Launch, double Now)
{
	if (Launch.LaunchTime < 0.0)
	{
		return false;
	}
	// The exit is looked at before the time, so an editor that died just as the splash ran out is
	// still reported. The poll has then already collected the child, and no release is needed.
	if (const std::optional<FChildExit> End = PollChildExit(Launch.Editor))
	{
		Ui.ActionError = DescribeEnd(*End);
		Launch = FEditorLaunch();
		return false;
	}
	if (Now - Launch.LaunchTime > BrowserSplashSeconds)
	{
		ReleaseChildProcess(Launch.Editor);
		return true;
	}
	return false;
}

// Returns null if the tool window cannot be made. The window comes first, then the model, then the
// interface, which is built on the model.
std::unique_ptr<FProjectBrowserApp> FProjectBrowserApp::Create(std::unique_ptr<FWindow> Window,
                                                               const std::filesystem::path& ContentDirectory,
                                                               bool bNewProject, FTemplateContentPlanner Planner,
                                                               FProjectRecovery Recovery)
{
	std::unique_ptr<FProjectBrowserApp> App(new FProjectBrowserApp());
	App->VersionText = FKorvoVersion::Current().ToString();
	App->Tool = FToolWindow::Create(std::move(Window));
	if (App->Tool == nullptr)
	{
		return nullptr;
	}
	// Empty when refused: then no recent list is read or written.
	const std::filesystem::path Settings = OpenUserSettingsDirectory(GetUserSettingsDirectory());
	const std::string Home = GetUserHomeDirectory();
	App->Model = std::make_unique<FProjectBrowserModel>(
	    Settings.empty() ? std::filesystem::path() : Settings / RecentProjectsFileName, GetDefaultProjectsDirectory(),
	    MakeProjectTemplates(ContentDirectory), App->VersionText, Home);
	App->Model->PlanTemplateContent = std::move(Planner);
	App->Model->RecoverProject = std::move(Recovery);
	App->Ui = std::make_unique<FProjectBrowserUi>(*App->Model, Home, App->VersionText, bNewProject);
	App->EditorProgram = GetExecutablePath();
	return App;
}

FProjectBrowserApp::~FProjectBrowserApp()
{
	// Takes things down in the reverse of the order in which Create made them, the interface
	// before the model it was given.
	Ui.reset();
	Model.reset();
	Tool.reset();
}

bool FProjectBrowserApp::RunFrame()
{
	if (Tool->ShouldClose())
	{
		return false;
	}
	// Read once before drawing, so that the drawing and the step after it agree. A launch begun in
	// this frame shows its splash in the next one, and FinishLaunch runs only after a splash
	// frame.
	const bool bLaunched = Launch.LaunchTime >= 0.0;
	const double Now = FWindow::GetTimeSeconds();
	const bool bDrawn = Tool->RunFrame(
	    [&]
	    {
		    if (bLaunched)
		    {
			    DrawLaunchSplash(VersionText, Launch.ProjectName, Now);
		    }
		    else
		    {
			    Ui->Draw();
		    }
	    });
	if (!bDrawn)
	{
		// A failed frame ends the loop with exit code 1, whereas closing the window leaves
		// ExitCode alone.
		ExitCode = 1;
		return false;
	}
	if (!bLaunched)
	{
		if (std::string Folder; Ui->TakeChoice(Folder))
		{
			// The clock is read again because drawing took time; the splash is timed from here,
			// not from the start of the frame.
			LaunchEditor(*Ui, Launch, EditorProgram, Folder, EditorArguments, FWindow::GetTimeSeconds());
		}
		return true;
	}
	return !FinishLaunch(*Ui, Launch, FWindow::GetTimeSeconds());
}

int RunProjectBrowser(const std::filesystem::path& ContentDirectory, bool bNewProject, FTemplateContentPlanner Planner,
                      std::vector<std::string> EditorArguments, FProjectRecovery Recovery)
{
	FLog::Write(ELogVerbosity::Info, "Editor", "KORVO Project Browser " + FKorvoVersion::Current().ToString());
	FWindowDesc Desc;
	Desc.Title = "KORVO - Projects";
	Desc.Width = 1100;
	Desc.Height = 680;
	std::unique_ptr<FProjectBrowserApp> App = FProjectBrowserApp::Create(
	    FWindow::Create(Desc), ContentDirectory, bNewProject, std::move(Planner), std::move(Recovery));
	if (App == nullptr)
	{
		return 1;
	}
	// Must be set before the first RunFrame, which passes these arguments on when a project is
	// chosen.
	App->EditorArguments = std::move(EditorArguments);
	while (App->RunFrame())
	{
	}
	return App->GetExitCode();
}
