#pragma once

// Poses a cached model's animation data for drawing: per-draw-item node matrices and per-skin
// joint matrices from a clip or a blend space, optionally cross-faded from a previous source.
// Free functions without GPU work; the model renderer keeps the set of reported misses so that
// a missing clip or blend space is logged once per model and name. Main thread only.

#include "KorvoAssets/BlendSpace.h"
#include "KorvoAssets/ImportedModel.h"
#include "KorvoAssets/ModelFlattening.h"
#include "KorvoAssets/SkeletonPose.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// A blend-space request; an empty name plays the clip instead.
struct FBlendInput
{
	std::string_view BlendSpace;
	glm::vec2 Point{0.0f, 0.0f};
};

// The source faded out of; Weight is the previous pose's share.
struct FClipFade
{
	std::string_view Clip;
	float Time = 0.0f;
	bool Loop = true;
	float Weight = 0.0f;
	FBlendInput Blend;
};

// The animation data one posing call reads.
struct FPosingSource
{
	const FImportedModel* Model = nullptr;
	const std::vector<FBlendSpace>* BlendSpaces = nullptr;
	const std::vector<FModelDrawItem>* DrawItems = nullptr;
};

// The pose of a clip or blend space; false (OutPose untouched) when the model lacks it.
bool MakeSourcePose(const FImportedModel& Model, const std::vector<FBlendSpace>& BlendSpaces, std::string_view Clip,
                    float Time, bool bLoop, const FBlendInput* Blend, FPose& OutPose);

// Fills the outputs (cleared first) and returns true when a pose was made. On a miss, logs one
// warning per (model index, kind, name) not yet in ReportedMisses and returns false.
bool PoseAnimatedModel(const FPosingSource& Source, std::uint32_t ModelIndex, std::string_view Clip, float Time,
                       bool bLoop, std::vector<glm::mat4>& OutNodeMatrices,
                       std::vector<std::vector<glm::mat4>>* OutSkinMatrices, const FClipFade* Fade,
                       const FBlendInput* Blend, std::set<std::string>& ReportedMisses);

// A skinned model that plays nothing stands in its rest pose, as the file's node transforms
// place its joints: without joint matrices its vertices would be drawn as stored, which for
// many rigs is lying down. False (outputs cleared) for a model without skins.
bool PoseRestModel(const FPosingSource& Source, std::vector<glm::mat4>& OutNodeMatrices,
                   std::vector<std::vector<glm::mat4>>& OutSkinMatrices);
