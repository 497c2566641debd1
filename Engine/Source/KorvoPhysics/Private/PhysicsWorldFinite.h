/*
 * Tells whether all three components are neither infinite nor NaN.
 */
#pragma once

#include <glm/vec3.hpp>

#include <cmath>

inline bool IsFiniteVector(const glm::vec3& Value)
{
	return std::isfinite(Value.x) && std::isfinite(Value.y) && std::isfinite(Value.z);
}
