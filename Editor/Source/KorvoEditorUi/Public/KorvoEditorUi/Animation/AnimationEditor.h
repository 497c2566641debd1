#pragma once

// The floating "Animation Editor" window: edits the clips and blend spaces of the model of one
// entity of the open scene, previews the posed skeleton, and saves what the user authored to the
// model's animation file. Every edit goes through the owned edit model (its own undo history)
// and reaches the model renderer in the same or the next frame, so the scene plays unsaved work;
// only Save writes the file and only DiscardChanges puts the renderer back to what the files
// hold. Main thread only, inside the ImGui frame.
//
// The owner calls Draw every frame (open or not), SetOpen to open or close it, and
// GetPreviewRequest (before and after the UI) to learn what to render into the preview target.
// The session, the renderer and the Content folder are only borrowed for a call.

#include "KorvoAssets/AnimationClip.h"
#include "KorvoAssets/ModelAnimation.h"
#include "KorvoAssets/TransformDecomposition.h"
#include "KorvoCore/Camera.h"
#include "KorvoCore/Registry.h"
#include "KorvoEditorUi/Animation/AnimationEditModel.h"
#include "KorvoEditorUi/Animation/AnimationPanel.h"
#include "KorvoEditorUi/Animation/AnimationTimeline.h"
#include "KorvoEditorUi/Shell/HeldFile.h"
#include "KorvoEditorUi/Viewport/Gizmo.h"
#include "KorvoEditorUi/Viewport/OrbitCamera.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <imgui.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

class FEditorSession;
class FModelRenderer;
struct FBlendSpace;

enum class EAnimationEditorDialog : std::uint8_t
{
	None = 0,
	NewAnimation = 1,
	DuplicateAnimation = 2,
	NewBlendSpace = 3,
	DuplicateBlendSpace = 4,
	UnsavedChanges = 5,
};

// What runs after the unsaved-changes dialog saved or discarded.
enum class EAnimationEditorAction : std::uint8_t
{
	None = 0,
	CloseWindow = 1,
	SwitchTarget = 2,
};

// What the main loop renders into the animation preview target; handed over by copy.
struct FAnimationPreviewRequest
{
	std::string ModelPath; // the Model component's asset reference
	std::string Clip;
	float Time = 0.0f;
	bool bLoop = true;
	std::string BlendSpace; // posed instead of Clip when not empty
	glm::vec2 BlendPoint{0.0f};
	FCamera Camera;
	glm::mat4 ModelMatrix{1.0f};
	std::uint32_t Width = 0;
	std::uint32_t Height = 0;
};

// The window's panes for an available content size and the style's item spacing: the timeline
// along the bottom, and above it the skeleton, preview and list panes side by side.
struct FAnimationEditorLayout
{
	float TimelineHeight = 0.0f;
	float UpperHeight = 0.0f;
	float PreviewWidth = 0.0f;
};

inline constexpr float AnimationSidePaneWidth = 270.0f;

// WantedTimelineHeight is what the timeline asks to show whole (its curve graph, say); the pane
// grows to it, up to a share of the window, taking the room from the panes above.
FAnimationEditorLayout ComputeAnimationEditorLayout(const ImVec2& Available, const ImVec2& Spacing,
                                                    float WantedTimelineHeight = 0.0f);
// The size a placed (not maximized) window takes in a viewport of the given size.
ImVec2 ComputeAnimationWindowSize(const ImVec2& ViewportSize);

// The entity's renderer model index when its model is a file with a skeleton (one the window
// can edit), else InvalidModelIndex.
std::uint32_t ResolveAnimatedModel(const FEditorSession& Session, FModelRenderer& Renderer, FEntity Entity);
// Every entity of the scene whose model the window can edit, in the order of the Model pool.
std::vector<FEntity> ListAnimatedModelEntities(FEditorSession& Session, FModelRenderer& Renderer);
// Copies at most 127 bytes of Text and the terminating NUL.
void CopyNameBuffer(char (&Buffer)[128], std::string_view Text);
// "{n} track{s}, {n} key{s}" of the clip's channels and their keys.
std::string FormatClipCounts(const FAnimationClip& Clip);

class FAnimationEditor
{
public:
	// The posed skeleton of one frame, built by Draw and read by the skeleton and preview panes.
	struct FNodeView
	{
		std::vector<FSkeletonNodePose> Nodes;
		std::vector<std::int32_t> Parents;
	};

