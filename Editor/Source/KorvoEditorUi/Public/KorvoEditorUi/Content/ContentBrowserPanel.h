#pragma once

// The "Content Browser" dock: a folder tree, a path bar with search, a grid of tiles for the
// folder shown and the file actions (create, rename, move by drag and drop, duplicate,
// delete, import) with their one modal popup. Every change to files is refused while the game
// runs. After a rename, move or delete the panel keeps the open scene's file name, the
// references in other files, the open scene's fields, the folder shown and the selection in
// step, and queues the change in PathChanges (with every path that reached the item through a
// link inside Content) so the editors that have a file open can follow.
// The editor window owns one panel, calls Draw once a frame, takes the three open requests
// and the path changes after it, and hands dropped files to ImportDropped. Main thread only.

#include "KorvoCore/Result.h"
#include "KorvoEditorUi/Content/ContentBrowserModel.h"
#include "KorvoEditorUi/Content/ContentImportJob.h"
#include "KorvoEditorUi/Content/ContentOperations.h"
#include "KorvoEditorUi/Content/ContentReferences.h"
#include "KorvoEditorUi/Content/ContentRelocation.h"
#include "KorvoEditorUi/Content/ContentSelection.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class FEditorSession;

class FContentBrowserPanel
{
public:
	enum class EAction : std::int32_t
	{
		None = 0,
		NewFolder = 1,
		NewScene = 2,
		NewScript = 3,
		NewMaterial = 4,
		NewUiScreen = 5,
		Rename = 6,
		Delete = 7,
		Import = 8,
		MoveLeavingFiles = 9, // asks before a move leaves something behind or broken
		ConfirmRename = 10,   // asks before a rename leaves something broken or changes the file's extension
	};

	static constexpr float TileWidth = 96.0f;
	static constexpr float LabelWidth = 88.0f;
	static constexpr double RefreshSeconds = 0.5;

	explicit FContentBrowserPanel(std::filesystem::path ContentFolder);

	void Draw(FEditorSession& InSession);
	void ImportDropped(FEditorSession& InSession, const std::vector<std::filesystem::path>& Files);

	// Refused (with the log line) while the game runs.
	bool IsBlocked() const;
	void Info(std::string Message) const;
	void Error(std::string Message) const;

	void Refresh(double Now);
	void BeginAction(EAction NewAction, const std::string& Path);
	FStatus RunCreate(EAction CreateAction, const std::string& Name);
	// New Script's offer where the game would not load the script: made in Content/Scripts
	// (the folder made first when missing), which the browser then shows.
	FStatus RunCreateInScriptsFolder(const std::string& Name);
	// A move or rename that would leave something broken (files other models use too, links
	// inside Content, references in files that are links), or a rename that changes or drops a
	// file's extension, is not run at once: the panel asks first, and runs it with bAcceptRisks
	// once the user agreed.
	FStatus RunRename(const std::string& Path, const std::string& Name, bool bAcceptRisks = false);
	FStatus RunMove(const std::string& Path, const std::string& Folder, bool bAcceptRisks = false);
	FStatus RunDuplicate(const std::string& Path);
	FStatus RunDelete(const std::string& Path);
	FStatus RunDeleteTargets();
	// Starts copying on the import worker; FinishImport applies the report once it is done.
	FStatus RunImport(const std::vector<std::filesystem::path>& Files);
	// Logs and selects what a finished import brought; with bWait it waits for the import first.
	void FinishImport(bool bWait);
	void DuplicateSelected();
	// Moves the given paths into Folder (what a drop onto a folder does).
	void MoveDroppedPaths(const std::vector<std::string>& Paths, const std::string& Folder);
	// The open scene, the folder shown, the selection and PathChanges follow a move or rename;
	// gives the log line's end that tells what else changed.
	std::string AfterRelocation(const FRelocationReport& Report);
	FReferenceScope MakeScope() const;
	// While an import runs, the folder it copies into, and every folder above it, can be neither
	// moved, renamed nor deleted: the refusal names the import. Verb: "moved", "renamed", "deleted".
	FStatus CheckNotImportTarget(const std::string& Path, std::string_view Verb) const;

