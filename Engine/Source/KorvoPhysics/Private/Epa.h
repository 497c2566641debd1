#pragma once

// The penetration half of the convex test: EPA over the difference of two shapes' cores.

#include "Gjk.h"

// Keeps the simplex points that add a dimension and grows them to a tetrahedron along a fixed
// set of directions; true when it gets there.
bool ExpandSimplex(const FConvexShape& A, const FConvexShape& B, FSimplex& Simplex);

// False when no polytope with volume can be built from the difference of the cores. Otherwise
// the normal and depth are finite, after a fixed number of rounds of bounded work.
bool RunEpa(const FConvexShape& A, const FConvexShape& B, FSimplex Simplex, glm::vec3& OutNormal, float& OutDepth);
