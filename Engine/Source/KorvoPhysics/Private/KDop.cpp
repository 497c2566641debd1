/*
 * Wraps a point set in a convex polytope whose face directions are fixed by the chosen kind. Each
 * direction's plane is pushed out to the farthest point, then every three planes are intersected
 * and the intersections that lie behind all the other planes become corners. Points that aren't
 * finite are dropped first. The result is an empty convex when no points remain or when the
 * corners give a hull without triangles.
 */
#include "KorvoPhysics/KDop.h"

#include "PointCloud.h"

#include "KorvoPhysics/ConvexHull.h"

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace
{
// Axis is the component left at zero, so the four directions cut the box edges that run along it:
// Axis 0 gives (0, ±0.707, ±0.707).
void AddEdgeBevels(std::vector<glm::vec3>& Directions, int Axis)
{
	for (const float A : {-1.0f, 1.0f})
	{
		for (const float B : {-1.0f, 1.0f})
		{
			glm::vec3 Direction(0.0f);
			Direction[(Axis + 1) % 3] = A;
			Direction[(Axis + 2) % 3] = B;
			Directions.push_back(glm::normalize(Direction));
		}
	}
}

std::vector<glm::vec3> MakeKDopDirections(EKDop Kind)
{
	std::vector<glm::vec3> Directions = {{1.0f, 0.0f, 0.0f},  {-1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f},
	                                     {0.0f, -1.0f, 0.0f}, {0.0f, 0.0f, 1.0f},  {0.0f, 0.0f, -1.0f}};
	switch (Kind)
	{
	case EKDop::KDop10X:
		AddEdgeBevels(Directions, 0);
		break;
	case EKDop::KDop10Y:
		AddEdgeBevels(Directions, 1);
		break;
	case EKDop::KDop10Z:
		AddEdgeBevels(Directions, 2);
		break;
	case EKDop::KDop26:
		for (const float X : {-1.0f, 1.0f})
		{
			for (const float Y : {-1.0f, 1.0f})
			{
				for (const float Z : {-1.0f, 1.0f})
				{
					Directions.push_back(glm::normalize(glm::vec3(X, Y, Z)));
				}
			}
		}
		// The 26 directions are the 6 box faces and 8 corners plus the 12 edge bevels of the next
		// case, which needs this fall-through.
		[[fallthrough]];
	case EKDop::KDop18:
		AddEdgeBevels(Directions, 0);
		AddEdgeBevels(Directions, 1);
		AddEdgeBevels(Directions, 2);
		break;
	}
	return Directions;
}
} // namespace

FCollisionConvex BuildKDop(std::span<const glm::vec3> Points, EKDop Kind)
{
	const std::vector<glm::vec3> Finite = FinitePoints(Points);
	if (Finite.empty())
	{
		return FCollisionConvex();
	}
	const std::vector<glm::vec3> Directions = MakeKDopDirections(Kind);
	// Extents may be negative, so they can't start at zero: points with X from 3 to 5 give 5 along
	// +X and -3 along -X.
	std::vector<float> Extents(Directions.size(), -FLT_MAX);
	for (std::size_t Index = 0; Index < Directions.size(); ++Index)
	{
		for (const glm::vec3& Point : Finite)
		{
			Extents[Index] = std::max(Extents[Index], glm::dot(Directions[Index], Point));
		}
	}
	glm::vec3 Min;
	glm::vec3 Max;
	GetPointBounds(Finite, Min, Max);
	// The tolerance follows the size of the cloud, 0.001 for a diagonal of 10. The floor keeps it
	// above zero for a single point, where the strict repeat test would otherwise never match.
	const float Tolerance = 1e-4f * std::max(glm::length(Max - Min), 1e-6f);

	std::vector<glm::vec3> Corners;
	const std::size_t Count = Directions.size();
	for (std::size_t I = 0; I < Count; ++I)
	{
		for (std::size_t J = I + 1; J < Count; ++J)
		{
			for (std::size_t K = J + 1; K < Count; ++K)
			{
				// glm matrices take columns, so this is the matrix whose rows are the directions.
				const glm::mat3 Rows = glm::transpose(glm::mat3(Directions[I], Directions[J], Directions[K]));
				// Three planes with a near-zero determinant, such as any triple with two opposite
				// faces, have no single common point, and the inverse would blow up.
				if (std::abs(glm::determinant(Rows)) < 1e-4f)
				{
					continue;
				}
				// Solves for the point whose dot product with each of the three directions equals
				// that direction's extent.
				const glm::vec3 Corner = glm::inverse(Rows) * glm::vec3(Extents[I], Extents[J], Extents[K]);
				bool bInside = true;
				for (std::size_t M = 0; M < Count && bInside; ++M)
				{
					bInside = glm::dot(Directions[M], Corner) <= Extents[M] + Tolerance;
				}
				// More than three planes can meet in one corner, which then turns up once for each
				// triple of them.
				const bool bRepeated =
				    std::any_of(Corners.begin(), Corners.end(),
				                [&](const glm::vec3& Earlier) { return glm::length(Earlier - Corner) < Tolerance; });
				if (bInside && !bRepeated)
				{
					Corners.push_back(Corner);
				}
			}
		}
	}
	// The hull serves only as a test for corners that enclose nothing; its vertices are not used
	// here.
	if (BuildConvexHull(Corners).Triangles.empty())
	{
		return FCollisionConvex();
	}
	FCollisionConvex Convex;
	// A polytope of at most 26 planes has far fewer corners, but near-repeats that escape the
	// merge must still not make a convex that its own collision file refuses.
	if (Corners.size() > MaxCollisionConvexVertices)
	{
		Convex.Vertices = BuildLimitedConvexHull(Corners, MaxCollisionConvexVertices).Vertices;
	}
	else
	{
		Convex.Vertices = std::move(Corners);
	}
	return Convex;
}
