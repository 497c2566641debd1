#pragma once

// Turns clips, cross-fades and blend spaces into poses (one local transform per node, in
// node order), poses into node world matrices, and those into the matrices the renderer
// needs: one per draw item and one per joint of each skin. Free functions without state;
// they never fail: bad indices and numbers fall back to the rest pose or the identity.
// A pose shorter than the node list leaves the remaining nodes at their own transforms.

#include "KorvoAssets/BlendSpace.h"
#include "KorvoAssets/ImportedModel.h"
#include "KorvoAssets/ModelFlattening.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <string_view>
#include <vector>

using FPose = std::vector<FDecomposedTransform>;

// The clip faded out of, for MakePose.
struct FPoseFade
{
	std::int32_t PreviousClip;
	float PreviousTime;
	bool bPreviousLoop;
	float Weight; // share of the previous clip, 0..1
};

FPose MakeRestPose(const FImportedModel& Model);

// Index of the first animation of that exact name, or -1.
std::int32_t FindAnimation(const FImportedModel& Model, std::string_view Name);

// One matrix per node; nodes no root reaches keep the identity.
std::vector<glm::mat4> ComputeNodeWorldMatrices(const FImportedModel& Model, const FPose& Pose);

// Joint matrices of one skin relative to a mesh node; empty for bad indices or a world list
// that does not match the node count.
std::vector<glm::mat4> ComputeJointMatrices(const FImportedModel& Model, int SkinIndex, int MeshNodeIndex,
                                            const std::vector<glm::mat4>& World);

// A blended towards B by a weight clamped to 0..1 (non-finite counts as 0); keeps A's length.
FPose BlendPoses(const FPose& A, const FPose& B, float Weight);

// The clip's pose (the rest pose for an invalid clip), cross-faded from Fade when given.
FPose MakePose(const FImportedModel& Model, int Clip, float Time, bool bLoop, const FPoseFade* Fade);

// Every weighted clip sampled at the blend space's common phase; the rest pose when no clip
// of the model takes part. bFound, when given, tells whether one did.
FPose MakeBlendSpacePose(const FImportedModel& Model, const FBlendSpace& BlendSpace, glm::vec2 Point, float Time,
                         bool bLoop, bool* bFound);

// Skinned items keep their stored matrix, since skinning moves their vertices.
std::vector<glm::mat4> PoseDrawItemsFromWorld(const std::vector<FModelDrawItem>& Items,
                                              const std::vector<glm::mat4>& World);
std::vector<glm::mat4> PoseDrawItems(const FImportedModel& Model, const std::vector<FModelDrawItem>& Items,
                                     const FPose& Pose);
std::vector<glm::mat4> PoseDrawItems(const FImportedModel& Model, const std::vector<FModelDrawItem>& Items, int Clip,
                                     float Time, bool bLoop);

// For each skin, one matrix per joint: the joint's world matrix times its inverse bind matrix.
std::vector<std::vector<glm::mat4>> PoseSkinsFromWorld(const FImportedModel& Model,
                                                       const std::vector<glm::mat4>& World);
std::vector<std::vector<glm::mat4>> PoseSkins(const FImportedModel& Model, const FPose& Pose);
std::vector<std::vector<glm::mat4>> PoseSkins(const FImportedModel& Model, int Clip, float Time, bool bLoop);
