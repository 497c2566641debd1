/*
 * Checks how FlattenModel turns a model's node tree into a flat list of draw items, using small
 * models built in code. The helpers make meshes with bare primitives and nodes that all draw mesh
 * 0, and each test then sets the children, roots, transforms or skins it needs. The items carry
 * mesh, primitive, node and skin indices plus a world matrix, and the tests compare these with
 * values worked out by hand.
 */
#include "KorvoAssets/ModelAsset.h"
#include "KorvoAssets/ModelFlattening.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

namespace
{
FImportedMesh MakeMesh(std::size_t Primitives)
{
	FImportedMesh Mesh;
	Mesh.Primitives.resize(Primitives);
	return Mesh;
}

// Reduces the items to their node indices in list order, so a test can compare the order of the
// walk in one expression.
std::vector<std::int32_t> NodesOf(const std::vector<FModelDrawItem>& Items)
{
	std::vector<std::int32_t> Nodes;
	for (const FModelDrawItem& Item : Items)
	{
		Nodes.push_back(Item.NodeIndex);
	}
	return Nodes;
}

// Node i draws mesh 0.
FImportedModel MakeNodeModel(std::size_t NodeCount)
{
	FImportedModel Model;
	Model.Meshes.push_back(MakeMesh(1));
	Model.Nodes.resize(NodeCount);
	// RootNodes stays empty here. A caller must fill it in, because a model that has nodes but no
	// roots draws nothing.
	for (FImportedNode& Node : Model.Nodes)
	{
		Node.Mesh = 0;
	}
	return Model;
}
} // namespace

TEST(ModelFlatteningTests, TheCubeIsOneItemAtTheOrigin)
{
	const std::vector<FModelDrawItem> Items = FlattenModel(MakeCubeModel());
	ASSERT_EQ(Items.size(), 1u);
	EXPECT_EQ(Items[0].MeshIndex, 0);
	EXPECT_EQ(Items[0].PrimitiveIndex, 0);
	EXPECT_EQ(Items[0].NodeIndex, 0);
	EXPECT_EQ(Items[0].SkinIndex, -1);
	EXPECT_EQ(Items[0].World, glm::mat4(1.0f));
	EXPECT_TRUE(FlattenModel(FImportedModel{}).empty());
}

TEST(ModelFlatteningTests, AModelWithoutNodesDrawsEveryMeshOnce)
{
	FImportedModel Model;
	Model.Meshes = {MakeMesh(2), MakeMesh(2), MakeMesh(2)};
	const std::vector<FModelDrawItem> Items = FlattenModel(Model);
	ASSERT_EQ(Items.size(), 6u);
	for (std::size_t Index = 0; Index < Items.size(); ++Index)
	{
		// Two primitives a mesh make the division and remainder work: item 3 must be mesh 1,
		// primitive 1.
		EXPECT_EQ(Items[Index].MeshIndex, static_cast<std::int32_t>(Index / 2));
		EXPECT_EQ(Items[Index].PrimitiveIndex, static_cast<std::int32_t>(Index % 2));
		EXPECT_EQ(Items[Index].NodeIndex, -1);
		EXPECT_EQ(Items[Index].World, glm::mat4(1.0f));
	}

	Model.Nodes.resize(1);
	EXPECT_TRUE(FlattenModel(Model).empty()) << "nodes without roots draw nothing";
}

TEST(ModelFlatteningTests, ChildrenInheritTheirParentsPlacement)
{
	FImportedModel Model;
	Model.Meshes.push_back(MakeMesh(1));
	Model.Nodes.resize(2);
	Model.Nodes[0].Transform.Translation = glm::vec3(1, 0, 0);
	Model.Nodes[0].Children = {1};
	Model.Nodes[1].Parent = 0;
	Model.Nodes[1].Transform.Translation = glm::vec3(0, 2, 0);
	Model.Nodes[1].Mesh = 0;
	Model.RootNodes = {0};
	std::vector<FModelDrawItem> Items = FlattenModel(Model);
	ASSERT_EQ(Items.size(), 1u);
	EXPECT_EQ(Items[0].World[3], glm::vec4(1, 2, 0, 1));

	// The parent's turn also moves its child: (0, 2, 0) becomes (-2, 0, 0), and adding the
	// parent's (1, 0, 0) gives x = -1.
	Model.Nodes[0].Transform.Rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
	Items = FlattenModel(Model);
	EXPECT_NEAR(Items[0].World[3].x, -1.0f, 1e-6f);
	EXPECT_NEAR(Items[0].World[3].y, 0.0f, 1e-6f);
}

TEST(ModelFlatteningTests, TheWalkIsDepthFirstAndSkipsBadRoots)
{
	FImportedModel Model = MakeNodeModel(4);
	// Child 2 is listed before child 1 to show that list order decides, not index order. Roots -1
	// and 7 lie outside the four nodes and are passed over without ending the walk.
	Model.Nodes[0].Children = {2, 1};
	Model.RootNodes = {-1, 0, 7, 3};
	EXPECT_EQ(NodesOf(FlattenModel(Model)), (std::vector<std::int32_t>{0, 2, 1, 3}));
}

TEST(ModelFlatteningTests, CyclesEndAfterOneVisitPerNode)
{
	FImportedModel Model = MakeNodeModel(2);
	Model.Nodes[0].Children = {1};
	Model.Nodes[1].Children = {0};
	Model.RootNodes = {0};
	EXPECT_EQ(NodesOf(FlattenModel(Model)), (std::vector<std::int32_t>{0, 1}));
}

TEST(ModelFlatteningTests, OnlyPrimitivesWithJointsAreDrawnSkinned)
{
	FImportedModel Model;
	Model.Meshes.push_back(MakeMesh(2));
	// Only primitive 0 gets joints and weights, so the two items of one node must differ. The
	// skinned one has an identity World, since posed joint matrices already hold the placement,
	// while the plain one keeps the node's x = 3.
	Model.Meshes[0].Primitives[0].Joints.resize(1);
	Model.Meshes[0].Primitives[0].Weights.resize(1);
	Model.Skins.resize(1);
	Model.Nodes.resize(1);
	Model.Nodes[0].Mesh = 0;
	Model.Nodes[0].Skin = 0;
	Model.Nodes[0].Transform.Translation = glm::vec3(3, 0, 0);
	Model.RootNodes = {0};
	const std::vector<FModelDrawItem> Items = FlattenModel(Model);
	ASSERT_EQ(Items.size(), 2u);
	EXPECT_EQ(Items[0].SkinIndex, 0);
	EXPECT_EQ(Items[0].World, glm::mat4(1.0f));
	EXPECT_EQ(Items[1].SkinIndex, -1);
	EXPECT_EQ(Items[1].World[3], glm::vec4(3, 0, 0, 1));
}
