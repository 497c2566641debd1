#pragma once

// Named float curves of a clip: playback time in, one number out, read by scripts. The
// operations keep no state; only validation reports problems.

#include "KorvoCore/Result.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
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

struct FAnimationClip;

// Success or the first broken rule (name, key count, key times within 0..Duration and
// increasing, finite values, known interpolations); the message names no curve.
FStatus ValidateAnimationCurve(const FAnimationCurve& Curve, float Duration);

// Stable, by Time; equal times keep their order (and then fail validation).
void SortAnimationCurveKeys(FAnimationCurve& Curve);

// The first curve of that exact name, or null.
const FAnimationCurve* FindAnimationCurve(const FAnimationClip& Clip, std::string_view Name);

// On sorted keys: 0 without keys, the end values outside the keys and for a non-finite time;
// Smooth segments are monotone cubics that never overshoot their keys.
float EvaluateAnimationCurve(const FAnimationCurve& Curve, float Time);

bool AreAnimationCurvesEqual(const std::vector<FAnimationCurve>& A, const std::vector<FAnimationCurve>& B);

// "Linear", "Step" or "Smooth"; "Linear" for values outside the enumeration.
const char* GetCurveInterpolationName(ECurveInterpolation Interpolation);

// Exact, case-sensitive; Out is left alone on failure.
bool ParseCurveInterpolation(std::string_view Text, ECurveInterpolation& Out);
