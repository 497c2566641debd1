#pragma once

// The blend-space editor's geometry and edits over plain data: the widths of its three columns,
// the plot rectangle of the graph and the mapping between axis values and graph pixels, which
// sample lies under the mouse, and the changed copies of a blend space that adding, moving and
// removing a sample or matching the length make. The caller hands each copy to the edit model,
// which validates it; nothing here checks the rules of a blend space. Pure.

#include "KorvoAssets/AnimationClip.h"
#include "KorvoAssets/BlendSpace.h"
#include "KorvoCore/Result.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// A sample is hovered strictly within this many pixels of the mouse.
inline constexpr float BlendSampleHoverRadius = 11.0f;
// Smallest graph that is drawn and takes clicks.
inline constexpr glm::vec2 BlendGraphMinimumSize(80.0f, 60.0f);

struct FBlendColumns
{
	float Graph = 0.0f;
	float Samples = 0.0f;
	float Properties = 0.0f;
};

// Graph 0.38 x width in 240..520; properties 230 or 320 at those limits, else 0.24 x width in
// 230..320; the samples get the rest after two spacings, at least 150.
FBlendColumns ComputeBlendColumns(float AvailableWidth, float Spacing);

// Width of a sample's clip field on a row of the given width, at least 70.
float ComputeSampleClipWidth(float AvailableWidth, float Spacing, std::int32_t Dimensions, float FrameHeight);

// The plot in screen pixels.
struct FBlendGraphRect
{
	glm::vec2 Min{0.0f};
	glm::vec2 Max{0.0f};
};

// The plot inside a graph at Position of Size: a square in the margins with two dimensions, a band
// 44 px high across the middle with one.
FBlendGraphRect MakeBlendGraphRect(const glm::vec2& Position, const glm::vec2& Size, std::int32_t Dimensions);

// Where an axis point is drawn; with one dimension on the band's middle line.
glm::vec2 BlendPointToGraph(const FBlendSpace& Space, const FBlendGraphRect& Rect, const glm::vec2& Point);

// The axis point under a screen position, clamped to the axes and rounded to 3 decimals; y stays
// Min.y with one dimension.
glm::vec2 GraphToBlendPoint(const FBlendSpace& Space, const FBlendGraphRect& Rect, const glm::vec2& Mouse);

// The sample strictly nearest the mouse strictly within the radius (the earlier one of equals), -1
// for none; points that are not finite are skipped.
std::int32_t PickBlendSample(std::span<const glm::vec2> Points, const glm::vec2& Mouse, float Radius);

float RoundToThousandths(float Value);

// The first clip, in list order, that no sample uses; the first clip when all are used; empty
// without clips.
std::string PickNewSampleClip(const FBlendSpace& Space, const std::vector<FAnimationClip>& Clips);

// A copy with a sample of Clip on the axes' diagonal at (n + 1) / (n + 2) of the way, n the number
// of samples before.
FBlendSpace AddBlendSampleOnDiagonal(const FBlendSpace& Space, const std::string& Clip);
// A copy with a sample of Clip at Point (y at Min.y with one dimension).
FBlendSpace AddBlendSample(const FBlendSpace& Space, const std::string& Clip, const glm::vec2& Point);
// A copy with sample Index at Point (x only with one dimension); unchanged for a bad index.
FBlendSpace MoveBlendSample(const FBlendSpace& Space, std::int32_t Index, const glm::vec2& Point);
// A copy without sample Index; unchanged for a bad index.
FBlendSpace RemoveBlendSample(const FBlendSpace& Space, std::int32_t Index);

// The average length of the clips the samples name (names without a clip are skipped), rounded to
// 3 decimals; fails with a sentence when no sample names a clip or the lengths sum to 0.
TResult<float> MatchBlendLength(const FBlendSpace& Space, const std::vector<FAnimationClip>& Clips);

// Where choosing a blend space puts its blend point: its first sample, else its minimum corner.
glm::vec2 GetStartBlendPoint(const FBlendSpace& Space);

// The weight of every sample at Point (0 for the samples that take no part).
std::vector<float> GetBlendSampleWeights(const FBlendSpace& Space, const glm::vec2& Point);

// Texts of the list, the dots and the readout.
std::string MakeBlendSpaceRowLabel(const FBlendSpace& Space, std::int32_t Index);
std::string MakeBlendSampleLabel(const FBlendSample& Sample, float Weight);
std::string MakeBlendPointReadout(const FBlendSpace& Space, const glm::vec2& Point);
// An axis value of the grid: rounded to 3 decimals, shortest form.
std::string FormatBlendAxisValue(float Value);
