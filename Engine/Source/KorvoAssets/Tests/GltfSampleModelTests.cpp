/*
 * Loads glTF sample models from the test data folder and compares the imported result with known
 * facts about each one. A table first goes through the samples and settles which must load and
 * which must be refused, and with what message. The later tests take one model each and look at
 * its vertices, nodes, materials, textures, skins or animations. Several also flatten the model
 * into draw items, to check that the node hierarchy and the scene roots give the expected draws.
 * Tests name the sample data they need before they load it.
 */
#include "KorvoAssets/GltfLoader.h"
#include "KorvoAssets/ModelFlattening.h"
#include "KorvoTest/TestData.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Relies on the folder and the file sharing a name: "Box" becomes gltf/Box/Box.gltf. A failed load
// is passed on in the result, so callers assert on it before they read Value.
TResult<FImportedModel> LoadSample(const std::string& Name)
{
	return LoadGltfFromFile(GetTestDataFolder() / "gltf" / Name / (Name + ".gltf"));
}

// Counts the vertices stored in the meshes, not those drawn: a mesh used by two nodes counts once.
std::size_t CountVertices(const FImportedModel& Model)
{
	std::size_t Count = 0;
	for (const FImportedMesh& Mesh : Model.Meshes)
	{
		for (const FImportedPrimitive& Primitive : Mesh.Primitives)
		{
			Count += Primitive.Mesh.Vertices.size();
		}
	}
	return Count;
}
} // namespace

TEST(GltfSampleModelTests, EverySampleLoadsOrIsRefusedForWhatItUses)
{
	KORVO_REQUIRE_TESTDATA("gltf");
	struct FCase
	{
		const char* Name;
		const char* Error; // empty when the model must load
	};
	// The two refusals are part of the contract. Triangle shows that a static mesh without NORMAL
	// gets generated normals, whereas the skinned mesh of SimpleSkin is refused for the same lack.
	const FCase Cases[] = {
	    {"Triangle", ""},
	    {"TriangleWithoutIndices", ""},
	    {"SimpleMeshes", ""},
	    {"MultipleScenes", ""},
	    {"MeshPrimitiveModes", "meshes[0].primitives[0]: only triangle lists (mode 4) are supported"},
	    {"Cameras", ""},
	    {"Box", ""},
	    {"BoxVertexColors", ""},
	    {"BoxTextured", ""},
	    {"TextureCoordinateTest", ""},
	    {"AnimatedTriangle", ""},
	    {"SimpleSkin", "meshes[0].primitives[0]: a skinned mesh needs NORMAL"},
	    {"RiggedSimple", ""},
	};
	for (const FCase& Case : Cases)
	{
		const std::filesystem::path Path =
		    GetTestDataFolder() / "gltf" / Case.Name / (std::string(Case.Name) + ".gltf");
		const TResult<FImportedModel> Model = LoadGltfFromFile(Path);
		if (Case.Error[0] == '\0')
		{
			EXPECT_TRUE(Model) << Case.Name << ": " << Model.Error;
		}
		else
		{
			// The loader puts the quoted path in front of the message, so the comparison needs the
			// very path it was given. Comparing the whole text also catches a refusal for the
			// wrong reason.
			EXPECT_EQ(Model.Error, "'" + Path.string() + "': " + Case.Error) << Case.Name;
		}
	}
}

TEST(GltfSampleModelTests, TrianglesKeepTheirVerticesAndGetFlatNormals)
{
	KORVO_REQUIRE_TESTDATA("gltf/Triangle");
	const TResult<FImportedModel> Indexed = LoadSample("Triangle");
	ASSERT_TRUE(Indexed) << Indexed.Error;
	ASSERT_EQ(Indexed.Value.Meshes.size(), 1u);
	const FStaticMeshData& Mesh = Indexed.Value.Meshes[0].Primitives[0].Mesh;
	// No NORMAL: flat normals give each corner a vertex of its own.
	EXPECT_EQ(Mesh.Vertices.size(), 3u);
	EXPECT_EQ(Mesh.Indices, (std::vector<std::uint32_t>{0, 1, 2}));
	EXPECT_EQ(Mesh.Vertices[1].Position, glm::vec3(1.0f, 0.0f, 0.0f));
	// The generated normal points along +Z, the direction given by the order of the triangle's
	// corners.
	EXPECT_EQ(Mesh.Vertices[0].Normal, glm::vec3(0.0f, 0.0f, 1.0f));
	// A primitive that names no material gets -1, and no default material is added to the list.
	EXPECT_EQ(Indexed.Value.Meshes[0].Primitives[0].Material, -1);
	EXPECT_TRUE(Indexed.Value.Materials.empty());
	EXPECT_EQ(Indexed.Value.RootNodes, (std::vector<std::int32_t>{0}));

	const TResult<FImportedModel> Plain = LoadSample("TriangleWithoutIndices");
	ASSERT_TRUE(Plain) << Plain.Error;
	// Without an index accessor the loader still fills in indices, counting the vertices in order,
	// so users of the mesh need not handle a missing list.
	EXPECT_EQ(Plain.Value.Meshes[0].Primitives[0].Mesh.Indices, (std::vector<std::uint32_t>{0, 1, 2}));
}

