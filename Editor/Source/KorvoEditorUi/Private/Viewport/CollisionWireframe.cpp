/*
 * Turns collision shapes into line segments in model space and finds which shape, corner, edge or
 * point lies nearest the mouse. FCollisionWireframe::Update caches the segments of a whole set
 * together with one range per shape, and PickCollisionShape walks those ranges to get from a
 * segment back to its shape. Convex shapes go through BuildConvexHull and GetOutlineEdges, which
 * both the drawn wireframe and the pickable edges share. Picking projects to the viewport first,
 * so its radii are in viewport units and not in world units.
 */
#include "KorvoEditorUi/Viewport/CollisionWireframe.h"

#include "KorvoPhysics/ConvexHull.h"

#include <cmath>
#include <limits>
#include <map>

namespace
{
// Cosine of about 0.8 degrees; triangles whose normals differ by less than that count as one flat
// face.
constexpr float FlatFaceDot = 0.9999f;

glm::vec3 Transform(const glm::mat4& M, const glm::vec3& P)
{
	// The resulting w is dropped without a divide, so M has to be affine.
	return glm::vec3(M * glm::vec4(P, 1.0f));
}

bool Project(const glm::mat4& M, const FViewBasis& Basis, const glm::vec3& P, glm::vec2& Out)
{
	return ProjectToViewport(Basis, Transform(M, P), Out);
}

// Distance to the segment, not to its endless line. For Mouse (5, 3), P (0, 0) and Q (4, 0), T is
// 20 / 16, clamped to 1, so the nearest point is Q and the result about 3.16.
float SegmentDistance(const glm::vec2& Mouse, const glm::vec2& P, const glm::vec2& Q)
{
	const glm::vec2 D = Q - P;
	const float LengthSquared = glm::dot(D, D);
	glm::vec2 Nearest = P;
	// A segment that projects to almost one point would divide by nearly zero, so P stands for all
	// of it.
	if (LengthSquared > 1e-12f)
	{
		const float T = glm::clamp(glm::dot(Mouse - P, D) / LengthSquared, 0.0f, 1.0f);
		Nearest = P + T * D;
	}
	return glm::length(Mouse - Nearest);
}

struct FEdgeFaces
{
	// -1 marks a free slot, since 0 is a valid triangle index.
	int First = -1;
	int Second = -1;
};

// The hull's undirected edges in key order with the edges inside flat faces removed.
std::vector<std::pair<std::uint32_t, std::uint32_t>> GetOutlineEdges(const FConvexHullMesh& Hull)
{
	std::vector<glm::vec3> Normals;
	Normals.reserve(Hull.Triangles.size());
	std::map<std::pair<std::uint32_t, std::uint32_t>, FEdgeFaces> Edges;
	for (std::size_t T = 0; T < Hull.Triangles.size(); ++T)
	{
		const auto& Tri = Hull.Triangles[T];
		const glm::vec3 Cross =
		    glm::cross(Hull.Vertices[Tri[1]] - Hull.Vertices[Tri[0]], Hull.Vertices[Tri[2]] - Hull.Vertices[Tri[0]]);
		const float Length = glm::length(Cross);
		// A triangle without area gets a zero normal. Its dot product with any neighbour is 0, so
		// its edges stay in the outline.
		Normals.push_back(Length > 0.0f ? Cross / Length : glm::vec3(0.0f));
		for (int Side = 0; Side < 3; ++Side)
		{
			const std::uint32_t A = Tri[Side];
			const std::uint32_t B = Tri[(Side + 1) % 3];
			// Sorting the two indices lets neighbouring triangles meet at one key even when they
			// walk the shared edge in opposite directions.
			FEdgeFaces& Faces = Edges[{std::min(A, B), std::max(A, B)}];
			(Faces.First < 0 ? Faces.First : Faces.Second) = static_cast<int>(T);
		}
	}
	std::vector<std::pair<std::uint32_t, std::uint32_t>> Outline;
	for (const auto& [Key, Faces] : Edges)
	{
		// An edge goes only when it has two faces and they are flat to each other. A cube of 12
		// triangles has 18 edges; the 6 face diagonals drop out and 12 remain.
		if (Faces.First >= 0 && Faces.Second >= 0 &&
		    glm::dot(Normals[Faces.First], Normals[Faces.Second]) > FlatFaceDot)
		{
			continue;
		}
		Outline.push_back(Key);
	}
	return Outline;
}

// Appends Count chords that start at Center + Radius * U and turn towards V. U and V must be
// perpendicular unit vectors for the result to be round.
void AddRing(std::vector<FWireSegment>& Segments, const glm::vec3& Center, const glm::vec3& U, const glm::vec3& V,
             float Radius, int Count, float Step)
{
	glm::vec3 Previous = Center + Radius * U;
	for (int K = 1; K <= Count; ++K)
	{
		const float Angle = static_cast<float>(K) * Step;
		const glm::vec3 Point = Center + Radius * (std::cos(Angle) * U + std::sin(Angle) * V);
		Segments.push_back({Previous, Point});
		Previous = Point;
	}
}
} // namespace

