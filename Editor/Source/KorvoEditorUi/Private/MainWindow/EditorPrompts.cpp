/*
 * Draws the editor's modal prompts and runs the background jobs behind them: recovery copies of an
 * unsaved scene, the check of a copy left by an earlier run, leaving the editor, export, and the
 * upgrade of project files. Requests set a flag, and the matching Draw method opens the popup on a
 * later pass, so a request can come from anywhere in the frame. Results of background work are
 * polled by Collect methods on the frame's own thread, which alone changes the members shown in
 * the windows. SetProjectContext resets this state for a newly opened project. While a found
 * recovery record is undecided, autosave writes nothing. Leaving ends in bExitConfirmed with the
 * Exit fields naming the destination; nothing here closes the window itself.
 */
#include "KorvoEditorUi/MainWindow/EditorUi.h"

#include "KorvoEditorUi/Session/EditorSession.h"

#include "KorvoAssets/AnimationSidecar.h"
#include "KorvoCore/PathText.h"
#include "KorvoCore/SceneFile.h"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>

namespace
{
// Must run directly before the popup's Begin call, since ImGui applies the position to the next
// window begun. The pivot of 0.5 puts the popup's middle, not its corner, on the centre. It is set
// on appearing only, so a prompt the user drags stays where it was put.
void CentreNextPopup()
{
	ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
}

constexpr ImGuiWindowFlags PromptFlags = ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings;

// The scene's path inside the project with "/" separators; empty when it has none or lies outside.
std::string GetProjectScenePath(const std::filesystem::path& SavePath, const std::string& ProjectFolder)
{
	if (SavePath.empty() || ProjectFolder.empty())
	{
		return {};
	}
	// The comparison is on the text of the paths and does not touch the disk: "/P/Content/A.scene"
	// against "/P" gives "Content/A.scene", while "/Q/A.scene" gives "../Q/A.scene", which lies
	// outside. Paths with different roots give an empty result.
	const std::string Relative = SavePath.lexically_relative(ProjectFolder).generic_string();
	if (Relative.empty() || LeavesItsFolder(Relative))
	{
		return {};
	}
	return Relative;
}
} // namespace

// ---- Project context, autosave and crash recovery

void FEditorUi::SetProjectContext(std::string Name, std::string Folder, std::vector<FRecentMenuEntry> Recent)
{
	ProjectName = std::move(Name);
	ProjectFolder = std::move(Folder);
	RecentProjects = std::move(Recent);
	ContentBrowser.ExtraFiles.clear();
	ContentBrowser.RecoveryFolder.clear();
	Recovery.reset();
	// CollectRecoveryCheck applies whatever result it takes to the current Recovery, so a check
	// begun for the previous project is stopped before a new record is looked up.
	RecoveryCheck.Stop();
	bRecoveryChecked = false;
	bRecoverWhenChecked = false;
	if (!ProjectFolder.empty())
	{
		const std::filesystem::path Project(ProjectFolder);
		ContentBrowser.ExtraFiles = {Project / "Project.vandproj", Project / "Game.json"};
		ContentBrowser.RecoveryFolder = GetRecoveryFolder(Project);
		std::string Problem;
		// The record is read now and the question asked at once; the copy, which may be as
		// large as any scene, is checked beside the frames.
		Recovery = FindRecoveryRecord(Project, &Problem);
		if (!Problem.empty())
		{
			Session.Log.Add(EEditorLogLevel::Warning, "No unsaved work of an earlier run is offered: " + Problem);
		}
		if (Recovery)
		{
			// The job holds its own copy of the record, so Recovery can be reset on this thread
			// while the check is still reading.
			RecoveryCheck.Start([Info = *Recovery](const std::atomic<bool>& Stop)
			                    { return CheckRecoveryCopy(Info, &Stop); });
		}
	}
	bRecoveryPromptRequested = Recovery.has_value();
	UnsettledFiles.clear();
	UpgradeSettle.Stop();
	bLogSettledFiles = false;
	if (ProjectFolder.empty())
	{
		return;
	}
	// A bounded look at each file; one whose version it cannot find is read beside the frames.
	const TResult<FProjectUpgradeScan> Scan =
	    ScanProjectForUpgrade(ProjectFolder, GetProjectFormats(), EUpgradeScanReach::Head);
	// A failed scan does not keep the project from opening. OpenUpgradeWindow scans again and
	// shows the error there.
	if (!Scan)
	{
		return;
	}
	const std::string Description = DescribeProjectUpgrade(Scan.Value);
	if (!Description.empty())
	{
		Session.Log.Add(Scan.Value.Unusable.empty() ? EEditorLogLevel::Info : EEditorLogLevel::Warning,
		                Description + " See File > Upgrade Project Files.");
	}
	if (!Scan.Value.Unsettled.empty())
	{
		// Asks CollectUpgradeSettle to log what the full read finds. A rescan for the upgrade
		// window starts the same kind of read without setting this, as its results are listed in
		// the window.
		bLogSettledFiles = true;
		StartUpgradeSettle(Scan.Value.Unsettled);
	}
}

