#pragma once

// A point or direction is usable only when all three of its components are finite.

#include <glm/vec3.hpp>

#include <cmath>

inline bool IsFinite(const glm::vec3& Value)
{
	return std::isfinite(Value.x) && std::isfinite(Value.y) && std::isfinite(Value.z);
}
