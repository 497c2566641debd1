/*
 * Turns an asset name into an imported model, with the name's prefix choosing the source: a
 * published terrain grid, a brush described by the name itself, or a built-in shape. A name
 * without a known prefix is resolved as a path under the content root and loaded from file.
 * Failures come back as a message in the result.
 */
#include "KorvoAssets/ModelAsset.h"

#include "KorvoAssets/BrushModel.h"
#include "KorvoAssets/FbxObjImport.h"
#include "KorvoAssets/GltfLoader.h"
#include "KorvoAssets/MeshProcessing.h"
#include "KorvoAssets/TerrainModel.h"
#include "KorvoAssets/Uri.h"
#include "KorvoCore/Brush.h"
#include "KorvoCore/TerrainStore.h"

#include <fmt/format.h>

bool IsTerrainAsset(std::string_view Name)
{
	return Name.starts_with("terrain:");
}

bool IsBrushAsset(std::string_view Name)
{
	return Name.starts_with("brush:");
}

// Builds a cube with sides of length 1 centred on the origin. Each face has its own four vertices,
// 24 in all, so that normals and UVs do not mix at the edges.
FImportedModel MakeCubeModel()
{
	struct FFace
	{
		glm::vec3 N;
		glm::vec3 U;
		glm::vec3 V;
	};
	// In each row U cross V equals N, which makes both triangles of a face run counterclockwise
	// seen from outside. Swapping U and V would turn the face inside out.
	const FFace Faces[] = {
	    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
	    {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
	};
	FImportedPrimitive Primitive;
	FStaticMeshData& Mesh = Primitive.Mesh;
	for (const FFace& Face : Faces)
	{
		const glm::vec3 N = Face.N * 0.5f;
		const glm::vec3 U = Face.U * 0.5f;
		const glm::vec3 V = Face.V * 0.5f;
		// Must be read before the corners are added. For the second face it is 4, giving the
		// indices 4, 5, 6 and 4, 6, 7.
		const auto Base = static_cast<std::uint32_t>(Mesh.Vertices.size());
		const std::pair<glm::vec3, glm::vec2> Corners[] = {
		    {N - U - V, {0, 0}}, {N + U - V, {1, 0}}, {N + U + V, {1, 1}}, {N - U + V, {0, 1}}};
		for (const auto& [Position, UV] : Corners)
		{
			FStaticVertex Vertex;
			Vertex.Position = Position;
			Vertex.Normal = Face.N;
			Vertex.UV = UV;
			Mesh.Vertices.push_back(Vertex);
		}
		for (const std::uint32_t Offset : {0u, 1u, 2u, 0u, 2u, 3u})
		{
			Mesh.Indices.push_back(Base + Offset);
		}
	}
	GenerateTangents(Mesh);
	Primitive.Material = 0;

	FImportedModel Model;
	FImportedMaterial& Material = Model.Materials.emplace_back();
	Material.Name = "Cube";
	Material.Metallic = 0.0f;
	Material.Roughness = 0.45f;
	FImportedMesh& CubeMesh = Model.Meshes.emplace_back();
	CubeMesh.Name = "Cube";
	CubeMesh.Primitives.push_back(std::move(Primitive));
	FImportedNode& Node = Model.Nodes.emplace_back();
	Node.Name = "Cube";
	Node.Mesh = 0;
	// FlattenModel starts from the root list once a model has nodes, so without this entry the
	// cube would not be drawn.
	Model.RootNodes.push_back(0);
	return Model;
}

TResult<FImportedModel> LoadModelAsset(std::string_view Name, const std::filesystem::path& ContentRoot)
{
	using FResult = TResult<FImportedModel>;
	if (IsTerrainAsset(Name))
	{
		// The name carries no heights: the model exists only while the sync keeps its grid published.
		const FSharedHeightGrid Grid = FindTerrain(std::string(Name));
		if (!Grid)
		{
			return FResult::Failure(fmt::format("The heights of terrain '{}' are not available", Name));
		}
		return FResult::Success(MakeTerrainModel(*Grid));
	}
	if (IsBrushAsset(Name))
	{
		TResult<FBrushComponent> Brush = ParseBrushAsset(Name);
		if (!Brush)
		{
			return FResult::Failure(std::move(Brush.Error));
		}
		return FResult::Success(MakeBrushModel(Brush.Value));
	}
	if (Name.starts_with("builtin:"))
	{
		if (Name == "builtin:cube")
		{
			return FResult::Success(MakeCubeModel());
		}
		// An unknown built-in name fails here and is not tried as a file path.
		return FResult::Failure(fmt::format("Unknown built-in model '{}'", Name));
	}
	const TResult<std::filesystem::path> Path = ResolveRelativeUri(ContentRoot, Name);
	if (!Path)
	{
		return FResult::Failure(fmt::format("Model '{}' is not a valid asset path: {}", Name, Path.Error));
	}
	// The extension alone picks the loader: whatever is not FBX or OBJ goes to the glTF loader.
	TResult<FImportedModel> Model = IsFbxObjModelExtension(Path.Value.extension().string())
	                                    ? LoadFbxObjModelFromFile(Path.Value, nullptr, FFbxObjImportLimits{})
	                                    : LoadGltfFromFile(Path.Value, FGltfLimits{});
	if (!Model)
	{
		return FResult::Failure(fmt::format("Cannot load model '{}': {}", Name, Model.Error));
	}
	return Model;
}
