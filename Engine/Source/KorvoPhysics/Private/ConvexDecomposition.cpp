/*
 * Approximates a triangle mesh by a limited number of convex hulls. DecomposeConvex starts with
 * one piece holding the usable triangles and repeatedly splits the piece whose hull strays
 * farthest from its own triangles. EvaluatePiece builds a piece's hull and measures that error,
 * and SplitPiece tries a cut on each axis and keeps the best. Splitting ends when the hull limit
 * is reached or no open piece exceeds the threshold.
 */
#include "KorvoPhysics/ConvexDecomposition.h"

#include "PointCloud.h"

#include "KorvoPhysics/ConvexHull.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
// About 96 hull triangles' worth of samples are measured per piece, whatever its size.
constexpr std::size_t MeasuredSampleTarget = 96;

// TriangleStarts holds the position in the index list of each triangle's first corner. Error is
// relative to the hull's size, and a piece with bFinal set is no longer chosen for splitting.
struct FPiece
{
	std::vector<std::uint32_t> TriangleStarts;
	FConvexHullMesh Hull;
	float Error = 0.0f;
	bool bFinal = false;
};

// Views the caller's arrays without owning them. Corner checks no bounds, so a start must have
// passed the filter in DecomposeConvex.
struct FMesh
{
	std::span<const glm::vec3> Vertices;
	std::span<const std::uint32_t> Indices;

	const glm::vec3& Corner(std::uint32_t Start, std::uint32_t Corner) const
	{
		return Vertices[Indices[Start + Corner]];
	}
};

// Finds the closest point Q by deciding whether P projects nearest to a corner, an edge or the
// face. The order of the tests matters, because the later ones rely on the earlier regions being
// ruled out.
float DistanceToTriangleSquared(const glm::vec3& P, const glm::vec3& A, const glm::vec3& B, const glm::vec3& C)
{
	const glm::vec3 AB = B - A;
	const glm::vec3 AC = C - A;
	const float D1 = glm::dot(AB, P - A);
	const float D2 = glm::dot(AC, P - A);
	const float D3 = glm::dot(AB, P - B);
	const float D4 = glm::dot(AC, P - B);
	const float D5 = glm::dot(AB, P - C);
	const float D6 = glm::dot(AC, P - C);
	const float VC = D1 * D4 - D3 * D2;
	const float VB = D5 * D2 - D1 * D6;
	const float VA = D3 * D6 - D5 * D4;
	glm::vec3 Q;
	if (D1 <= 0.0f && D2 <= 0.0f)
	{
		Q = A;
	}
	else if (D3 >= 0.0f && D4 <= D3)
	{
		Q = B;
	}
	else if (VC <= 0.0f && D1 >= 0.0f && D3 <= 0.0f)
	{
		// With A (0,0,0), B (1,0,0), C (0,1,0) and P (0.5,-1,0), D1 is 0.5, D3 is -0.5 and VC is
		// -1, so Q lies halfway along AB and the result is 1.
		Q = A + AB * (D1 / (D1 - D3));
	}
	else if (D6 >= 0.0f && D5 <= D6)
	{
		Q = C;
	}
	else if (VB <= 0.0f && D2 >= 0.0f && D6 <= 0.0f)
	{
		Q = A + AC * (D2 / (D2 - D6));
	}
	else if (VA <= 0.0f && D4 - D3 >= 0.0f && D5 - D6 >= 0.0f)
	{
		Q = B + (C - B) * ((D4 - D3) / ((D4 - D3) + (D5 - D6)));
	}
	else
	{
		const float Sum = VA + VB + VC;
		// VB and VC over the sum are the weights of B and C. A triangle with almost no area has a
		// sum near zero, so A is used instead of dividing.
		Q = std::abs(Sum) < 1e-30f ? A : A + AB * (VB / Sum) + AC * (VC / Sum);
	}
	const glm::vec3 Delta = P - Q;
	return glm::dot(Delta, Delta);
}

std::vector<glm::vec3> GatherPiecePoints(const FMesh& Mesh, const FPiece& Piece)
{
	std::vector<glm::vec3> Points;
	Points.reserve(Piece.TriangleStarts.size() * 3);
	for (const std::uint32_t Start : Piece.TriangleStarts)
	{
		for (std::uint32_t Corner = 0; Corner < 3; ++Corner)
		{
			Points.push_back(Mesh.Corner(Start, Corner));
		}
	}
	return Points;
}

