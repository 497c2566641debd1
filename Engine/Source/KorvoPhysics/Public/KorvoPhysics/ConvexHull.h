#pragma once

// Convex hulls of point clouds. BuildConvexHull is an incremental quickhull computed in
// double precision; BuildLimitedConvexHull keeps at most a given number of vertices. Both
// are pure and reentrant. The empty mesh (no vertices, no triangles) means the points
// enclose no volume; points that are not finite are skipped.

#include <glm/vec3.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Either empty or a closed surface of at least 4 vertices and 4 triangles. Vertices are exact
// copies of input points; each triangle (a, b, c) winds so that (b - a) x (c - a) points out.
struct FConvexHullMesh
{
	std::vector<glm::vec3> Vertices;
	std::vector<std::array<std::uint32_t, 3>> Triangles;

	// The enclosed volume; 0 for the empty hull.
	float GetVolume() const;
};

FConvexHullMesh BuildConvexHull(std::span<const glm::vec3> Points);

// At most clamp(MaxVertices, 4, 256) vertices, all of them vertices of the exact hull. Empty
// only when the exact hull is empty.
FConvexHullMesh BuildLimitedConvexHull(std::span<const glm::vec3> Points, std::size_t MaxVertices);
