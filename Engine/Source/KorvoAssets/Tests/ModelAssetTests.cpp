/*
 * Checks how a model name is turned into a model. Names that start with "builtin:", "brush:" or
 * "terrain:" are generated without a file, while other names are paths inside the content folder.
 * Failures must repeat the requested name and give a reason. Terrain names also need heights
 * published beforehand in a store shared by the whole process, so the test that uses it clears it
 * before and after.
 */
#include "KorvoAssets/ModelAsset.h"
#include "KorvoCore/TerrainStore.h"
#include "KorvoTest/TempFolder.h"
#include "KorvoTest/TestData.h"

#include <gtest/gtest.h>

TEST(ModelAssetTests, TheBuiltInCubeIsAUnitCubeWithOutwardFaces)
{
	// The folder doesn't exist, which shows that a built-in name needs no files.
	const TResult<FImportedModel> Result = LoadModelAsset("builtin:cube", "/nowhere");
	ASSERT_TRUE(Result) << Result.Error;
	const FImportedModel& Cube = Result.Value;
	ASSERT_EQ(Cube.Meshes.size(), 1u);
	EXPECT_EQ(Cube.Meshes[0].Name, "Cube");
	ASSERT_EQ(Cube.Meshes[0].Primitives.size(), 1u);
	const FImportedPrimitive& Primitive = Cube.Meshes[0].Primitives[0];
	EXPECT_EQ(Primitive.Material, 0);
	// Six faces with four vertices each: a cube corner can't be shared, because its three faces
	// have different normals. Two triangles per face give 6 x 2 x 3 = 36 indices.
	ASSERT_EQ(Primitive.Mesh.Vertices.size(), 24u);
	ASSERT_EQ(Primitive.Mesh.Indices.size(), 36u);
	ASSERT_EQ(Cube.Materials.size(), 1u);
	EXPECT_EQ(Cube.Materials[0].Name, "Cube");
	EXPECT_EQ(Cube.Materials[0].Metallic, 0.0f);
	EXPECT_EQ(Cube.Materials[0].Roughness, 0.45f);
	EXPECT_EQ(Cube.Materials[0].BaseColor, glm::vec4(1.0f));
	ASSERT_EQ(Cube.Nodes.size(), 1u);
	EXPECT_EQ(Cube.Nodes[0].Name, "Cube");
	EXPECT_EQ(Cube.Nodes[0].Mesh, 0);
	EXPECT_EQ(Cube.RootNodes, (std::vector<std::int32_t>{0}));
	EXPECT_TRUE(Cube.Textures.empty() && Cube.Images.empty() && Cube.Skins.empty() && Cube.Animations.empty());

	const FStaticMeshData& Mesh = Primitive.Mesh;
	for (const FStaticVertex& Vertex : Mesh.Vertices)
	{
		for (int Axis = 0; Axis < 3; ++Axis)
		{
			EXPECT_LE(std::abs(Vertex.Position[Axis]), 0.5f);
		}
		EXPECT_EQ(Vertex.Tangent.w, 1.0f);
		// Exactly 0 can be expected here because normals and tangents lie along axes, which leaves
		// nothing to round.
		EXPECT_EQ(glm::dot(glm::vec3(Vertex.Tangent), Vertex.Normal), 0.0f);
	}
	for (std::size_t First = 0; First < Mesh.Indices.size(); First += 3)
	{
		const FStaticVertex& A = Mesh.Vertices[Mesh.Indices[First]];
		const FStaticVertex& B = Mesh.Vertices[Mesh.Indices[First + 1]];
		const FStaticVertex& C = Mesh.Vertices[Mesh.Indices[First + 2]];
		// For corners that run counter-clockwise as seen from outside, this product points
		// outwards, the same way as the stored normal.
		const glm::vec3 Facing = glm::cross(B.Position - A.Position, C.Position - A.Position);
		EXPECT_GT(glm::dot(Facing, A.Normal), 0.0f) << "triangle " << First / 3 << " winds clockwise from outside";
	}
	// The first face's tangent is its U axis.
	EXPECT_EQ(Mesh.Vertices[0].Tangent, glm::vec4(0, 1, 0, 1));
}

