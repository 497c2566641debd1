/*
 * Turns boundary points into flat-shaded triangles in a fixed order: merge points, find the
 * normal, flip if needed, then write vertices and indices. Polygons share no vertices, which keeps
 * the edges between them hard.
 */
#include "BrushPolygonSoup.h"

#include "KorvoAssets/MeshProcessing.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace
{
constexpr float MergeDistance = 1e-6f;
constexpr float MinNormalLength = 1e-9f;
} // namespace

void FPolygonSoup::Add(std::vector<glm::vec3> Points, const glm::vec3& Inside)
{
	std::vector<glm::vec3> Kept;
	Kept.reserve(Points.size());
	for (const glm::vec3& Point : Points)
	{
		if (Kept.empty() || glm::distance(Point, Kept.back()) > MergeDistance)
		{
			Kept.push_back(Point);
		}
	}
	// The boundary is closed, so trailing points that repeat the first one must go too.
	while (Kept.size() > 1 && glm::distance(Kept.back(), Kept.front()) <= MergeDistance)
	{
		Kept.pop_back();
	}
	if (Kept.size() < 3)
	{
		return;
	}
	// Newell's method: the edge sum points along the normal, with twice the polygon's area as its
	// length. It also works when the first three points lie on a line.
	glm::vec3 Normal(0.0f);
	glm::vec3 Centroid(0.0f);
	for (std::size_t Index = 0; Index < Kept.size(); ++Index)
	{
		const glm::vec3& P = Kept[Index];
		const glm::vec3& Q = Kept[(Index + 1) % Kept.size()];
		Normal.x += (P.y - Q.y) * (P.z + Q.z);
		Normal.y += (P.z - Q.z) * (P.x + Q.x);
		Normal.z += (P.x - Q.x) * (P.y + Q.y);
		Centroid += P;
	}
	Centroid /= static_cast<float>(Kept.size());
	const float Length = glm::length(Normal);
	// Written as a negation so that a NaN length is rejected as well.
	if (!(Length > MinNormalLength))
	{
		return;
	}
	Normal /= Length;
	if (glm::dot(Normal, Centroid - Inside) < 0.0f)
	{
		std::reverse(Kept.begin(), Kept.end());
		Normal = -Normal;
	}
	const glm::vec3 Magnitude = glm::abs(Normal);
	const auto Base = static_cast<std::uint32_t>(Mesh.Vertices.size());
	for (const glm::vec3& Point : Kept)
	{
		FStaticVertex& Vertex = Mesh.Vertices.emplace_back();
		Vertex.Position = Point;
		Vertex.Normal = Normal;
		if (Magnitude.x >= Magnitude.y && Magnitude.x >= Magnitude.z)
		{
			Vertex.UV = {Point.z, Point.y};
		}
		else if (Magnitude.y >= Magnitude.z)
		{
			Vertex.UV = {Point.x, Point.z};
		}
		else
		{
			Vertex.UV = {Point.x, Point.y};
		}
	}
	// A fan from the first point is right for convex polygons; four points give triangles 0-1-2
	// and 0-2-3.
	for (std::uint32_t Index = 1; Index + 1 < Kept.size(); ++Index)
	{
		Mesh.Indices.push_back(Base);
		Mesh.Indices.push_back(Base + Index);
		Mesh.Indices.push_back(Base + Index + 1);
	}
}

FStaticMeshData FPolygonSoup::Finish()
{
	GenerateTangents(Mesh);
	// Moves the mesh out, so Finish comes last, after the final Add.
	return std::move(Mesh);
}
