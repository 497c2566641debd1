/*
 * Draws the export window and drives one export at a time through a background job. Configure
 * supplies the paths, Open picks a target, and Draw then does the work of each frame: it takes a
 * finished result, reruns the checks if something asked for them, and draws the sections. The
 * sections change state mostly by setting bNeedsCheck, so a change made in one frame is checked in
 * the next. StartExport hands the checked settings to the job. Closing takes two steps, because
 * the window may go only once the job has stopped.
 */
#include "KorvoEditorUi/Export/ExportWindow.h"

#include "KorvoEditorUi/Export/PlatformIconDrawing.h"
#include "KorvoEditorUi/Project/ProcessStart.h"
#include "KorvoEditorUi/Shell/EditorTheme.h"
#include "KorvoEditorUi/Shell/FieldLabels.h"
#include "KorvoEditorUi/Shell/ImguiCompat.h"
#include "KorvoEditorUi/Shell/ToolWindow.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <system_error>

namespace
{
// Where the values of the game's rows start, their labels standing before them.
constexpr float ValueColumnX = 110.0f;

// Label in the rows' label column, then the cursor at the value column for a field as wide as
// the rest of the row.
void BeginValueRow(std::string_view Label)
{
	const ImGuiStyle& Style = ImGui::GetStyle();
	// The label gets what is left of its column: with the value column at 110, the cursor at 8 and
	// a spacing of 8, that is 94 pixels.
	DrawFieldLabel(Label, ValueColumnX - ImGui::GetCursorPosX() - Style.ItemSpacing.x);
	ImGui::SameLine(ValueColumnX);
	ImGui::SetNextItemWidth(-FLT_MIN);
}

const ImVec4 GoodColor(0.45f, 0.85f, 0.50f, 1.0f);
const ImVec4 WarningColor(1.00f, 0.80f, 0.30f, 1.0f);
const ImVec4 ErrorColor(1.00f, 0.42f, 0.42f, 1.0f);
const ImVec4 NoteColor(0.62f, 0.66f, 0.74f, 1.0f);

// Text longer than N - 1 bytes is cut, so the buffer ends in a zero byte and can go straight to an
// ImGui text field.
template <std::size_t N> void CopyToBuffer(std::array<char, N>& Buffer, const std::string& Text)
{
	const std::size_t Length = std::min(Text.size(), N - 1);
	std::memcpy(Buffer.data(), Text.data(), Length);
	Buffer[Length] = '\0';
}

std::string Plural(std::size_t Count, const char* Word)
{
	return std::to_string(Count) + " " + Word + (Count == 1 ? "" : "s");
}
} // namespace

// Sizes below 1 MiB are shown in KB, even tiny ones: 1536 gives "1.5 KB", 0 gives "0.0 KB" and
// 1048576 gives "1.0 MB".
std::string FormatBytes(std::uint64_t Bytes)
{
	char Text[64];
	if (Bytes < 1048576u)
	{
		std::snprintf(Text, sizeof(Text), "%.1f KB", static_cast<double>(Bytes) / 1024.0);
	}
	else
	{
		std::snprintf(Text, sizeof(Text), "%.1f MB", static_cast<double>(Bytes) / 1048576.0);
	}
	return Text;
}

// Only the first warning is quoted, after the count of them all, which keeps the message short in
// the footer.
std::string FormatExportResult(const FExportReport& Report, const std::string& OutputFolder)
{
	std::string Message = "Exported " + std::to_string(Report.FilesCopied) + " files (" +
	                      FormatBytes(Report.BytesCopied) + ") to " + OutputFolder;
	if (!Report.Warnings.empty())
	{
		Message += "\n" + std::to_string(Report.Warnings.size()) + " warning(s): " + Report.Warnings.front();
	}
	return Message;
}

