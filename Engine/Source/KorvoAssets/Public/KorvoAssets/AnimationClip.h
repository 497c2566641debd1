#pragma once

// A clip animates the nodes of one model through keyed channels, each driving the
// translation, rotation or scale of one node (by its index in the model's node list),
// plus the clip's events and curves. Plain data; the operations keep no state, never fail
// and may run on any thread as long as their inputs do not change meanwhile.

#include "KorvoAssets/AnimationCurve.h"
#include "KorvoAssets/AnimationNotify.h"
#include "KorvoAssets/TransformDecomposition.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <vector>

enum class EAnimationPath : std::uint8_t
{
	Translation = 0,
	Rotation = 1,
	Scale = 2,
};

enum class EAnimationInterpolation : std::uint8_t
{
	Linear = 0,
	Step = 1,
};

struct FAnimationChannel
{
	std::int32_t NodeIndex = -1;
	EAnimationPath Path = EAnimationPath::Translation;
	EAnimationInterpolation Interpolation = EAnimationInterpolation::Linear;
	std::vector<float> Times;      // seconds, ascending
	std::vector<glm::vec4> Values; // xyz for translation and scale; quaternion x, y, z, w for rotation
};

struct FAnimationClip
{
	std::string Name;
	float Duration = 0.0f;
	std::vector<FAnimationChannel> Channels; // applied in order, later ones win
	std::vector<FAnimationNotify> Notifies;
	std::vector<FAnimationCurve> Curves;
};

struct FImportedModel;

// The flat view of a model's node list, one entry per node in node order; sidecar files
// name their nodes against it.
struct FAnimationRig
{
	std::vector<std::string> NodeNames; // may be empty or repeated
	std::vector<std::int32_t> Parents;
	std::vector<FDecomposedTransform> RestTransforms;
};

// The clip time to sample at: 0 for a non-finite time or a duration that is not a positive
// finite number; wrapped into 0..Duration when looping, else clamped.
float WrapAnimationTime(float Time, float Duration, bool bLoop);

// Overwrites, in Pose (one transform per node), the parts that the clip's channels drive;
// everything else stays as passed, so callers fill the pose with the rest transforms first.
// A channel without keys, or with unequal time and value lists, changes nothing. Allocates
// nothing.
void SampleClip(const FAnimationClip& Clip, float Time, bool bLoop, std::vector<FDecomposedTransform>& Pose);

FAnimationRig MakeAnimationRig(const FImportedModel& Model);
