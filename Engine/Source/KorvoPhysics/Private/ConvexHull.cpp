#include "KorvoPhysics/ConvexHull.h"

#include "ConvexHullSeed.h"
#include "PointCloud.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <set>
#include <utility>

namespace
{
// The editor's collision tool and the collision file both stop at 256 hull vertices.
constexpr std::size_t MaxLimitedHullVertices = 256;

struct FHullFace
{
	std::uint32_t A = 0;
	std::uint32_t B = 0;
	std::uint32_t C = 0;
	glm::dvec3 Normal = glm::dvec3(0.0, 1.0, 0.0);
	double Offset = 0.0;
	bool bAlive = true;
	std::vector<std::uint32_t> Outside;

	double DistanceTo(const glm::dvec3& Point) const { return glm::dot(Normal, Point) - Offset; }
};

FHullFace MakeFace(const std::vector<glm::dvec3>& Points, std::uint32_t A, std::uint32_t B, std::uint32_t C)
{
	FHullFace Face;
	Face.A = A;
	Face.B = B;
	Face.C = C;
	const glm::dvec3 Cross = glm::cross(Points[B] - Points[A], Points[C] - Points[A]);
	const double Length = glm::length(Cross);
	Face.Normal = Length > 0.0 ? Cross / Length : glm::dvec3(0.0, 1.0, 0.0);
	Face.Offset = glm::dot(Face.Normal, Points[A]);
	return Face;
}

std::vector<glm::vec3> SphereDirections(int Count)
{
	std::vector<glm::vec3> Directions;
	Directions.reserve(static_cast<std::size_t>(Count));
	const float GoldenAngle = 3.1415927f * (3.0f - std::sqrt(5.0f));
	for (int Index = 0; Index < Count; ++Index)
	{
		const float Y = 1.0f - 2.0f * (static_cast<float>(Index) + 0.5f) / static_cast<float>(Count);
		const float Ring = std::sqrt(std::max(1.0f - Y * Y, 0.0f));
		const float Theta = GoldenAngle * static_cast<float>(Index);
		Directions.emplace_back(std::cos(Theta) * Ring, Y, std::sin(Theta) * Ring);
	}
	return Directions;
}

// Walks the alive faces in face order and numbers the points as they are first met.
FConvexHullMesh CollectMesh(const std::vector<FHullFace>& Faces, const std::vector<std::uint32_t>& AliveFaces,
                            const std::vector<glm::vec3>& Points)
{
	FConvexHullMesh Mesh;
	std::vector<std::uint32_t> VertexOfPoint(Points.size(), UINT32_MAX);
	for (const std::uint32_t FaceIndex : AliveFaces)
	{
		const FHullFace& Face = Faces[FaceIndex];
		std::array<std::uint32_t, 3> Triangle{};
		const std::array<std::uint32_t, 3> Corners = {Face.A, Face.B, Face.C};
		for (std::size_t Corner = 0; Corner < 3; ++Corner)
		{
			std::uint32_t& Vertex = VertexOfPoint[Corners[Corner]];
			if (Vertex == UINT32_MAX)
			{
				Vertex = static_cast<std::uint32_t>(Mesh.Vertices.size());
				Mesh.Vertices.push_back(Points[Corners[Corner]]);
			}
			Triangle[Corner] = Vertex;
		}
		Mesh.Triangles.push_back(Triangle);
	}
	return Mesh;
}
} // namespace

float FConvexHullMesh::GetVolume() const
{
	if (Triangles.empty())
	{
		return 0.0f;
	}
	const glm::vec3 Origin = Vertices[Triangles[0][0]];
	float Sum = 0.0f;
	for (const std::array<std::uint32_t, 3>& Triangle : Triangles)
	{
		const glm::vec3 A = Vertices[Triangle[0]] - Origin;
		const glm::vec3 B = Vertices[Triangle[1]] - Origin;
		const glm::vec3 C = Vertices[Triangle[2]] - Origin;
		Sum += glm::dot(A, glm::cross(B, C));
	}
	return std::abs(Sum) / 6.0f;
}

