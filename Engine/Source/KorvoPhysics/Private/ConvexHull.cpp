#include "KorvoPhysics/ConvexHull.h"

#include "ConvexHullSeed.h"
#include "HullEdgeOwners.h"
#include "PointCloud.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <set>
#include <utility>

namespace
{
// The editor's collision tool and the collision file both stop at 256 hull vertices.
constexpr std::size_t MaxLimitedHullVertices = 256;

// How far an edge of a finished hull may fold in, in units of the build's tolerance.
constexpr double ConvexityToleranceFactor = 10.0;

constexpr std::uint32_t NoPoint = UINT32_MAX;

struct FHullFace
{
	std::uint32_t A = 0;
	std::uint32_t B = 0;
	std::uint32_t C = 0;
	glm::dvec3 Normal = glm::dvec3(0.0, 1.0, 0.0);
	double Offset = 0.0;
	bool bAlive = true;
	// The points outside this face, in the order they were offered, as a list threaded
	// through FHullBuild::NextOutside: a point is outside at most one face at a time.
	std::uint32_t FirstOutside = NoPoint;
	std::uint32_t LastOutside = NoPoint;
	// The step that last reached this face while collecting the faces the eye sees.
	std::size_t VisitStep = 0;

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

std::uint64_t EdgeKey(std::uint32_t From, std::uint32_t To)
{
	return FHullEdgeOwners::MakeKey(From, To);
}

// The growing face list of one build, with the edge adjacency of the alive faces and the
// faces that still have points outside them.
struct FHullBuild
{
	explicit FHullBuild(const std::vector<glm::dvec3>& InPoints, double InEps)
	    : Points(InPoints), Eps(InEps), NextOutside(InPoints.size(), NoPoint)
	{
	}

	const std::vector<glm::dvec3>& Points;
	double Eps = 0.0;
	std::vector<FHullFace> Faces;
	FHullEdgeOwners EdgeOwners;
	// Min-heap of face indices. Holds every alive face with outside points and, until they
	// surface, faces removed since; a face enters once, when it gets its first point.
	std::vector<std::uint32_t> FacesWithOutside;
	std::vector<std::uint32_t> NextOutside;
	std::vector<std::uint32_t> Visible;

	void AddFace(FHullFace Face)
	{
		const std::uint32_t Index = static_cast<std::uint32_t>(Faces.size());
		EdgeOwners.Assign(EdgeKey(Face.A, Face.B), Index);
		EdgeOwners.Assign(EdgeKey(Face.B, Face.C), Index);
		EdgeOwners.Assign(EdgeKey(Face.C, Face.A), Index);
		Faces.push_back(Face);
	}

	// Its outside list stays readable until the face is reused, which never happens.
	void RemoveFace(std::uint32_t Index)
	{
		FHullFace& Face = Faces[Index];
		EdgeOwners.EraseIfOwnedBy(EdgeKey(Face.A, Face.B), Index);
		EdgeOwners.EraseIfOwnedBy(EdgeKey(Face.B, Face.C), Index);
		EdgeOwners.EraseIfOwnedBy(EdgeKey(Face.C, Face.A), Index);
		Face.bAlive = false;
	}

	// The alive face with outside points that has the lowest index; false when none is left.
	bool FindNextFace(std::uint32_t& OutFace)
	{
		while (!FacesWithOutside.empty())
		{
			const std::uint32_t Top = FacesWithOutside.front();
			if (Faces[Top].bAlive)
			{
				OutFace = Top;
				return true;
			}
			std::pop_heap(FacesWithOutside.begin(), FacesWithOutside.end(), std::greater<>());
			FacesWithOutside.pop_back();
		}
		return false;
	}

	// The first face in face order, then list order, from which the point lies outside.
	bool OfferPoint(std::uint32_t Point, std::size_t FirstFace, std::size_t EndFace)
	{
		const glm::dvec3 At = Points[Point];
		for (std::size_t Index = FirstFace; Index < EndFace; ++Index)
		{
			FHullFace& Face = Faces[Index];
			if (Face.bAlive && Face.DistanceTo(At) > Eps)
			{
				NextOutside[Point] = NoPoint;
				if (Face.LastOutside == NoPoint)
				{
					Face.FirstOutside = Point;
					FacesWithOutside.push_back(static_cast<std::uint32_t>(Index));
					std::push_heap(FacesWithOutside.begin(), FacesWithOutside.end(), std::greater<>());
				}
				else
				{
					NextOutside[Face.LastOutside] = Point;
				}
				Face.LastOutside = Point;
				return true;
			}
		}
		return false;
	}

