#pragma once

// The decisions of the animation window's skeleton pane and preview, over plain data (the posed
// nodes of one frame, one entry per node in node order): the matrix that fits a model into the preview's unit sphere,
// where nodes land on screen, which nodes a filter lists, which nodes the clip animates, where the gizmo sits on a
// node, at which time a key of the node is written and how a drag writes its keys. Pure but for that last one;
// bad input gives a neutral answer, never a NaN in a matrix.

#include "KorvoAssets/AnimationClip.h"
#include "KorvoAssets/ModelAnimation.h"
#include "KorvoCore/Result.h"
#include "KorvoEditorUi/Session/GizmoTransform.h"
#include "KorvoEditorUi/Viewport/ViewBasis.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_set>
#include <vector>

class FAnimationEditModel;

// Picking radius of a projected node and the gizmo's hit radius and size, in pixels.
inline constexpr float SkeletonPickRadius = 12.0f;
inline constexpr float SkeletonGizmoHitRadius = 9.0f;
inline constexpr float SkeletonGizmoPixels = 96.0f;

// Maps a model with the bounding box Min..Max into the unit sphere at the origin: scale(1 / R) x
// translate(-centre), R half the box's diagonal. A box of radius 0.0001 or less is only moved;
// without bounds (or with non-finite ones) the identity.
glm::mat4 MakePreviewModelMatrix(bool bHasBounds, const glm::vec3& Min, const glm::vec3& Max);

// Screen position of every node (ModelMatrix applied to its position); (NaN, NaN) for a node
// that does not project.
std::vector<glm::vec2> ProjectSkeleton(const FViewBasis& Basis, const glm::mat4& ModelMatrix,
                                       std::span<const FSkeletonNodePose> Nodes);

// The nodes, in node order, whose names contain Filter, both compared in lower case.
std::vector<std::int32_t> FilterSkeletonNodes(std::span<const FSkeletonNodePose> Nodes, std::string_view Filter);

// The nodes that have a channel in the clip; empty for a closed model or a bad clip index.
std::unordered_set<std::int32_t> CollectAnimatedNodes(const FAnimationEditModel& Model, std::int32_t Clip);

// The gizmo's placement on a node in preview space (ModelMatrix x the node's world matrix) and the
// matrix of its parent (ModelMatrix alone for a root); false for a node outside Nodes.
bool GetNodePlacement(const glm::mat4& ModelMatrix, std::span<const FSkeletonNodePose> Nodes, std::int32_t Node,
                      FGizmoTransform& OutPlacement, glm::mat4& OutParentMatrix);

// The channel a gizmo mode keys.
EAnimationPath GetGizmoKeyPath(EGizmoMode Mode);

// The time of the node's key within half a frame of Time, else SnappedTime: editing next to a
// key changes that key instead of adding one beside it.
float ChooseKeyTime(const FAnimationEditModel& Model, std::int32_t Clip, std::int32_t Node, EAnimationPath Path,
                    float Time, float FramesPerSecond, float SnappedTime);

// Half a frame in seconds, 0 for a rate that is not a positive number.
float GetHalfFrameTolerance(float FramesPerSecond);

// Writes one key of a gesture (a gizmo or field drag). While bStepPending the key opens a new undo
// step, else it merges into the gesture's step; only a key the model took clears bStepPending, so a
// refused one never lets the rest of the drag merge into an earlier gesture's step. The model's
// refusal comes back unchanged.
FStatus SetGestureKey(FAnimationEditModel& Model, std::int32_t Clip, std::int32_t Node, EAnimationPath Path, float Time,
                      const glm::vec4& Value, bool& bStepPending);
