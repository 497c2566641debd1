/*
 * Checks the triangle scene that Nimbra traces rays through, from mesh input to hits. AddMesh,
 * called directly or through AddRegistryToNimbraScene, fills Triangles and Surfaces; Build then
 * makes the node tree and the scene hash, which the ray queries and bake checks depend on. Adding
 * geometry after Build clears the nodes, so Build has to run again before tracing. The tests cover
 * tree layout, input filtering, ray edge cases, very deep trees and how the hash reacts to scene
 * changes.
 */
#include "KorvoEditorUi/Bake/NimbraScene.h"

#include "KorvoCore/Components.h"
#include "KorvoCore/Registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace
{
const glm::mat4 Identity(1.0f);

// One triangle per call, in the plane z = Z, covering x 0..1, y 0..1 around the offset.
void AddTriangle(FNimbraScene& Scene, glm::vec3 Offset, glm::vec3 Albedo = glm::vec3(0.5f))
{
	const std::vector<glm::vec3> Positions = {Offset, Offset + glm::vec3(1, 0, 0), Offset + glm::vec3(0, 1, 0)};
	const std::vector<std::uint32_t> Indices = {0, 1, 2};
	Scene.AddMesh(Positions, Indices, Identity, Albedo, glm::vec3(0.0f));
}

// A quad facing +z at z = Z spanning -Half..Half in x and y.
FNimbraScene MakeWall(float Z, float Half = 1.0f)
{
	FNimbraScene Scene;
	const std::vector<glm::vec3> Positions = {{-Half, -Half, Z}, {Half, -Half, Z}, {Half, Half, Z}, {-Half, Half, Z}};
	const std::vector<std::uint32_t> Indices = {0, 1, 2, 0, 2, 3};
	// Albedo and emissive differ in every channel pattern, so a hit that mixed up the two would
	// show.
	Scene.AddMesh(Positions, Indices, Identity, glm::vec3(0.25f, 0.5f, 0.75f), glm::vec3(1.0f, 0.0f, 0.0f));
	Scene.Build();
	return Scene;
}

std::filesystem::path NoContentFolder()
{
	return std::filesystem::temp_directory_path() / "korvo-nimbra-scene-no-content";
}

FEntity AddModel(FRegistry& Registry, const char* Asset, glm::vec3 Position, bool bVisible = true)
{
	const FEntity Entity = Registry.CreateEntity();
	Registry.Add<FTransformComponent>(Entity).Position = Position;
	FModelComponent& Model = Registry.Add<FModelComponent>(Entity);
	Model.Asset = Asset;
	Model.bVisible = bVisible;
	return Entity;
}
} // namespace

TEST(NimbraSceneTest, EmptyRegistryGivesAnEmptySceneThatHitsNothing)
{
	FRegistry Registry;
	FNimbraScene Scene;
	// The return value counts assets that failed to load, not models added, so an empty registry
	// gives 0.
	EXPECT_EQ(AddRegistryToNimbraScene(Registry, NoContentFolder(), Scene), 0);
	Scene.Build();
	EXPECT_TRUE(Scene.Nodes.empty());
	EXPECT_EQ(Scene.SceneHash, 0u);
	// The odd starting values here and below show that a failed query leaves its output arguments
	// untouched.
	glm::vec3 Min(7.0f);
	glm::vec3 Max(7.0f);
	EXPECT_FALSE(Scene.GetBounds(Min, Max));
	EXPECT_EQ(Min, glm::vec3(7.0f));
	float Distance = 3.0f;
	std::uint32_t Triangle = 9;
	EXPECT_FALSE(Scene.Intersect(glm::vec3(0.0f), glm::vec3(0, 0, 1), 100.0f, false, Distance, Triangle));
	EXPECT_EQ(Distance, 3.0f);
	EXPECT_EQ(Triangle, 9u);
	EXPECT_FALSE(Scene.IsOccluded(glm::vec3(0.0f), glm::vec3(0, 0, 1), 100.0f));
}