bool FEditorUi::WriteRecoveryCopy()
{
	// Blocks until a background copy has finished and its result is booked, so two writers are not
	// at work on the recovery files together and an older snapshot cannot land after this newer
	// one.
	CollectRecoveryCopy(RecoveryWriter.Wait());
	const std::string Scene = GetProjectScenePath(Session.SavePath, ProjectFolder);
	if (Scene.empty())
	{
		return false;
	}
	TResult<std::string> Text;
	{
		// The scope covers the serialising alone and has ended before the text is written to disk.
		const FHeldFieldScope Held(Session.Commands, Session.HeldFields);
		Text = SaveSceneToString(Session.Registry, Session.TypeRegistry);
	}
	// A failure to make the text and a failure to write it meet in one status, so both take the
	// same warning path below.
	const FStatus Written =
	    Text ? WriteRecovery(ProjectFolder, Scene, Text.Value, MakeUpgradeStamp()) : Text.ToStatus();
	if (!Written)
	{
		WarnCopyFailed(Written.Error, Session.ChangeCounter);
		return false;
	}
	bRecoveryWritten = true;
	CopyFailureWarnedAt.reset();
	return true;
}

// Copies the scene from a clone made on the calling thread, which the writer then owns, so edits
// in later frames do not reach the text being written. Expects the writer to be idle;
// UpdateAutosave checks that first.
void FEditorUi::StartRecoveryCopy()
{
	const std::string Scene = GetProjectScenePath(Session.SavePath, ProjectFolder);
	if (Scene.empty())
	{
		return;
	}
	std::unique_ptr<FRegistry> Snapshot;
	{
		const FHeldFieldScope Held(Session.Commands, Session.HeldFields);
		Snapshot = Session.Registry.Clone();
	}
	// The count belongs to the snapshot. By the time a failure is collected Session.ChangeCounter
	// may have moved on, and the warning would be booked against edits that were not in the copy.
	RecoveryChangeCount = Session.ChangeCounter;
	RecoveryWriter.Start(std::move(Snapshot), Session.TypeRegistry, ProjectFolder, Scene, MakeUpgradeStamp());
}

// Takes the result of either TakeResult or Wait. No value means that there is nothing to book,
// which differs from a status holding an error.
void FEditorUi::CollectRecoveryCopy(const std::optional<FStatus>& Written)
{
	if (!Written.has_value())
	{
		return;
	}
	if (*Written)
	{
		bRecoveryWritten = true;
		CopyFailureWarnedAt.reset();
		return;
	}
	WarnCopyFailed(Written->Error, RecoveryChangeCount);
}

void FEditorUi::WarnCopyFailed(const std::string& Error, std::uint64_t ChangeCount)
{
	// Until a copy is written the edits since the last one are unguarded: the next interval tries
	// again, changed or not, but the same edits are warned about once, not once a minute.
	if (CopyFailureWarnedAt != ChangeCount)
	{
		// With a failure at change 7 this logs once; further failures at 7 stay silent, and one at
		// change 8 logs again. A successful copy resets the mark, so a later failure at the same
		// count is reported too.
		Session.Log.Add(EEditorLogLevel::Warning, "Cannot keep a copy of the unsaved scene: " + Error);
		CopyFailureWarnedAt = ChangeCount;
	}
	Autosave.Reset(ImGui::GetTime());
}

