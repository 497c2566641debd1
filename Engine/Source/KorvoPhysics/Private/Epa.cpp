#include "Epa.h"
#include "KorvoCore/FiniteVector.h"

#include "ConvexSupport.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace
{
constexpr int MaxEpaIterations = 96;

constexpr glm::vec3 Directions[14] = {
    {1.0f, 0.0f, 0.0f},   {-1.0f, 0.0f, 0.0f},  {0.0f, 1.0f, 0.0f},   {0.0f, -1.0f, 0.0f},  {0.0f, 0.0f, 1.0f},
    {0.0f, 0.0f, -1.0f},  {1.0f, 1.0f, 1.0f},   {-1.0f, 1.0f, 1.0f},  {1.0f, -1.0f, 1.0f},  {1.0f, 1.0f, -1.0f},
    {-1.0f, -1.0f, 1.0f}, {-1.0f, 1.0f, -1.0f}, {1.0f, -1.0f, -1.0f}, {-1.0f, -1.0f, -1.0f}};

struct FEpaFace
{
	std::uint32_t A = 0;
	std::uint32_t B = 0;
	std::uint32_t C = 0;
	glm::vec3 Normal = glm::vec3(0.0f, 1.0f, 0.0f);
	float Distance = 0.0f;
	bool bAlive = true;
};

using FEdge = std::pair<std::uint32_t, std::uint32_t>;

// Faces across a rim edge that the fan would fold over are cut away too; a few rounds
// settle every fold seen in practice, and the cap keeps one bad vertex from costing more.
constexpr int MaxFoldRounds = 16;

// How far rounding may move a point of the polytope: the absolute floor for small shapes, and a
// share of the polytope's reach for large ones, where the floor is below one float step.
float MeasureTolerance(float Reach)
{
	return 1e-5f + 1e-6f * Reach;
}

// The face (A, B, C) with the normal its winding gives; false when the corners are so nearly in
// a line that rounding would pick the normal. Support points of boxes fall on edge midpoints
// and face centres as well as on corners, so exact lines are common.
bool MakeFace(const std::vector<glm::vec3>& Vertices, std::uint32_t A, std::uint32_t B, std::uint32_t C,
              FEpaFace& OutFace)
{
	const glm::vec3 AB = Vertices[B] - Vertices[A];
	const glm::vec3 AC = Vertices[C] - Vertices[A];
	const glm::vec3 Cross = glm::cross(AB, AC);
	const float Length = glm::length(Cross);
	if (!(Length > 1e-12f) || !(Length > 1e-5f * glm::length(AB) * glm::length(AC)) || !IsFinite(Cross / Length))
	{
		return false;
	}
	const glm::vec3 Normal = Cross / Length;
	OutFace = FEpaFace{A, B, C, Normal, glm::dot(Normal, Vertices[A]), true};
	return true;
}

// The four faces of the starting tetrahedron, wound so that every normal points away from its
// centre. Every later face takes its winding from the rim edge it closes, never from a centre,
// so the polytope stays consistently oriented however flat its faces get.
bool BuildTetrahedron(const std::vector<glm::vec3>& Vertices, std::vector<FEpaFace>& OutFaces)
{
	glm::vec3 Center(0.0f);
	for (const glm::vec3& Point : Vertices)
	{
		Center += Point * 0.25f;
	}
	constexpr std::uint32_t Corners[4][3] = {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}};
	for (const auto& Corner : Corners)
	{
		FEpaFace Face;
		if (!MakeFace(Vertices, Corner[0], Corner[1], Corner[2], Face))
		{
			return false;
		}
		if (glm::dot(Face.Normal, Center - Vertices[Corner[0]]) > 0.0f)
		{
			MakeFace(Vertices, Corner[0], Corner[2], Corner[1], Face);
		}
		OutFaces.push_back(Face);
	}
	return true;
}

std::size_t FindNearestFace(const std::vector<FEpaFace>& Faces)
{
	std::size_t Nearest = 0;
	for (std::size_t Index = 1; Index < Faces.size(); ++Index)
	{
		if (Faces[Index].Distance < Faces[Nearest].Distance)
		{
			Nearest = Index;
		}
	}
	return Nearest;
}

