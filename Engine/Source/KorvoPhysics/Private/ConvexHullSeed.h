#pragma once

// The first tetrahedron of a hull build: extremes along the widest axis, the point farthest
// from their line and the point farthest from their plane.

#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <span>

struct FHullSeed
{
	bool bFound = false;
	std::array<std::uint32_t, 4> Indices{};
	// The one tolerance of a build, scaled to the size of the cloud.
	double Eps = 0.0;
};

// Points must be finite. Not found for fewer than 4 points or points without volume.
FHullSeed FindHullSeed(std::span<const glm::vec3> Points);