// Call this before Open: Open derives the default output folder from the project directory stored
// here.
void FExportWindow::Configure(std::string InProjectName, std::filesystem::path InProjectDirectory,
                              std::filesystem::path InContentDirectory, std::filesystem::path InRuntimeProgram,
                              std::filesystem::path InRuntimesDirectory)
{
	ProjectName = std::move(InProjectName);
	ProjectDirectory = std::move(InProjectDirectory);
	ContentDirectory = std::move(InContentDirectory);
	RuntimeProgram = std::move(InRuntimeProgram);
	RuntimesDirectory = std::move(InRuntimesDirectory);
	CopyToBuffer(GameName, ProjectName);
}

// Drops the last result but runs no checks itself; SelectTarget marks them as due and the next
// Draw runs them.
void FExportWindow::Open(EExportTarget InTarget)
{
	bHasResult = false;
	SelectTarget(InTarget);
}

void FExportWindow::SelectTarget(EExportTarget InTarget)
{
	Target = InTarget;
	// A path the user typed survives a change of target; otherwise the folder follows the target.
	if (!bOutputEdited)
	{
		CopyToBuffer(OutputFolder, GetDefaultOutput().string());
	}
	bNeedsCheck = true;
}

// Without a project the path is empty, which leaves the output field blank and so blocks the
// export. For macOS it is the project directory followed by Export/macOS.
std::filesystem::path FExportWindow::GetDefaultOutput() const
{
	if (ProjectDirectory.empty())
	{
		return {};
	}
	return ProjectDirectory / "Export" / GetExportTargetInfo(Target).FolderName;
}

FGameManifest FExportWindow::MakeManifest() const
{
	FGameManifest Manifest = MakeGameManifest(Project);
	// The name typed in the window wins over the one in the project, for the checks and for the
	// export alike.
	Manifest.Name = GameName.data();
	return Manifest;
}

// Reloads the project from disk and rebuilds all that the window shows about it. Everything is
// cleared first, so a failed load leaves nothing of an earlier project behind.
void FExportWindow::RunChecks()
{
	bNeedsCheck = false;
	bChecked = true;
	LoadError.clear();
	DefaultScene.clear();
	StartScreens.clear();
	Project = FProject();
	CheckedProjectText.clear();
	if (ProjectDirectory.empty())
	{
		LoadError = "Open a project to export its game.";
	}
	else if (TResult<FProject> Loaded = LoadProject(ProjectDirectory))
	{
		DefaultScene = Loaded.Value.DefaultScene;
		StartScreens = Loaded.Value.StartScreens;
		Project = std::move(Loaded.Value);
		// The project as text is what StartExport later compares with a fresh load to see whether
		// the file changed.
		CheckedProjectText = WriteProject(Project);
	}
	else
	{
		LoadError = Loaded.Error;
	}
	// This must come before the input is filled, which takes a copy of the status. An empty
	// override means that no program was chosen.
	TargetStatus = GetExportTargetStatus(Target, RuntimeProgram, RuntimesDirectory, RuntimeOverride.data());

	FExportCheckInput Input;
	Input.ContentDirectory = ContentDirectory;
	Input.Manifest = MakeManifest();
	Input.Target = Target;
	Input.TargetStatus = TargetStatus;
	Checks = CheckGameForExport(Input);
	// Added after CheckGameForExport, whose result replaces the whole list. As an error it also
	// makes CanExport refuse.
	if (!LoadError.empty())
	{
		Checks.Issues.insert(Checks.Issues.begin(), FExportIssue{EExportSeverity::Error, "Project", LoadError, "", ""});
	}
}

// Needs a completed check without errors, an output path, no running job and no close under way.
// Warnings do not block an export.
bool FExportWindow::CanExport() const
{
	return !Job.IsRunning() && bChecked && Checks.CountOf(EExportSeverity::Error) == 0 && OutputFolder[0] != '\0' &&
	       !bClosing;
}

bool FExportWindow::OffersRunTheGame() const
{
	// Only the export just made, and only when it is this computer's own game.
	return bHasResult && bResultOk && ResultTarget == GetHostExportTarget() && Target == ResultTarget;
}

