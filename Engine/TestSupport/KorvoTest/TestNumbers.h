#pragma once

// Values many tests feed in. One definition for every test program: a test program compiles its
// files several to a unit, where a file's own copy would meet another's.

#include <limits>

inline constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
inline constexpr float Infinity = std::numeric_limits<float>::infinity();
// A right angle in radians.
inline constexpr float QuarterTurn = 1.5707964f;
