#pragma once

// The CPU side of one model's animation, usable without any GPU: its rig (nodes, skins and every
// clip, the model file's merged with its animation sidecar), the clips as the model file has
// them, and its blend spaces, plus the queries the editor and the scripts make of them. The
// model renderer keeps one per loaded model and shares it through an FAnimationLibrary.

#include "KorvoAssets/AnimationClip.h"
#include "KorvoAssets/BlendSpace.h"
#include "KorvoAssets/ImportedModel.h"
#include "KorvoAssets/ModelPosing.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct FModelAnimation
{
	// Replaced, never changed in place, so a rig handed out earlier stays as it was.
	std::shared_ptr<const FImportedModel> Rig;
	std::vector<FAnimationClip> ImportedClips;
	std::vector<FBlendSpace> BlendSpaces;
};

struct FAnimationClipInfo
{
	std::string Name;
	float Duration = 0.0f;
};

struct FAnimationTrack
{
	std::string NodeName;
	EAnimationPath Path = EAnimationPath::Translation;
	std::vector<float> Times;
};

struct FSkeletonNodePose
{
	std::string Name;
	std::int32_t Parent = -1;
	glm::vec3 Position{0.0f};
	glm::mat4 World{1.0f};
};

// Whether a loaded model has animation data at all: nodes and something drawn.
bool HasModelAnimation(const FImportedModel& Model);

// The model's nodes, skins and clips, merged with the clips and blend spaces of its animation
// sidecar (read below ContentRoot). Sidecar warnings go to OutWarnings; a sidecar that cannot be
// read leaves the model's own clips and sets OutError.
FModelAnimation MakeModelAnimation(const FImportedModel& Model, std::string_view ModelName,
                                   const std::filesystem::path& ContentRoot, std::vector<std::string>& OutWarnings,
                                   std::string& OutError);

std::vector<FAnimationClipInfo> ListAnimationClips(const FModelAnimation& Animation);
// Every node of the rig in node order, posed by the clip or blend space (the rest pose when
// the model has neither); unnamed nodes are called "(node N)".
std::vector<FSkeletonNodePose> PoseSkeleton(const FModelAnimation& Animation, std::string_view Clip, float Time,
                                            bool bLoop, const FBlendInput* Blend);
// The channels of one clip of the rig; empty for an index out of range.
std::vector<FAnimationTrack> ListClipTracks(const FModelAnimation& Animation, std::int32_t ClipIndex);
// Channels naming no node or with mismatched key lists are dropped.
void ReplaceAnimationClips(FModelAnimation& Animation, std::vector<FAnimationClip> Clips);
// Invalid blend spaces and later ones of a name already kept are dropped.
void ReplaceBlendSpaces(FModelAnimation& Animation, std::vector<FBlendSpace> Spaces);