// Returns true when the segments were rebuilt and false when the cached ones still fit, so a
// caller can tell whether data derived from them is stale.
bool FCollisionWireframe::Update(const FCollisionSet& Set)
{
	if (bHasCachedSet && AreCollisionSetsEqual(Set, CachedSet))
	{
		return false;
	}
	CachedSet = Set;
	bHasCachedSet = true;
	Segments.clear();
	ShapeRanges.clear();
	for (ECollisionShapeKind Kind : {ECollisionShapeKind::Box, ECollisionShapeKind::Sphere,
	                                 ECollisionShapeKind::Capsule, ECollisionShapeKind::Convex})
	{
		const std::size_t Count = GetCollisionShapeCount(Set, Kind);
		for (std::size_t I = 0; I < Count; ++I)
		{
			const FCollisionShapeRef Shape{Kind, static_cast<std::int32_t>(I)};
			// Ranges are half open and follow each other without gaps. One box and one sphere give
			// 0 to 12 and 12 to 108.
			const std::uint64_t First = Segments.size();
			const std::vector<FWireSegment> Shapes = BuildShapeWireframe(Set, Shape);
			Segments.insert(Segments.end(), Shapes.begin(), Shapes.end());
			ShapeRanges.push_back({Shape, First, Segments.size()});
		}
	}
	return true;
}

void FCollisionWireframe::Clear()
{
	CachedSet = FCollisionSet();
	// Without the flag, an empty set passed after Clear would equal the emptied cache and Update
	// would report no change.
	bHasCachedSet = false;
	Segments.clear();
	ShapeRanges.clear();
}

void AddCircle(std::vector<FWireSegment>& Segments, const glm::vec3& Center, const glm::vec3& U, const glm::vec3& V,
               float Radius)
{
	AddRing(Segments, Center, U, V, Radius, 32, 6.2831855f * 0.03125f);
}

void AddArc(std::vector<FWireSegment>& Segments, const glm::vec3& Center, const glm::vec3& U, const glm::vec3& V,
            float Radius)
{
	// Sixteen steps of pi / 16 make a half circle from +U through V to -U.
	AddRing(Segments, Center, U, V, Radius, 16, 3.1415927f * 0.0625f);
}

