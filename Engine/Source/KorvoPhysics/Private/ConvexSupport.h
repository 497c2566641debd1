#pragma once

// Support mappings of the cores of convex shapes (the shape without its radius).

#include "KorvoPhysics/ConvexCollision.h"

// The core point farthest along Direction, which need not be of unit length.
glm::vec3 SupportCore(const FConvexShape& Shape, const glm::vec3& Direction);

glm::vec3 CoreCenter(const FConvexShape& Shape);

// A support point of the difference of the cores, A minus B.
glm::vec3 SupportDifference(const FConvexShape& A, const FConvexShape& B, const glm::vec3& Direction);
