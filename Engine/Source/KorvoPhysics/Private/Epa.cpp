#include "Epa.h"

#include "ConvexSupport.h"

#include <glm/geometric.hpp>

#include <algorithm>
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

// Faces are oriented against the centre of the first tetrahedron; degenerate ones are skipped.
void AddFace(std::vector<FEpaFace>& Faces, const std::vector<glm::vec3>& Vertices, const glm::vec3& Center,
             std::uint32_t A, std::uint32_t B, std::uint32_t C)
{
	glm::vec3 Normal = glm::cross(Vertices[B] - Vertices[A], Vertices[C] - Vertices[A]);
	const float Length = glm::length(Normal);
	if (!(Length > 1e-12f))
	{
		return;
	}
	Normal /= Length;
	if (glm::dot(Normal, Center - Vertices[A]) > 0.0f)
	{
		std::swap(B, C);
		Normal = -Normal;
	}
	Faces.push_back(FEpaFace{A, B, C, Normal, glm::dot(Normal, Vertices[A]), true});
}

const FEpaFace* FindNearestFace(const std::vector<FEpaFace>& Faces)
{
	const FEpaFace* Nearest = nullptr;
	for (const FEpaFace& Face : Faces)
	{
		if (Face.bAlive && (Nearest == nullptr || Face.Distance < Nearest->Distance))
		{
			Nearest = &Face;
		}
	}
	return Nearest;
}

void ToggleEdge(std::vector<std::pair<std::uint32_t, std::uint32_t>>& Edges, std::uint32_t From, std::uint32_t To)
{
	const auto Reversed = std::find(Edges.begin(), Edges.end(), std::make_pair(To, From));
	if (Reversed != Edges.end())
	{
		Edges.erase(Reversed);
	}
	else
	{
		Edges.emplace_back(From, To);
	}
}
} // namespace

bool ExpandSimplex(const FConvexShape& A, const FConvexShape& B, FSimplex& Simplex)
{
	if (Simplex.Count == 0)
	{
		Simplex.Points[0] = SupportDifference(A, B, Directions[0]);
		Simplex.Count = 1;
	}
	for (const glm::vec3& Direction : Directions)
	{
		if (Simplex.Count > 3)
		{
			break;
		}
		const glm::vec3 W = SupportDifference(A, B, Direction);
		const glm::vec3& P0 = Simplex.Points[0];
		bool bAddsDimension = false;
		if (Simplex.Count == 1)
		{
			bAddsDimension = glm::length(W - P0) > 1e-5f;
		}
		else if (Simplex.Count == 2)
		{
			bAddsDimension = glm::length(glm::cross(Simplex.Points[1] - P0, W - P0)) > 1e-6f;
		}
		else
		{
			const glm::vec3 Normal = glm::cross(Simplex.Points[1] - P0, Simplex.Points[2] - P0);
			bAddsDimension = std::abs(glm::dot(Normal, W - P0)) > 1e-6f;
		}
		if (bAddsDimension)
		{
			Simplex.Points[static_cast<std::size_t>(Simplex.Count)] = W;
			++Simplex.Count;
		}
	}
	return Simplex.Count == 4;
}

bool RunEpa(const FConvexShape& A, const FConvexShape& B, FSimplex Simplex, glm::vec3& OutNormal, float& OutDepth)
{
	if (Simplex.Count < 4 && !ExpandSimplex(A, B, Simplex))
	{
		return false;
	}
	std::vector<glm::vec3> Vertices(Simplex.Points.begin(), Simplex.Points.end());
	glm::vec3 Center(0.0f);
	for (const glm::vec3& Point : Vertices)
	{
		Center += Point * 0.25f;
	}
	std::vector<FEpaFace> Faces;
	AddFace(Faces, Vertices, Center, 0, 1, 2);
	AddFace(Faces, Vertices, Center, 0, 1, 3);
	AddFace(Faces, Vertices, Center, 0, 2, 3);
	AddFace(Faces, Vertices, Center, 1, 2, 3);
	if (Faces.size() < 4)
	{
		return false;
	}
	std::vector<std::pair<std::uint32_t, std::uint32_t>> Edges;
	for (int Iteration = 0; Iteration < MaxEpaIterations; ++Iteration)
	{
		const FEpaFace* Nearest = FindNearestFace(Faces);
		if (Nearest == nullptr)
		{
			return false;
		}
		const glm::vec3 W = SupportDifference(A, B, Nearest->Normal);
		if (glm::dot(W, Nearest->Normal) - Nearest->Distance < 1e-5f)
		{
			OutNormal = Nearest->Normal;
			OutDepth = std::max(Nearest->Distance, 0.0f);
			return true;
		}
		const std::uint32_t NewVertex = static_cast<std::uint32_t>(Vertices.size());
		Vertices.push_back(W);
		Edges.clear();
		for (FEpaFace& Face : Faces)
		{
			if (Face.bAlive && glm::dot(Face.Normal, W - Vertices[Face.A]) > 1e-7f)
			{
				Face.bAlive = false;
				ToggleEdge(Edges, Face.A, Face.B);
				ToggleEdge(Edges, Face.B, Face.C);
				ToggleEdge(Edges, Face.C, Face.A);
			}
		}
		for (const std::pair<std::uint32_t, std::uint32_t>& Edge : Edges)
		{
			AddFace(Faces, Vertices, Center, Edge.first, Edge.second, NewVertex);
		}
		std::erase_if(Faces, [](const FEpaFace& Face) { return !Face.bAlive; });
		if (Faces.empty())
		{
			return false;
		}
	}
	const FEpaFace* Nearest = FindNearestFace(Faces);
	OutNormal = Nearest->Normal;
	OutDepth = std::max(Nearest->Distance, 0.0f);
	return true;
}