std::vector<FWireSegment> BuildShapeWireframe(const FCollisionSet& Set, const FCollisionShapeRef& Shape)
{
	std::vector<FWireSegment> Segments;
	if (!IsCollisionShapeRefValid(Set, Shape))
	{
		return Segments;
	}
	switch (Shape.Kind)
	{
	case ECollisionShapeKind::Box:
	{
		const FCollisionBox& Box = Set.Boxes[Shape.Index];
		for (int Corner = 0; Corner < 8; ++Corner)
		{
			for (int Bit : {1, 2, 4})
			{
				// Going only from a clear bit to a set one yields each of the 12 edges once;
				// corner 0 starts three and corner 7 none.
				if ((Corner & Bit) == 0)
				{
					Segments.push_back({GetCollisionBoxCorner(Box, Corner), GetCollisionBoxCorner(Box, Corner | Bit)});
				}
			}
		}
		break;
	}
	case ECollisionShapeKind::Sphere:
	{
		const FCollisionSphere& Sphere = Set.Spheres[Shape.Index];
		const glm::vec3 X(1.0f, 0.0f, 0.0f);
		const glm::vec3 Y(0.0f, 1.0f, 0.0f);
		const glm::vec3 Z(0.0f, 0.0f, 1.0f);
		AddCircle(Segments, Sphere.Center, X, Y, Sphere.Radius);
		AddCircle(Segments, Sphere.Center, Y, Z, Sphere.Radius);
		AddCircle(Segments, Sphere.Center, Z, X, Sphere.Radius);
		break;
	}
	case ECollisionShapeKind::Capsule:
	{
		const FCollisionCapsule& Capsule = Set.Capsules[Shape.Index];
		const glm::quat Rotation = NormalizeCollisionRotation(Capsule.Rotation);
		const glm::vec3 Right = Rotation * glm::vec3(1.0f, 0.0f, 0.0f);
		const glm::vec3 Up = Rotation * glm::vec3(0.0f, 1.0f, 0.0f);
		const glm::vec3 Forward = Rotation * glm::vec3(0.0f, 0.0f, 1.0f);
		// HalfSegment reaches to the cap centres, not to the tips. A HalfSegment of 1 and a Radius
		// of 0.5 make a capsule 3 units long.
		const glm::vec3 Top = Capsule.Center + Up * Capsule.HalfSegment;
		const glm::vec3 Bottom = Capsule.Center - Up * Capsule.HalfSegment;
		const float R = Capsule.Radius;
		AddCircle(Segments, Top, Right, Forward, R);
		AddCircle(Segments, Bottom, Right, Forward, R);
		AddArc(Segments, Top, Right, Up, R);
		AddArc(Segments, Top, Forward, Up, R);
		AddArc(Segments, Bottom, Right, -Up, R);
		AddArc(Segments, Bottom, Forward, -Up, R);
		for (const glm::vec3& D : {Right, -Right, Forward, -Forward})
		{
			Segments.push_back({Top + D * R, Bottom + D * R});
		}
		break;
	}
	case ECollisionShapeKind::Convex:
		Segments = BuildHullEdges(Set.Convexes[Shape.Index].Vertices);
		break;
	}
	return Segments;
}

std::vector<FWireSegment> BuildHullEdges(const std::vector<glm::vec3>& Points)
{
	const FConvexHullMesh Hull = BuildConvexHull(Points);
	std::vector<FWireSegment> Segments;
	if (Hull.Triangles.empty())
	{
		return Segments;
	}
	for (const auto& [A, B] : GetOutlineEdges(Hull))
	{
		Segments.push_back({Hull.Vertices[A], Hull.Vertices[B]});
	}
	return Segments;
}

FCollisionShapeRef PickCollisionShape(const FCollisionWireframe& Wireframe, const glm::mat4& ModelMatrix,
                                      const FViewBasis& Basis, const glm::vec2& Mouse, float Radius)
{
	FCollisionShapeRef Answer;
	if (!Basis.bValid)
	{
		return Answer;
	}
	// Starting at Radius makes it the limit as well as the first distance to beat. On a tie the
	// later segment wins.
	float Best = Radius;
	for (const FWireShapeRange& Range : Wireframe.ShapeRanges)
	{
		for (std::uint64_t I = Range.FirstSegment; I < Range.EndSegment && I < Wireframe.Segments.size(); ++I)
		{
			glm::vec2 P;
			glm::vec2 Q;
			// A segment with one end that fails to project is skipped whole, not clipped.
			if (!Project(ModelMatrix, Basis, Wireframe.Segments[I].Start, P) ||
			    !Project(ModelMatrix, Basis, Wireframe.Segments[I].End, Q))
			{
				continue;
			}
			const float Distance = SegmentDistance(Mouse, P, Q);
			if (Best >= Distance)
			{
				Best = Distance;
				Answer = Range.Shape;
			}
		}
	}
	return Answer;
}

// The hull has its own vertex list, so its corners are mapped back to the nearest input vertex and
// the returned pairs index Vertices.
std::vector<std::pair<int, int>> GetConvexEdges(const std::vector<glm::vec3>& Vertices)
{
	std::vector<std::pair<int, int>> Edges;
	const FConvexHullMesh Hull = BuildConvexHull(Vertices);
	if (Hull.Triangles.empty())
	{
		return Edges;
	}
	std::vector<int> Corners(Hull.Vertices.size(), -1);
	for (std::size_t H = 0; H < Hull.Vertices.size(); ++H)
	{
		float Best = std::numeric_limits<float>::max();
		for (std::size_t V = 0; V < Vertices.size(); ++V)
		{
			const glm::vec3 D = Vertices[V] - Hull.Vertices[H];
			const float DistanceSquared = glm::dot(D, D);
			// The strict test keeps the lowest index among duplicate vertices. A NaN distance
			// never passes, so the corner can stay at -1.
			if (DistanceSquared < Best)
			{
				Best = DistanceSquared;
				Corners[H] = static_cast<int>(V);
				if (DistanceSquared == 0.0f)
				{
					break;
				}
			}
		}
	}
	for (const auto& [Low, High] : GetOutlineEdges(Hull))
	{
		const int A = Corners[Low];
		const int B = Corners[High];
		// Two hull corners may map to one input vertex, which would leave an edge of no length.
		if (A >= 0 && B >= 0 && A != B)
		{
			Edges.emplace_back(A, B);
		}
	}
	return Edges;
}