TEST(NimbraSceneTest, TreeShapeFollowsTheMedianSplit)
{
	FNimbraScene Same;
	// Ten triangles in the same place cannot be separated by position, so they all stay in one
	// leaf, although the five spread ones below are split.
	for (int Index = 0; Index < 10; ++Index)
	{
		AddTriangle(Same, glm::vec3(0.0f));
	}
	Same.Build();
	ASSERT_EQ(Same.Nodes.size(), 1u);
	EXPECT_EQ(Same.Nodes[0].Count, 10u);

	FNimbraScene Spread;
	// The triangles are added out of order, at x = 12, 0, 9, 3 and 6, so the expected leaves come
	// from sorting and not from input order.
	for (const float X : {4.0f, 0.0f, 3.0f, 1.0f, 2.0f})
	{
		AddTriangle(Spread, glm::vec3(X * 3.0f, 0.0f, 0.0f));
	}
	Spread.Build();
	ASSERT_EQ(Spread.Nodes.size(), 3u);
	// A Count of 0 marks an inner node: its first child is the next node, and Offset is the index
	// of its second child. In a leaf, Offset is the first triangle and Count the number of them.
	// Five triangles split at 5 / 2 = 2, giving leaves of 2 and 3.
	EXPECT_EQ(Spread.Nodes[0].Count, 0u);
	EXPECT_EQ(Spread.Nodes[0].Offset, 2u);
	EXPECT_EQ(Spread.Nodes[1].Offset, 0u);
	EXPECT_EQ(Spread.Nodes[1].Count, 2u);
	EXPECT_EQ(Spread.Nodes[2].Offset, 2u);
	EXPECT_EQ(Spread.Nodes[2].Count, 3u);
	// The first leaf holds the two leftmost triangles.
	EXPECT_LT(Spread.Triangles[0].V0.x, 4.0f);
	EXPECT_LT(Spread.Triangles[1].V0.x, 4.0f);
	glm::vec3 Min;
	glm::vec3 Max;
	ASSERT_TRUE(Spread.GetBounds(Min, Max));
	EXPECT_EQ(Min, glm::vec3(0, 0, 0));
	// The rightmost triangle starts at x = 12 and is one unit wide, which puts the maximum at 13.
	EXPECT_EQ(Max, glm::vec3(13, 1, 0));
}

TEST(NimbraSceneTest, AddMeshDropsBadTrianglesAndClampsColours)
{
	FNimbraScene Scene;
	const std::vector<glm::vec3> Positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}};
	// Out-of-range index, zero-area (collinear), a good one and a trailing incomplete group.
	const std::vector<std::uint32_t> Indices = {0, 1, 4, 0, 1, 3, 0, 1, 2, 0, 1};
	// Albedo is limited to 0..1, while emissive is limited from below only, so an emissive of 2
	// survives and lights can be brighter than 1.
	Scene.AddMesh(Positions, Indices, Identity, glm::vec3(1.5f, 0.5f, -0.2f), glm::vec3(-1.0f, 2.0f, 0.0f));
	ASSERT_EQ(Scene.Triangles.size(), 1u);
	// Edge2 runs from the first corner to the third. (0, 1, 0) identifies the good triangle, since
	// the collinear one would give (2, 0, 0).
	EXPECT_EQ(Scene.Triangles[0].Edge2, glm::vec3(0, 1, 0));
	ASSERT_EQ(Scene.Surfaces.size(), 1u);
	EXPECT_EQ(Scene.Surfaces[0].Albedo, glm::vec3(1.0f, 0.5f, 0.0f));
	EXPECT_EQ(Scene.Surfaces[0].Emissive, glm::vec3(0.0f, 2.0f, 0.0f));

	// A mesh with no surviving triangle still adds its surface; geometry after Build clears the tree.
	Scene.Build();
	// All three indices are the same corner, so the triangle has no area and is dropped.
	Scene.AddMesh(Positions, std::vector<std::uint32_t>{0, 0, 0}, Identity, glm::vec3(1.0f), glm::vec3(0.0f));
	EXPECT_EQ(Scene.Surfaces.size(), 2u);
	EXPECT_TRUE(Scene.Nodes.empty());
	EXPECT_NE(Scene.SceneHash, 0u);
}

