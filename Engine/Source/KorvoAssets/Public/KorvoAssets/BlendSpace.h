#pragma once

// A blend space places clips of one model at points on one or two parameter axes; a point
// picks a mixture of those clips by gradient-band weights. Free functions without state;
// the weighting never fails (it returns no weights instead) and validation names the first
// broken rule without naming the blend space.

#include "KorvoCore/FormatVersion.h"
#include "KorvoCore/Result.h"

#include <glm/glm.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::size_t MaxBlendSpaceNameLength = 128;
inline constexpr std::int32_t MaxBlendSamples = 64;

struct FBlendSample
{
	std::string Clip; // a clip of the model, by exact name
	glm::vec2 Point{0.0f, 0.0f};
};

struct FBlendSpace
{
	std::string Name;
	std::int32_t Dimensions = 1; // 1: only X counts; 2: both axes
	std::string AxisXName = "Speed";
	std::string AxisYName = "Direction";
	glm::vec2 Min{0.0f, 0.0f};
	glm::vec2 Max{1.0f, 1.0f};
	float Length = 1.0f; // seconds of one cycle; every sampled clip is stretched to it
	std::vector<FBlendSample> Samples;
};

struct FBlendWeight
{
	std::int32_t Sample = 0;
	float Weight = 0.0f;
};

FStatus ValidateBlendSpace(const FBlendSpace& BlendSpace);

// The point moved onto the axes; a non-finite component becomes the axis minimum.
glm::vec2 ClampBlendParameters(const FBlendSpace& BlendSpace, glm::vec2 Point);

// Ascending by sample, summing to 1; empty without samples or with empty axes.
std::vector<FBlendWeight> ComputeBlendWeights(const FBlendSpace& BlendSpace, glm::vec2 Point);

// Index of the first blend space of that exact name, or -1.
std::int32_t FindBlendSpace(const std::vector<FBlendSpace>& BlendSpaces, std::string_view Name);

bool AreBlendSpacesEqual(const FBlendSpace& A, const FBlendSpace& B);

// The "BlendSpaces" array of an animation sidecar file.
FOrderedJson SerializeBlendSpaces(const std::vector<FBlendSpace>& BlendSpaces);

// Every key optional, present keys typed; each blend space must validate. One message for
// the first problem, no partial list.
TResult<std::vector<FBlendSpace>> ParseBlendSpaces(const FOrderedJson& Value);