FConvexHullMesh BuildConvexHull(std::span<const glm::vec3> Points)
{
	const std::vector<glm::vec3> Finite = FinitePoints(Points);
	const FHullSeed Seed = FindHullSeed(Finite);
	if (!Seed.bFound)
	{
		return FConvexHullMesh();
	}
	const std::size_t Count = Finite.size();
	const double Eps = Seed.Eps;
	std::vector<glm::dvec3> Wide(Finite.begin(), Finite.end());

	const std::array<std::uint32_t, 4>& S = Seed.Indices;
	const glm::dvec3 Centroid = 0.25 * (Wide[S[0]] + Wide[S[1]] + Wide[S[2]] + Wide[S[3]]);
	std::vector<FHullFace> Faces;
	std::vector<std::uint32_t> AliveFaces;
	auto AddOrientedFace = [&](std::uint32_t A, std::uint32_t B, std::uint32_t C) {
		FHullFace Face = MakeFace(Wide, A, B, C);
		if (Face.DistanceTo(Centroid) > 0.0)
		{
			Face = MakeFace(Wide, A, C, B);
		}
		AliveFaces.push_back(static_cast<std::uint32_t>(Faces.size()));
		Faces.push_back(std::move(Face));
	};
	AddOrientedFace(S[0], S[1], S[2]);
	AddOrientedFace(S[0], S[1], S[3]);
	AddOrientedFace(S[0], S[2], S[3]);
	AddOrientedFace(S[1], S[2], S[3]);

	for (std::uint32_t Point = 0; Point < Count; ++Point)
	{
		if (Point == S[0] || Point == S[1] || Point == S[2] || Point == S[3])
		{
			continue;
		}
		for (FHullFace& Face : Faces)
		{
			if (Face.DistanceTo(Wide[Point]) > Eps)
			{
				Face.Outside.push_back(Point);
				break;
			}
		}
	}

	// Every step makes its eye point a vertex and takes it out of every conflict list, so a
	// sound build ends long before this bound; reaching it means the geometry went wrong,
	// and a hull that leaves points outside is worse than no hull.
	const std::size_t MaxIterations = 4 * Count + 16;
	std::set<std::pair<std::uint32_t, std::uint32_t>> Edges;
	std::vector<std::uint32_t> Visible;
	std::vector<std::uint32_t> Orphans;
	std::vector<std::uint32_t> StillAlive;
	std::size_t Iteration = 0;
	for (;; ++Iteration)
	{
		std::uint32_t Current = UINT32_MAX;
		for (const std::uint32_t FaceIndex : AliveFaces)
		{
			if (!Faces[FaceIndex].Outside.empty())
			{
				Current = FaceIndex;
				break;
			}
		}
		if (Current == UINT32_MAX)
		{
			break;
		}
		if (Iteration >= MaxIterations)
		{
			return FConvexHullMesh();
		}

		const std::vector<std::uint32_t>& CurrentOutside = Faces[Current].Outside;
		std::uint32_t Eye = CurrentOutside[0];
		double EyeDistance = Faces[Current].DistanceTo(Wide[Eye]);
		for (const std::uint32_t Point : CurrentOutside)
		{
			const double Distance = Faces[Current].DistanceTo(Wide[Point]);
			if (Distance > EyeDistance)
			{
				EyeDistance = Distance;
				Eye = Point;
			}
		}

		Visible.clear();
		Visible.push_back(Current);
		for (const std::uint32_t FaceIndex : AliveFaces)
		{
			if (FaceIndex != Current && Faces[FaceIndex].DistanceTo(Wide[Eye]) > Eps)
			{
				Visible.push_back(FaceIndex);
			}
		}
		std::sort(Visible.begin(), Visible.end());

		Edges.clear();
		Orphans.clear();
		for (const std::uint32_t FaceIndex : Visible)
		{
			FHullFace& Face = Faces[FaceIndex];
			Edges.emplace(Face.A, Face.B);
			Edges.emplace(Face.B, Face.C);
			Edges.emplace(Face.C, Face.A);
			for (const std::uint32_t Point : Face.Outside)
			{
				if (Point != Eye)
				{
					Orphans.push_back(Point);
				}
			}
			Face.bAlive = false;
			Face.Outside.clear();
			Face.Outside.shrink_to_fit();
		}

		const std::size_t FirstNewFace = Faces.size();
		for (const std::pair<std::uint32_t, std::uint32_t>& Edge : Edges)
		{
			if (!Edges.contains({Edge.second, Edge.first}))
			{
				Faces.push_back(MakeFace(Wide, Edge.first, Edge.second, Eye));
			}
		}

		StillAlive.clear();
		for (const std::uint32_t FaceIndex : AliveFaces)
		{
			if (Faces[FaceIndex].bAlive)
			{
				StillAlive.push_back(FaceIndex);
			}
		}
		for (const std::uint32_t Point : Orphans)
		{
			bool bPlaced = false;
			for (std::size_t FaceIndex = FirstNewFace; FaceIndex < Faces.size() && !bPlaced; ++FaceIndex)
			{
				if (Faces[FaceIndex].DistanceTo(Wide[Point]) > Eps)
				{
					Faces[FaceIndex].Outside.push_back(Point);
					bPlaced = true;
				}
			}
			for (std::size_t Index = 0; Index < StillAlive.size() && !bPlaced; ++Index)
			{
				FHullFace& Face = Faces[StillAlive[Index]];
				if (Face.DistanceTo(Wide[Point]) > Eps)
				{
					Face.Outside.push_back(Point);
					bPlaced = true;
				}
			}
		}
		for (std::size_t FaceIndex = FirstNewFace; FaceIndex < Faces.size(); ++FaceIndex)
		{
			StillAlive.push_back(static_cast<std::uint32_t>(FaceIndex));
		}
		std::swap(AliveFaces, StillAlive);
	}
	return CollectMesh(Faces, AliveFaces, Finite);
}