void FExportWindow::StartExport()
{
	// The project may have changed since the last check: an export never runs on stale checks.
	const TResult<FProject> Current = ProjectDirectory.empty() ? TResult<FProject>() : LoadProject(ProjectDirectory);
	const std::string CurrentText = Current ? WriteProject(Current.Value) : std::string();
	// A project that no longer loads goes through RunChecks too, so its load error turns up in the
	// list of issues.
	if (CurrentText != CheckedProjectText || !Current)
	{
		RunChecks();
		if (Checks.CountOf(EExportSeverity::Error) != 0)
		{
			bHasResult = true;
			bResultOk = false;
			ResultMessage = "The project changed since the last check and now has errors; nothing was exported.";
			return;
		}
	}
	FExportOptions Options;
	Options.ContentFolder = ContentDirectory;
	// TargetStatus is the one from the latest RunChecks, which may have run just above.
	Options.RuntimeProgram = TargetStatus.RuntimeProgram;
	Options.OutputFolder = std::filesystem::path(OutputFolder.data());
	Options.bMacBundle = Target == EExportTarget::Mac;
	bHasResult = false;
	ActionError.clear();
	// Remembered at the start, since the user may pick another target afterwards; OffersRunTheGame
	// compares the two.
	ResultTarget = Target;
	// A job that could not start is reported like a failed export. After a good start the result
	// arrives through TakeFinishedExport.
	if (FStatus Started = Job.Start(MakeManifest(), std::move(Options)); !Started)
	{
		bHasResult = true;
		bResultOk = false;
		ResultMessage = Started.Error;
	}
}

// Closes at once when idle. During an export it only asks DrawClosePrompt to open the question,
// and the answer decides.
void FExportWindow::RequestClose()
{
	if (Job.IsRunning())
	{
		bClosePromptWanted = true;
	}
	else
	{
		bClosing = true;
	}
}

// Cancelling does not wait for the job, so CanClose stays false until the job has really stopped.
void FExportWindow::ConfirmClose()
{
	Job.Cancel();
	bClosing = true;
}

bool FExportWindow::CanClose() const
{
	return bClosing && !Job.IsRunning();
}

// Polled at the top of each Draw, before the output field can be edited in that frame, because the
// folder is read from that field. Without a finished result nothing changes.
void FExportWindow::TakeFinishedExport()
{
	std::optional<TResult<FExportReport>> Finished = Job.TakeResult();
	if (!Finished)
	{
		return;
	}
	bHasResult = true;
	bResultOk = Finished->bOk;
	if (!bResultOk)
	{
		ResultMessage = Finished->Error;
		return;
	}
	ResultFolder = std::filesystem::path(OutputFolder.data());
	ResultProgram = Finished->Value.ProgramPath;
	ResultMessage = FormatExportResult(Finished->Value, OutputFolder.data());
}

void FExportWindow::Draw()
{
	TakeFinishedExport();
	if (BeginToolWindowContent("Export"))
	{
		const bool bFocused = ImGui::IsWindowFocused(ImGuiFocusedFlags_ChildWindows);
		// Coming back to the window repeats the checks, as files may have changed meanwhile. Only
		// the frame in which focus arrives counts, or the checks would run on every frame.
		if (bFocused && !bWasFocused && bChecked)
		{
			bNeedsCheck = true;
		}
		bWasFocused = bFocused;
		// The request stays set while a job runs and is met in the first Draw after it, so the
		// project and status behind a running export are not replaced.
		if (bNeedsCheck && !Job.IsRunning())
		{
			RunChecks();
		}
		ImGui::BeginDisabled(Job.IsRunning());
		DrawTargets();
		DrawGameSettings();
		ImGui::EndDisabled();
		DrawIssues();
		DrawFooter();
		DrawClosePrompt();
	}
	// Called even when the content is skipped, because ImGui wants an End for every Begin.
	ImGui::End();
}