	bool bOpen = false;
	bool bMaximized = false;
	// At the next frame: size and centre the window (unless maximized) and focus it.
	bool bPlaceWindow = false;
	// At the next frame: treat the scene selection as new.
	bool bFollowSelection = false;
	bool bWindowFocused = false;
	FEntity Target;
	FEntity LastSelection;
	// The entity to switch to once the unsaved-changes dialog is answered.
	FEntity PendingTarget;
	// Renderer model index the preview was last framed for.
	std::int32_t FramedModel = -1;
	FAnimationPanel Timeline;
	FOrbitCamera OrbitCamera;
	float PreviewFieldOfView = 1.0f;
	// Maps the model into the preview's unit sphere.
	glm::mat4 ModelMatrix{1.0f};
	std::uint32_t PreviewWidth = 0;
	std::uint32_t PreviewHeight = 0;
	FCamera PreviewCamera;
	bool bPressOnNode = false;
	FGizmo Gizmo;
	std::int32_t DragNode = -1;
	std::int32_t DragClip = -1;
	EAnimationPath DragPath = EAnimationPath::Translation;
	float DragKeyTime = 0.0f;
	bool bDragStarted = false;
	std::int32_t SelectedNode = -1;
	bool bScrollToSelection = false;
	bool bShowBones = true;
	bool bShowNames = false;
	char NodeFilter[64] = {};
	FAnimationEditModel EditModel;
	// Renderer model index the edit model was opened for.
	std::int32_t ModelIndex = -1;
	std::uint64_t AppliedRevision = 0;
	// The edit model is open on the target's model and the model has animation data.
	bool bModelReady = false;
	glm::vec3 RotationEuler{0.0f};
	bool bRotationEditing = false;
	bool bEditActivated = false;
	EAnimationEditorDialog DialogKind = EAnimationEditorDialog::None;
	bool bOpenDialog = false;
	EAnimationEditorAction PendingAction = EAnimationEditorAction::None;
	char DialogName[128] = {};
	float DialogLength = 1.0f;
	std::string DialogError;
	char RenameBuffer[128] = {};
	std::int32_t RenameClipIndex = -1;
	std::int32_t DialogDimensions = 1;

	// ---- Blend-space editor state.
	std::int32_t SelectedSample = -1;
	// The sample the left button went down on in the graph, while it is held.
	std::int32_t DraggedSample = -1;
	bool bDraggingBlendPoint = false;
	std::int32_t MenuSample = -1;
	// The next blend-space change opens a new undo step; a successful change clears it.
	bool bBlendEditActivated = true;
	// ---- End of the blend-space editor state.

	std::string StatusText;
	bool bStatusIsError = false;
	FAnimationPreviewRequest PreviewRequest;
	bool bPreviewRequested = false;
	// Cache of the nodes the current clip animates, keyed by clip and edit-model revision.
	std::int32_t AnimatedNodesClip = -2;
	std::uint64_t AnimatedNodesRevision = std::numeric_limits<std::uint64_t>::max();
	std::unordered_set<std::int32_t> AnimatedNodes;
	// The renderer model the target was found showing under unsaved edits of another model,
	// once the question about them was asked; -1 when none.
	std::int32_t AskedModelIndex = -1;
	// The animation file as last read or written (no file: none), to tell another program's
	// change from this editor's; the renderer shows what it held when the edit model opened.
	FHeldFile Held;
	// Another program changed the animation file under unsaved edits; Save asks before replacing it.
	bool bChangedOnDisk = false;
	bool bAskReplace = false;
	// Another program deleted the animation file under unsaved edits; Save writes it again.
	bool bFileMissing = false;
	double FileCheckTime = 0.0;
	// Tests only: runs right before a save's file takes the old one's place.
	std::function<void()> BeforeReplace;

