#pragma once

// Seeded random point clouds for the hull benchmarks, the same on every run so that figures from
// different programs and days compare.

#include <glm/glm.hpp>

#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

// Count points filling the cube [-1, 1]^3: few of them end up on the hull.
inline std::vector<glm::vec3> MakeCubeCloud(std::size_t Count)
{
	std::mt19937 Random(42);
	std::uniform_real_distribution<float> Coordinate(-1.0f, 1.0f);
	std::vector<glm::vec3> Points(Count);
	for (glm::vec3& Point : Points)
	{
		Point = glm::vec3(Coordinate(Random), Coordinate(Random), Coordinate(Random));
	}
	return Points;
}

// Count points on the unit sphere: every point is a hull vertex, the builder's worst case.
inline std::vector<glm::vec3> MakeSphereCloud(std::size_t Count)
{
	std::mt19937 Random(42);
	std::normal_distribution<float> Normal(0.0f, 1.0f);
	std::vector<glm::vec3> Points;
	while (Points.size() < Count)
	{
		const glm::vec3 Direction(Normal(Random), Normal(Random), Normal(Random));
		const float Length =
		    std::sqrt(Direction.x * Direction.x + Direction.y * Direction.y + Direction.z * Direction.z);
		if (Length > 1e-3f)
		{
			Points.push_back(Direction / Length);
		}
	}
	return Points;
}
