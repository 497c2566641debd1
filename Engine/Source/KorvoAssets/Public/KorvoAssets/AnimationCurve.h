#pragma once

// Named float curves of a clip: playback time in, one number out, read by scripts.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr std::size_t MaxAnimationCurveNameLength = 128;
inline constexpr std::size_t MaxAnimationCurveKeys = 1024;

enum class ECurveInterpolation : std::uint8_t
{
	Linear = 0,
	Step = 1,
	Smooth = 2,
};

struct FCurveKey
{
	float Time = 0.0f;
	float Value = 0.0f;
	ECurveInterpolation Interpolation = ECurveInterpolation::Linear; // shapes the segment to the next key
};

struct FAnimationCurve
{
	std::string Name;
	std::vector<FCurveKey> Keys; // ascending by Time in a valid curve
};