void FExportWindow::DrawTargets()
{
	ImguiCompat::SeparatorText("Platform");
	const ImGuiStyle& Style = ImGui::GetStyle();
	const float LogoSize = ImGui::GetFrameHeight() * 0.62f;
	const float Padding = Style.FramePadding.x;
	for (int Index = 0; Index < ExportTargetCount; ++Index)
	{
		const auto Each = static_cast<EExportTarget>(Index);
		const FExportTargetInfo& Info = GetExportTargetInfo(Each);
		// Kept in a constant because SelectTarget may change Target below; the pop at the end must
		// match the push made here.
		const bool bChosen = Each == Target;
		if (Index > 0)
		{
			ImGui::SameLine();
		}
		if (bChosen)
		{
			ImGui::PushStyleColor(ImGuiCol_Button, EditorAccentColor());
		}
		ImGui::BeginDisabled(Info.bConsole);
		// Three paddings stand left of the icon, between icon and name, and right of the name: a
		// 60 pixel name, a 12 pixel icon and a padding of 4 make 84.
		const ImVec2 Size(ImGui::CalcTextSize(Info.Name).x + LogoSize + 3 * Padding, 1.3f * ImGui::GetFrameHeight());
		// The leading ## gives the button an ID but no visible text; icon and name are drawn over
		// it afterwards.
		const std::string Id = std::string("##target") + Info.Name;
		if (ImGui::Button(Id.c_str(), Size) && !bChosen)
		{
			SelectTarget(Each);
		}
		const ImVec2 Min = ImGui::GetItemRectMin();
		TargetButtonCentres[static_cast<std::size_t>(Index)] = ImVec2(Min.x + Size.x / 2, Min.y + Size.y / 2);
		const ImU32 Colour = bChosen ? IM_COL32_WHITE : ImGui::GetColorU32(ImGuiCol_Text);
		ImDrawList* DrawList = ImGui::GetWindowDrawList();
		DrawPlatformIcon(DrawList, Each, ImVec2(Min.x + Padding + LogoSize / 2, Min.y + Size.y / 2), LogoSize, Colour);
		DrawList->AddText(ImVec2(Min.x + 2 * Padding + LogoSize, Min.y + (Size.y - ImGui::GetTextLineHeight()) / 2),
		                  Colour, Info.Name);
		ImGui::EndDisabled();
		if (bChosen)
		{
			ImGui::PopStyleColor();
		}
	}
	if (TargetStatus.bReady)
	{
		ImGui::TextColored(GoodColor, "Ready: the %s runtime is available.", GetExportTargetInfo(Target).Name);
		ImGui::TextDisabled("%s", TargetStatus.RuntimeProgram.string().c_str());
	}
	else if (bChecked)
	{
		ImGui::PushStyleColor(ImGuiCol_Text, ErrorColor);
		ImGui::TextWrapped("%s", TargetStatus.Message.c_str());
		ImGui::PopStyleColor();
	}
	const FExportTargetInfo& Chosen = GetExportTargetInfo(Target);
	// The host's own runtime comes from the build and ignores the override, so the field is
	// offered only for other platforms.
	if (!Chosen.bConsole && Target != GetHostExportTarget())
	{
		BeginValueRow("Runtime");
		if (ImGui::InputTextWithHint("##runtime", "Runtime program built on this platform (optional)",
		                             RuntimeOverride.data(), RuntimeOverride.size()))
		{
			bNeedsCheck = true;
		}
	}
}