void FEditorUi::UpdateAutosave()
{
	// Scenes this small are copied within the frame; larger ones from a snapshot in the
	// background, so the frame never waits for their text.
	constexpr std::uint32_t BackgroundCopyEntities = 2000;
	const double Now = ImGui::GetTime();
	Session.KeepTextMeasured(Now);
	// Collected ahead of the early returns, so a finished copy is booked even while playing or
	// when the scene has just been saved.
	CollectRecoveryCopy(RecoveryWriter.TakeResult());
	// An undecided Recovery holds off both the writing and the clearing below, so the copy of the
	// earlier run stays as it is until the user has chosen.
	if (RecoveryWriter.IsBusy() || ProjectFolder.empty() || Recovery.has_value() || Session.bPlaying)
	{
		return;
	}
	if (!Session.IsDirty())
	{
		// A clean scene needs no copy. The flag limits the clearing to copies written in this run
		// and to one call, not one a frame.
		if (bRecoveryWritten)
		{
			ClearRecovery(ProjectFolder);
			bRecoveryWritten = false;
			Autosave.Reset(Now);
		}
		return;
	}
	if (!Autosave.ShouldSave(Now, true, false, Session.ChangeCounter))
	{
		return;
	}
	// A scene once too large to save is decided by its measure over the frames: copied once it
	// fits, and otherwise neither snapshotted for a copy nor warned about again.
	const ESceneTextFit Fit = Session.TextMeasure.GetFit(Session.GetTextState());
	if (Fit == ESceneTextFit::Measuring)
	{
		// Returns before MarkSaved, so the save stays due and is asked for again next frame until
		// the measure is known.
		return;
	}
	// Marked before the attempt, so a scene that is too large also counts as handled for this
	// change count. A failed write undoes this through Autosave.Reset in WarnCopyFailed.
	Autosave.MarkSaved(Now, Session.ChangeCounter);
	if (Fit == ESceneTextFit::TooLarge)
	{
		return;
	}
	// The limit itself goes to the background: 1999 entities are written within the frame, 2000
	// are cloned.
	if (Session.Registry.GetAliveCount() >= BackgroundCopyEntities)
	{
		StartRecoveryCopy();
		return;
	}
	WriteRecoveryCopy();
}

void FEditorUi::KeepUnsavedWork()
{
	// Tells the destructor to leave the recovery copy on disk. It is set even if no copy is
	// written below, so one made earlier by autosave is kept as well.
	bKeepRecovery = true;
	// The same conditions as autosave, but without its interval or the measure of the text: this
	// copy is written at once and the call waits for it.
	if (!ProjectFolder.empty() && !Recovery.has_value() && Session.IsDirty() && !Session.bPlaying)
	{
		WriteRecoveryCopy();
	}
}

void FEditorUi::CollectRecoveryCheck()
{
	const std::optional<FStatus> Checked = RecoveryCheck.TakeResult();
	// A result that arrives after the record is gone is taken and dropped. The outer test asks
	// whether the check has finished, the one below whether the copy passed.
	if (!Checked || !Recovery)
	{
		return;
	}
	if (!*Checked)
	{
		Session.Log.Add(EEditorLogLevel::Warning, "No unsaved work of an earlier run is offered: " + Checked->Error);
		// Without a record the prompt closes itself on its next pass and autosave may write again.
		Recovery.reset();
		bRecoverWhenChecked = false;
		return;
	}
	bRecoveryChecked = true;
	if (bRecoverWhenChecked)
	{
		bRecoverWhenChecked = false;
		// Runs before the popup is begun in the same frame. Whether this succeeds or fails, the
		// prompt's own test then finds nothing left to ask and closes it.
		RecoverNow();
	}
}

void FEditorUi::RecoverNow()
{
	// Recovery must hold a record here; both callers have checked it.
	if (const FStatus Applied = ApplyRecovery(ProjectFolder, *Recovery, MakeUpgradeStamp()); Applied)
	{
		Session.Log.Add(EEditorLogLevel::Info, "Recovered " + Recovery->Scene);
		// The project opens again on the scene the copy went into, whether it is the default.
		const std::string Restored = (std::filesystem::path(ProjectFolder) / Recovery->Scene).string();
		Recovery.reset();
		RequestOpenProject(ProjectFolder);
		// Set after RequestOpenProject because BeginExit clears ExitScene. If other work is
		// unsaved, the scene waits here with the folder until the quit prompt is answered, and
		// Cancel clears both.
		ExitScene = Restored;
	}
	else
	{
		Session.Log.Add(EEditorLogLevel::Error, "Cannot recover the scene: " + Applied.Error);
		// The copy stays recorded, so autosave stays off for this run; the question closes.
		bRecoveryChecked = false;
	}
}

