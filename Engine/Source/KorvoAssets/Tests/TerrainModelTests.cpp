/*
 * Tests how a grid of height samples becomes a terrain mesh and a one-node model around it.
 * MakeGrid builds a level grid, which the tests raise, roughen or damage before generating from
 * it. The checks cover vertex layout, winding, normals, agreement with SampleTerrainHeight and the
 * result for grids that cannot form a mesh.
 */
#include "KorvoAssets/TerrainModel.h"

#include <gtest/gtest.h>

namespace
{
// Fills Resolution * Resolution samples with the value that lies at height 0. The cast comes first
// so that the product is computed as std::size_t.
FHeightGrid MakeGrid(std::int32_t Resolution, float Size)
{
	FHeightGrid Grid;
	Grid.Resolution = Resolution;
	Grid.Size = Size;
	Grid.HeightRange = 64.0f;
	Grid.Samples.assign(static_cast<std::size_t>(Resolution) * Resolution, TerrainFlatSample);
	return Grid;
}

// Samples are stored row by row along x, so (2, 2) in a grid of 5 is index 12. X and Z must be
// below Resolution, and the reference lasts only while Samples is not resized.
std::uint16_t& SampleAt(FHeightGrid& Grid, std::int32_t X, std::int32_t Z)
{
	return Grid.Samples[static_cast<std::size_t>(Z) * Grid.Resolution + X];
}
} // namespace

TEST(TerrainModelTests, AFlatGridGivesOneVertexPerSampleAndTwoTrianglesPerCell)
{
	const FStaticMeshData Mesh = GenerateTerrainMesh(MakeGrid(9, 8.0f));
	// 9 * 9 samples give 81 vertices, and 8 * 8 cells of two triangles give 384 indices.
	ASSERT_EQ(Mesh.Vertices.size(), 81u);
	ASSERT_EQ(Mesh.Indices.size(), 384u);
	// The mesh is centred on the origin: size 8 runs from -4 to 4, and the 8 cells along a side
	// make the spacing 1.
	EXPECT_EQ(Mesh.Vertices.front().Position, glm::vec3(-4.0f, 0.0f, -4.0f));
	EXPECT_EQ(Mesh.Vertices.back().Position, glm::vec3(4.0f, 0.0f, 4.0f));
	EXPECT_EQ(Mesh.Vertices[10].Position, glm::vec3(-3.0f, 0.0f, -3.0f)) << "vertex z * 9 + x";
	EXPECT_EQ(Mesh.Vertices[10].UV, glm::vec2(-3.0f, -3.0f)) << "UVs in world units";
	// The first cell has the corners 0, 1, 9 and 10, and both triangles share the edge from 1 to
	// 9. Height queries must split cells along the same diagonal.
	EXPECT_EQ((std::vector<std::uint32_t>(Mesh.Indices.begin(), Mesh.Indices.begin() + 6)),
	          (std::vector<std::uint32_t>{0, 9, 1, 1, 9, 10}));
	for (const FStaticVertex& Vertex : Mesh.Vertices)
	{
		EXPECT_EQ(Vertex.Normal, glm::vec3(0.0f, 1.0f, 0.0f));
		EXPECT_NEAR(Vertex.Tangent.x, 1.0f, 1e-6f);
	}
	for (std::size_t First = 0; First < Mesh.Indices.size(); First += 3)
	{
		const glm::vec3 A = Mesh.Vertices[Mesh.Indices[First]].Position;
		const glm::vec3 B = Mesh.Vertices[Mesh.Indices[First + 1]].Position;
		const glm::vec3 C = Mesh.Vertices[Mesh.Indices[First + 2]].Position;
		// A positive y means the face points up. In the first triangle B - A is (0, 0, 1) and C -
		// A is (1, 0, 0), whose cross product is (0, 1, 0).
		EXPECT_GT(glm::cross(B - A, C - A).y, 0.0f)
		    << "triangle " << First / 3 << " is not counter-clockwise from above";
	}
}

TEST(TerrainModelTests, ARaisedSampleTiltsItsNeighboursAway)
{
	FHeightGrid Grid = MakeGrid(5, 4.0f);
	SampleAt(Grid, 2, 2) = 40000;
	const FStaticMeshData Mesh = GenerateTerrainMesh(Grid);
	const auto Normal = [&Mesh](std::size_t X, std::size_t Z)
	{
		return Mesh.Vertices[Z * 5 + X].Normal;
	};
	// The peak has equally low neighbours on opposite sides, so the slopes cancel and its normal
	// points straight up.
	EXPECT_EQ(Normal(2, 2), glm::vec3(0.0f, 1.0f, 0.0f));
	EXPECT_GT(Mesh.Vertices[12].Position.y, 0.0f);
	// The ground rises towards +x at (1, 2), so the normal leans to -x. Its z part is exactly 0
	// because both neighbours along z are level.
	EXPECT_LT(Normal(1, 2).x, 0.0f);
	EXPECT_GT(Normal(3, 2).x, 0.0f);
	EXPECT_LT(Normal(2, 1).z, 0.0f);
	EXPECT_GT(Normal(2, 3).z, 0.0f);
	EXPECT_EQ(Normal(1, 2).z, 0.0f);
}

