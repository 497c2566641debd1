#pragma once

// The penetration half of the convex test: EPA over the difference of two shapes' cores.

#include "Gjk.h"

// Grows the simplex to a tetrahedron along a fixed set of directions; true when it gets there.
bool ExpandSimplex(const FConvexShape& A, const FConvexShape& B, FSimplex& Simplex);

// False when no polytope with volume can be built from the difference of the cores.
bool RunEpa(const FConvexShape& A, const FConvexShape& B, FSimplex Simplex, glm::vec3& OutNormal, float& OutDepth);