	FContentBrowserModel ContentModel;
	FEditorSession* Session = nullptr;
	std::vector<std::filesystem::path> ExtraFiles;
	// The project's crash-recovery folder (empty without a project): its copy follows moves.
	std::filesystem::path RecoveryFolder;
	// Runs before each move or rename, so whatever writes files the move rewrites (a recovery
	// copy written in the background) has finished; may be empty.
	std::function<void()> BeforeRelocation;
	std::unique_ptr<FContentImportJob> ImportJob = std::make_unique<FContentImportJob>();
	char SearchText[128] = {};
	std::vector<FContentEntry> Entries;
	std::string ListedFolder;
	std::string ListedSearch;
	double ListedTime = -1e9;
	bool bListValid = false;
	std::string ListProblem; // why the last listing may be incomplete
	FContentSelection Selection;
	std::string MaterialToOpen;
	std::string ScriptToOpen;
	std::string ScreenToOpen;
	std::vector<FContentPathChange> PathChanges; // taken by the editor window every frame
	EAction Action = EAction::None;
	bool bOpenActionPopup = false;
	std::string ActionPath;
	std::vector<std::string> DeleteTargets;
	char ActionText[512] = {};
	std::vector<std::string> UsedBy;
	std::string MoveTarget;                   // where MoveLeavingFiles moves ActionPath
	std::string RenameTo;                     // the name ConfirmRename gives ActionPath
	std::vector<std::string> FilesLeftBehind; // what MoveLeavingFiles and ConfirmRename name
	std::vector<std::string> LinksBroken;
	std::vector<std::string> ReferencesKept;
	std::string ExtensionChange; // what ConfirmRename says of a new extension; empty when it keeps it
	std::string ActionError;
	bool bFocusActionText = false;
	// How many bytes of the rename field to select once it takes the keyboard (the name without
	// its extension); -1 once done, and for every other action.
	int RenameSelection = -1;

private:
	struct FListedFolders
	{
		std::vector<FContentEntry> Folders;
		double Time = -1e9;
	};

	void DrawFolderTree(const std::string& Path, const std::string& Label, bool bRoot);
	void DrawPathBar();
	void DrawShortcuts();
	void DrawTiles();
	// PictureHeight: the part above the name, at most TileWidth.
	void DrawTile(const FContentEntry& Entry, float PictureHeight, float TileHeight, std::string& OutFolderToOpen);
	void DrawTileMenu(const FContentEntry& Entry, std::string& OutFolderToOpen);
	void DrawActionPopup();
	void DrawCreateMenuItems();
	void AcceptMoveDrop(const std::string& Folder);
	void RequestOpen(const FContentEntry& Entry, std::string& OutFolderToOpen);
	void RevealInFileManager(const std::string& Path) const;
	// Shows the question of a move or rename that would leave something broken.
	void AskFirst(EAction Question, const std::string& Path, const FRelocationRisks& Risks);
	// The tree's folders, read from disk at most every RefreshSeconds per folder.
	const std::vector<FContentEntry>& GetTreeFolders(const std::string& Path);

	std::unordered_map<std::string, FListedFolders> TreeFolders;
	double Now = 0.0;
};

const char* GetActionTitle(FContentBrowserPanel::EAction Action);

// The part of an item's name that a rename starts with selected: a file's name without its
// extension, a folder's whole name.
std::size_t GetRenameSelectionLength(const std::filesystem::path& ContentFolder, std::string_view Path);

// The sentence that asks before a rename changes, adds or drops a file's extension (it changes
// what the file is); empty for a folder and for a change of letter case alone.
std::string DescribeExtensionChange(const std::filesystem::path& ContentFolder, std::string_view Path,
                                    std::string_view NewName);