void FEditorUi::DrawRecoveryPrompt()
{
	CollectRecoveryCheck();
	if (bRecoveryPromptRequested)
	{
		// ImGui forms a popup's ID from its title and the current ID stack, so OpenPopup and
		// BeginPopupModal must use the same text at the same level. That is why callers set a flag
		// instead of opening it themselves.
		ImGui::OpenPopup("Recover unsaved work");
		bRecoveryPromptRequested = false;
	}
	CentreNextPopup();
	if (!ImGui::BeginPopupModal("Recover unsaved work", nullptr, PromptFlags))
	{
		return;
	}
	// Covers a copy that failed its check, which has no record left, and a recovery that failed,
	// which leaves the record but neither a passed nor a running check. EndPopup is still due,
	// since BeginPopupModal returned true.
	if (!Recovery || (!bRecoveryChecked && !RecoveryCheck.IsBusy()))
	{
		ImGui::CloseCurrentPopup();
		ImGui::EndPopup();
		return;
	}
	ImGui::TextUnformatted("KORVO did not close properly last time.");
	ImGui::Text("It kept a copy of %s with changes that were not saved (%s).", Recovery->Scene.c_str(),
	            FormatRecoveryTime(Recovery->Time).c_str());
	ImGui::TextDisabled("Recover puts the copy in place of the saved scene. The saved scene is kept in the Backups "
	                    "folder.");
	// The line stays once the check is done, so the buttons never move under a pointer on its way.
	ImGui::TextDisabled("%s", bRecoveryChecked      ? "The copy has been checked and can be recovered."
	                          : bRecoverWhenChecked ? "The copy is being checked; it is recovered once it passes."
	                                                : "The copy is being checked; Recover waits until it is.");
	ImGui::Spacing();
	if (ImGui::Button("Recover"))
	{
		if (bRecoveryChecked)
		{
			RecoverNow();
			ImGui::CloseCurrentPopup();
		}
		else
		{
			// CollectRecoveryCheck reads this once the check passes and recovers without a second
			// click.
			bRecoverWhenChecked = true;
		}
	}
	ImGui::SameLine();
	if (ImGui::Button("Discard"))
	{
		// The check is stopped before the copy it reads is cleared. Resetting the record
		// afterwards lets autosave start for this run.
		RecoveryCheck.Stop();
		bRecoverWhenChecked = false;
		ClearRecovery(ProjectFolder);
		Recovery.reset();
		ImGui::CloseCurrentPopup();
	}
	ImGui::EndPopup();
}

// ---- Leaving the editor

void FEditorUi::RequestQuit()
{
	BeginExit(EEditorExit::Quit, {}, false);
}

void FEditorUi::RequestProjectBrowser(bool bNewProject)
{
	BeginExit(EEditorExit::ProjectBrowser, {}, bNewProject);
}

void FEditorUi::RequestOpenProject(const std::string& Folder)
{
	BeginExit(EEditorExit::OpenProject, Folder, false);
}

// Records where to go and either confirms at once or leaves the decision to DrawQuitPrompt. A
// second request replaces the destination of the first.
void FEditorUi::BeginExit(EEditorExit Kind, const std::string& Folder, bool bNewProject)
{
	ExitKind = Kind;
	ExitProjectFolder = Folder;
	ExitScene.clear();
	bExitNewProject = bNewProject;
	// With something to ask, play keeps running until the user has chosen to leave.
	if (HasUnsavedWork())
	{
		bQuitPromptRequested = true;
		return;
	}
	if (Session.bPlaying)
	{
		Session.StopPlay();
	}
	bExitConfirmed = true;
}