	// Closing while dirty asks first (the window stays open until the dialog is answered).
	void SetOpen(FEditorSession& Session, bool bInOpen);
	// May open the unsaved-changes dialog instead of switching.
	void RequestTarget(FEditorSession& Session, FEntity Entity);
	void SetTarget(FEditorSession& Session, FEntity Entity);
	// False, OutRequest untouched, unless open and a preview was requested this frame.
	bool GetPreviewRequest(FAnimationPreviewRequest& OutRequest) const;
	// The edit model's index of the clip the target plays; -1 without one or while a blend space plays.
	int GetCurrentClip(const FEditorSession& Session) const;
	int GetCurrentBlendSpace(const FEditorSession& Session) const;
	// An empty name plays the rest pose.
	void ChooseClip(FEditorSession& Session, const std::string& Name);
	// Opens the edit model on the renderer's model, first giving the renderer the animation file as
	// it stands, which the editor holds from then on.
	void EnsureEditModel(FModelRenderer& Renderer, std::uint32_t InModelIndex, const std::string& ModelPath,
	                     const std::filesystem::path& ContentFolder);
	void ApplyEdits(FEditorSession& Session, FModelRenderer& Renderer);
	// Drops the edits; the renderer goes back to the model file's clips and the animation file's.
	void DiscardChanges(FEditorSession& Session, FModelRenderer& Renderer, const std::filesystem::path& ContentFolder);
	// False (reported in the status line) when nothing is open, the write failed, or another
	// program changed the animation file (then the question whether to replace it opens), unless
	// bReplaceChange: the user chose to replace it.
	bool Save(const std::filesystem::path& ContentFolder, bool bReplaceChange = false);
	// Looks at the animation file: a clean editor takes another program's change.
	void CheckFile(FEditorSession& Session, FModelRenderer& Renderer, const std::filesystem::path& ContentFolder);
	void SetStatus(std::string Message, bool bIsError);
	bool IsDirty() const;
	// The target's model (index and asset) is another one than the model of the unsaved edits,
	// and not the same file moved.
	bool IsModelChangedUnderEdits(std::uint32_t InModelIndex, std::string_view ModelPath) const;
	// A content item moved (NewPath set) or was deleted (NewPath empty); a folder stands for
	// everything below it. The open model's path follows a move, so its edits are kept; a
	// deleted model's edits stay open with a sentence, and a save refuses to write its sidecar.
	void FollowPathChange(std::string_view OldPath, std::string_view NewPath);

	void Draw(FEditorSession& Session, FModelRenderer& Renderer, const std::filesystem::path& ContentFolder,
	          ImTextureID PreviewTexture, bool bPreviewTextureReady, float DeltaSeconds);
	void DrawTopBar(FEditorSession& Session, FModelRenderer& Renderer, const std::filesystem::path& ContentFolder);
	void DrawAnimationToolbar(FEditorSession& Session, FModelRenderer& Renderer,
	                          const std::filesystem::path& ContentFolder);
	void DrawClipList(FEditorSession& Session);
	void DrawDialogs(FEditorSession& Session, FModelRenderer& Renderer, const std::filesystem::path& ContentFolder);
	// Opens the naming dialog Kind with Name filled in and no refusal shown.
	void AskForName(EAnimationEditorDialog Kind, std::string_view Name);
	void DrawAnimations(FEditorSession& Session);

	// ---- Skeleton pane and preview.
	void SelectNode(int Index);
	void RefreshAnimatedNodes(int Clip);
	void FrameModel(FModelRenderer& Renderer, std::uint32_t InModelIndex);
	void DrawSkeleton(FEditorSession& Session, const FNodeView& View);
	void DrawNodeTree(const FNodeView& View, const FNodeHierarchy& Hierarchy, int Node);
	void DrawNodeTransform(FEditorSession& Session, const FNodeView& View);
	void DrawTransformProperty(FEditorSession& Session, EAnimationPath Path, const char* Label,
	                           const FDecomposedTransform& Local, float PlayheadTime);
	void DrawPreview(FEditorSession& Session, const FNodeView& View, ImTextureID PreviewTexture,
	                 bool bPreviewTextureReady);

	// ---- Blend spaces.
	void DrawBlendSpaceList(FEditorSession& Session);
	void ChooseBlendSpace(FEditorSession& Session, const std::string& Name);
	void DrawBlendSpaceEditor(FEditorSession& Session, float DeltaSeconds);
	void DrawBlendGraph(FEditorSession& Session, const FBlendSpace& Space, std::int32_t Index, const ImVec2& Size);
	void DrawBlendSamples(FEditorSession& Session, const FBlendSpace& Space, std::int32_t Index);
	void DrawBlendProperties(FEditorSession& Session, const FBlendSpace& Space, std::int32_t Index);
	// The edit model's SetBlendSpace; a refusal goes to the status line.
	bool ChangeBlendSpace(std::int32_t Index, const FBlendSpace& Space, bool bMerge);

private:
	// Gives the renderer's model its own clips merged with the animation file as it stands now,
	// and holds that file; false (nothing changed) when the file does not read.
	bool TakeAnimationFile(FModelRenderer& Renderer, std::uint32_t Index, const std::string& ModelPath,
	                       const FAnimationRig& Rig, const std::filesystem::path& ContentFolder);
	void RunPendingAction(FEditorSession& Session);
	void CloseNow(FEditorSession& Session);
	void DrawUnsavedDialog(FEditorSession& Session, FModelRenderer& Renderer,
	                       const std::filesystem::path& ContentFolder);
	void DrawNameDialog(FEditorSession& Session, FModelRenderer& Renderer);
};
