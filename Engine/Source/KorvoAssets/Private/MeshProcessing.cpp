#include "KorvoAssets/MeshProcessing.h"

#include <fmt/format.h>

#include <cmath>

namespace
{
glm::vec3 AnyPerpendicular(const glm::vec3& Normal)
{
	const glm::vec3 Helper = std::abs(Normal.x) < 0.9f ? glm::vec3(1.0f, 0.0f, 0.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
	return glm::normalize(glm::cross(Normal, Helper));
}

bool IsFinite(const glm::vec3& Value)
{
	return std::isfinite(Value.x) && std::isfinite(Value.y) && std::isfinite(Value.z);
}
} // namespace

FStatus ValidateStaticMesh(const FStaticMeshData& Mesh)
{
	if (Mesh.Indices.size() % 3 != 0)
	{
		return FStatus::Failure(fmt::format("The index count {} is not a multiple of 3", Mesh.Indices.size()));
	}
	for (std::size_t Position = 0; Position < Mesh.Indices.size(); ++Position)
	{
		if (Mesh.Indices[Position] >= Mesh.Vertices.size())
		{
			return FStatus::Failure(fmt::format("Index {} (value {}) is outside the {} vertices", Position,
			                                    Mesh.Indices[Position], Mesh.Vertices.size()));
		}
	}
	for (std::size_t Vertex = 0; Vertex < Mesh.Vertices.size(); ++Vertex)
	{
		if (!IsFinite(Mesh.Vertices[Vertex].Position))
		{
			return FStatus::Failure(fmt::format("Vertex {} has a non-finite position", Vertex));
		}
	}
	return FStatus::Success();
}

void GenerateFlatNormals(FStaticMeshData& Mesh)
{
	std::vector<FStaticVertex> Vertices;
	std::vector<std::uint32_t> Indices;
	Vertices.reserve(Mesh.Indices.size());
	Indices.reserve(Mesh.Indices.size());
	for (std::size_t First = 0; First + 3 <= Mesh.Indices.size(); First += 3)
	{
		const FStaticVertex Corners[3] = {Mesh.Vertices[Mesh.Indices[First]], Mesh.Vertices[Mesh.Indices[First + 1]],
		                                  Mesh.Vertices[Mesh.Indices[First + 2]]};
		glm::vec3 Normal =
		    glm::cross(Corners[1].Position - Corners[0].Position, Corners[2].Position - Corners[0].Position);
		const float Length = glm::length(Normal);
		Normal = Length > 1e-20f ? Normal / Length : glm::vec3(0.0f, 1.0f, 0.0f);
		for (FStaticVertex Corner : Corners)
		{
			Corner.Normal = Normal;
			Indices.push_back(static_cast<std::uint32_t>(Vertices.size()));
			Vertices.push_back(Corner);
		}
	}
	Mesh.Vertices = std::move(Vertices);
	Mesh.Indices = std::move(Indices);
}

void NormalizeNormals(FStaticMeshData& Mesh)
{
	for (FStaticVertex& Vertex : Mesh.Vertices)
	{
		const float Length = glm::length(Vertex.Normal);
		Vertex.Normal = std::isfinite(Length) && Length > 1e-12f ? Vertex.Normal / Length : glm::vec3(0.0f, 1.0f, 0.0f);
	}
}

void GenerateTangents(FStaticMeshData& Mesh)
{
	std::vector<glm::vec3> TangentSums(Mesh.Vertices.size(), glm::vec3(0.0f));
	std::vector<glm::vec3> BitangentSums(Mesh.Vertices.size(), glm::vec3(0.0f));
	for (std::size_t First = 0; First + 3 <= Mesh.Indices.size(); First += 3)
	{
		const std::uint32_t I0 = Mesh.Indices[First];
		const std::uint32_t I1 = Mesh.Indices[First + 1];
		const std::uint32_t I2 = Mesh.Indices[First + 2];
		const FStaticVertex& V0 = Mesh.Vertices[I0];
		const FStaticVertex& V1 = Mesh.Vertices[I1];
		const FStaticVertex& V2 = Mesh.Vertices[I2];
		const glm::vec3 E1 = V1.Position - V0.Position;
		const glm::vec3 E2 = V2.Position - V0.Position;
		const glm::vec2 D1 = V1.UV - V0.UV;
		const glm::vec2 D2 = V2.UV - V0.UV;
		const float Determinant = D1.x * D2.y - D2.x * D1.y;
		if (std::abs(Determinant) < 1e-12f)
		{
			continue;
		}
		const float R = 1.0f / Determinant;
		const glm::vec3 Tangent = (E1 * D2.y - E2 * D1.y) * R;
		const glm::vec3 Bitangent = (E2 * D1.x - E1 * D2.x) * R;
		for (const std::uint32_t Corner : {I0, I1, I2})
		{
			TangentSums[Corner] += Tangent;
			BitangentSums[Corner] += Bitangent;
		}
	}
	for (std::size_t Index = 0; Index < Mesh.Vertices.size(); ++Index)
	{
		FStaticVertex& Vertex = Mesh.Vertices[Index];
		const glm::vec3& N = Vertex.Normal;
		glm::vec3 T = TangentSums[Index] - N * glm::dot(N, TangentSums[Index]);
		const float Length = glm::length(T);
		if (std::isfinite(Length) && Length > 1e-12f)
		{
			T /= Length;
			const float Handedness = glm::dot(glm::cross(N, T), BitangentSums[Index]) < 0.0f ? -1.0f : 1.0f;
			Vertex.Tangent = glm::vec4(T, Handedness);
		}
		else
		{
			Vertex.Tangent = glm::vec4(AnyPerpendicular(N), 1.0f);
		}
	}
}

FBounds ComputeBounds(const FStaticMeshData& Mesh)
{
	FBounds Bounds;
	if (Mesh.Vertices.empty())
	{
		return Bounds;
	}
	Bounds.Min = Mesh.Vertices.front().Position;
	Bounds.Max = Bounds.Min;
	for (const FStaticVertex& Vertex : Mesh.Vertices)
	{
		for (int Axis = 0; Axis < 3; ++Axis)
		{
			Bounds.Min[Axis] = std::fmin(Bounds.Min[Axis], Vertex.Position[Axis]);
			Bounds.Max[Axis] = std::fmax(Bounds.Max[Axis], Vertex.Position[Axis]);
		}
	}
	return Bounds;
}