void FExportWindow::DrawGameSettings()
{
	ImguiCompat::SeparatorText("Game");
	BeginValueRow("Name");
	if (ImGui::InputText("##name", GameName.data(), GameName.size()))
	{
		bNeedsCheck = true;
	}
	if (ImGui::IsItemHovered())
	{
		ImGui::SetTooltip("The name of the program and of its folder. Letters, digits, spaces and . _ - only.");
	}
	ImGui::TextDisabled("Default scene");
	ImGui::SameLine(ValueColumnX);
	ImGui::TextUnformatted(DefaultScene.empty() ? "(none set)" : DefaultScene.c_str());
	ImGui::TextDisabled("Start screens");
	ImGui::SameLine(ValueColumnX);
	std::string Screens;
	// Puts a comma before each name but the first: "Title" and "Menu" become "Title, Menu".
	for (const std::string& Screen : StartScreens)
	{
		Screens += (Screens.empty() ? "" : ", ") + Screen;
	}
	ImGui::TextUnformatted(Screens.empty() ? "(none)" : Screens.c_str());
	if (ImGui::IsItemHovered())
	{
		ImGui::SetTooltip("Set in Project.vandproj: \"defaultScene\" and \"startScreens\".");
	}

	ImguiCompat::SeparatorText("Output folder");
	ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - 190);
	if (ImGui::InputText("##output", OutputFolder.data(), OutputFolder.size()))
	{
		// From here on SelectTarget leaves the path alone, until "Use default" clears the flag.
		bOutputEdited = true;
	}
	ImGui::SameLine();
	if (ImGui::Button("Use default"))
	{
		bOutputEdited = false;
		CopyToBuffer(OutputFolder, GetDefaultOutput().string());
	}
	// A path whose type cannot be read counts as missing.
	std::error_code Error;
	// The link itself is examined, not its target, so a link that leads nowhere still counts as
	// existing.
	const bool bExists =
	    OutputFolder[0] != '\0' && std::filesystem::exists(std::filesystem::symlink_status(OutputFolder.data(), Error));
	ImGui::SameLine();
	ImGui::BeginDisabled(!bExists);
	if (ImGui::Button("Show"))
	{
		const FStatus Shown = RevealInFileManager(OutputFolder.data());
		// Success empties the text, which also removes the error of an earlier action.
		ActionError = Shown ? std::string() : Shown.Error;
	}
	ImGui::EndDisabled();
	if (bExists)
	{
		ImGui::TextDisabled(
		    "The folder exists: an earlier export in it is replaced; any other content stops the export.");
	}
}

void FExportWindow::DrawIssues()
{
	ImguiCompat::SeparatorText("Checks");
	if (!bChecked)
	{
		ImGui::TextDisabled("Not checked yet.");
		return;
	}
	const std::size_t Errors = Checks.CountOf(EExportSeverity::Error);
	const std::size_t Warnings = Checks.CountOf(EExportSeverity::Warning);
	if (Errors == 0 && Warnings == 0)
	{
		ImGui::TextColored(GoodColor, "Nothing wrong found.");
	}
	else
	{
		bool bFirst = true;
		if (Errors > 0)
		{
			ImGui::TextColored(ErrorColor, "%s", Plural(Errors, "error").c_str());
			bFirst = false;
		}
		if (Warnings > 0)
		{
			if (!bFirst)
			{
				ImGui::SameLine();
			}
			ImGui::TextColored(WarningColor, "%s", Plural(Warnings, "warning").c_str());
		}
	}
	ImGui::SameLine();
	ImGui::TextDisabled("   %zu files, %s", Checks.Files.size(), FormatBytes(Checks.TotalBytes).c_str());
	ImGui::SameLine(ImGui::GetWindowContentRegionMax().x - 90);
	if (ImGui::Button("Check again"))
	{
		bNeedsCheck = true;
	}

	// Leaves room below the list for the footer: three rows and 24 pixels, so 99 pixels when a row
	// takes 25.
	const float Height = ImGui::GetContentRegionAvail().y - (3 * ImGui::GetFrameHeightWithSpacing() + 24);
	if (ImGui::BeginChild("##issues", ImVec2(0, Height), true))
	{
		for (const FExportIssue& Issue : Checks.Issues)
		{
			const ImVec4 Colour = Issue.Severity == EExportSeverity::Error     ? ErrorColor
			                      : Issue.Severity == EExportSeverity::Warning ? WarningColor
			                                                                   : NoteColor;
			ImGui::TextColored(Colour, "%s", GetExportSeverityName(Issue.Severity));
			ImGui::SameLine(70);
			ImGui::TextDisabled("%s", Issue.Category.c_str());
			ImGui::SameLine(150);
			ImGui::TextWrapped("%s", Issue.Message.c_str());
			if (!Issue.Hint.empty())
			{
				// Moves the hint under the message column, which starts at 150 as well.
				ImGui::Indent(150);
				ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
				ImGui::TextWrapped("%s", Issue.Hint.c_str());
				ImGui::PopStyleColor();
				ImGui::Unindent(150);
			}
			ImGui::Spacing();
		}
	}
	// Needed even when BeginChild returns false, unlike EndPopup, which is called only for an open
	// popup.
	ImGui::EndChild();
}

