#pragma once

// The steps every importer and generator runs over a mesh: validation, flat or normalised
// normals, tangents for normal mapping, and bounds. Free functions over one mesh, no state.
// Only validation can fail; the others fall back to (0, 1, 0) normals and perpendicular
// tangents. Triangles are consecutive index triples, counter-clockwise in front.

#include "KorvoAssets/ImportedModel.h"
#include "KorvoCore/Result.h"

#include <glm/glm.hpp>

#include <cmath>

struct FBounds
{
	glm::vec3 Min{0.0f, 0.0f, 0.0f};
	glm::vec3 Max{0.0f, 0.0f, 0.0f};
};

// Index count a multiple of 3, every index inside the vertices, finite positions; the first
// broken rule is the message. An empty mesh is valid.
FStatus ValidateStaticMesh(const FStaticMeshData& Mesh);

// The index rules of ValidateStaticMesh alone, for loaders whose positions are known finite.
FStatus ValidateStaticMeshIndices(const FStaticMeshData& Mesh);

// Three vertices of its own per triangle, with the face normal. Needs indices inside the
// vertex list; trailing incomplete triangles are ignored.
void GenerateFlatNormals(FStaticMeshData& Mesh);

// Unit normals; zero-length or non-finite ones become (0, 1, 0).
void NormalizeNormals(FStaticMeshData& Mesh);

// What NormalizeNormals makes of one normal; inline for loaders that build vertices in one pass.
inline glm::vec3 MakeUnitNormal(const glm::vec3& Normal)
{
	const float Length = glm::length(Normal);
	return std::isfinite(Length) && Length > 1e-12f ? Normal / Length : glm::vec3(0.0f, 1.0f, 0.0f);
}

// Tangents from UV gradients, orthogonal to the normals, handedness in w. Needs indices
// inside the vertex list.
void GenerateTangents(FStaticMeshData& Mesh);

// What GenerateTangents gives a mesh whose UVs are all equal (none given): no triangle has a
// UV gradient, so each vertex gets its normal's fallback perpendicular, without the triangle pass.
void GeneratePerpendicularTangents(FStaticMeshData& Mesh);

// Box of the positions; NaN components are ignored while another value is there.
FBounds ComputeBounds(const FStaticMeshData& Mesh);
