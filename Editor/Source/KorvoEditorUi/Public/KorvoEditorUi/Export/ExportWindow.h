#pragma once

// The exporter process's one window: the target platform with its readiness, the game's name
// and output folder, the findings of the export checks, and the export itself on the export
// job's worker with its result, "Show in folder" and, for this computer's platform, "Run the
// game". Every check reads the project file again; the window never writes the project. The
// checks run on the window's thread whenever an input may have changed, and once more when an
// export starts if the project changed since the last one. UI thread only.

#include "KorvoEditorUi/Export/ExportChecks.h"
#include "KorvoEditorUi/Export/ExportJob.h"
#include "KorvoEditorUi/Export/ExportTargets.h"
#include "KorvoEditorUi/Project/ProjectFile.h"

#include <imgui.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// "%.1f KB" below 1 MiB, else "%.1f MB".
std::string FormatBytes(std::uint64_t Bytes);

// The result line of a finished export.
std::string FormatExportResult(const FExportReport& Report, const std::string& OutputFolder);

class FExportWindow
{
public:
	// Export is what the job runs; ExportGame unless a test needs another.
	explicit FExportWindow(FExportFunction Export = ExportGame) : Job(std::move(Export)) {}

	void Configure(std::string InProjectName, std::filesystem::path InProjectDirectory,
	               std::filesystem::path InContentDirectory, std::filesystem::path InRuntimeProgram,
	               std::filesystem::path InRuntimesDirectory);
	void Open(EExportTarget InTarget);
	void SelectTarget(EExportTarget InTarget);
	void Draw();

	std::filesystem::path GetDefaultOutput() const;
	FGameManifest MakeManifest() const;
	void RunChecks();
	void StartExport();

	// Closing while an export runs: the window asks first; once the user agrees the export is
	// cancelled before its next file and CanClose turns true when it has ended.
	void RequestClose();
	// The user agreed to stop the running export and close.
	void ConfirmClose();
	bool CanClose() const;
	bool IsExporting() const { return Job.IsRunning(); }

	// Read by the program and the tests.
	EExportTarget GetTarget() const { return Target; }
	const FExportCheckResult& GetChecks() const { return Checks; }
	const std::string& GetResultMessage() const { return ResultMessage; }
	bool HasResult() const { return bHasResult; }
	bool IsResultOk() const { return bResultOk; }
	const std::string& GetActionError() const { return ActionError; }
	std::string GetOutputFolderText() const { return OutputFolder.data(); }
	bool CanExport() const;
	bool OffersRunTheGame() const;
	void WaitForExport() { Job.Wait(); }
	// Where the last frame drew a platform's button (screen centre), so input can be aimed at it.
	ImVec2 GetTargetButtonCentre(EExportTarget Each) const
	{
		return TargetButtonCentres[static_cast<std::size_t>(Each) % 5];
	}

private:
	void DrawTargets();
	void DrawGameSettings();
	void DrawIssues();
	void DrawFooter();
	void DrawClosePrompt();
	void TakeFinishedExport();

	std::string ProjectName;
	std::filesystem::path ProjectDirectory;
	std::filesystem::path ContentDirectory;
	std::filesystem::path RuntimeProgram;
	std::filesystem::path RuntimesDirectory;
	EExportTarget Target = EExportTarget::Mac;
	FExportTargetStatus TargetStatus;
	std::array<char, 512> RuntimeOverride{};
	std::array<char, 80> GameName{};
	std::array<char, 512> OutputFolder{};
	bool bOutputEdited = false;
	std::string LoadError;
	FProject Project;
	std::string CheckedProjectText; // the project file's record as the last check read it
	std::string DefaultScene;
	std::vector<std::string> StartScreens;
	FExportCheckResult Checks;
	bool bChecked = false;
	bool bWasFocused = false;
	bool bNeedsCheck = false;
	FExportJob Job;
	bool bHasResult = false;
	bool bResultOk = false;
	std::string ResultMessage;
	std::filesystem::path ResultFolder;
	std::filesystem::path ResultProgram;
	EExportTarget ResultTarget = EExportTarget::Mac;
	std::string ActionError; // a failed Show, Show in folder or Run the game
	bool bClosePromptWanted = false;
	bool bClosing = false;
	std::array<ImVec2, ExportTargetCount> TargetButtonCentres{};
};