void FExportWindow::DrawFooter()
{
	if (Job.IsRunning())
	{
		static constexpr char Spinner[] = {'|', '/', '-', '\\'};
		// Eight steps a second, so a full turn takes half a second: at 1.3 seconds the step is 10,
		// and 10 % 4 picks '-'.
		const auto Step = static_cast<std::size_t>(ImGui::GetTime() * 8.0) % 4;
		ImGui::TextColored(EditorAccentColor(), "Exporting %c", Spinner[Step]);
	}
	else if (bHasResult)
	{
		ImGui::PushStyleColor(ImGuiCol_Text, bResultOk ? GoodColor : ErrorColor);
		ImGui::TextWrapped("%s", ResultMessage.c_str());
		ImGui::PopStyleColor();
	}
	else
	{
		// An empty line holds the place of the message, so the Export button does not jump when
		// one appears.
		ImGui::NewLine();
	}
	if (!ActionError.empty())
	{
		ImGui::PushStyleColor(ImGuiCol_Text, ErrorColor);
		ImGui::TextWrapped("%s", ActionError.c_str());
		ImGui::PopStyleColor();
	}
	ImGui::BeginDisabled(!CanExport());
	ImGui::PushStyleColor(ImGuiCol_Button, EditorAccentColor());
	if (ImGui::Button("Export", ImVec2(150, 0)))
	{
		StartExport();
	}
	ImGui::PopStyleColor();
	ImGui::EndDisabled();
	// Read after the Export button: StartExport clears bHasResult, so these buttons vanish in the
	// same frame as a new export starts.
	if (bHasResult && bResultOk)
	{
		ImGui::SameLine();
		if (ImGui::Button("Show in folder"))
		{
			const FStatus Shown = RevealInFileManager(ResultFolder);
			ActionError = Shown ? std::string() : Shown.Error;
		}
		if (OffersRunTheGame())
		{
			ImGui::SameLine();
			if (ImGui::Button("Run the game"))
			{
				const FStatus Started = SpawnProcess(ResultProgram, {});
				ActionError = Started ? std::string() : Started.Error;
			}
		}
	}
}

void FExportWindow::DrawClosePrompt()
{
	// OpenPopup is called once per request, with the same name as BeginPopupModal below; calling
	// it every frame would open the question again after an answer.
	if (bClosePromptWanted)
	{
		ImGui::OpenPopup("Export running");
		bClosePromptWanted = false;
	}
	if (bClosing && Job.IsRunning())
	{
		ImGui::TextColored(WarningColor, "Stopping the export, then closing...");
	}
	if (!ImGui::BeginPopupModal("Export running", nullptr, ImGuiWindowFlags_AlwaysAutoResize))
	{
		return;
	}
	ImGui::TextUnformatted("An export is running. Stop it and close? The unfinished export is removed.");
	if (ImGui::Button("Stop and close"))
	{
		ConfirmClose();
		ImGui::CloseCurrentPopup();
	}
	ImGui::SameLine();
	if (ImGui::Button("Keep exporting"))
	{
		ImGui::CloseCurrentPopup();
	}
	ImGui::EndPopup();
}