FConvexPick PickConvexElement(const std::vector<glm::vec3>& Vertices, const std::vector<std::pair<int, int>>& Edges,
                              const glm::mat4& ModelMatrix, const FViewBasis& Basis, const glm::vec2& Mouse,
                              float VertexRadius, float EdgeRadius)
{
	FConvexPick Pick;
	if (!Basis.bValid)
	{
		return Pick;
	}
	std::vector<glm::vec2> Projected(Vertices.size());
	std::vector<bool> bVisible(Vertices.size(), false);
	float Best = VertexRadius;
	for (std::size_t I = 0; I < Vertices.size(); ++I)
	{
		bVisible[I] = Project(ModelMatrix, Basis, Vertices[I], Projected[I]);
		if (bVisible[I])
		{
			const float Distance = glm::length(Mouse - Projected[I]);
			if (Best >= Distance)
			{
				Best = Distance;
				Pick.Vertex = static_cast<std::int32_t>(I);
			}
		}
	}
	// A vertex within its radius beats any edge, even a closer one; otherwise the edges that meet
	// at a corner would make it hard to grab.
	if (Pick.Vertex >= 0)
	{
		return Pick;
	}
	Best = EdgeRadius;
	const int Count = static_cast<int>(Vertices.size());
	for (const auto& [A, B] : Edges)
	{
		// Edges come from the caller and may not match Vertices, so the indices are checked before
		// they reach bVisible and Projected.
		if (A < 0 || B < 0 || A >= Count || B >= Count || !bVisible[A] || !bVisible[B])
		{
			continue;
		}
		const float Distance = SegmentDistance(Mouse, Projected[A], Projected[B]);
		if (Best >= Distance)
		{
			Best = Distance;
			Pick.EdgeA = A;
			Pick.EdgeB = B;
		}
	}
	return Pick;
}

bool FindNearestPoint(const std::vector<glm::vec3>& Points, const glm::mat4& ModelMatrix, const FViewBasis& Basis,
                      const glm::vec2& Mouse, float Radius, glm::vec3& OutPoint)
{
	if (!Basis.bValid || Points.empty())
	{
		return false;
	}
	constexpr std::size_t MaxTested = 200000;
	// Rounding up bounds the work at MaxTested points: 500000 points give a step of 3 and 166667
	// tests. The points stepped over cannot win.
	const std::size_t Step = Points.size() <= MaxTested ? 1 : (Points.size() + MaxTested - 1) / MaxTested;
	float Best = Radius;
	std::size_t Winner = Points.size();
	for (std::size_t I = 0; I < Points.size(); I += Step)
	{
		glm::vec2 P;
		if (Project(ModelMatrix, Basis, Points[I], P))
		{
			const float Distance = glm::length(Mouse - P);
			if (Best >= Distance)
			{
				Best = Distance;
				Winner = I;
			}
		}
	}
	if (Winner == Points.size())
	{
		return false;
	}
	// The result is in the space of Points, before ModelMatrix, and stays untouched when the
	// function returns false.
	OutPoint = Points[Winner];
	return true;
}

bool IntersectRayPlane(const FRay& Ray, const glm::vec3& PlanePoint, const glm::vec3& PlaneNormal, glm::vec3& OutPoint)
{
	const float Denom = glm::dot(Ray.Direction, PlaneNormal);
	if (std::abs(Denom) < 1e-6f)
	{
		return false;
	}
	const float T = glm::dot(PlanePoint - Ray.Origin, PlaneNormal) / Denom;
	// A NaN input slips past the Denom test and is caught here, as is a plane behind the ray's
	// origin.
	if (!std::isfinite(T) || T < 0.0f)
	{
		return false;
	}
	OutPoint = Ray.Origin + T * Ray.Direction;
	return true;
}