void FEditorUi::DrawQuitPrompt()
{
	if (bQuitPromptRequested)
	{
		ImGui::OpenPopup("Unsaved changes");
		bQuitPromptRequested = false;
	}
	CentreNextPopup();
	if (!ImGui::BeginPopupModal("Unsaved changes", nullptr, PromptFlags))
	{
		return;
	}
	// This and the lists below are asked anew each frame, so after a partly failed save the prompt
	// shows just what is still unsaved.
	const bool bSceneUnsaved = Session.IsDirty();
	if (bSceneUnsaved)
	{
		ImGui::TextUnformatted("The scene has changes that are not saved.");
		if (!Session.SavePath.empty())
		{
			ImGui::TextDisabled("%s", Session.SavePath.string().c_str());
		}
	}
	const std::vector<std::string> Scripts = ScriptEditor.GetUnsavedPaths();
	if (!Scripts.empty())
	{
		ImGui::TextUnformatted("These scripts have changes that are not saved:");
		for (const std::string& Path : Scripts)
		{
			ImGui::BulletText("Content/%s", Path.c_str());
		}
	}
	const std::vector<std::string> Screens = UiEditor.GetUnsavedPaths();
	if (!Screens.empty())
	{
		ImGui::TextUnformatted("These UI screens have changes that are not saved:");
		for (const std::string& Path : Screens)
		{
			ImGui::BulletText("Content/%s", Path.c_str());
		}
	}
	if (MaterialEditor != nullptr && MaterialEditor->HasUnsavedEdits())
	{
		ImGui::TextUnformatted("This material has changes that are not saved:");
		ImGui::BulletText("Content/%s", MaterialEditor->MaterialPath.c_str());
	}
	if (CollisionTool.HasUnsavedEdits())
	{
		ImGui::TextUnformatted("The collision of this model has changes that are not saved:");
		ImGui::BulletText("Content/%s", CollisionTool.Editor.ModelPath.c_str());
	}
	if (AnimationEditor.IsDirty())
	{
		ImGui::TextUnformatted("The animations of this model have changes that are not saved:");
		ImGui::BulletText("Content/%s", GetAnimationSidecarName(AnimationEditor.EditModel.ModelPath).c_str());
	}
	ImGui::Spacing();
	const bool bQuit = ExitKind == EEditorExit::Quit;
	// A scene without a path has no file to be saved to, so saving is off until the user cancels
	// and gives it one. The waiting flag keeps a second click from requesting another save.
	ImGui::BeginDisabled((bSceneUnsaved && Session.SavePath.empty()) || bExitSaveWaiting);
	if (ImGui::Button(bQuit ? "Save and quit" : "Save and switch"))
	{
		if (Session.bPlaying)
		{
			Session.StopPlay();
		}
		// A clean scene skips the request and goes on to the documents in this same frame.
		bExitSaved = !Session.IsDirty();
		if (!bExitSaved)
		{
			bExitSaveWaiting = true;
			// The answer may come in a later frame. If the save fails, the waiting flag drops, the
			// button works again and the prompt stays open.
			Session.RequestSave(
			    [this](const FStatus& Saved)
			    {
				    // After Cancel the save still counts, but nothing is left.
				    bExitSaved = bExitSaveWaiting && Saved;
				    bExitSaveWaiting = false;
			    });
		}
	}
	ImGui::EndDisabled();
	// Stands outside the button's branch because the save may finish frames after the click. The
	// flag is cleared first, so a failing SaveDocuments is tried once per click, not once per
	// frame.
	if (bExitSaved)
	{
		bExitSaved = false;
		if (SaveDocuments())
		{
			bExitConfirmed = true;
			ImGui::CloseCurrentPopup();
		}
	}
	ImGui::SameLine();
	if (ImGui::Button(bQuit ? "Quit without saving" : "Switch without saving"))
	{
		if (Session.bPlaying)
		{
			Session.StopPlay();
		}
		bExitConfirmed = true;
		ImGui::CloseCurrentPopup();
	}
	ImGui::SameLine();
	if (ImGui::Button("Cancel"))
	{
		// Nothing is to start after a later plain close, nor after a save still waiting.
		bExitSaveWaiting = false;
		ExitKind = EEditorExit::Quit;
		ExitProjectFolder.clear();
		ExitScene.clear();
		bExitNewProject = false;
		ImGui::CloseCurrentPopup();
	}
	ImGui::EndPopup();
}

// ---- The exporter and the project settings

void FEditorUi::RequestExport(std::int32_t Target)
{
	if (ProjectFolder.empty())
	{
		Session.Log.Add(EEditorLogLevel::Error, "Open a project to export its game (File > Open Project).");
		return;
	}
	// Kept for the prompt, whose buttons are pressed in a later frame when the argument is gone.
	PendingExportTarget = Target;
	if (HasUnsavedWork())
	{
		bExportPromptRequested = true;
		return;
	}
	LaunchExporter(Target);
}