bool HasEdge(const FEpaFace& Face, std::uint32_t From, std::uint32_t To)
{
	return (Face.A == From && Face.B == To) || (Face.B == From && Face.C == To) || (Face.C == From && Face.A == To);
}

// The corner of a face that is not on the given edge of it.
std::uint32_t FindFarCorner(const FEpaFace& Face, const FEdge& Edge)
{
	if (Face.A != Edge.first && Face.A != Edge.second)
	{
		return Face.A;
	}
	return Face.B != Edge.first && Face.B != Edge.second ? Face.B : Face.C;
}

// The index of the alive face across the edge (the one holding it reversed), or the face count.
std::size_t FindFaceAcross(const std::vector<FEpaFace>& Faces, const FEdge& Edge)
{
	std::size_t Index = 0;
	while (Index < Faces.size() && !(Faces[Index].bAlive && HasEdge(Faces[Index], Edge.second, Edge.first)))
	{
		++Index;
	}
	return Index;
}

// Marks not alive the faces that see the point and reach the seed face through faces that see
// it too. Only one connected patch is cut away: faces that see the point elsewhere do so by
// rounding, and cutting them as well would tear the polytope apart. A face sees the point only
// beyond the tolerance: one with the point in its plane may have it past any of its edges, and
// fanning over it would turn faces over.
void MarkVisiblePatch(std::vector<FEpaFace>& Faces, const std::vector<glm::vec3>& Vertices, std::size_t Seed,
                      const glm::vec3& Point, float Tolerance)
{
	std::vector<std::size_t> Pending = {Seed};
	Faces[Seed].bAlive = false;
	while (!Pending.empty())
	{
		const FEpaFace Face = Faces[Pending.back()];
		Pending.pop_back();
		for (const FEdge& Edge : {FEdge{Face.A, Face.B}, FEdge{Face.B, Face.C}, FEdge{Face.C, Face.A}})
		{
			const std::size_t Across = FindFaceAcross(Faces, Edge);
			if (Across < Faces.size() && glm::dot(Faces[Across].Normal, Point - Vertices[Faces[Across].A]) > Tolerance)
			{
				Faces[Across].bAlive = false;
				Pending.push_back(Across);
			}
		}
	}
}

void ToggleEdge(std::vector<FEdge>& Edges, std::uint32_t From, std::uint32_t To)
{
	const auto Reversed = std::find(Edges.begin(), Edges.end(), FEdge(To, From));
	if (Reversed != Edges.end())
	{
		Edges.erase(Reversed);
	}
	else
	{
		Edges.emplace_back(From, To);
	}
}

// The edges of the cut-away faces that no other cut-away face shares, in their winding.
std::vector<FEdge> FindRim(const std::vector<FEpaFace>& Faces)
{
	std::vector<FEdge> Rim;
	for (const FEpaFace& Face : Faces)
	{
		if (!Face.bAlive)
		{
			ToggleEdge(Rim, Face.A, Face.B);
			ToggleEdge(Rim, Face.B, Face.C);
			ToggleEdge(Rim, Face.C, Face.A);
		}
	}
	return Rim;
}

// True when the edges form one simple closed loop: the patch cut away is then a disc, and joining
// the loop to the new vertex closes the polytope again.
bool IsSingleLoop(const std::vector<FEdge>& Edges)
{
	if (Edges.size() < 3)
	{
		return false;
	}
	for (std::size_t First = 0; First < Edges.size(); ++First)
	{
		for (std::size_t Second = First + 1; Second < Edges.size(); ++Second)
		{
			if (Edges[First].first == Edges[Second].first)
			{
				return false;
			}
		}
	}
	std::uint32_t At = Edges.front().second;
	for (std::size_t Step = 1; Step < Edges.size(); ++Step)
	{
		const auto Next =
		    std::find_if(Edges.begin(), Edges.end(), [At](const FEdge& Edge) { return Edge.first == At; });
		if (Next == Edges.end() || Next == Edges.begin())
		{
			return false;
		}
		At = Next->second;
	}
	return At == Edges.front().first;
}