// The error is the largest distance from a sampled hull point to the piece's own triangles. Where
// the hull bridges a hollow that distance is large: a gap of 0.2 under a hull diagonal of 2 gives
// 0.1.
void EvaluatePiece(const FMesh& Mesh, std::size_t MaxVertices, FPiece& Piece)
{
	Piece.Hull = BuildLimitedConvexHull(GatherPiecePoints(Mesh, Piece), MaxVertices);
	Piece.Error = 0.0f;
	// Points without volume make no hull. Error stays 0, and the piece is dropped from the final
	// result.
	if (Piece.Hull.Triangles.empty())
	{
		Piece.bFinal = true;
		return;
	}
	glm::vec3 Min;
	glm::vec3 Max;
	GetPointBounds(Piece.Hull.Vertices, Min, Max);
	const float Scale = std::max(glm::length(Max - Min), 1e-9f);

	std::vector<glm::vec3> Samples;
	Samples.reserve(Piece.Hull.Triangles.size() * 4);
	for (const std::array<std::uint32_t, 3>& Triangle : Piece.Hull.Triangles)
	{
		const glm::vec3& A = Piece.Hull.Vertices[Triangle[0]];
		const glm::vec3& B = Piece.Hull.Vertices[Triangle[1]];
		const glm::vec3& C = Piece.Hull.Vertices[Triangle[2]];
		Samples.push_back((A + B + C) / 3.0f);
		Samples.push_back((A + B) * 0.5f);
		Samples.push_back((B + C) * 0.5f);
		Samples.push_back((C + A) * 0.5f);
	}
	// Thins out the samples of large hulls: 200 triangles give 800 samples and a step of 8, so 100
	// are measured. The minimum of 1 keeps the loop advancing for small hulls.
	const std::size_t Step = std::max<std::size_t>(Samples.size() / MeasuredSampleTarget, 1);
	float WorstSquared = 0.0f;
	for (std::size_t Index = 0; Index < Samples.size(); Index += Step)
	{
		float NearestSquared = FLT_MAX;
		for (const std::uint32_t Start : Piece.TriangleStarts)
		{
			NearestSquared =
			    std::min(NearestSquared, DistanceToTriangleSquared(Samples[Index], Mesh.Corner(Start, 0),
			                                                       Mesh.Corner(Start, 1), Mesh.Corner(Start, 2)));
		}
		WorstSquared = std::max(WorstSquared, NearestSquared);
	}
	Piece.Error = std::sqrt(WorstSquared) / Scale;
	if (Piece.TriangleStarts.size() < 2)
	{
		Piece.bFinal = true;
	}
}

glm::vec3 TriangleCentroid(const FMesh& Mesh, std::uint32_t Start)
{
	return (Mesh.Corner(Start, 0) + Mesh.Corner(Start, 1) + Mesh.Corner(Start, 2)) / 3.0f;
}

// Replaces the piece by the best axis split's lower half and returns the upper half; marks
// the piece final when no axis splits it.
bool SplitPiece(const FMesh& Mesh, std::size_t MaxVertices, FPiece& Piece, FPiece& OutUpper)
{
	// The mean of the triangle centroids serves as the cut position on all three axes. The piece
	// must hold at least one triangle, or the division below fails.
	glm::vec3 SplitPoint(0.0f);
	for (const std::uint32_t Start : Piece.TriangleStarts)
	{
		SplitPoint += TriangleCentroid(Mesh, Start);
	}
	SplitPoint /= static_cast<float>(Piece.TriangleStarts.size());

	bool bSplit = false;
	float BestVolume = FLT_MAX;
	FPiece BestLower;
	FPiece BestUpper;
	for (int Axis = 0; Axis < 3; ++Axis)
	{
		FPiece Lower;
		FPiece Upper;
		for (const std::uint32_t Start : Piece.TriangleStarts)
		{
			(TriangleCentroid(Mesh, Start)[Axis] < SplitPoint[Axis] ? Lower : Upper).TriangleStarts.push_back(Start);
		}
		// Happens when the centroids do not differ along this axis, as ties go to the upper half.
		// Such a cut would separate nothing.
		if (Lower.TriangleStarts.empty() || Upper.TriangleStarts.empty())
		{
			continue;
		}
		EvaluatePiece(Mesh, MaxVertices, Lower);
		EvaluatePiece(Mesh, MaxVertices, Upper);
		// A smaller total volume means the two hulls enclose less empty space, so the cut fits the
		// mesh more tightly.
		const float Volume = Lower.Hull.GetVolume() + Upper.Hull.GetVolume();
		if (Volume < BestVolume)
		{
			BestVolume = Volume;
			BestLower = std::move(Lower);
			BestUpper = std::move(Upper);
			bSplit = true;
		}
	}
	if (!bSplit)
	{
		Piece.bFinal = true;
		return false;
	}
	// Assigned only after the loop, because each axis reads the original triangle list from Piece.
	Piece = std::move(BestLower);
	OutUpper = std::move(BestUpper);
	return true;
}
} // namespace