FConvexHullMesh BuildLimitedConvexHull(std::span<const glm::vec3> Points, std::size_t MaxVertices)
{
	const std::size_t Limit = std::clamp<std::size_t>(MaxVertices, 4, MaxLimitedHullVertices);
	FConvexHullMesh Full = BuildConvexHull(Points);
	if (Full.Vertices.size() <= Limit)
	{
		return Full;
	}
	std::size_t DirectionCount = 2 * Limit;
	while (DirectionCount > 3)
	{
		std::set<std::uint32_t> Chosen;
		for (const glm::vec3& Direction : SphereDirections(static_cast<int>(DirectionCount)))
		{
			std::uint32_t BestVertex = 0;
			float BestDot = -FLT_MAX;
			for (std::uint32_t Vertex = 0; Vertex < Full.Vertices.size(); ++Vertex)
			{
				const float Dot = glm::dot(Full.Vertices[Vertex], Direction);
				if (Dot > BestDot)
				{
					BestDot = Dot;
					BestVertex = Vertex;
				}
			}
			Chosen.insert(BestVertex);
		}
		if (Chosen.size() > Limit)
		{
			DirectionCount = DirectionCount * 3 / 4;
			continue;
		}
		std::vector<glm::vec3> ChosenPoints;
		ChosenPoints.reserve(Chosen.size());
		for (const std::uint32_t Vertex : Chosen)
		{
			ChosenPoints.push_back(Full.Vertices[Vertex]);
		}
		FConvexHullMesh Limited = BuildConvexHull(ChosenPoints);
		if (!Limited.Triangles.empty())
		{
			return Limited;
		}
		if (DirectionCount <= 4)
		{
			break;
		}
		DirectionCount = DirectionCount * 3 / 4;
	}
	// No spread of directions gave a solid hull: the seed tetrahedron of the full hull always
	// encloses a volume and stays within any limit.
	const FHullSeed Seed = FindHullSeed(Full.Vertices);
	std::vector<glm::vec3> SeedPoints;
	for (const std::uint32_t Index : Seed.Indices)
	{
		SeedPoints.push_back(Full.Vertices[Index]);
	}
	return BuildConvexHull(SeedPoints);
}