TEST(NimbraSceneTest, RaysFindTheRightSurface)
{
	const FNimbraScene Wall = MakeWall(5.0f);
	struct FCase
	{
		const char* Name;
		glm::vec3 Origin;
		glm::vec3 Direction;
		float MaxDistance;
		bool bHit;
		float Distance;
		glm::vec3 Normal;
	};
	// The wall is wound towards +z, but the reported normal is turned to face the ray's origin, so
	// both sides can be hit. Distance is counted in lengths of Direction: reaching z = 5 with a
	// direction of length 2 gives 2.5. A ray starting on the wall does not hit it at distance 0,
	// which keeps a ray leaving a surface from being stopped by that same surface.
	const FCase Cases[] = {
	    {"front face", {0.2f, 0.3f, 0.0f}, {0, 0, 1}, 100.0f, true, 5.0f, {0, 0, -1}},
	    {"back face", {0.2f, 0.3f, 9.0f}, {0, 0, -1}, 100.0f, true, 4.0f, {0, 0, 1}},
	    {"unnormalised direction", {0.2f, 0.3f, 0.0f}, {0, 0, 2}, 100.0f, true, 2.5f, {0, 0, -1}},
	    {"leaving the surface", {0.2f, 0.3f, 5.0f}, {0, 0, 1}, 100.0f, false, 0.0f, {}},
	    {"parallel to the plane", {-3.0f, 0.3f, 5.0f}, {1, 0, 0}, 100.0f, false, 0.0f, {}},
	    {"beyond the maximum", {0.2f, 0.3f, 0.0f}, {0, 0, 1}, 4.0f, false, 0.0f, {}},
	    {"beside the wall", {3.0f, 0.3f, 0.0f}, {0, 0, 1}, 100.0f, false, 0.0f, {}},
	    // The y slab starts exactly at the origin's y: the axis passes and x and z decide.
	    {"origin on a slab plane", {-3.0f, -1.0f, 5.0f}, {1, 0, 0}, 100.0f, false, 0.0f, {}},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		FNimbraHit Hit;
		// A miss must leave the caller's hit as it was, which the -7 makes visible.
		Hit.Distance = -7.0f;
		EXPECT_EQ(Wall.Raycast(Case.Origin, Case.Direction, Case.MaxDistance, Hit), Case.bHit);
		// The occlusion query may stop at any hit but must agree with Raycast on whether there is
		// one.
		EXPECT_EQ(Wall.IsOccluded(Case.Origin, Case.Direction, Case.MaxDistance), Case.bHit);
		if (Case.bHit)
		{
			EXPECT_FLOAT_EQ(Hit.Distance, Case.Distance);
			EXPECT_EQ(Hit.Normal, Case.Normal);
			EXPECT_EQ(Hit.Albedo, glm::vec3(0.25f, 0.5f, 0.75f));
			EXPECT_EQ(Hit.Emissive, glm::vec3(1.0f, 0.0f, 0.0f));
		}
		else
		{
			EXPECT_EQ(Hit.Distance, -7.0f);
		}
	}

	// A box whose y slab starts at the origin's y with the ray along +x is entered on x and z.
	FNimbraScene Floor;
	// The triangle stands at x = 2 with its lowest edge at y = 0, the height of the ray. Direction
	// y is 0 too, so a slab test that divides by it meets 0 / 0 on that axis, and this must not
	// reject the box.
	const std::vector<glm::vec3> Positions = {{2, 0, -1}, {2, 0, 1}, {2, 2, 0}};
	Floor.AddMesh(Positions, std::vector<std::uint32_t>{0, 1, 2}, Identity, glm::vec3(1.0f), glm::vec3(0.0f));
	Floor.Build();
	float Distance = 0.0f;
	std::uint32_t Triangle = 5;
	EXPECT_TRUE(Floor.Intersect(glm::vec3(0.0f), glm::vec3(1, 0, 0), 100.0f, false, Distance, Triangle));
	EXPECT_FLOAT_EQ(Distance, 2.0f);
	EXPECT_EQ(Triangle, 0u);
}

TEST(NimbraSceneTest, NearestHitWinsAcrossLeaves)
{
	FNimbraScene Scene;
	// Layers are added from far to near, z = 10 down to z = 1, so taking the first triangle in
	// input order would give the wrong answer. Albedo is Layer / 10 and tells which layer was hit.
	for (int Layer = 9; Layer >= 0; --Layer)
	{
		const float Z = float(Layer) + 1.0f;
		const std::vector<glm::vec3> Positions = {{-1, -1, Z}, {3, -1, Z}, {-1, 3, Z}};
		Scene.AddMesh(Positions, std::vector<std::uint32_t>{0, 1, 2}, Identity, glm::vec3(float(Layer) / 10.0f),
		              glm::vec3(0.0f));
	}
	Scene.Build();
	// With a single leaf the test would not show that hits from different leaves are compared.
	ASSERT_GT(Scene.Nodes.size(), 1u);
	FNimbraHit Hit;
	ASSERT_TRUE(Scene.Raycast(glm::vec3(0.0f), glm::vec3(0, 0, 1), 100.0f, Hit));
	EXPECT_FLOAT_EQ(Hit.Distance, 1.0f);
	EXPECT_EQ(Hit.Albedo, glm::vec3(0.0f));
	// From z = 20 looking back, the nearest layer is the one at z = 10, with albedo 0.9.
	ASSERT_TRUE(Scene.Raycast(glm::vec3(0, 0, 20), glm::vec3(0, 0, -1), 100.0f, Hit));
	EXPECT_FLOAT_EQ(Hit.Distance, 10.0f);
	EXPECT_FLOAT_EQ(Hit.Albedo.x, 0.9f);
}