void FEditorUi::LaunchExporter(std::int32_t Target)
{
	if (ProgramPath.empty() || !StartProcess)
	{
		Session.Log.Add(EEditorLogLevel::Error, "Cannot find the editor program to start the exporter.");
		return;
	}
	// The exporter is this same program started with other arguments; target 2, for example, is
	// passed as "--export-target" followed by "2".
	const std::vector<std::string> Arguments = {"--exporter", "--project", ProjectFolder, "--export-target",
	                                            std::to_string(Target)};
	if (const FStatus Started = StartProcess(ProgramPath, Arguments); !Started)
	{
		Session.Log.Add(EEditorLogLevel::Error, "Cannot start the exporter: " + Started.Error);
	}
}

void FEditorUi::LaunchProjectSettings()
{
	if (ProjectFolder.empty())
	{
		Session.Log.Add(EEditorLogLevel::Error, "Open a project to edit its settings (File > Open Project).");
		return;
	}
	if (ProgramPath.empty() || !StartProcess)
	{
		Session.Log.Add(EEditorLogLevel::Error, "Cannot find the editor program to start Project Settings.");
		return;
	}
	const std::vector<std::string> Arguments = {"--project-settings", "--project", ProjectFolder};
	if (const FStatus Started = StartProcess(ProgramPath, Arguments); !Started)
	{
		Session.Log.Add(EEditorLogLevel::Error, "Cannot start Project Settings: " + Started.Error);
	}
}

// Saves the scene within the call, unlike the quit prompt, which waits for a callback. If the
// scene fails, the documents are not tried.
bool FEditorUi::SaveEverything()
{
	if (Session.IsDirty() && !Session.Save())
	{
		return false;
	}
	return SaveDocuments();
}

void FEditorUi::DrawExportPrompt()
{
	if (bExportPromptRequested)
	{
		ImGui::OpenPopup("Export the game");
		bExportPromptRequested = false;
	}
	CentreNextPopup();
	if (!ImGui::BeginPopupModal("Export the game", nullptr, PromptFlags))
	{
		return;
	}
	ImGui::TextUnformatted("The export uses the saved files, and some changes are not saved yet.");
	ImGui::Spacing();
	if (ImGui::Button("Save and Export"))
	{
		// After a failed save nothing is exported, as the exporter would read the old files. The
		// prompt closes either way.
		if (SaveEverything())
		{
			LaunchExporter(PendingExportTarget);
		}
		ImGui::CloseCurrentPopup();
	}
	ImGui::SameLine();
	if (ImGui::Button("Export Without Saving"))
	{
		LaunchExporter(PendingExportTarget);
		ImGui::CloseCurrentPopup();
	}
	ImGui::SameLine();
	if (ImGui::Button("Cancel"))
	{
		ImGui::CloseCurrentPopup();
	}
	ImGui::EndPopup();
}

// ---- The upgrade window

void FEditorUi::OpenUpgradeWindow()
{
	if (ProjectFolder.empty())
	{
		Session.Log.Add(EEditorLogLevel::Error, "Open a project to upgrade its files (File > Open Project).");
		return;
	}
	// An empty answer means that the scan worked, so the message doubles as the error flag.
	UpgradeMessage = RescanUpgradeFiles();
	bUpgradeMessageIsError = !UpgradeMessage.empty();
	bUpgradeWindowRequested = true;
}

