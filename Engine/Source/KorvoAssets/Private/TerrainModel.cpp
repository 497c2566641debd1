/*
 * Turns a height grid into a triangle mesh and wraps that mesh in a model with one material, one
 * mesh and one node. The mesh step fills vertices row by row, then indices, then tangents; the
 * model step links its parts by index 0. An unusable grid gives an empty mesh, yet the model still
 * has its material and node.
 */
#include "KorvoAssets/TerrainModel.h"

#include "KorvoAssets/MeshProcessing.h"

FStaticMeshData GenerateTerrainMesh(const FHeightGrid& Grid)
{
	FStaticMeshData Mesh;
	if (!Grid.IsUsable())
	{
		return Mesh;
	}
	const std::int32_t Resolution = Grid.Resolution;
	const auto Side = static_cast<std::uint32_t>(Resolution);
	Mesh.Vertices.reserve(static_cast<std::size_t>(Side) * Side);
	Mesh.Indices.reserve(6 * static_cast<std::size_t>(Side - 1) * (Side - 1));
	for (std::int32_t Z = 0; Z < Resolution; ++Z)
	{
		for (std::int32_t X = 0; X < Resolution; ++X)
		{
			FStaticVertex& Vertex = Mesh.Vertices.emplace_back();
			Vertex.Position = Grid.GetPoint(X, Z);
			Vertex.Normal = GetTerrainNormal(Grid, X, Z);
			// UVs follow the position, not 0..1, so texture density does not depend on the grid's
			// resolution.
			Vertex.UV = {Vertex.Position.x, Vertex.Position.z};
		}
	}
	for (std::uint32_t Z = 0; Z + 1 < Side; ++Z)
	{
		for (std::uint32_t X = 0; X + 1 < Side; ++X)
		{
			// Rows lie Side vertices apart. With Side 3 the first cell has K = 0 and gives
			// triangles 0, 3, 1 and 1, 3, 4.
			const std::uint32_t K = Z * Side + X;
			for (const std::uint32_t Index : {K, K + Side, K + 1, K + 1, K + Side, K + Side + 1})
			{
				Mesh.Indices.push_back(Index);
			}
		}
	}
	GenerateTangents(Mesh);
	return Mesh;
}

FImportedModel MakeTerrainModel(const FHeightGrid& Grid)
{
	FImportedModel Model;
	FImportedMaterial& Material = Model.Materials.emplace_back();
	Material.Name = "Terrain";
	Material.BaseColor = {0.36f, 0.5f, 0.28f, 1.0f};
	Material.Metallic = 0.0f;
	Material.Roughness = 0.95f;
	FImportedMesh& Mesh = Model.Meshes.emplace_back();
	Mesh.Name = "Terrain";
	FImportedPrimitive& Primitive = Mesh.Primitives.emplace_back();
	Primitive.Mesh = GenerateTerrainMesh(Grid);
	Primitive.Material = 0;
	FImportedNode& Node = Model.Nodes.emplace_back();
	Node.Name = "Terrain";
	Node.Mesh = 0;
	Model.RootNodes.push_back(0);
	return Model;
}