// A hand-made chain deeper than the traversal stack: the only triangle sits in the deepest
// leaf, so a traversal that stopped when its stack filled would leak light past it.
TEST(NimbraSceneTest, TreeDeeperThanTheStackStillFindsItsTriangles)
{
	FNimbraScene Scene = MakeWall(5.0f);
	const FNimbraScene::FNode Root = Scene.Nodes[0];
	// This box lies away from the rays used below, so the wall is reached by following the first
	// children all the way down.
	FNimbraScene::FNode Far;
	Far.Min = glm::vec3(100.0f);
	Far.Max = glm::vec3(101.0f);
	Far.Offset = 0;
	Far.Count = 1;
	std::vector<FNimbraScene::FNode> Nodes;
	// Writes nodes in the order that Build uses: the parent, then its whole first subtree, then
	// the second child. 100 levels give 100 inner nodes, one wall leaf and 100 far leaves.
	const auto AddChain = [&](auto& Self, int Levels) -> void
	{
		const std::size_t Index = Nodes.size();
		Nodes.push_back(Root);
		if (Levels == 0)
		{
			// The deepest leaf covers triangles 0 and 1, which together form the wall.
			Nodes[Index].Offset = 0;
			Nodes[Index].Count = 2;
			return;
		}
		Nodes[Index].Count = 0;
		Self(Self, Levels - 1);
		// The second child's index is known only once the first subtree is written. Nodes is
		// reached by index throughout because push_back in the recursion can move the vector's
		// storage and would break a held reference.
		Nodes[Index].Offset = std::uint32_t(Nodes.size());
		Nodes.push_back(Far);
	};
	AddChain(AddChain, 100);
	Scene.Nodes = Nodes;

	EXPECT_TRUE(Scene.IsOccluded(glm::vec3(0.2f, 0.3f, 0.0f), glm::vec3(0, 0, 1), 100.0f));
	FNimbraHit Hit;
	ASSERT_TRUE(Scene.Raycast(glm::vec3(0.2f, 0.3f, 0.0f), glm::vec3(0, 0, 1), 100.0f, Hit));
	EXPECT_FLOAT_EQ(Hit.Distance, 5.0f);
	// A limit of 4 ends before the wall at 5, so the deep tree still respects the maximum
	// distance.
	EXPECT_FALSE(Scene.IsOccluded(glm::vec3(0.2f, 0.3f, 0.0f), glm::vec3(0, 0, 1), 4.0f));
}

TEST(NimbraSceneTest, RegistryModelsAndTheSceneHash)
{
	const auto HashOf = [](FRegistry& Registry)
	{
		FNimbraScene Scene;
		AddRegistryToNimbraScene(Registry, NoContentFolder(), Scene);
		Scene.Build();
		return Scene.SceneHash;
	};

	FRegistry Forward;
	AddModel(Forward, "builtin:cube", glm::vec3(0.0f));
	AddModel(Forward, "builtin:cube", glm::vec3(3.0f, 0.0f, 0.0f));
	// The same two cubes are created in the opposite order. Equal hashes mean that entity order
	// does not matter, so recreating a scene need not make its bake stale.
	FRegistry Reverse;
	AddModel(Reverse, "builtin:cube", glm::vec3(3.0f, 0.0f, 0.0f));
	const FEntity Moved = AddModel(Reverse, "builtin:cube", glm::vec3(0.0f));

	const std::uint64_t Hash = HashOf(Forward);
	EXPECT_NE(Hash, 0u);
	EXPECT_EQ(HashOf(Forward), Hash);
	EXPECT_EQ(HashOf(Reverse), Hash);

	// Hidden entities and unloadable models add nothing; a failing asset counts once.
	AddModel(Reverse, "builtin:cube", glm::vec3(9.0f), false);
	AddModel(Reverse, "missing.glb", glm::vec3(1.0f));
	AddModel(Reverse, "missing.glb", glm::vec3(2.0f));
	FNimbraScene Scene;
	// Two entities name the same missing file, yet the failure count is 1.
	EXPECT_EQ(AddRegistryToNimbraScene(Reverse, NoContentFolder(), Scene), 1);
	Scene.Build();
	EXPECT_EQ(Scene.SceneHash, Hash);
	// Two visible cubes of 12 triangles each.
	EXPECT_EQ(Scene.Triangles.size(), 24u);

	// The hash has no tolerance: a move of a millionth of a unit already changes it.
	Reverse.Get<FTransformComponent>(Moved).Position.x = 1e-6f;
	EXPECT_NE(HashOf(Reverse), Hash);

	// The cube is tinted; the emissive is not.
	Reverse.Get<FModelComponent>(Moved).Tint = glm::vec3(0.5f, 1.0f, 0.0f);
	FNimbraScene Tinted;
	// Surfaces are filled while meshes are added, so they can be read here without Build.
	AddRegistryToNimbraScene(Reverse, NoContentFolder(), Tinted);
	bool bFoundTint = false;
	for (const FNimbraScene::FSurface& Surface : Tinted.Surfaces)
	{
		// The tint's blue of 0 removes blue from the albedo while its green of 1 keeps green, a
		// mix that marks the tinted cube.
		bFoundTint = bFoundTint || (Surface.Albedo.y > 0.0f && Surface.Albedo.z == 0.0f);
	}
	EXPECT_TRUE(bFoundTint);
}