void FEditorUi::DrawUpgradeWindow()
{
	// Runs ahead of the popup test, so the read begun when the project opened is collected and
	// logged even if this window is never shown.
	CollectUpgradeSettle();
	if (bUpgradeWindowRequested)
	{
		ImGui::OpenPopup("Upgrade Project Files");
		bUpgradeWindowRequested = false;
	}
	CentreNextPopup();
	ImGui::SetNextWindowSizeConstraints(ImVec2(460.0f, 0.0f), ImVec2(720.0f, 560.0f));
	if (!ImGui::BeginPopupModal("Upgrade Project Files", nullptr, PromptFlags))
	{
		return;
	}
	if (!UpgradeMessage.empty())
	{
		if (bUpgradeMessageIsError)
		{
			ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.45f, 0.4f, 1.0f));
		}
		ImGui::TextWrapped("%s", UpgradeMessage.c_str());
		// The flag still has the value tested at the push, because FinishUpgrade, which may change
		// it, runs further down. Push and pop therefore stay paired.
		if (bUpgradeMessageIsError)
		{
			ImGui::PopStyleColor();
		}
		ImGui::Spacing();
	}
	// The message must be empty too: after a failed scan the lists are empty as well, and the
	// project would be called up to date without having been read.
	if (UpgradeMessage.empty() && UpgradeFiles.empty() && UnusableFiles.empty() && UnsettledFiles.empty())
	{
		ImGui::TextWrapped("All %d files of this project are in the newest format. Nothing to upgrade.",
		                   ScannedFileCount);
	}
	if (!UpgradeFiles.empty())
	{
		ImGui::TextWrapped("These files were made by an older KORVO. Upgrading writes them in the newest format. The "
		                   "files as they are now are copied to the Backups folder of the project first.");
		ImGui::BeginChild("UpgradeList", ImVec2(-FLT_MIN, 160.0f), true);
		// The clipper submits just the rows in view, so a long list costs little per frame. It
		// relies on rows of equal height, which one bullet line each provides.
		ImGuiListClipper Clipper;
		Clipper.Begin(static_cast<int>(UpgradeFiles.size()));
		while (Clipper.Step())
		{
			for (int Index = Clipper.DisplayStart; Index < Clipper.DisplayEnd; ++Index)
			{
				const FUpgradableFile& File = UpgradeFiles[static_cast<std::size_t>(Index)];
				ImGui::BulletText("%s  (%s, version %d to %d)", File.Path.c_str(), File.Format.c_str(),
				                  File.FromVersion, File.ToVersion);
			}
		}
		ImGui::EndChild();
	}
	if (!UnusableFiles.empty())
	{
		ImGui::Spacing();
		ImGui::TextWrapped("These files cannot be used by this KORVO. Fix or remove them before upgrading:");
		for (const std::string& File : UnusableFiles)
		{
			ImGui::BulletText("%s", File.c_str());
		}
	}
	if (!UnsettledFiles.empty())
	{
		ImGui::Spacing();
		ImGui::TextWrapped("These files are being checked (their version stands neither at their head nor at their "
		                   "end, so each is read whole):");
		for (const std::string& File : UnsettledFiles)
		{
			ImGui::BulletText("%s", File.c_str());
		}
	}
	const bool bUnsaved = HasUnsavedWork();
	if (bUnsaved && !UpgradeFiles.empty())
	{
		ImGui::Spacing();
		ImGui::TextDisabled("Save your changes first (File > Save), so the upgrade does not run under them.");
	}
	ImGui::Spacing();
	const bool bRunning = UpgradeRun.valid();
	// A wait of zero seconds polls without holding up the frame. Taking the result makes the
	// future invalid, so FinishUpgrade runs once per upgrade; bRunning keeps its value, and the
	// buttons come back next frame.
	if (bRunning && UpgradeRun.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
	{
		FinishUpgrade(UpgradeRun.get());
	}
	else if (bRunning)
	{
		const std::int32_t Done = UpgradeProgress.FilesDone;
		// At least 1, so the division below cannot be by zero. With 3 of 12 files done the bar
		// stands at 0.25.
		const std::int32_t Count = std::max<std::int32_t>(UpgradeProgress.FileCount, 1);
		ImGui::ProgressBar(static_cast<float>(Done) / static_cast<float>(Count), ImVec2(-FLT_MIN, 0.0f),
		                   fmt::format("Upgrading: {} of {} files done", Done, Count).c_str());
	}
	ImGui::BeginDisabled(UpgradeFiles.empty() || !UnusableFiles.empty() || !UnsettledFiles.empty() || bUnsaved ||
	                     bRunning);
	if (ImGui::Button("Upgrade"))
	{
		// The counters are set before the worker starts, so they cannot overwrite its progress.
		UpgradeProgress.FilesDone = 0;
		UpgradeProgress.FileCount = static_cast<std::int32_t>(UpgradeFiles.size());
		// The async policy matters: a deferred task would never report ready to the poll above.
		// The worker gets its own copies of the path, stamp and formats, but UpgradeProgress is
		// shared by address and must outlive the run.
		UpgradeRun = std::async(std::launch::async, UpgradeProjectFiles, std::filesystem::path(ProjectFolder),
		                        MakeUpgradeStamp(), GetProjectFormats(), &UpgradeProgress);
	}
	ImGui::EndDisabled();
	ImGui::SameLine();
	// The result is collected while this window is drawn, and the open modal keeps the user from
	// editing files as they are rewritten, so it cannot be closed during a run.
	ImGui::BeginDisabled(bRunning);
	if (ImGui::Button("Close"))
	{
		ImGui::CloseCurrentPopup();
	}
	ImGui::EndDisabled();
	ImGui::EndPopup();
}

