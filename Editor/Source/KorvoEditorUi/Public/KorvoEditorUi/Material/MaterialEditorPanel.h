#pragma once

// The "Material Editor" window: edits one ".kmat" file of the Content folder and hands every
// change to the model renderer at once, so all viewports show it; the file is written only on
// Save. No edit is dropped silently: opening another material while this one has unsaved
// changes asks first, a failed save on close keeps the window open with the error, a rename
// or move of the file is followed, and a deleted file keeps its edits until the user saves
// (writing it again, its folder too) or discards them. A change another program makes to the
// file is taken at once while nothing is edited; under unsaved edits the window says so, and
// Save asks before it replaces that change. Main thread only.
//
// The editor window constructs one panel, calls Open for the material the content browser
// asks for, FollowPathChange for every moved or deleted content path, and Draw every frame;
// HasUnsavedEdits and SaveIfChanged serve its unsaved-changes prompt.

#include "KorvoAssets/MaterialAsset.h"
#include "KorvoEditorUi/Shell/HeldFile.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

class FEditorSession;
class FModelRenderer;

// A dropped texture: a safe Content path of a PNG or JPEG picture.
bool IsAcceptedTexturePath(std::string_view Path);

class FMaterialEditorPanel
{
public:
	FMaterialEditorPanel(FModelRenderer& InRenderer, std::filesystem::path InContentDirectory);

	// Asks first (inside the next Draw) when another material has unsaved edits.
	void Open(const std::string& Path, FEditorSession& Session);
	void Draw(FEditorSession& Session);
	// False when nothing was written (a failure, or another program's change the user has yet
	// to answer about); the edits then stay unsaved.
	bool SaveIfChanged(FEditorSession& Session);
	// Saves even over another program's change: the user chose to replace it.
	bool SaveReplacingChange(FEditorSession& Session);
	// Throws the edits away and shows the file as it is on disk now.
	void LoadDiskVersion(FEditorSession& Session);
	// Saves first; a failed save keeps the material open and returns false.
	bool Close(FEditorSession& Session);
	// Closes without saving; the renderer goes back to the file's values.
	void Discard();
	// Throws the edits away: back to the saved values, or to the file as it stands when another
	// program changed it.
	void Revert();
	void Apply();
	// A content item moved (NewPath set) or was deleted (NewPath empty); a folder stands for
	// everything below it.
	void FollowPathChange(std::string_view OldPath, std::string_view NewPath, FEditorSession& Session);
	bool HasUnsavedEdits() const { return bOpen && bDirty; }
	// Sets the edited values as a control of the window would: sanitised, dirty, shown.
	void Edit(const FMaterialAsset& Asset);
	// Sets one slot from a dropped Content path; false when the path is refused.
	bool DropTexture(EMaterialTexture Slot, std::string_view Path);

	FModelRenderer& Renderer;
	std::filesystem::path ContentDirectory;
	bool bOpen = false;
	bool bDirty = false;
	std::string MaterialPath;
	FMaterialAsset SavedAsset;
	FMaterialAsset EditedAsset;
	double LastFileCheckTime = 0.0;
	// The file was deleted while edits were unsaved; they stay until saved or discarded.
	bool bFileMissing = false;
	// The file as last read or written, to tell another program's change from this editor's.
	FHeldFile Held;
	// Another program changed the file under unsaved edits.
	bool bChangedOnDisk = false;
	// Save found that change: the question whether to replace it opens in the next Draw.
	bool bAskReplace = false;
	// Tests only: runs right before a save's file takes the old one's place.
	std::function<void()> BeforeReplace;
	// Another material waiting for the answer about this one's unsaved edits.
	std::string PendingOpenPath;
	// The last failed save, shown in the window until the next save succeeds.
	std::string SaveError;

private:
	bool Load(const std::string& Path, FEditorSession& Session);
	void CloseMaterial();
	void DrawContents(FEditorSession& Session);
	bool DrawTextureSlot(EMaterialTexture Slot, float LabelWidth);
	void DrawUnsavedPrompt(FEditorSession& Session);
	void CheckFile(FEditorSession& Session);
	bool Save(FEditorSession& Session, bool bReplaceChange);
	// Shows the file's bytes as saved values; false when they are no material.
	bool TakeDiskBytes(const FHeldFile& Disk);
};
