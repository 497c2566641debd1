#pragma once

// The "Collision Editor" window: a shape list, a rendered preview with wireframes, picking, a
// gizmo and corner drags, and a Details pane over one model's collision set. Every change goes
// through FCollisionEditor; each drag or field gesture is one undo step. Main thread only,
// inside the ImGui frame.
//
// The owner calls Open with the entity to edit, DrawPanel every frame with the preview
// target's texture, and GetPreviewRequest (before and after the UI) to learn what to render.
// HasUnsavedEdits and SaveForExit serve the editor's unsaved-changes prompt. Opening another
// entity while edits are unsaved asks first.

#include "KorvoCore/Camera.h"
#include "KorvoCore/Registry.h"
#include "KorvoEditorUi/Collision/CollisionEditing.h"
#include "KorvoEditorUi/Viewport/CollisionWireframe.h"
#include "KorvoEditorUi/Viewport/Gizmo.h"
#include "KorvoEditorUi/Viewport/OrbitCamera.h"

#include <imgui.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class FEditorSession;
class FCollisionLibrary;

struct FCollisionPreviewRequest
{
	std::string ModelPath;
	FCamera Camera;
	glm::mat4 ModelMatrix = glm::mat4(1.0f);
	std::uint32_t Width = 0;
	std::uint32_t Height = 0;
};

struct FCollisionTool
{
	FCollisionEditor Editor;
	FCollisionWireframe Wireframe;
	FGizmo Gizmo;
	FOrbitCamera OrbitCamera;
	FPreviewFrame PreviewFrame;
	FGizmoTransform ModelTransform;
	std::uint32_t PreviewWidth = 0;
	std::uint32_t PreviewHeight = 0;
	FCamera PreviewCamera;
	float PreviewFieldOfView = 1.0f;
	std::string OpenError;
	std::string StatusText;
	bool bStatusIsError = false;
	std::shared_ptr<FCollisionLibrary> Library;
	FCollisionSet DragStartCollision;
	FGizmoTransform DragStartTransform;
	FCollisionShapeRef DragShape;
	std::int32_t HoveredAxis = -1;
	bool bVertexMode = false;
	bool bSnapToModel = true;
	std::vector<glm::vec3> CachedCorners;
	std::vector<std::pair<int, int>> CachedEdges;
	FConvexPick HoverPick;
	std::vector<std::int32_t> DragVertices;
	glm::vec3 DragPivot = glm::vec3(0.0f);
	bool bVertexDragging = false;
	std::int32_t DragVertex = -1;
	glm::vec3 DragVertexStart = glm::vec3(0.0f);
	glm::vec3 DragPlanePoint = glm::vec3(0.0f);
	glm::vec3 DragPlaneNormal = glm::vec3(0.0f, 0.0f, 1.0f);
	bool bEmptyPress = false;
	bool bOrbitDrag = false;
	glm::vec2 PressPosition = glm::vec2(0.0f);
	FDecomposeSettings AutoConvexSettings;
	bool bOpenAutoConvexPopup = false;
	bool bOpenUnsavedPopup = false;
	bool bWindowFocused = false;
	bool bPlaying = false;
	// The content browser deleted the open model (or a folder above it); the next draw says so.
	bool bModelDeleted = false;
	// Another program changed the collision file under unsaved edits; Save asks before replacing it.
	bool bChangedOnDisk = false;
	bool bAskReplace = false;
	// Another program deleted the collision file under unsaved edits; Save writes it again.
	bool bFileMissing = false;
	double FileCheckTime = 0.0;
	// Tests only: runs right before a save's file takes the old one's place.
	std::function<void()> BeforeReplace;
	// An entity whose opening waits for the answer about the open model's unsaved edits.
	FEntity PendingOpenEntity;
	std::filesystem::path PendingOpenFolder;
	// The view and screen origin of the last drawn preview, for picking from the owner.
	FViewBasis PreviewBasis;
	ImVec2 PreviewOrigin = ImVec2(0.0f, 0.0f);

	bool Open(FEditorSession& Session, FEntity Entity, const std::filesystem::path& ContentFolder);
	void DrawPanel(FEditorSession& Session, ImTextureID PreviewTexture, bool bPreviewRendered);
	bool GetPreviewRequest(FCollisionPreviewRequest& OutRequest) const;
	bool HasUnsavedEdits() const { return Editor.IsDirty(); }
	// Saves unsaved edits for the editor's exit; false (reported in the status line) on failure.
	bool SaveForExit();

	void FocusView();
	void StopDrag();
	bool IsVertexMode() const;
	void RefreshVertexEdges();
	bool IsEdge(std::int32_t A, std::int32_t B) const;
	void Report(const FStatus& Status);
	void RequestClose();
	void CloseNow();
	// The open model follows a file or folder the content browser moved, so unsaved edits save
	// as the moved model's collision. A deleted model closes the tool, or, with unsaved edits,
	// keeps them open with a sentence that they cannot be saved.
	void FollowPathChange(std::string_view OldPath, std::string_view NewPath);
	void SayModelDeleted(FEditorSession& Session);
	// Refuses, with a sentence, while the model is missing: a collision file belongs beside its
	// model; and while another program's change to the file stands, unless bReplaceChange.
	FStatus SaveToLibrary(bool bReplaceChange = false);
	// Looks at the collision file: a clean editor takes another program's change.
	void CheckFile(FEditorSession& Session);
	// Shows the collision file as it stands, dropping the edits; false with the reason reported.
	bool LoadDiskVersion();
	// Drops the edits: back to the saved shapes (a step to undo), or to the file as it stands when
	// another program changed it.
	void RevertEdits();

	void DrawCollisionMenu();
	void DrawToolbar();
	void HandleKeys(bool bMouseOverPreview);
	void DrawPopups(FEditorSession& Session);
	void DrawShapeList();
	void DrawDetails();

	void DrawPreview(ImTextureID PreviewTexture, bool bPreviewRendered);
	void UpdateMouse(const FViewBasis& Basis, const ImVec2& Origin, bool bHovered, bool bActive);
	bool GetSelectedPlacement(FGizmoTransform& OutPlacement) const;
	bool GetVertexPlacement(FGizmoTransform& OutPlacement) const;
	void ClickVertexElement(const FConvexPick& Pick, bool bShift, bool bToggle);
	void BeginVertexDrag(const FViewBasis& Basis, const glm::vec2& Mouse, std::int32_t Corner);
	void UpdateVertexDrag(const FViewBasis& Basis, const glm::vec2& Mouse);
	void ApplyDrag(const FGizmoTransform& Dragged);
	void DrawOverlay(ImDrawList& DrawList, const FViewBasis& Basis, const ImVec2& Origin);
	void DrawVertexOverlay(ImDrawList& DrawList, const FViewBasis& Basis, const ImVec2& Origin);
};