// The fan from the new vertex to the rim, or false with the first rim edge where the fan folds:
// its fan face has no usable normal (the new vertex lies on the edge's line), or the face across
// the edge pokes out through the fan face (the new vertex lies in that face's plane, or within
// rounding of it). The face across such an edge belongs to the patch.
bool BuildFan(const std::vector<FEpaFace>& Faces, const std::vector<glm::vec3>& Vertices, const std::vector<FEdge>& Rim,
              std::uint32_t NewVertex, float Tolerance, std::vector<FEpaFace>& OutFan, FEdge& OutFoldEdge)
{
	OutFan.clear();
	for (const FEdge& Edge : Rim)
	{
		FEpaFace Face;
		bool bFolds = !MakeFace(Vertices, Edge.first, Edge.second, NewVertex, Face);
		const std::size_t Across = FindFaceAcross(Faces, Edge);
		if (!bFolds && Across < Faces.size())
		{
			const glm::vec3& Far = Vertices[FindFarCorner(Faces[Across], Edge)];
			bFolds = glm::dot(Face.Normal, Far - Vertices[Edge.first]) > Tolerance;
		}
		if (bFolds)
		{
			OutFoldEdge = Edge;
			return false;
		}
		OutFan.push_back(Face);
	}
	return true;
}

// True when no vertex lies outside any of the faces by more than a thousandth of the reach. The
// normals of long thin faces carry more rounding than the polytope's tolerance; what this has to
// catch is a face turned over, which leaves vertices far outside it.
bool KeepsEveryVertexInside(const std::vector<FEpaFace>& Fan, const std::vector<glm::vec3>& Vertices, float Reach)
{
	const float Tolerance = 1e-5f + 1e-3f * Reach;
	for (const FEpaFace& Face : Fan)
	{
		for (const glm::vec3& Vertex : Vertices)
		{
			if (glm::dot(Face.Normal, Vertex) - Face.Distance > Tolerance)
			{
				return false;
			}
		}
	}
	return true;
}

// Replaces the patch of faces that see the new vertex by a fan from the vertex to the patch's
// rim, so the polytope stays closed, consistently wound and convex within rounding. Leaves
// the polytope as it was and returns false when no such fan is found; the caller then stops
// with the faces it has.
bool ExpandPolytope(std::vector<FEpaFace>& Faces, std::vector<glm::vec3>& Vertices, std::size_t Seed,
                    const glm::vec3& Point, float Reach)
{
	const std::uint32_t NewVertex = static_cast<std::uint32_t>(Vertices.size());
	Vertices.push_back(Point);
	const float Tolerance = MeasureTolerance(Reach);
	MarkVisiblePatch(Faces, Vertices, Seed, Point, Tolerance);
	std::vector<FEpaFace> Fan;
	bool bExpanded = false;
	for (int Round = 0; Round < MaxFoldRounds; ++Round)
	{
		const std::vector<FEdge> Rim = FindRim(Faces);
		FEdge Fold;
		if (!IsSingleLoop(Rim))
		{
			break;
		}
		if (BuildFan(Faces, Vertices, Rim, NewVertex, Tolerance, Fan, Fold))
		{
			bExpanded = KeepsEveryVertexInside(Fan, Vertices, Reach);
			break;
		}
		const std::size_t Across = FindFaceAcross(Faces, Fold);
		if (Across == Faces.size())
		{
			break;
		}
		Faces[Across].bAlive = false;
	}
	if (!bExpanded)
	{
		Vertices.pop_back();
		for (FEpaFace& Face : Faces)
		{
			Face.bAlive = true;
		}
		return false;
	}
	std::erase_if(Faces, [](const FEpaFace& Face) { return !Face.bAlive; });
	Faces.insert(Faces.end(), Fan.begin(), Fan.end());
	return true;
}