TEST(ModelAssetTests, NamesThatCannotBeLoadedSayWhy)
{
	struct FCase
	{
		const char* Name;
		const char* Error;
	};
	// Names are case-sensitive after the prefix, so "builtin:Cube" and "brush:box" are unknown.
	// File extensions are not: ".FBX" gets the same "is not a file" answer as ".obj". Only the
	// last extension counts, so ".fbx.bak" fails with the read error of the general loader
	// instead. The file rows rely on "/content" not holding these models.
	const FCase Cases[] = {
	    {"builtin:Cube", "Unknown built-in model 'builtin:Cube'"},
	    {"builtin:sky", "Unknown built-in model 'builtin:sky'"},
	    {"terrain:0123456789abcdef", "The heights of terrain 'terrain:0123456789abcdef' are not available"},
	    {"brush:Box;Width=2", "Unknown brush setting 'Width' in 'brush:Box;Width=2'"},
	    {"brush:box", "Unknown brush shape 'box' in 'brush:box'"},
	    {"../x.glb", "Model '../x.glb' is not a valid asset path: A URI cannot leave its folder"},
	    {"/abs/x.glb", "Model '/abs/x.glb' is not a valid asset path: A URI must be relative, not absolute"},
	    {"Models/Rock.FBX", "Cannot load model 'Models/Rock.FBX': '/content/Models/Rock.FBX' is not a file"},
	    {"Models/Rock.obj", "Cannot load model 'Models/Rock.obj': '/content/Models/Rock.obj' is not a file"},
	    {"Models/Rock.fbx.bak", "Cannot load model 'Models/Rock.fbx.bak': Cannot read '/content/Models/Rock.fbx.bak': "
	                            "No such file or directory"},
	};
	for (const FCase& Case : Cases)
	{
		const TResult<FImportedModel> Result = LoadModelAsset(Case.Name, "/content");
		EXPECT_FALSE(Result) << Case.Name;
		EXPECT_EQ(Result.Error, Case.Error);
	}
}

TEST(ModelAssetTests, FilesGoToTheGltfLoaderWhateverTheirExtension)
{
	FTempFolder Content;
	// The same JSON text is stored without an extension and as ".glb". Both must load, so the
	// contents decide how these files are read.
	const std::string Document = R"({"asset":{"version":"2.0"},"nodes":[{"name":"Empty"}]})";
	Content.Write("Models/Plain", Document);
	Content.Write("Models/Binary.glb", Document);
	for (const char* Name : {"Models/Plain", "Models/Binary.glb"})
	{
		const TResult<FImportedModel> Result = LoadModelAsset(Name, Content.Get());
		ASSERT_TRUE(Result) << Name << ": " << Result.Error;
		ASSERT_EQ(Result.Value.Nodes.size(), 1u);
		EXPECT_EQ(Result.Value.Nodes[0].Name, "Empty");
	}

	const std::filesystem::path Missing = Content.Get() / "Models" / "Missing.gltf";
	const TResult<FImportedModel> Failed = LoadModelAsset("Models/Missing.gltf", Content.Get());
	// The inner message holds the full path, which changes with the temporary folder and so has to
	// be put together at run time.
	EXPECT_EQ(Failed.Error, "Cannot load model 'Models/Missing.gltf': Cannot read '" + Missing.string() +
	                            "': No such file or directory");
}

TEST(ModelAssetTests, LoadsASampleModelByItsContentRelativeName)
{
	KORVO_REQUIRE_TESTDATA("gltf/Box");
	// The test data folder takes the place of the content folder, so the name starts below it.
	const TResult<FImportedModel> Result = LoadModelAsset("gltf/Box/Box.gltf", GetTestDataFolder());
	ASSERT_TRUE(Result) << Result.Error;
	EXPECT_EQ(Result.Value.Nodes.size(), 2u);
}

TEST(ModelAssetTests, GeneratedNamesLoadTheirGeneratedModels)
{
	const TResult<FImportedModel> Brush = LoadModelAsset("brush:Cylinder;Size=2,1,2;Sides=8", "/nowhere");
	ASSERT_TRUE(Brush) << Brush.Error;
	ASSERT_EQ(Brush.Value.Meshes.size(), 1u);
	EXPECT_EQ(Brush.Value.Meshes[0].Name, "Brush");
	// Eight sides with four vertices each, plus eight for each of the two caps: 32 + 16 = 48.
	EXPECT_EQ(Brush.Value.Meshes[0].Primitives[0].Mesh.Vertices.size(), 8u * 4u + 2u * 8u);

	FTerrainComponent Terrain;
	Terrain.Resolution = 9;
	const std::string Name = MakeTerrainAsset(Terrain);
	// An earlier test could have published the same terrain, and the load below would then succeed
	// when it should fail.
	ClearPublishedTerrains();
	EXPECT_EQ(LoadModelAsset(Name, "/nowhere").Error, "The heights of terrain '" + Name + "' are not available");
	// Called for its effect on the shared store: the same name that failed a moment ago can now be
	// loaded.
	AcquireTerrainGrid(Terrain);
	const TResult<FImportedModel> Loaded = LoadModelAsset(Name, "/nowhere");
	// Cleared before the assertions, which may leave the test early and would otherwise pass the
	// heights on to later tests. The checks that follow therefore read a model that has to stand
	// without the store.
	ClearPublishedTerrains();
	ASSERT_TRUE(Loaded) << Loaded.Error;
	ASSERT_EQ(Loaded.Value.Meshes.size(), 1u);
	EXPECT_EQ(Loaded.Value.Meshes[0].Name, "Terrain");
	// A resolution of 9 means 9 vertices along each side, 9 x 9 = 81 in all.
	EXPECT_EQ(Loaded.Value.Meshes[0].Primitives[0].Mesh.Vertices.size(), 81u);
}
