/*
 * Filters point lists and measures their extent. The bounds function does no filtering itself, so
 * callers with untrusted input run FinitePoints first.
 */
#include "PointCloud.h"

#include <glm/common.hpp>

#include <cfloat>
#include <cmath>

std::vector<glm::vec3> FinitePoints(std::span<const glm::vec3> Points)
{
	std::vector<glm::vec3> Finite;
	Finite.reserve(Points.size());
	for (const glm::vec3& Point : Points)
	{
		if (IsFinite(Point))
		{
			Finite.push_back(Point);
		}
	}
	return Finite;
}

void GetPointBounds(std::span<const glm::vec3> Points, glm::vec3& OutMin, glm::vec3& OutMax)
{
	OutMin = glm::vec3(FLT_MAX);
	OutMax = glm::vec3(-FLT_MAX);
	for (const glm::vec3& Point : Points)
	{
		OutMin = glm::min(OutMin, Point);
		OutMax = glm::max(OutMax, Point);
	}
}
