/*
 * Builds indexed triangle lists: a vertex array plus three indices a triangle. The box builder
 * appends to a mesh passed in, so several boxes can share one, while the sphere and torus builders
 * return a new mesh. Those two lay out their vertices row by row, then join neighbouring rows
 * through a local index function that wraps around the seam.
 */
#pragma once

// Small closed triangle meshes for the decomposition tests and benchmarks.

#include <glm/vec3.hpp>

#include <cmath>
#include <cstdint>
#include <vector>

struct FTestMesh
{
	std::vector<glm::vec3> Vertices;
	std::vector<std::uint32_t> Indices;
};

inline void AppendBoxMesh(FTestMesh& Mesh, const glm::vec3& Center, const glm::vec3& Half)
{
	// Taken before the loop adds corners. A second box starts at vertex 8, and without this shift
	// its faces would point at the first box.
	const std::uint32_t Base = static_cast<std::uint32_t>(Mesh.Vertices.size());
	// The bits of Index pick the signs of x, y and z: 5 is binary 101, so corner 5 is (+x, -y,
	// +z).
	for (int Index = 0; Index < 8; ++Index)
	{
		Mesh.Vertices.push_back(Center + glm::vec3((Index & 1) ? Half.x : -Half.x, (Index & 2) ? Half.y : -Half.y,
		                                           (Index & 4) ? Half.z : -Half.z));
	}
	// Two triangles a side, wound counter-clockwise seen from outside as long as Half is positive.
	const std::uint32_t Faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
	                                    {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
	for (const auto& Face : Faces)
	{
		for (const std::uint32_t Corner : Face)
		{
			Mesh.Indices.push_back(Base + Corner);
		}
	}
}

// A latitude-longitude sphere of Rings x Segments quads, each split into two triangles.
inline FTestMesh MakeSphereMesh(int Rings, int Segments, float Radius, const glm::vec3& Center = glm::vec3(0.0f))
{
	FTestMesh Mesh;
	// Rings + 1 rows from pole to pole, each pole repeated Segments times. Rings must be at least
	// 1, as 0 / 0 gives NaN here.
	for (int Ring = 0; Ring <= Rings; ++Ring)
	{
		const float Phi = 3.14159265f * static_cast<float>(Ring) / static_cast<float>(Rings);
		for (int Segment = 0; Segment < Segments; ++Segment)
		{
			const float Theta = 6.2831853f * static_cast<float>(Segment) / static_cast<float>(Segments);
			Mesh.Vertices.push_back(Center + Radius * glm::vec3(std::sin(Phi) * std::cos(Theta), std::cos(Phi),
			                                                    std::sin(Phi) * std::sin(Theta)));
		}
	}
	const auto At = [Segments](int Ring, int Segment)
	{
		// With 16 segments, segment 16 maps back to 0, which closes the seam without a duplicate
		// column.
		return static_cast<std::uint32_t>(Ring * Segments + (Segment % Segments));
	};
	for (int Ring = 0; Ring < Rings; ++Ring)
	{
		for (int Segment = 0; Segment < Segments; ++Segment)
		{
			Mesh.Indices.insert(Mesh.Indices.end(), {At(Ring, Segment), At(Ring + 1, Segment), At(Ring, Segment + 1)});
			Mesh.Indices.insert(Mesh.Indices.end(),
			                    {At(Ring, Segment + 1), At(Ring + 1, Segment), At(Ring + 1, Segment + 1)});
		}
	}
	return Mesh;
}

// A torus of Major x Minor quads around Y, each split into two triangles.
inline FTestMesh MakeTorusMesh(int Major, int Minor, float RingRadius, float TubeRadius)
{
	FTestMesh Mesh;
	// Unlike the sphere, no closing row is stored: both directions wrap through the modulo in At.
	for (int I = 0; I < Major; ++I)
	{
		const float U = 6.2831853f * static_cast<float>(I) / static_cast<float>(Major);
		for (int J = 0; J < Minor; ++J)
		{
			const float V = 6.2831853f * static_cast<float>(J) / static_cast<float>(Minor);
			const float Ring = RingRadius + TubeRadius * std::cos(V);
			Mesh.Vertices.emplace_back(Ring * std::cos(U), TubeRadius * std::sin(V), Ring * std::sin(U));
		}
	}
	const auto At = [Major, Minor](int I, int J)
	{
		return static_cast<std::uint32_t>((I % Major) * Minor + (J % Minor));
	};
	for (int I = 0; I < Major; ++I)
	{
		for (int J = 0; J < Minor; ++J)
		{
			Mesh.Indices.insert(Mesh.Indices.end(), {At(I, J), At(I + 1, J), At(I, J + 1)});
			Mesh.Indices.insert(Mesh.Indices.end(), {At(I, J + 1), At(I + 1, J), At(I + 1, J + 1)});
		}
	}
	return Mesh;
}
