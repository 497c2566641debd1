#pragma once

// The distance half of the convex test: GJK over the difference of two shapes' cores.

#include "KorvoPhysics/ConvexCollision.h"

#include <array>

// Points of the difference of the cores, A minus B.
struct FSimplex
{
	std::array<glm::vec3, 4> Points{};
	int Count = 0;
};

// True when the cores overlap or touch; then the simplex holds the last GJK simplex for EPA.
// Otherwise OutDistance and OutClosest give the difference's point nearest the origin.
bool RunGjk(const FConvexShape& A, const FConvexShape& B, FSimplex& Simplex, float& OutDistance, glm::vec3& OutClosest);
