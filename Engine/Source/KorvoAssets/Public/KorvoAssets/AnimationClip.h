#pragma once

// A clip animates the nodes of one model through keyed channels, each driving the
// translation, rotation or scale of one node (by its index in the model's node list),
// plus the clip's events and curves. Plain data.

#include "KorvoAssets/AnimationCurve.h"
#include "KorvoAssets/AnimationNotify.h"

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
