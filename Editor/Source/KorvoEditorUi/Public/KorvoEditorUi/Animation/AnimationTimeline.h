#pragma once

// Pure helpers of the timeline strip and the animation window: ruler ticks, time and position
// conversion, preview time advance, labels, and the skeleton tree. None of them fails: bad input
// gives a neutral result.

#include "KorvoAssets/AnimationClip.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct FTimelineTick
{
	float Time = 0.0f;
	bool bMajor = false; // the ruler labels major ticks
};

struct FNodeHierarchy
{
	std::vector<std::int32_t> Roots;
	std::vector<std::vector<std::int32_t>> Children;
};

std::vector<FTimelineTick> MakeTimelineTicks(float Duration, float Width, float MinSpacing);
float TimeToTimelineX(float Time, float Duration, float Width);
float TimelineXToTime(float X, float Duration, float Width);
float AdvancePreviewTime(float Time, float Speed, float DeltaTime, float Duration, bool bLoop, bool* bFinished);
std::string MakeTrackLabel(const std::string& NodeName, EAnimationPath Path);
std::string FormatClipTime(float Time);
FNodeHierarchy BuildNodeHierarchy(std::span<const std::int32_t> Parents);
std::vector<std::int32_t> ComputeNodeDepths(std::span<const std::int32_t> Parents);
bool IsNodeInSubtree(std::span<const std::int32_t> Parents, std::int32_t Root, std::int32_t Node);
std::int32_t PickNearestNode(std::span<const glm::vec2> Points, const glm::vec2& Position, float Radius);