void FEditorUi::FinishUpgrade(const TResult<FProjectUpgradeReport>& Report)
{
	if (!Report)
	{
		// The lists are left as they were, so the same files can be tried again.
		UpgradeMessage = Report.Error;
		bUpgradeMessageIsError = true;
		Session.Log.Add(EEditorLogLevel::Error, UpgradeMessage);
		return;
	}
	UpgradeMessage = fmt::format("Upgraded {} files. The files from before are in {}.", Report.Value.Files.size(),
	                             Report.Value.BackupFolder.string());
	bUpgradeMessageIsError = false;
	Session.Log.Add(EEditorLogLevel::Info, UpgradeMessage);
	// The rescan refills the lists but does not touch UpgradeMessage, so the text about the
	// finished upgrade stays in view.
	RescanUpgradeFiles();
}

std::string FEditorUi::RescanUpgradeFiles()
{
	// Emptied before the scan, so a failure leaves no entries from the last one. Returns the
	// error, or an empty string on success.
	UpgradeFiles.clear();
	UnusableFiles.clear();
	UnsettledFiles.clear();
	ScannedFileCount = 0;
	TResult<FProjectUpgradeScan> Scan =
	    ScanProjectForUpgrade(ProjectFolder, GetProjectFormats(), EUpgradeScanReach::Head);
	if (!Scan)
	{
		// A read still running from an earlier scan would otherwise merge its findings into the
		// lists just emptied.
		UpgradeSettle.Stop();
		return Scan.Error;
	}
	UpgradeFiles = std::move(Scan.Value.Files);
	UnusableFiles = std::move(Scan.Value.Unusable);
	ScannedFileCount = Scan.Value.FileCount;
	if (!Scan.Value.Unsettled.empty())
	{
		StartUpgradeSettle(Scan.Value.Unsettled);
	}
	return {};
}

void FEditorUi::StartUpgradeSettle(std::vector<std::string> Files)
{
	// One copy is for the window to list, the other moves into the job. The job also owns its
	// folder path and so reads no member of this class from its thread.
	UnsettledFiles = Files;
	UpgradeSettle.Start(
	    [Folder = std::filesystem::path(ProjectFolder), Files = std::move(Files)](const std::atomic<bool>& Stop)
	    { return SettleUpgradeScan(Folder, GetProjectFormats(), Files, &Stop); });
}

void FEditorUi::CollectUpgradeSettle()
{
	std::optional<FProjectUpgradeScan> Settled = UpgradeSettle.TakeResult();
	if (!Settled)
	{
		return;
	}
	if (bLogSettledFiles)
	{
		// Cleared before logging, so a later settle started from the upgrade window adds no second
		// line.
		bLogSettledFiles = false;
		if (const std::string Description = DescribeProjectUpgrade(*Settled); !Description.empty())
		{
			Session.Log.Add(Settled->Unusable.empty() ? EEditorLogLevel::Info : EEditorLogLevel::Warning,
			                Description + " See File > Upgrade Project Files.");
		}
	}
	// The members are moved into one scan for the merge and moved back after it; in between they
	// hold nothing usable. The initialiser follows the field order of FProjectUpgradeScan: files,
	// unusable, count, unsettled.
	FProjectUpgradeScan Listed{std::move(UpgradeFiles), std::move(UnusableFiles), ScannedFileCount,
	                           std::move(UnsettledFiles)};
	MergeUpgradeScan(Listed, std::move(*Settled));
	UpgradeFiles = std::move(Listed.Files);
	UnusableFiles = std::move(Listed.Unusable);
	UnsettledFiles = std::move(Listed.Unsettled);
}
