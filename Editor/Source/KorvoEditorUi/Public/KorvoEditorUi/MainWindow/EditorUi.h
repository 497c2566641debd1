#pragma once

// The content of the editor's main window: it owns the docks (Place Actors, Outliner, Details,
// Render Settings, Content Browser, Log), the script editor and the state of the editor's own
// windows and prompts (unsaved changes, export, crash recovery, project upgrade, About,
// keyboard shortcuts), and records how the editor run should end. The frame loop calls Draw
// once a frame inside the ImGui frame, ImportDroppedFiles for files dropped on the window and
// RequestQuit when the user closes the window; it reads bExitConfirmed and the exit members.
//
// Requests follow one pattern: a flag ending in Requested is set by whoever wants a window;
// that window's draw step opens the popup when it sees the flag and clears it. Every edit goes
// through the session; every failure the user must see becomes one editor log line.
//
// The animation editor, whose area has not landed, is reached through the seams DrawViewport
// and HandleMenuAction name. Main thread only; neither copied nor moved.

#include "KorvoEditorUi/Animation/AnimationEditor.h"
#include "KorvoEditorUi/Animation/AnimationPanel.h"
#include "KorvoEditorUi/Bake/NimbraBake.h"
#include "KorvoEditorUi/Bake/NimbraStatus.h"
#include "KorvoEditorUi/Collision/CollisionTool.h"
#include "KorvoEditorUi/Content/ContentBrowserPanel.h"
#include "KorvoEditorUi/MainWindow/EditorOptions.h"
#include "KorvoEditorUi/MainWindow/OutlinerPanel.h"
#include "KorvoEditorUi/MainWindow/PlaceActorsPanel.h"
#include "KorvoEditorUi/Material/MaterialEditorPanel.h"
#include "KorvoEditorUi/Project/ProjectUpgrade.h"
#include "KorvoEditorUi/Project/Recovery.h"
#include "KorvoEditorUi/Project/RecoveryWriter.h"
#include "KorvoEditorUi/Screen/UiEditorPanel.h"
#include "KorvoEditorUi/Script/ScriptEditorPanel.h"
#include "KorvoEditorUi/Shell/BackgroundWork.h"
#include "KorvoEditorUi/Shell/EditorLayout.h"
#include "KorvoEditorUi/Shell/MenuModel.h"
#include "KorvoEditorUi/Viewport/EditorViewport.h"
#include "KorvoEditorUi/Viewport/EulerAngles.h"
#include "KorvoEditorUi/WorldTools/FoliageModelQueries.h"
#include "KorvoEditorUi/WorldTools/FoliageOverlay.h"
#include "KorvoEditorUi/WorldTools/ModePanel.h"
#include "KorvoEditorUi/WorldTools/SculptOverlay.h"

#include "KorvoCore/GpuTimings.h"
#include "KorvoCore/Reflection.h"
#include "KorvoRHI/RenderSettings.h"

#include <imgui.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class FEditorSession;
class FModelRenderer;
struct FEditorCamera;

// The header of the Details dock: type icon, the name field and "+ Add".
struct FDetailsHeader
{
	std::string NameBuffer;
	FEntity NameEntity;
	bool bEditingName = false;

	void Draw(FEditorSession& Session, FEntity Entity);
};

// The fixed choices of a text field ("Brush"/"Shape", "Brush"/"Type", "Collider"/"Shape"), or null.
const std::vector<std::string>* GetFieldChoices(std::string_view Component, std::string_view Field);
// Fields the inspector never shows: data the terrain and foliage tools edit.
bool IsHiddenInspectorField(std::string_view Component, std::string_view Field);
// A number as a box with Decimals shows it: 0 when below half a unit of the last decimal.
float RoundShownNumber(float Value, int Decimals);
// The three coloured number boxes; true when one changed, bMerge telling whether the change
// continues one the same drag or typing of that box already made.
bool DrawVec3Control(glm::vec3& Value, float Speed, int Decimals, bool& bMerge);

// The thirteen rows of the keyboard shortcuts window: keys, meaning.
struct FShortcutRow
{
	const char* Keys;
	const char* Meaning;
};
const std::vector<FShortcutRow>& GetEditorShortcutRows();

