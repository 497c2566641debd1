#pragma once

// Convex decomposition of a triangle mesh: the mesh is split along axis planes, worst piece
// first, until each piece's limited hull follows its surface closely enough or the hull
// budget is spent. Pure and reentrant.

#include "KorvoPhysics/CollisionSet.h"

#include <cstdint>
#include <span>
#include <vector>

// Clamped on use: MaxHulls to 1..64, MaxVerticesPerHull to 4..256, Accuracy to 0..1 (0.5
// when not finite). Higher accuracy splits further.
struct FDecomposeSettings
{
	std::int32_t MaxHulls = 8;
	std::int32_t MaxVerticesPerHull = 32;
	float Accuracy = 0.5f;
};

// Three indices a triangle; triangles with an index out of range or a corner that is not
// finite are ignored, as are trailing indices. At most MaxHulls convexes, each with at most
// MaxVerticesPerHull vertices; empty when no triangle remains.
std::vector<FCollisionConvex> DecomposeConvex(std::span<const glm::vec3> Vertices,
                                              std::span<const std::uint32_t> Indices,
                                              const FDecomposeSettings& Settings);
