#pragma once

// The one rule every settings record here follows: a finite value is used (clamped into its
// range), a non-finite one is replaced by its fallback.

#include <algorithm>
#include <cmath>

inline float FiniteOr(float Value, float Fallback)
{
	return std::isfinite(Value) ? Value : Fallback;
}

inline float ClampFinite(float Value, float Low, float High, float Fallback)
{
	return std::isfinite(Value) ? std::clamp(Value, Low, High) : Fallback;
}