class FEditorUi
{
public:
	FEditorSession& Session;
	FEditorCamera& Camera;
	FRenderSettings& RenderSettings;
	// Null in headless runs; then the Performance section shows no measurements.
	FModelRenderer* Renderer = nullptr;
	std::filesystem::path ContentDirectory;
	FGpuTimingSmoother GpuTimings;
	std::uint64_t LastGpuTimingsSerial = 0;
	float CpuCollectMs = 0.0f;
	float CpuSkinMs = 0.0f;
	float CpuRenderMs = 0.0f;
	// The dock layout; its visibility is the panels' visibility (PanelVisible mirrors it).
	FEditorLayout Layout;
	// The tool-mode panel over the viewport image and the terrain and foliage brushes it sets
	// up; declared before the viewport, whose overlay callbacks use them until it is gone.
	FModePanel ModePanel;
	FSculptOverlay SculptOverlay;
	FFoliageOverlay FoliageOverlay;
	// The foliage tools' questions about models, answered by the renderer (none without one).
	FFoliageModelQueries FoliageModels;
	// The scene viewport; its bMaximized hides the docks.
	FEditorViewport Viewport;
	// The collision editor the viewport opens on an entity's model.
	FCollisionTool CollisionTool;
	// The animation editor the Window menu and the Animation tool mode open.
	FAnimationEditor AnimationEditor;
	// The timeline strip over the viewport image in the Animation tool mode (read-only tracks).
	FAnimationPanel AnimationStrip;
	FDetailsHeader DetailsHeader;
	FPlaceActorsPanel PlaceActors;
	FOutlinerPanel Outliner;
	// Needs the model renderer, so headless runs have none.
	std::unique_ptr<FMaterialEditorPanel> MaterialEditor;
	FScriptEditorPanel ScriptEditor;
	FUiEditorPanel UiEditor;
	FContentBrowserPanel ContentBrowser;
	// Runs Nimbra bakes in the background; BakeReports is the last bake check.
	FNimbraBakeController BakeController;
	std::vector<FNimbraBakeReport> BakeReports;
	bool bExitConfirmed = false;
	bool bQuitPromptRequested = false;
	// The question's save, while it waits for the scene's size and once it has saved.
	bool bExitSaveWaiting = false;
	bool bExitSaved = false;
	bool bExportPromptRequested = false;
	std::int32_t PendingExportTarget = 1;
	std::optional<FRecoveryInfo> Recovery;
	bool bRecoveryPromptRequested = false;
	// The copy's check beside the frames: the question is asked at once, Recover waits for the
	// check (bRecoverWhenChecked), and a copy that fails it is dropped with its reason.
	TBackgroundWork<FStatus> RecoveryCheck;
	bool bRecoveryChecked = false;
	bool bRecoverWhenChecked = false;
	FAutosavePolicy Autosave;
	bool bRecoveryWritten = false;
	// Copies of large scenes are written in the background; the change count they were taken at.
	FRecoveryWriter RecoveryWriter;
	std::uint64_t RecoveryChangeCount = 0;
	// The change count a failed copy was last warned about; none once a copy is written.
	std::optional<std::uint64_t> CopyFailureWarnedAt;
	// Set on an end that is not an orderly, confirmed quit: the recovery copy then stays.
	bool bKeepRecovery = false;
	bool bUpgradeWindowRequested = false;
	std::vector<FUpgradableFile> UpgradeFiles;
	std::vector<std::string> UnusableFiles;
	std::int32_t ScannedFileCount = 0;
	std::string UpgradeMessage;
	bool bUpgradeMessageIsError = false;
	// Files whose version a bounded look found neither at their head nor at their end, read
	// beside the frames: the upgrade window lists them as being checked meanwhile, and the
	// start's log line about them waits for them (bLogSettledFiles).
	std::vector<std::string> UnsettledFiles;
	TBackgroundWork<FProjectUpgradeScan> UpgradeSettle;
	bool bLogSettledFiles = false;
	// An upgrade runs beside the frames, so the editor draws its progress and keeps answering.
	std::future<TResult<FProjectUpgradeReport>> UpgradeRun;
	FUpgradeProgress UpgradeProgress;
	bool bResetLayoutRequested = false;
	std::array<bool, EditorPanelCount> PanelVisible = {true, true, true, true, true, true};
	bool bAboutRequested = false;
	bool bShortcutsRequested = false;
	EEditorExit ExitKind = EEditorExit::Quit;
	std::string ExitProjectFolder;
	// The scene the next editor opens the project on; empty for the project's default scene.
	std::string ExitScene;
	bool bExitNewProject = false;
	std::string ProjectName;
	std::string ProjectFolder;
	std::vector<FRecentMenuEntry> RecentProjects;
	FEntity InspectedEntity;
	std::unordered_map<std::string, FEulerCache> EulerCaches;
	ImGuiID ActiveTextFieldId = 0;
	std::string ActiveTextFieldText;
	bool bMergeFieldEdit = false;
	// The Script field's note, looked up again when the name changes or ScriptNoteSeconds passed,
	// so a script made meanwhile clears it.
	static constexpr double ScriptNoteSeconds = 0.5;
	std::string ScriptNoteModule;
	std::string ScriptNote;
	double ScriptNoteCheckedAt = -1.0;
	std::uint64_t LastLogTotal = 0;
	// The layout file's place and the change count last saved; empty: the layout is not kept.
	std::filesystem::path LayoutFile;
	std::uint64_t SavedLayoutChangeCount = 0;
	// The main window's GLFW handle for Minimize and Zoom; null in headless runs.
	void* NativeWindow = nullptr;
	// Starts a process of the editor program; the exporter and project settings go through it.
	std::function<FStatus(const std::filesystem::path&, const std::vector<std::string>&)> StartProcess;
	// The editor program's own file; empty when it cannot be found.
	std::filesystem::path ProgramPath;