bool ReadFace(const FEpaFace& Face, glm::vec3& OutNormal, float& OutDepth)
{
	if (!IsFinite(Face.Normal) || !std::isfinite(Face.Distance))
	{
		return false;
	}
	OutNormal = Face.Normal;
	OutDepth = std::max(Face.Distance, 0.0f);
	return true;
}

// Appends the point when it adds a dimension to the simplex. The tests are relative as well as
// absolute: the difference of a shape and its own copy is symmetric, so support points along
// opposite directions lie exactly on one line or plane through the origin, and rounding alone
// must not pass them for a volume.
void AppendIfAddsDimension(FSimplex& Simplex, const glm::vec3& W)
{
	const glm::vec3& P0 = Simplex.Points[0];
	bool bAddsDimension = true;
	if (Simplex.Count == 1)
	{
		bAddsDimension = glm::length(W - P0) > 1e-5f;
	}
	else if (Simplex.Count == 2)
	{
		const glm::vec3 Edge = Simplex.Points[1] - P0;
		const float Area = glm::length(glm::cross(Edge, W - P0));
		bAddsDimension = Area > 1e-6f && Area > 1e-5f * glm::length(Edge) * glm::length(W - P0);
	}
	else if (Simplex.Count == 3)
	{
		const glm::vec3 Normal = glm::cross(Simplex.Points[1] - P0, Simplex.Points[2] - P0);
		const float Volume = std::abs(glm::dot(Normal, W - P0));
		bAddsDimension = Volume > 1e-6f && Volume > 1e-5f * glm::length(Normal) * glm::length(W - P0);
	}
	else if (Simplex.Count > 3)
	{
		bAddsDimension = false;
	}
	if (bAddsDimension)
	{
		Simplex.Points[static_cast<std::size_t>(Simplex.Count)] = W;
		++Simplex.Count;
	}
}

} // namespace

bool ExpandSimplex(const FConvexShape& A, const FConvexShape& B, FSimplex& Simplex)
{
	FSimplex Kept;
	for (int Index = 0; Index < Simplex.Count; ++Index)
	{
		AppendIfAddsDimension(Kept, Simplex.Points[static_cast<std::size_t>(Index)]);
	}
	Simplex = Kept;
	if (Simplex.Count == 0)
	{
		AppendIfAddsDimension(Simplex, SupportDifference(A, B, Directions[0]));
	}
	for (const glm::vec3& Direction : Directions)
	{
		if (Simplex.Count > 3)
		{
			break;
		}
		AppendIfAddsDimension(Simplex, SupportDifference(A, B, Direction));
	}
	return Simplex.Count == 4;
}

bool RunEpa(const FConvexShape& A, const FConvexShape& B, FSimplex Simplex, glm::vec3& OutNormal, float& OutDepth)
{
	if (!ExpandSimplex(A, B, Simplex))
	{
		return false;
	}
	std::vector<glm::vec3> Vertices(Simplex.Points.begin(), Simplex.Points.end());
	std::vector<FEpaFace> Faces;
	if (!BuildTetrahedron(Vertices, Faces))
	{
		return false;
	}
	float Reach = 0.0f;
	for (const glm::vec3& Vertex : Vertices)
	{
		Reach = std::max(Reach, glm::length(Vertex));
	}
	// Each round adds one vertex and keeps the polytope a closed triangulated sphere, so the face
	// list never holds more than 2 * (4 + MaxEpaIterations) - 4 faces.
	for (int Iteration = 0; Iteration < MaxEpaIterations; ++Iteration)
	{
		const std::size_t Nearest = FindNearestFace(Faces);
		const glm::vec3 W = SupportDifference(A, B, Faces[Nearest].Normal);
		if (!IsFinite(W))
		{
			return false;
		}
		Reach = std::max(Reach, glm::length(W));
		if (glm::dot(W, Faces[Nearest].Normal) - Faces[Nearest].Distance < MeasureTolerance(Reach) ||
		    !ExpandPolytope(Faces, Vertices, Nearest, W, Reach))
		{
			return ReadFace(Faces[Nearest], OutNormal, OutDepth);
		}
	}
	return ReadFace(Faces[FindNearestFace(Faces)], OutNormal, OutDepth);
}
