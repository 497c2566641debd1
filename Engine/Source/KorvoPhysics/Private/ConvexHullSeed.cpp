/*
 * Three linear passes over the points each extend the seed by one dimension: a line, then a
 * triangle, then a tetrahedron. A pass that finds nothing beyond the tolerance returns early with
 * bFound still false. Offsets are measured in double from the first extreme.
 */
#include "ConvexHullSeed.h"

#include "PointCloud.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

FHullSeed FindHullSeed(std::span<const glm::vec3> Points)
{
	FHullSeed Seed;
	if (Points.size() < 4)
	{
		return Seed;
	}
	glm::vec3 Min;
	glm::vec3 Max;
	GetPointBounds(Points, Min, Max);
	// The floor keeps Eps above zero when all points coincide. A bounds diagonal of 10 gives an
	// Eps of 1e-8.
	const double Scale = std::max(static_cast<double>(glm::length(Max - Min)), 1e-12);
	const double Eps = 1e-9 * Scale;
	Seed.Eps = Eps;

	const glm::vec3 Extent = Max - Min;
	int Axis = 0;
	for (int Candidate = 1; Candidate < 3; ++Candidate)
	{
		if (Extent[Candidate] > Extent[Axis])
		{
			Axis = Candidate;
		}
	}
	std::uint32_t MinIndex = 0;
	std::uint32_t MaxIndex = 0;
	for (std::uint32_t Index = 1; Index < Points.size(); ++Index)
	{
		if (Points[Index][Axis] < Points[MinIndex][Axis])
		{
			MinIndex = Index;
		}
		if (Points[Index][Axis] > Points[MaxIndex][Axis])
		{
			MaxIndex = Index;
		}
	}
	// Equal indices mean no spread even along the widest axis, so Direction below would normalize
	// a zero vector.
	if (MinIndex == MaxIndex)
	{
		return Seed;
	}

	const glm::dvec3 Base(Points[MinIndex]);
	const glm::dvec3 Direction = glm::normalize(glm::dvec3(Points[MaxIndex]) - Base);
	std::uint32_t Third = 0;
	double BestLine = Eps;
	bool bHasThird = false;
	for (std::uint32_t Index = 0; Index < Points.size(); ++Index)
	{
		const glm::dvec3 Offset = glm::dvec3(Points[Index]) - Base;
		const double Distance = glm::length(Offset - Direction * glm::dot(Offset, Direction));
		if (Distance > BestLine)
		{
			BestLine = Distance;
			Third = Index;
			bHasThird = true;
		}
	}
	if (!bHasThird)
	{
		return Seed;
	}

	// Third lies more than Eps off the line, so the cross product is not zero.
	const glm::dvec3 Normal =
	    glm::normalize(glm::cross(glm::dvec3(Points[MaxIndex]) - Base, glm::dvec3(Points[Third]) - Base));
	std::uint32_t Fourth = 0;
	double BestPlane = Eps;
	bool bHasFourth = false;
	for (std::uint32_t Index = 0; Index < Points.size(); ++Index)
	{
		// The absolute value accepts either side of the plane, so the order of Indices implies no
		// winding.
		const double Distance = std::abs(glm::dot(glm::dvec3(Points[Index]) - Base, Normal));
		if (Distance > BestPlane)
		{
			BestPlane = Distance;
			Fourth = Index;
			bHasFourth = true;
		}
	}
	if (!bHasFourth)
	{
		return Seed;
	}
	Seed.bFound = true;
	Seed.Indices = {MinIndex, MaxIndex, Third, Fourth};
	return Seed;
}
