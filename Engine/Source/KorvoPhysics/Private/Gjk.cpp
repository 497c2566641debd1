/*
 * Decides whether the difference A minus B of two convex cores holds the origin and, if not, finds
 * its point nearest the origin. RunGjk adds one support point at a time, searching from the
 * current nearest point back towards the origin. After each addition a ClosestOn function finds
 * the nearest point of the simplex and drops the corners that point doesn't need, which makes room
 * for the next one. The loop ends on containment, when no support point gets closer, when the
 * distance starts to grow, or at the iteration cap.
 */
#include "Gjk.h"

#include "ConvexSupport.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
constexpr int MaxGjkIterations = 64;

float LengthSquared(const glm::vec3& V)
{
	return glm::dot(V, V);
}

glm::vec3 ClosestOnSegment(FSimplex& Simplex)
{
	const glm::vec3 A = Simplex.Points[0];
	const glm::vec3 B = Simplex.Points[1];
	const glm::vec3 Edge = B - A;
	const float EdgeSquared = glm::dot(Edge, Edge);
	// T is where the origin projects onto the edge. A (-1,1,0) and B (3,1,0) give T = 4/16 = 0.25
	// and the point (0,1,0). An edge of no length falls back to A.
	const float T = EdgeSquared > 0.0f ? -glm::dot(A, Edge) / EdgeSquared : 0.0f;
	if (T <= 0.0f)
	{
		Simplex.Count = 1;
		return A;
	}
	if (T >= 1.0f)
	{
		// Only the first Count points are live, so the surviving corner has to move to slot 0.
		Simplex.Points[0] = B;
		Simplex.Count = 1;
		return B;
	}
	return A + T * Edge;
}

glm::vec3 ClosestOnTriangle(FSimplex& Simplex)
{
	const std::array<glm::vec3, 3> P = {Simplex.Points[0], Simplex.Points[1], Simplex.Points[2]};
	constexpr int EdgeCorners[3][2] = {{0, 1}, {0, 2}, {1, 2}};
	float BestSquared = FLT_MAX;
	glm::vec3 Best(0.0f);
	FSimplex BestSimplex;
	bool bHasBest = false;
	// The nearest edge point is found first, together with the corners that carry it; it is the
	// answer unless the origin projects inside the face.
	for (const auto& Corners : EdgeCorners)
	{
		const glm::vec3 From = P[static_cast<std::size_t>(Corners[0])];
		const glm::vec3 To = P[static_cast<std::size_t>(Corners[1])];
		const glm::vec3 Edge = To - From;
		const float EdgeSquared = glm::dot(Edge, Edge);
		const float T = EdgeSquared > 0.0f ? std::clamp(-glm::dot(From, Edge) / EdgeSquared, 0.0f, 1.0f) : 0.0f;
		const glm::vec3 Candidate = From + T * Edge;
		const float CandidateSquared = LengthSquared(Candidate);
		if (!bHasBest || CandidateSquared < BestSquared)
		{
			bHasBest = true;
			BestSquared = CandidateSquared;
			Best = Candidate;
			if (T <= 0.0f)
			{
				BestSimplex.Points[0] = From;
				BestSimplex.Count = 1;
			}
			else if (T >= 1.0f)
			{
				BestSimplex.Points[0] = To;
				BestSimplex.Count = 1;
			}
			else
			{
				BestSimplex.Points[0] = From;
				BestSimplex.Points[1] = To;
				BestSimplex.Count = 2;
			}
		}
	}
	const glm::vec3 Normal = glm::cross(P[1] - P[0], P[2] - P[0]);
	const float NormalSquared = glm::dot(Normal, Normal);
	// A sliver's normal is too short to divide by, so it keeps its edge result.
	if (NormalSquared > 1e-20f)
	{
		const glm::vec3 Projection = Normal * (glm::dot(Normal, P[0]) / NormalSquared);
		bool bInside = true;
		for (std::size_t Corner = 0; Corner < 3 && bInside; ++Corner)
		{
			const glm::vec3& Here = P[Corner];
			const glm::vec3& Next = P[(Corner + 1) % 3];
			// The projection is inside when it lies on the inner side of all three edges, judged
			// against the normal of the same winding.
			bInside = glm::dot(glm::cross(Next - Here, Projection - Here), Normal) >= 0.0f;
		}
		// Returning here leaves Simplex with its three corners, since the whole face carries the
		// nearest point.
		if (bInside && LengthSquared(Projection) <= BestSquared)
		{
			return Projection;
		}
	}
	Simplex = BestSimplex;
	return Best;
}