// The triangles must be the surface that height queries (and so physics and picking) see.
TEST(TerrainModelTests, TrianglesAgreeWithTheSampledHeight)
{
	FHeightGrid Grid = MakeGrid(6, 10.0f);
	for (std::size_t Index = 0; Index < Grid.Samples.size(); ++Index)
	{
		// Spreads the samples unevenly between 20000 and 44999, which fits in 16 bits: the first
		// ones are 20000, 27919 and 35838. On a level grid any way of splitting the cells would
		// pass.
		Grid.Samples[Index] = static_cast<std::uint16_t>(20000 + (Index * 7919) % 25000);
	}
	const FStaticMeshData Mesh = GenerateTerrainMesh(Grid);
	for (std::size_t First = 0; First < Mesh.Indices.size(); First += 3)
	{
		const glm::vec3 Centre =
		    (Mesh.Vertices[Mesh.Indices[First]].Position + Mesh.Vertices[Mesh.Indices[First + 1]].Position +
		     Mesh.Vertices[Mesh.Indices[First + 2]].Position) /
		    3.0f;
		// The centre lies inside the triangle, away from its corners, so a query that used the
		// other diagonal or a smooth blend of four corners would give another height.
		EXPECT_NEAR(SampleTerrainHeight(Grid, Centre.x, Centre.z), Centre.y, 1e-4f) << "triangle " << First / 3;
	}
}

TEST(TerrainModelTests, TheModelWrapsTheMeshWithTheTerrainMaterial)
{
	const FImportedModel Model = MakeTerrainModel(MakeGrid(9, 8.0f));
	ASSERT_EQ(Model.Materials.size(), 1u);
	EXPECT_EQ(Model.Materials[0].Name, "Terrain");
	EXPECT_EQ(Model.Materials[0].BaseColor, glm::vec4(0.36f, 0.5f, 0.28f, 1.0f));
	EXPECT_EQ(Model.Materials[0].Metallic, 0.0f);
	EXPECT_EQ(Model.Materials[0].Roughness, 0.95f);
	EXPECT_EQ(Model.Materials[0].BaseColorTexture, -1);
	ASSERT_EQ(Model.Meshes.size(), 1u);
	EXPECT_EQ(Model.Meshes[0].Name, "Terrain");
	ASSERT_EQ(Model.Meshes[0].Primitives.size(), 1u);
	EXPECT_EQ(Model.Meshes[0].Primitives[0].Material, 0);
	EXPECT_EQ(Model.Meshes[0].Primitives[0].Mesh.Vertices.size(), 81u);
	EXPECT_TRUE(Model.Meshes[0].Primitives[0].Joints.empty());
	ASSERT_EQ(Model.Nodes.size(), 1u);
	EXPECT_EQ(Model.Nodes[0].Name, "Terrain");
	EXPECT_EQ(Model.Nodes[0].Mesh, 0);
	EXPECT_EQ(Model.Nodes[0].Parent, -1);
	// The node must be listed as a root, because flattening draws nothing for a model that has
	// nodes but no roots.
	EXPECT_EQ(Model.RootNodes, (std::vector<std::int32_t>{0}));
	EXPECT_TRUE(Model.Textures.empty() && Model.Skins.empty() && Model.Animations.empty());
}

TEST(TerrainModelTests, AnUnusableGridGivesAnEmptyPrimitive)
{
	FHeightGrid Short = MakeGrid(9, 8.0f);
	Short.Samples.pop_back();
	// A resolution of 1 has no cells, and Short holds 80 samples where 81 are needed. The model
	// still has its mesh and primitive, so code that reads the first primitive finds one with
	// empty lists.
	for (const FHeightGrid& Grid : {MakeGrid(1, 8.0f), Short, FHeightGrid()})
	{
		const FImportedModel Model = MakeTerrainModel(Grid);
		ASSERT_EQ(Model.Meshes.size(), 1u);
		EXPECT_TRUE(Model.Meshes[0].Primitives[0].Mesh.Vertices.empty());
		EXPECT_TRUE(Model.Meshes[0].Primitives[0].Mesh.Indices.empty());
	}
}