	// The faces the eye lies outside of that are connected to the current face, in face
	// order. For a convex hull these are all the faces it sees; walking the adjacency keeps
	// faces that only round-off makes visible elsewhere from tearing the surface apart.
	const std::vector<std::uint32_t>& FindVisibleFaces(std::uint32_t Current, std::uint32_t Eye, std::size_t Step)
	{
		Visible.assign(1, Current);
		Faces[Current].VisitStep = Step;
		const glm::dvec3 EyePoint = Points[Eye];
		for (std::size_t Next = 0; Next < Visible.size(); ++Next)
		{
			const FHullFace& Face = Faces[Visible[Next]];
			for (const std::uint64_t Key : {EdgeKey(Face.B, Face.A), EdgeKey(Face.C, Face.B), EdgeKey(Face.A, Face.C)})
			{
				const std::uint32_t* Owner = EdgeOwners.Find(Key);
				if (Owner == nullptr)
				{
					continue;
				}
				FHullFace& Neighbour = Faces[*Owner];
				if (Neighbour.VisitStep != Step && Neighbour.bAlive)
				{
					Neighbour.VisitStep = Step;
					if (Neighbour.DistanceTo(EyePoint) > Eps)
					{
						Visible.push_back(*Owner);
					}
				}
			}
		}
		std::sort(Visible.begin(), Visible.end());
		return Visible;
	}

	// Closed (every edge of an alive face meets its reverse in exactly one other alive face)
	// and nowhere folded in by more than the tolerance: then the surface bounds a convex body
	// and every dropped point, being inside an earlier hull, is inside it.
	bool IsClosedAndConvex(double Tolerance) const
	{
		std::size_t EdgeCount = 0;
		for (std::uint32_t Index = 0; Index < Faces.size(); ++Index)
		{
			const FHullFace& Face = Faces[Index];
			if (!Face.bAlive)
			{
				continue;
			}
			for (const auto& [From, To] :
			     {std::pair{Face.A, Face.B}, std::pair{Face.B, Face.C}, std::pair{Face.C, Face.A}})
			{
				const std::uint32_t* Owner = EdgeOwners.Find(EdgeKey(From, To));
				const std::uint32_t* Reverse = EdgeOwners.Find(EdgeKey(To, From));
				if (Owner == nullptr || *Owner != Index || Reverse == nullptr)
				{
					return false;
				}
				const FHullFace& Neighbour = Faces[*Reverse];
				const std::uint32_t Opposite =
				    Neighbour.A != From && Neighbour.A != To
				        ? Neighbour.A
				        : (Neighbour.B != From && Neighbour.B != To ? Neighbour.B : Neighbour.C);
				if (Face.DistanceTo(Points[Opposite]) > Tolerance)
				{
					return false;
				}
				++EdgeCount;
			}
		}
		return EdgeCount == EdgeOwners.Size() && HasNoFoldedVertex();
	}