TEST(GltfSampleModelTests, OneMeshDrawnByTwoNodes)
{
	KORVO_REQUIRE_TESTDATA("gltf/SimpleMeshes");
	const TResult<FImportedModel> Model = LoadSample("SimpleMeshes");
	ASSERT_TRUE(Model) << Model.Error;
	ASSERT_EQ(Model.Value.Nodes.size(), 2u);
	EXPECT_EQ(Model.Value.Nodes[0].Mesh, 0);
	EXPECT_EQ(Model.Value.Nodes[1].Mesh, 0);
	EXPECT_EQ(Model.Value.Nodes[1].Transform.Translation, glm::vec3(1.0f, 0.0f, 0.0f));
	// Given normals are normalised, not regenerated, so the vertices stay shared.
	EXPECT_EQ(Model.Value.Meshes[0].Primitives[0].Mesh.Vertices.size(), 3u);
	// Flattening gives one item per node that draws, so the single mesh appears twice.
	const std::vector<FModelDrawItem> Items = FlattenModel(Model.Value);
	ASSERT_EQ(Items.size(), 2u);
	// glm stores matrices by column, so World[3] is the translation column; it matches the
	// translation of node 1.
	EXPECT_EQ(Items[1].World[3], glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
}

TEST(GltfSampleModelTests, TheDefaultSceneChoosesTheRoots)
{
	KORVO_REQUIRE_TESTDATA("gltf/MultipleScenes");
	const TResult<FImportedModel> Model = LoadSample("MultipleScenes");
	ASSERT_TRUE(Model) << Model.Error;
	EXPECT_EQ(Model.Value.Nodes.size(), 2u);
	// Scene 1 is the default and holds only the second node; the first stays in the list.
	EXPECT_EQ(Model.Value.RootNodes, (std::vector<std::int32_t>{1}));
	const std::vector<FModelDrawItem> Items = FlattenModel(Model.Value);
	ASSERT_EQ(Items.size(), 1u);
	// NodeIndex refers to the model's full node list. It is 1 here although this is the first item
	// and the first root.
	EXPECT_EQ(Items[0].NodeIndex, 1);
}

TEST(GltfSampleModelTests, CamerasAreIgnoredAndNodeRotationsKept)
{
	KORVO_REQUIRE_TESTDATA("gltf/Cameras");
	const TResult<FImportedModel> Model = LoadSample("Cameras");
	ASSERT_TRUE(Model) << Model.Error;
	ASSERT_EQ(Model.Value.Nodes.size(), 3u);
	EXPECT_EQ(Model.Value.Meshes.size(), 1u);
	const glm::quat& Rotation = Model.Value.Nodes[0].Transform.Rotation;
	EXPECT_NEAR(glm::length(Rotation), 1.0f, 1e-6f);
	// The x part of a quaternion is the axis's x times the sine of half the angle. For a turn
	// about X, -0.383 is the sine of -22.5 degrees, which makes a turn of -45 degrees.
	EXPECT_NEAR(Rotation.x, -0.383f, 1e-3f);
	// A node that holds no mesh stays in the list with its transform, so node indices keep
	// matching the document.
	EXPECT_EQ(Model.Value.Nodes[1].Mesh, -1);
	EXPECT_EQ(Model.Value.Nodes[1].Transform.Translation, glm::vec3(0.5f, 0.5f, 3.0f));
}

TEST(GltfSampleModelTests, BoxHasAMaterialAMatrixNodeAndAChild)
{
	KORVO_REQUIRE_TESTDATA("gltf/Box");
	const TResult<FImportedModel> Model = LoadSample("Box");
	ASSERT_TRUE(Model) << Model.Error;
	const FImportedModel& Box = Model.Value;
	ASSERT_EQ(Box.Materials.size(), 1u);
	EXPECT_NEAR(Box.Materials[0].BaseColor.r, 0.8f, 1e-6f);
	EXPECT_EQ(Box.Materials[0].BaseColor.g, 0.0f);
	EXPECT_EQ(Box.Materials[0].Metallic, 1.0f);
	ASSERT_EQ(Box.Nodes.size(), 2u);
	EXPECT_EQ(Box.Nodes[0].Children, (std::vector<std::int32_t>{1}));
	EXPECT_EQ(Box.Nodes[1].Parent, 0);
	EXPECT_EQ(Box.RootNodes, (std::vector<std::int32_t>{0}));
	// The root's matrix turns Z-up into Y-up: a quarter turn about X.
	const glm::quat& Rotation = Box.Nodes[0].Transform.Rotation;
	// Half of a quarter turn is 45 degrees, whose sine is the square root of 0.5, about 0.7071.
	// The absolute value is taken because a quaternion and its negative describe the same
	// rotation.
	EXPECT_NEAR(std::abs(Rotation.x), std::sqrt(0.5f), 1e-5f);
	EXPECT_EQ(Box.Nodes[0].Transform.Scale, glm::vec3(1.0f));
	const FImportedPrimitive& Primitive = Box.Meshes[0].Primitives[0];
	// Six faces with four corners each give 24 vertices, since a cube corner needs a different
	// normal on each face it touches. Two triangles per face give 6 * 2 * 3 = 36 indices.
	EXPECT_EQ(Primitive.Mesh.Vertices.size(), 24u);
	EXPECT_EQ(Primitive.Mesh.Indices.size(), 36u);
	EXPECT_EQ(Primitive.Material, 0);
	const std::vector<FModelDrawItem> Items = FlattenModel(Box);
	ASSERT_EQ(Items.size(), 1u);
	// Of the two nodes only the child draws, so the root contributes its matrix but no item.
	EXPECT_EQ(Items[0].NodeIndex, 1);
}

TEST(GltfSampleModelTests, VertexColoursAreIgnored)
{
	KORVO_REQUIRE_TESTDATA("gltf/BoxVertexColors");
	const TResult<FImportedModel> Model = LoadSample("BoxVertexColors");
	ASSERT_TRUE(Model) << Model.Error;
	// The same 24 vertices as the plain Box: the colour attribute neither splits nor adds any.
	EXPECT_EQ(CountVertices(Model.Value), 24u);
	EXPECT_TRUE(Model.Value.Materials.empty());
}

TEST(GltfSampleModelTests, EmbeddedTexturesKeepTheirEncodedBytes)
{
	KORVO_REQUIRE_TESTDATA("gltf/BoxTextured");
	const TResult<FImportedModel> Model = LoadSample("BoxTextured");
	ASSERT_TRUE(Model) << Model.Error;
	const FImportedModel& Box = Model.Value;
	ASSERT_EQ(Box.Images.size(), 1u);
	EXPECT_EQ(Box.Images[0].MimeType, "image/png");
	ASSERT_GE(Box.Images[0].Bytes.size(), 8u);
	// The second byte of a PNG signature is the letter P, so finding it shows that the image was
	// not decoded on import. The size assertion above keeps this read in range.
	EXPECT_EQ(Box.Images[0].Bytes[1], 'P');
	ASSERT_EQ(Box.Samplers.size(), 1u);
	// Filters and wrap modes are kept as the numbers in the document, not translated to an engine
	// enum.
	EXPECT_EQ(Box.Samplers[0].MagFilter, 9729u);
	EXPECT_EQ(Box.Samplers[0].MinFilter, 9986u);
	EXPECT_EQ(Box.Samplers[0].WrapS, 10497u);
	ASSERT_EQ(Box.Textures.size(), 1u);
	EXPECT_EQ(Box.Textures[0].Image, 0);
	EXPECT_EQ(Box.Textures[0].Sampler, 0);
	ASSERT_EQ(Box.Materials.size(), 1u);
	// Lookups go by index from material to texture, and from there to image and sampler. All are 0
	// here because each list has one entry.
	EXPECT_EQ(Box.Materials[0].BaseColorTexture, 0);
	const FStaticVertex& Vertex = Box.Meshes[0].Primitives[0].Mesh.Vertices[0];
	EXPECT_TRUE(Vertex.UV.x != 0.0f || Vertex.UV.y != 0.0f);
}

TEST(GltfSampleModelTests, TextureCoordinateTestHasDoubleSidedMaterials)
{
	KORVO_REQUIRE_TESTDATA("gltf/TextureCoordinateTest");
	const TResult<FImportedModel> Model = LoadSample("TextureCoordinateTest");
	ASSERT_TRUE(Model) << Model.Error;
	EXPECT_EQ(Model.Value.Meshes.size(), 5u);
	EXPECT_EQ(Model.Value.Images.size(), 1u);
	// An empty list would let the loop below pass without checking anything.
	ASSERT_FALSE(Model.Value.Materials.empty());
	for (const FImportedMaterial& Material : Model.Value.Materials)
	{
		EXPECT_TRUE(Material.bDoubleSided) << Material.Name;
		EXPECT_EQ(Material.BaseColorTexture, Material.Name == "BackPlaneMaterial" ? -1 : 0) << Material.Name;
	}
}

TEST(GltfSampleModelTests, AnimatedTriangleHasOneRotationClip)
{
	KORVO_REQUIRE_TESTDATA("gltf/AnimatedTriangle");
	const TResult<FImportedModel> Model = LoadSample("AnimatedTriangle");
	ASSERT_TRUE(Model) << Model.Error;
	ASSERT_EQ(Model.Value.Animations.size(), 1u);
	const FAnimationClip& Clip = Model.Value.Animations[0];
	EXPECT_EQ(Clip.Name, "Animation0");
	ASSERT_EQ(Clip.Channels.size(), 1u);
	const FAnimationChannel& Channel = Clip.Channels[0];
	EXPECT_EQ(Channel.NodeIndex, 0);
	EXPECT_EQ(Channel.Path, EAnimationPath::Rotation);
	EXPECT_EQ(Channel.Interpolation, EAnimationInterpolation::Linear);
	EXPECT_EQ(Channel.Times.size(), 5u);
	EXPECT_EQ(Channel.Values.size(), 5u);
	EXPECT_FLOAT_EQ(Clip.Duration, 1.0f);
	// Rotation keys are held as x, y, z, w, so this is the identity rotation.
	EXPECT_EQ(Channel.Values[0], glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
}

TEST(GltfSampleModelTests, SkinsBindTheirJointsAndWeights)
{
	KORVO_REQUIRE_TESTDATA("gltf/RiggedSimple");
	const TResult<FImportedModel> Model = LoadSample("RiggedSimple");
	ASSERT_TRUE(Model) << Model.Error;
	const FImportedModel& Rigged = Model.Value;
	EXPECT_EQ(CountVertices(Rigged), 160u);
	ASSERT_EQ(Rigged.Skins.size(), 1u);
	const FSkin& Skin = Rigged.Skins[0];
	EXPECT_EQ(Skin.Name, "Armature");
	// These are node indices, while the joint numbers stored per vertex index this list: vertex
	// joint 1 means node 4. That is why the vertex check below compares with 2, the number of
	// joints.
	EXPECT_EQ(Skin.Joints, (std::vector<std::int32_t>{3, 4}));
	ASSERT_EQ(Skin.InverseBindMatrices.size(), 2u);
	EXPECT_EQ(Skin.InverseBindMatrices[0][3][3], 1.0f);
	EXPECT_EQ(Rigged.Nodes[3].Name, "Bone");
	EXPECT_EQ(Rigged.Nodes[4].Parent, 3);

	const FImportedPrimitive& Primitive = Rigged.Meshes[0].Primitives[0];
	// Joints and weights lie beside the vertices and share their index. The loop runs over the
	// joints but reads the weights too, so the equal sizes must be asserted first.
	ASSERT_EQ(Primitive.Joints.size(), Primitive.Mesh.Vertices.size());
	ASSERT_EQ(Primitive.Weights.size(), Primitive.Mesh.Vertices.size());
	for (std::size_t Vertex = 0; Vertex < Primitive.Joints.size(); ++Vertex)
	{
		const glm::vec4& Weights = Primitive.Weights[Vertex];
		EXPECT_NEAR(Weights.x + Weights.y + Weights.z + Weights.w, 1.0f, 1e-5f);
		EXPECT_LT(Primitive.Joints[Vertex].x, 2);
	}
	const std::vector<FModelDrawItem> Items = FlattenModel(Rigged);
	ASSERT_EQ(Items.size(), 1u);
	EXPECT_EQ(Items[0].SkinIndex, 0);
	// glTF ignores the transform of a node that draws a skinned mesh, because the joints place the
	// vertices. The item therefore gets the identity as its world matrix.
	EXPECT_EQ(Items[0].World, glm::mat4(1.0f));

	ASSERT_EQ(Rigged.Animations.size(), 1u);
	const FAnimationClip& Clip = Rigged.Animations[0];
	ASSERT_EQ(Clip.Channels.size(), 3u);
	const EAnimationPath Paths[] = {EAnimationPath::Translation, EAnimationPath::Rotation, EAnimationPath::Scale};
	for (std::size_t Index = 0; Index < 3; ++Index)
	{
		EXPECT_EQ(Clip.Channels[Index].NodeIndex, 4);
		EXPECT_EQ(Clip.Channels[Index].Path, Paths[Index]);
		EXPECT_EQ(Clip.Channels[Index].Times.size(), 50u);
		EXPECT_EQ(Clip.Channels[Index].Values.size(), 50u);
	}
	// The length of a clip is the time of its last key, not the span between first and last.
	EXPECT_EQ(Clip.Duration, Clip.Channels[0].Times.back());
	// Values are four wide for every path; a translation fills three and leaves w at zero.
	EXPECT_EQ(Clip.Channels[0].Values[0].w, 0.0f);
}