	FEditorUi(FEditorSession& InSession, FEditorCamera& InCamera, FModelRenderer* InRenderer,
	          FRenderSettings& InRenderSettings, std::filesystem::path InContentDirectory);
	// Deletes the recovery copy this run wrote, unless the run ended without a confirmed quit.
	~FEditorUi();
	FEditorUi(const FEditorUi&) = delete;
	FEditorUi& operator=(const FEditorUi&) = delete;

	// One frame of the window. The three pairs are the viewport's scene, collision-preview and
	// animation-preview pictures and whether each is valid this frame.
	void Draw(ImTextureID SceneTexture, bool bSceneValid, ImTextureID CollisionTexture, bool bCollisionValid,
	          ImTextureID AnimationTexture, bool bAnimationValid);
	void ImportDroppedFiles(const std::vector<std::filesystem::path>& Files);

	// Scene, scripts, the open screen or the open material have changes that are not saved.
	bool HasUnsavedWork() const;
	// The Content paths of every editor's documents with unsaved changes (the scene not included).
	std::vector<std::string> GetUnsavedDocuments() const;
	// Saves every editor's changed documents; false when any save failed (each failure is logged).
	bool SaveDocuments();

	// Project context, autosave and crash recovery.
	void SetProjectContext(std::string Name, std::string Folder, std::vector<FRecentMenuEntry> Recent);
	void UpdateAutosave();
	void DrawRecoveryPrompt();
	// Takes in the copy's check when it is done; recovers when Recover waited for it.
	void CollectRecoveryCheck();
	void RecoverNow();

	// Leaving the editor.
	void RequestQuit();
	void RequestProjectBrowser(bool bNewProject);
	void RequestOpenProject(const std::string& Folder);
	void BeginExit(EEditorExit Kind, const std::string& Folder, bool bNewProject);
	void DrawQuitPrompt();

	// The exporter and the project settings.
	void RequestExport(std::int32_t Target);
	void LaunchExporter(std::int32_t Target);
	void LaunchProjectSettings();
	bool SaveEverything();
	void DrawExportPrompt();

	// The upgrade window.
	void OpenUpgradeWindow();
	void DrawUpgradeWindow();
	void FinishUpgrade(const TResult<FProjectUpgradeReport>& Report);
	// The upgrade window's lists from a new scan; the scan's failure, or empty text.
	std::string RescanUpgradeFiles();
	// Reads Files whole beside the frames, for the window's lists and the start's log line.
	void StartUpgradeSettle(std::vector<std::string> Files);
	void CollectUpgradeSettle();

	// Menus.
	FMenuState MakeMenuState() const;
	void DrawMenuBar();
	void HandleMenuAction(const FMenuAction& Action);

	// Details.
	void DrawInspector();
	bool DrawFieldEditor(FEntity Entity, const std::string& Component, const FFieldInfo& Field,
	                     const FFieldValue& Current, FFieldValue& Out);
	// Under the Script field: why the game will not run the script Module, when it will not.
	void DrawScriptNote(const std::string& Module);

	// Render settings, log and information windows.
	void DrawRenderSettings();
	void DrawNimbraSettings();
	// Fit, bake or cancel, check, and the last check's reports.
	void DrawNimbraBakeControls();
	void DrawPerformanceSettings();
	void DrawLog();
	void DrawAboutWindow();
	void DrawShortcutsWindow();

	void HandleShortcuts();
	void DrawPanels();
	// The scene viewport's place in the layout; the viewport panel draws here.
	void DrawViewport(ImTextureID SceneTexture, bool bSceneValid, ImTextureID CollisionTexture, bool bCollisionValid,
	                  ImTextureID AnimationTexture, bool bAnimationValid);
	// Opens the collision editor when the viewport asked for it, then draws it over its preview.
	void DrawCollisionTool(ImTextureID Texture, bool bValid);
	// The tool-mode panel over the viewport image (Select while playing), kept above the viewport.
	void DrawModePanel();
	// The timeline strip while animating in the scene itself (the Animation tool mode, no game
	// running, the animation editor closed); otherwise its preview is stopped.
	void DrawAnimationStrip(bool bViewportShown);
	void SetPanelVisible(EEditorPanel Panel, bool bVisible);
	// For an end without a confirmed quit: writes a recovery copy of unsaved work now (when the
	// scene lies in the project) and keeps it past this object.
	void KeepUnsavedWork();
	// Writes the recovery copy; false (logged) when it could not be written.
	bool WriteRecoveryCopy();
	void StartRecoveryCopy();
	// Takes in the outcome of a background copy, when there is one.
	void CollectRecoveryCopy(const std::optional<FStatus>& Written);
	void WarnCopyFailed(const std::string& Error, std::uint64_t ChangeCount);
	void SaveLayoutWhenChanged();
};