	// Around a vertex of a convex surface the corner angles add up to at most a full turn; a
	// surface that wraps around itself while every edge looks convex has more.
	bool HasNoFoldedVertex() const
	{
		constexpr double FullTurn = 6.283185307179586;
		std::vector<double> AngleSums(Points.size(), 0.0);
		for (const FHullFace& Face : Faces)
		{
			if (!Face.bAlive)
			{
				continue;
			}
			const std::array<std::uint32_t, 3> Corners = {Face.A, Face.B, Face.C};
			for (std::size_t Corner = 0; Corner < 3; ++Corner)
			{
				const glm::dvec3& At = Points[Corners[Corner]];
				const glm::dvec3 ToNext = Points[Corners[(Corner + 1) % 3]] - At;
				const glm::dvec3 ToPrevious = Points[Corners[(Corner + 2) % 3]] - At;
				AngleSums[Corners[Corner]] +=
				    std::atan2(glm::length(glm::cross(ToNext, ToPrevious)), glm::dot(ToNext, ToPrevious));
			}
		}
		return std::all_of(AngleSums.begin(), AngleSums.end(), [](double Sum) { return Sum < FullTurn + 1e-6; });
	}
};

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
FConvexHullMesh CollectMesh(const std::vector<FHullFace>& Faces, const std::vector<glm::vec3>& Points)
{
	FConvexHullMesh Mesh;
	std::vector<std::uint32_t> VertexOfPoint(Points.size(), UINT32_MAX);
	for (const FHullFace& Face : Faces)
	{
		if (!Face.bAlive)
		{
			continue;
		}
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

namespace
{
// False when the build went wrong; round-off near the tolerance can fold the surface.
bool BuildHullWithTolerance(const std::vector<glm::vec3>& Finite, const std::vector<glm::dvec3>& Wide,
                            const FHullSeed& Seed, double Eps, FConvexHullMesh& OutMesh)
{
	const std::size_t Count = Finite.size();
	FHullBuild Build(Wide, Eps);

	const std::array<std::uint32_t, 4>& S = Seed.Indices;
	const glm::dvec3 Centroid = 0.25 * (Wide[S[0]] + Wide[S[1]] + Wide[S[2]] + Wide[S[3]]);
	auto AddOrientedFace = [&](std::uint32_t A, std::uint32_t B, std::uint32_t C)
	{
		FHullFace Face = MakeFace(Wide, A, B, C);
		if (Face.DistanceTo(Centroid) > 0.0)
		{
			Face = MakeFace(Wide, A, C, B);
		}
		Build.AddFace(Face);
	};
	AddOrientedFace(S[0], S[1], S[2]);
	AddOrientedFace(S[0], S[1], S[3]);
	AddOrientedFace(S[0], S[2], S[3]);
	AddOrientedFace(S[1], S[2], S[3]);
	for (std::uint32_t Point = 0; Point < Count; ++Point)
	{
		if (Point != S[0] && Point != S[1] && Point != S[2] && Point != S[3])
		{
			Build.OfferPoint(Point, 0, Build.Faces.size());
		}
	}

	// Every step makes its eye point a vertex and takes it out of every conflict list, so a
	// sound build ends long before this bound.
	const std::size_t MaxSteps = 4 * Count + 16;
	// The directed edges of the visible faces, sorted: new faces are made in edge order.
	std::vector<std::pair<std::uint32_t, std::uint32_t>> Edges;
	std::vector<std::uint32_t> Orphans;
	std::uint32_t Current = 0;
	for (std::size_t Step = 1; Build.FindNextFace(Current); ++Step)
	{
		if (Step > MaxSteps)
		{
			return false;
		}
		const FHullFace& CurrentFace = Build.Faces[Current];
		std::uint32_t Eye = CurrentFace.FirstOutside;
		double EyeDistance = CurrentFace.DistanceTo(Wide[Eye]);
		for (std::uint32_t Point = Eye; Point != NoPoint; Point = Build.NextOutside[Point])
		{
			const double Distance = CurrentFace.DistanceTo(Wide[Point]);
			if (Distance > EyeDistance)
			{
				EyeDistance = Distance;
				Eye = Point;
			}
		}

		Edges.clear();
		Orphans.clear();
		for (const std::uint32_t FaceIndex : Build.FindVisibleFaces(Current, Eye, Step))
		{
			const FHullFace& Face = Build.Faces[FaceIndex];
			Edges.emplace_back(Face.A, Face.B);
			Edges.emplace_back(Face.B, Face.C);
			Edges.emplace_back(Face.C, Face.A);
			for (std::uint32_t Point = Face.FirstOutside; Point != NoPoint; Point = Build.NextOutside[Point])
			{
				// A copy of the eye lies on every new face and inside every face the eye does not
				// see, so it would only be offered to every face and dropped; dropping it at once
				// keeps meshes with shared corners from going quadratic.
				if (Point != Eye && Wide[Point] != Wide[Eye])
				{
					Orphans.push_back(Point);
				}
			}
			Build.RemoveFace(FaceIndex);
		}
		std::sort(Edges.begin(), Edges.end());
		Edges.erase(std::unique(Edges.begin(), Edges.end()), Edges.end());

		const std::size_t FirstNewFace = Build.Faces.size();
		for (const std::pair<std::uint32_t, std::uint32_t>& Edge : Edges)
		{
			if (!std::binary_search(Edges.begin(), Edges.end(), std::pair{Edge.second, Edge.first}))
			{
				Build.AddFace(MakeFace(Wide, Edge.first, Edge.second, Eye));
			}
		}
		for (const std::uint32_t Point : Orphans)
		{
			if (!Build.OfferPoint(Point, FirstNewFace, Build.Faces.size()))
			{
				Build.OfferPoint(Point, 0, FirstNewFace);
			}
		}
	}
	if (!Build.IsClosedAndConvex(ConvexityToleranceFactor * Eps))
	{
		return false;
	}
	OutMesh = CollectMesh(Build.Faces, Finite);
	return true;
}
} // namespace

FConvexHullMesh BuildConvexHull(std::span<const glm::vec3> Points)
{
	const std::vector<glm::vec3> Finite = FinitePoints(Points);
	const FHullSeed Seed = FindHullSeed(Finite);
	if (!Seed.bFound)
	{
		return FConvexHullMesh();
	}
	const std::vector<glm::dvec3> Wide(Finite.begin(), Finite.end());
	// Clouds with many nearly coplanar points (the flat caps and rings of real meshes) can
	// fold a build at the finest tolerance; a coarser one treats them as coplanar. A hull
	// that leaves points outside is worse than none, so the last resort is the empty hull.
	for (const double Factor : {1.0, 1e3, 1e6})
	{
		FConvexHullMesh Mesh;
		if (BuildHullWithTolerance(Finite, Wide, Seed, Seed.Eps * Factor, Mesh))
		{
			return Mesh;
		}
	}
	return FConvexHullMesh();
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
