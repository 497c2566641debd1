/*
 * Gives the collision tests a tolerant comparison of points and the clouds they share. The random
 * makers draw from the caller's generator and advance it, so a test's clouds depend on its seed
 * and on the order of its calls.
 */
#pragma once

// Shared assertions and point generators for the collision geometry tests.

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

inline testing::AssertionResult IsNear(const glm::vec3& Actual, const glm::vec3& Expected, float Tolerance)
{
	// The limit itself still counts as near. A NaN coordinate makes the comparison false and so
	// reports a failure.
	if (glm::length(Actual - Expected) <= Tolerance)
	{
		return testing::AssertionSuccess();
	}
	return testing::AssertionFailure() << "(" << Actual.x << ", " << Actual.y << ", " << Actual.z << ") is not within "
	                                   << Tolerance << " of (" << Expected.x << ", " << Expected.y << ", " << Expected.z
	                                   << ")";
}

inline std::vector<glm::vec3> MakeCubeCorners(float Half = 0.5f)
{
	std::vector<glm::vec3> Corners;
	for (int Index = 0; Index < 8; ++Index)
	{
		// Bits 0, 1 and 2 of the index choose the signs of x, y and z, so corner 0 is all negative
		// and corner 7 all positive.
		Corners.emplace_back((Index & 1) ? Half : -Half, (Index & 2) ? Half : -Half, (Index & 4) ? Half : -Half);
	}
	return Corners;
}

inline std::vector<glm::vec3> MakeRandomPoints(std::mt19937& Random, std::size_t Count, float Extent)
{
	std::uniform_real_distribution<float> Coordinate(-Extent, Extent);
	std::vector<glm::vec3> Points;
	Points.reserve(Count);
	for (std::size_t Index = 0; Index < Count; ++Index)
	{
		Points.emplace_back(Coordinate(Random), Coordinate(Random), Coordinate(Random));
	}
	return Points;
}

inline std::vector<glm::vec3> MakeSpherePoints(std::mt19937& Random, std::size_t Count, float Radius)
{
	std::normal_distribution<float> Normal(0.0f, 1.0f);
	std::vector<glm::vec3> Points;
	Points.reserve(Count);
	while (Points.size() < Count)
	{
		const glm::vec3 Direction(Normal(Random), Normal(Random), Normal(Random));
		// Draws too short to give a reliable direction are thrown away and drawn again, so the
		// result still has exactly Count points.
		if (glm::length(Direction) > 1e-3f)
		{
			Points.push_back(glm::normalize(Direction) * Radius);
		}
	}
	return Points;
}
