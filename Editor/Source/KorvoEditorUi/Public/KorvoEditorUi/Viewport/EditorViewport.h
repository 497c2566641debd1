#pragma once

// The editor's "Viewport" panel: the scene image with its toolbar, the fly camera's mouse and
// keyboard control, picking and selection, the transform gizmo (one undo step per drag, for
// one entity or the whole selection), drops from the content browser and Place Actors, the
// markers, the context menu, the collider overlay and window, and the play overlay. While the
// game plays it feeds the game's input.
//
//     FEditorViewport Viewport(Session, Camera, MakeModelBoundsLookup(Renderer));
//     Viewport.RenderSettings = &Settings;
//     // every frame, inside the ImGui frame:
//     SceneTarget.Resize(Viewport.RequestedWidth, Viewport.RequestedHeight);   // one frame late
//     Viewport.Draw(FImguiRenderer::MakeTextureId(SceneTarget.GetColorTexture()), bRendered);
//     // then read and clear bOpenCollisionToolRequested; call EndInteractions() before any
//     // play start the viewport does not make itself (the menu's Ctrl/Cmd+P, the control API).
//
// Main thread only; the session and camera outlive the viewport. Not copied.

#include "KorvoEditorUi/Session/EditorClipboard.h"
#include "KorvoEditorUi/Viewport/ColliderOverlay.h"
#include "KorvoEditorUi/Viewport/ColliderWindow.h"
#include "KorvoEditorUi/Viewport/EditorCamera.h"
#include "KorvoEditorUi/Viewport/EditorMarkers.h"
#include "KorvoEditorUi/Viewport/Gizmo.h"
#include "KorvoEditorUi/Viewport/MarkerLayout.h"
#include "KorvoEditorUi/Viewport/SelectionTransformDrag.h"
#include "KorvoEditorUi/Viewport/ViewPreset.h"
#include "KorvoEditorUi/Viewport/ViewportContextMenu.h"
#include "KorvoEditorUi/Viewport/ViewportDrops.h"
#include "KorvoEditorUi/Viewport/ViewportPicking.h"

#include <imgui.h>

#include <cstdint>
#include <functional>
#include <vector>

class FEditorSession;
class FModelRenderer;
struct FRenderSettings;

// Model bounds through the renderer (which loads a model on its first use).
FModelBoundsLookup MakeModelBoundsLookup(FModelRenderer& Renderer);

// Tool overlays that other editor areas host in the viewport (terrain sculpting, foliage
// painting): updated before picking, told whether they may take the mouse, and drawn after
// the colliders. Update returns true when the overlay took the mouse this frame.
struct FViewportToolOverlays
{
	std::function<bool(const FViewBasis& Basis, const ImVec2& ImageMin, bool bMouseAllowed)> Update;
	std::function<void(ImDrawList* List, const FViewBasis& Basis, const ImVec2& ImageMin)> Draw;
};

class FEditorViewport
{
public:
	FEditorViewport(FEditorSession& InSession, FEditorCamera& InCamera, FModelBoundsLookup InBounds);
	// Ends running drags so no undo group outlives the panel.
	~FEditorViewport();
	FEditorViewport(const FEditorViewport&) = delete;
	FEditorViewport& operator=(const FEditorViewport&) = delete;

	// The panel for this frame; a scene texture that is not ready is not shown.
	void Draw(ImTextureID SceneTexture, bool bSceneReady);
	// Sets the preset; any but Perspective also places the camera.
	void ApplyView(EViewPreset Preset);
	// Frames the primary selection with the camera.
	void FocusOnSelection();
	// Ends the gizmo, multi-selection and collider drags, recording each one's undo step.
	void EndInteractions();