std::vector<FCollisionConvex> DecomposeConvex(std::span<const glm::vec3> Vertices,
                                              std::span<const std::uint32_t> Indices,
                                              const FDecomposeSettings& Settings)
{
	// Settings outside their range are clamped instead of rejected, and an accuracy that is not
	// finite becomes 0.5.
	const std::size_t MaxHulls = static_cast<std::size_t>(std::clamp(Settings.MaxHulls, 1, 64));
	const std::size_t MaxVertices = static_cast<std::size_t>(std::clamp(Settings.MaxVerticesPerHull, 4, 256));
	const float Accuracy = std::clamp(std::isfinite(Settings.Accuracy) ? Settings.Accuracy : 0.5f, 0.0f, 1.0f);
	const FMesh Mesh{Vertices, Indices};

	FPiece First;
	// One or two leftover indices at the end are ignored.
	for (std::size_t Start = 0; Start + 2 < Indices.size(); Start += 3)
	{
		bool bUsable = true;
		for (std::size_t Corner = 0; Corner < 3 && bUsable; ++Corner)
		{
			const std::uint32_t Index = Indices[Start + Corner];
			// The range check must come before the vertex is read. One bad corner drops the
			// triangle, not the mesh.
			bUsable = Index < Vertices.size() && IsFinite(Vertices[Index]);
		}
		if (bUsable)
		{
			First.TriangleStarts.push_back(static_cast<std::uint32_t>(Start));
		}
	}
	if (First.TriangleStarts.empty())
	{
		return {};
	}
	// 0.15 at accuracy 0 down to about 0.03 at accuracy 1.
	const float Threshold = 0.15f * std::pow(0.19999999f, Accuracy);
	EvaluatePiece(Mesh, MaxVertices, First);
	std::vector<FPiece> Pieces;
	Pieces.push_back(std::move(First));

	while (Pieces.size() < MaxHulls)
	{
		// The piece count stands for "none found", since no valid index equals it.
		std::size_t Worst = Pieces.size();
		for (std::size_t Index = 0; Index < Pieces.size(); ++Index)
		{
			const FPiece& Piece = Pieces[Index];
			if (!Piece.bFinal && Piece.Error > Threshold &&
			    (Worst == Pieces.size() || Piece.Error > Pieces[Worst].Error))
			{
				Worst = Index;
			}
		}
		if (Worst == Pieces.size())
		{
			break;
		}
		FPiece Upper;
		// Each pass either adds a piece or marks one final, so the loop ends. The new piece is
		// appended only after SplitPiece is done with its reference into Pieces, which the append
		// may invalidate.
		if (SplitPiece(Mesh, MaxVertices, Pieces[Worst], Upper))
		{
			Pieces.push_back(std::move(Upper));
		}
	}

	std::vector<FCollisionConvex> Convexes;
	for (FPiece& Piece : Pieces)
	{
		// Pieces without a solid hull are left out, so the result can be smaller than the number
		// of pieces, or empty for a flat mesh.
		if (!Piece.Hull.Triangles.empty())
		{
			Convexes.push_back(FCollisionConvex{std::move(Piece.Hull.Vertices)});
		}
	}
	return Convexes;
}