// False when the origin lies inside the tetrahedron.
bool ClosestOnTetrahedron(FSimplex& Simplex, glm::vec3& OutClosest)
{
	// Each row lists a face's three corners, then the corner opposite it.
	constexpr int Faces[4][4] = {{0, 1, 2, 3}, {0, 1, 3, 2}, {0, 2, 3, 1}, {1, 2, 3, 0}};
	const std::array<glm::vec3, 4> P = Simplex.Points;
	bool bHasBest = false;
	float BestSquared = FLT_MAX;
	FSimplex BestSimplex;
	for (const auto& Face : Faces)
	{
		const glm::vec3& I = P[static_cast<std::size_t>(Face[0])];
		const glm::vec3& J = P[static_cast<std::size_t>(Face[1])];
		const glm::vec3& K = P[static_cast<std::size_t>(Face[2])];
		const glm::vec3& Opposite = P[static_cast<std::size_t>(Face[3])];
		const glm::vec3 Normal = glm::cross(J - I, K - I);
		const float OppositeSide = glm::dot(Normal, Opposite - I);
		// In a flat tetrahedron the opposite corner's side is rounding, and trusting it can put
		// the origin inside a sliver that holds nothing: such faces stay candidates.
		const bool bFlat = !(std::abs(OppositeSide) > 1e-5f * glm::length(Normal) * glm::length(Opposite - I));
		// The origin is on the same side of this face as the opposite corner, so the face doesn't
		// separate it from the inside.
		if (!bFlat && glm::dot(Normal, -I) * OppositeSide > 0.0f)
		{
			continue;
		}
		FSimplex Triangle;
		Triangle.Points = {I, J, K, glm::vec3(0.0f)};
		Triangle.Count = 3;
		const glm::vec3 Candidate = ClosestOnTriangle(Triangle);
		const float CandidateSquared = LengthSquared(Candidate);
		if (!bHasBest || CandidateSquared < BestSquared)
		{
			bHasBest = true;
			BestSquared = CandidateSquared;
			BestSimplex = Triangle;
			OutClosest = Candidate;
		}
	}
	// Every face had the origin on its inner side. Simplex keeps its four corners for EPA.
	if (!bHasBest)
	{
		return false;
	}
	Simplex = BestSimplex;
	return true;
}
} // namespace

bool RunGjk(const FConvexShape& A, const FConvexShape& B, FSimplex& Simplex, float& OutDistance, glm::vec3& OutClosest)
{
	glm::vec3 V = CoreCenter(B) - CoreCenter(A);
	// Coinciding centres give no usable search direction, so any fixed axis will do.
	if (LengthSquared(V) < 1e-12f)
	{
		V = glm::vec3(1.0f, 0.0f, 0.0f);
	}
	Simplex = FSimplex();
	Simplex.Points[0] = SupportDifference(A, B, V);
	Simplex.Count = 1;
	V = Simplex.Points[0];
	float Best = FLT_MAX;
	glm::vec3 BestV = V;
	for (int Iteration = 0; Iteration < MaxGjkIterations; ++Iteration)
	{
		const float D = LengthSquared(V);
		// The origin lies on the simplex within rounding. The simplex may still have fewer than
		// four points here, and OutDistance is not written.
		if (D < 1e-12f)
		{
			return true;
		}
		// In exact arithmetic the distance can't grow, so growth beyond the tolerance is rounding;
		// the best point seen so far is the answer.
		if (D > Best * 1.00001f)
		{
			OutDistance = std::sqrt(Best);
			OutClosest = BestV;
			return false;
		}
		if (D < Best)
		{
			Best = D;
			BestV = V;
		}
		const glm::vec3 W = SupportDifference(A, B, -V);
		// W is the point of the difference farthest towards the origin. If it gets no closer than
		// V along V, nothing does: V (0,2,0) and W (5,2,1) give 4 - 4 = 0, so the distance is 2.
		if (D - glm::dot(V, W) <= 1e-7f * D + 1e-12f)
		{
			OutDistance = std::sqrt(D);
			OutClosest = V;
			return false;
		}
		// There is a free slot: a simplex of four either ended the loop or was cut to a triangle
		// or less.
		Simplex.Points[static_cast<std::size_t>(Simplex.Count)] = W;
		++Simplex.Count;
		if (Simplex.Count == 2)
		{
			V = ClosestOnSegment(Simplex);
		}
		else if (Simplex.Count == 3)
		{
			V = ClosestOnTriangle(Simplex);
		}
		else if (!ClosestOnTetrahedron(Simplex, V))
		{
			return true;
		}
	}
	// Out of rounds, the current point decides, and a gap under 1e-4 counts as touching.
	OutDistance = glm::length(V);
	OutClosest = V;
	return OutDistance < 1e-4f;
}
