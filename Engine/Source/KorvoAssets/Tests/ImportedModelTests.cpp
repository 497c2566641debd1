/*
 * Pins down what other code may assume about the imported model records: their default values, the
 * byte layout of a static vertex, and that copying a model copies everything it holds. Each test
 * builds its own records and needs no file or loader.
 */
#include "KorvoAssets/ImportedModel.h"

#include <gtest/gtest.h>

TEST(ImportedModelTests, DefaultRecordsHoldTheDocumentedDefaults)
{
	const FImportedModel Model;
	EXPECT_TRUE(Model.Meshes.empty() && Model.Materials.empty() && Model.Textures.empty() && Model.Samplers.empty() &&
	            Model.Images.empty() && Model.Nodes.empty() && Model.RootNodes.empty() && Model.Skins.empty() &&
	            Model.Animations.empty());

	const FStaticVertex Vertex;
	EXPECT_EQ(Vertex.Position, glm::vec3(0.0f));
	EXPECT_EQ(Vertex.Normal, glm::vec3(0.0f, 1.0f, 0.0f));
	EXPECT_EQ(Vertex.Tangent, glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
	EXPECT_EQ(Vertex.UV, glm::vec2(0.0f));

	const FImportedMaterial Material;
	EXPECT_EQ(Material.AlphaMode, EImportedAlphaMode::Opaque);
	EXPECT_EQ(Material.BaseColor, glm::vec4(1.0f));
	EXPECT_EQ(Material.Metallic, 1.0f);
	EXPECT_EQ(Material.Roughness, 1.0f);
	EXPECT_EQ(Material.AlphaCutoff, 0.5f);
	EXPECT_FALSE(Material.bDoubleSided);
	// References to other records are indices, so the default must be -1; a default of 0 would
	// point at the first entry of a list.
	EXPECT_EQ(Material.BaseColorTexture, -1);
	EXPECT_EQ(Material.EmissiveTexture, -1);

	const FImportedSampler Sampler;
	EXPECT_EQ(Sampler.WrapS, 10497u);
	EXPECT_EQ(Sampler.MagFilter, 0u);

	const FImportedNode Node;
	EXPECT_EQ(Node.Parent, -1);
	EXPECT_EQ(Node.Mesh, -1);
	EXPECT_EQ(Node.Skin, -1);
	// This glm constructor takes w first, so the value is the identity rotation.
	EXPECT_EQ(Node.Transform.Rotation, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
	EXPECT_EQ(Node.Transform.Scale, glm::vec3(1.0f));
}

TEST(ImportedModelTests, StaticVerticesCanBeUploadedUnchanged)
{
	// The members take 12 + 12 + 16 + 8 = 48 bytes, so the struct has no padding. Adding,
	// reordering or resizing a member changes the offsets below.
	EXPECT_EQ(sizeof(FStaticVertex), 48u);
	EXPECT_EQ(offsetof(FStaticVertex, Position), 0u);
	EXPECT_EQ(offsetof(FStaticVertex, Normal), 12u);
	EXPECT_EQ(offsetof(FStaticVertex, Tangent), 24u);
	EXPECT_EQ(offsetof(FStaticVertex, UV), 40u);
	const std::vector<FStaticVertex> Vertices(3);
	// Two elements apart is 2 * 48 = 96 bytes, which shows that vertices lie back to back in a
	// vector.
	EXPECT_EQ(reinterpret_cast<const char*>(&Vertices[2]) - reinterpret_cast<const char*>(&Vertices[0]), 96);
}

TEST(ImportedModelTests, ACopyIsIndependentOfItsSource)
{
	FImportedModel Source;
	// Fills one entry at several depths, as the copy has to duplicate the nested vectors too and
	// not just the outer lists.
	Source.Meshes.emplace_back().Primitives.emplace_back().Mesh.Vertices.emplace_back();
	Source.Nodes.emplace_back().Name = "Root";
	Source.Animations.emplace_back().Name = "Walk";

	FImportedModel Copy = Source;
	Copy.Meshes[0].Primitives[0].Mesh.Vertices[0].Position.x = 5.0f;
	Copy.Nodes[0].Name = "Changed";
	Copy.Animations[0].Name = "Run";

	EXPECT_EQ(Source.Meshes[0].Primitives[0].Mesh.Vertices[0].Position.x, 0.0f);
	EXPECT_EQ(Source.Nodes[0].Name, "Root");
	EXPECT_EQ(Source.Animations[0].Name, "Walk");

	// Moving hands over the changed contents of Copy, which is not read again afterwards.
	const FImportedModel Moved = std::move(Copy);
	EXPECT_EQ(Moved.Nodes[0].Name, "Changed");
}
