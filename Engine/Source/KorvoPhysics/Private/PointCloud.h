#pragma once

// Small helpers over point lists shared by the hull builder and the shape generators.

#include "KorvoCore/FiniteVector.h"

#include <glm/vec3.hpp>

#include <span>
#include <vector>

// The finite points in their input order.
std::vector<glm::vec3> FinitePoints(std::span<const glm::vec3> Points);

// Component-wise bounds, starting from the largest float and its negation (so an empty list
// gives crossed bounds).
void GetPointBounds(std::span<const glm::vec3> Points, glm::vec3& OutMin, glm::vec3& OutMax);