	// State the toolbar and menus edit; the owner may read and set it.
	FGizmo Gizmo;
	FViewportShow Show;
	// Not owned; null disables the view-mode control.
	FRenderSettings* RenderSettings = nullptr;
	// Draws the running game's screens over the play view (draw list, the image's corner and
	// size in points); set by the owner of the screen renderer. Unset, play shows none.
	std::function<void(ImDrawList*, ImVec2, ImVec2)> DrawPlayScreens;
	EViewPreset ViewPreset = EViewPreset::Perspective;
	FColliderOverlay ColliderOverlay;
	FColliderWindow ColliderWindow;
	FEditorClipboard Clipboard;
	FViewportContextMenu ContextMenu;
	FViewportToolOverlays ToolOverlays;
	bool bMaximized = false;
	// The pixel size the scene target should have; 0 x 0 while the image is hidden.
	std::uint32_t RequestedWidth = 0;
	std::uint32_t RequestedHeight = 0;
	// One-shot: open the collision editor on CollisionToolEntity (the owner reads and clears).
	bool bOpenCollisionToolRequested = false;
	FEntity CollisionToolEntity;

	// The scene image as of the last Draw, in screen points.
	ImVec2 ImageMin{0.0f, 0.0f};
	ImVec2 ImageSize{0.0f, 0.0f};
	// The scene's markers, kept up with the scene's changes, and their layout in the last view.
	FMarkerIndex MarkerIndex;
	FMarkerLayoutCache MarkerLayout;
	FViewportDrop Drop;
	FSelectionTransformDrag SelectionDrag;

	bool bPlayRequested = false;
	bool bPlayFromViewCentre = false;
	glm::vec3 PlayPosition{0.0f};
	bool bFlying = false;
	bool bPanning = false;
	bool bRightPressPending = false;
	glm::vec2 RightPressMouse{0.0f};
	glm::vec3 RightPressCameraPosition{0.0f};
	bool bContextClick = false;
	glm::vec2 ContextClickPosition{0.0f};
	bool bClickPending = false;
	glm::vec2 ClickStartMouse{0.0f};
	FGizmoTransform DragApplied;
	FEntity DragEntity;
	bool bDragRecorded = false;

	// The view of the last drawn frame (invalid while the image is hidden).
	FViewBasis Basis;

	// Exposed for tests and the owner's tools; each works on the session's current scene.
	FEntity PickEntity(const glm::vec2& Mouse);
	void ApplyDrag(const FGizmoTransform& Transform);
	void EndGizmoDrag();

private:
	void DrawToolbar();
	void DrawViewMenus();
	void DrawToolbarRight(float Margin);
	void DrawSnapControl(const char* Name, int Icon, const char* Tooltip, bool* Switch, float& Value,
	                     const float* Steps, int StepCount, float Minimum, float Maximum, bool bIconToggles);
	void StartPlay(bool bFromHere);
	void HandleCamera(bool bHovered);
	void TrackContextClick(bool bHovered);
	void RouteGameInput(bool bHovered);
	void RunSceneBlock(bool bHovered);
	// While playing: the orange frame round the rest of the window, its top a band with the play
	// label, and ImageMin and ImageSize moved to the picture inside it, which it never covers.
	void FramePlayPicture();
	void HandleSelectionAndGizmo(bool bHovered);
	void DrawSelectionBox(ImDrawList* List, FEntity Entity);
	void RefreshMarkers();
	void RebuildMarkers();
	// Gives the entity's marker, or its absence, to the index, and the layout what that moved.
	void UpdateMarker(FEntity Entity);
	FMarkerDescriber MakeMarkerDescriber() const;
	// The layout of the markers in the current view with the current selection.
	const FMarkerLayout& RefreshLayout();
	void FinishDeferredDrag();

	FEditorSession& Session;
	FEditorCamera& EditorCamera;
	FModelBoundsLookup Bounds;
	FPickScene PickScene;
	std::uint64_t MarkerVersion = 0;
	std::uint64_t MarkerCounter = ~std::uint64_t(0);
	std::uint64_t MarkerSceneGeneration = 0;
	bool bMarkersCurrent = false;
	// A multi-selection drag that play interrupted, recorded once play has stopped.
	bool bDeferredDragEnd = false;
};
