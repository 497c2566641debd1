/*
 * Tests the steps that prepare triangle meshes: validation, normals, tangents and bounds. Small
 * handmade meshes have results that can be worked out on paper, including degenerate triangles,
 * zero normals and NaN positions. The later tests compare GenerateTangents with itself, on whole
 * meshes and on pieces of them, bit for bit. They hold the rule that a vertex's tangent depends
 * only on its own triangles and their order, however large the mesh is.
 */
#include "KorvoAssets/MeshProcessing.h"
#include "KorvoTest/TestNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

namespace
{
// Sets positions and indices only and leaves the other vertex fields at their defaults. Nothing is
// checked, so the tests can also build meshes with bad indices or positions.
FStaticMeshData MakeMesh(const std::vector<glm::vec3>& Positions, std::vector<std::uint32_t> Indices)
{
	FStaticMeshData Mesh;
	for (const glm::vec3& Position : Positions)
	{
		Mesh.Vertices.emplace_back().Position = Position;
	}
	Mesh.Indices = std::move(Indices);
	return Mesh;
}

// A unit square in the XY plane, two counter-clockwise triangles facing +Z. U runs along X and V
// along Y; mirroring replaces U by 1 - U, so that U grows towards -X.
FStaticMeshData MakeQuad(bool bMirrorU)
{
	FStaticMeshData Mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 2, 0, 2, 3});
	const glm::vec2 UVs[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
	for (std::size_t Index = 0; Index < 4; ++Index)
	{
		Mesh.Vertices[Index].Normal = glm::vec3(0, 0, 1);
		Mesh.Vertices[Index].UV = bMirrorU ? glm::vec2(1.0f - UVs[Index].x, UVs[Index].y) : UVs[Index];
	}
	return Mesh;
}
} // namespace

TEST(MeshProcessingTests, ValidationNamesTheFirstBrokenRule)
{
	struct FCase
	{
		FStaticMeshData Mesh;
		const char* Error;
	};
	// An empty mesh is valid, and an empty message in a row stands for success. The numbers in the
	// messages count from 0: "Index 2 (value 5)" is the third index.
	const FCase Cases[] = {
	    {FStaticMeshData{}, ""},
	    {MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2, 0}), "The index count 4 is not a multiple of 3"},
	    {MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 5}), "Index 2 (value 5) is outside the 3 vertices"},
	    {MakeMesh({{0, 0, 0}, {NaN, 0, 0}, {0, 1, 0}}, {0, 1, 2}), "Vertex 1 has a non-finite position"},
	};
	for (const FCase& Case : Cases)
	{
		const FStatus Status = ValidateStaticMesh(Case.Mesh);
		EXPECT_EQ(bool(Status), Case.Error[0] == '\0');
		EXPECT_EQ(Status.Error, Case.Error);
	}
}

TEST(MeshProcessingTests, FlatNormalsGiveEveryTriangleItsOwnVertices)
{
	// Seven indices make two triangles and one left over. The leftover, and with it the vertex at
	// (5, 5, 5), must disappear, leaving 2 x 3 = 6 vertices numbered in order.
	FStaticMeshData Shared = MakeMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {5, 5, 5}}, {0, 1, 2, 0, 2, 3, 4});
	GenerateFlatNormals(Shared);
	ASSERT_EQ(Shared.Vertices.size(), 6u);
	EXPECT_EQ(Shared.Indices, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5}));
	for (const FStaticVertex& Vertex : Shared.Vertices)
	{
		EXPECT_EQ(Vertex.Normal, glm::vec3(0, 0, 1));
	}
	// The last new vertex comes from old index 3, the final corner of the second triangle.
	EXPECT_EQ(Shared.Vertices[5].Position, glm::vec3(0, 1, 0));

	// Three points on a line have no area and so no direction of their own. The normal must become
	// up, even though the first vertex already had one along X.
	FStaticMeshData Line = MakeMesh({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, {0, 1, 2});
	Line.Vertices[0].Normal = glm::vec3(1, 0, 0);
	GenerateFlatNormals(Line);
	EXPECT_EQ(Line.Vertices[0].Normal, glm::vec3(0, 1, 0));
}

TEST(MeshProcessingTests, NormalisingFallsBackToUp)
{
	FStaticMeshData Mesh = MakeMesh({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {});
	// The length of (0, 3, 4) is 5, which gives (0, 0.6, 0.8). A zero or infinite normal can't be
	// scaled to length 1 and becomes up.
	Mesh.Vertices[0].Normal = glm::vec3(0, 3, 4);
	Mesh.Vertices[1].Normal = glm::vec3(0, 0, 0);
	Mesh.Vertices[2].Normal = glm::vec3(std::numeric_limits<float>::infinity(), 0, 0);
	NormalizeNormals(Mesh);
	EXPECT_NEAR(Mesh.Vertices[0].Normal.y, 0.6f, 1e-6f);
	EXPECT_NEAR(Mesh.Vertices[0].Normal.z, 0.8f, 1e-6f);
	EXPECT_EQ(Mesh.Vertices[1].Normal, glm::vec3(0, 1, 0));
	EXPECT_EQ(Mesh.Vertices[2].Normal, glm::vec3(0, 1, 0));
}

TEST(MeshProcessingTests, TangentsFollowTheUDirectionAndItsHandedness)
{
	FStaticMeshData Quad = MakeQuad(false);
	GenerateTangents(Quad);
	for (const FStaticVertex& Vertex : Quad.Vertices)
	{
		// The w component holds the sign that turns cross(normal, tangent) into the direction of
		// V. Here (0, 0, 1) x (1, 0, 0) = (0, 1, 0), which is already the way V grows, so w is 1.
		EXPECT_EQ(Vertex.Tangent, glm::vec4(1, 0, 0, 1));
	}
	FStaticMeshData Mirrored = MakeQuad(true);
	GenerateTangents(Mirrored);
	for (const FStaticVertex& Vertex : Mirrored.Vertices)
	{
		// With U mirrored the tangent is -X and the cross product gives -Y, while V still grows
		// along +Y; w must be -1.
		EXPECT_EQ(Vertex.Tangent, glm::vec4(-1, 0, 0, -1));
	}
}

TEST(MeshProcessingTests, VerticesWithoutUsableUvsGetAPerpendicularTangent)
{
	FStaticMeshData Mesh =
	    MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 0, 1}, {0, 1, 1}}, {0, 1, 2, 3, 4, 5});
	for (std::size_t Index = 0; Index < 3; ++Index)
	{
		Mesh.Vertices[Index].Normal = glm::vec3(0, 1, 0);
		Mesh.Vertices[Index + 3].Normal = glm::vec3(1, 0, 0);
	}
	GenerateTangents(Mesh);
	// (0, 0, -1) is the cross product of the normal with the X axis. For the other triangle, whose
	// normal lies along X, that product would be zero; the expected (0, 0, 1) is the one with the
	// Y axis.
	EXPECT_EQ(Mesh.Vertices[0].Tangent, glm::vec4(0, 0, -1, 1));
	EXPECT_EQ(Mesh.Vertices[3].Tangent, glm::vec4(0, 0, 1, 1));
}

TEST(MeshProcessingTests, BoundsIgnoreNaNComponents)
{
	// Without vertices the box is zero, not the reversed infinite box a running minimum and
	// maximum would start from.
	EXPECT_EQ(ComputeBounds(FStaticMeshData{}).Min, glm::vec3(0));
	EXPECT_EQ(ComputeBounds(FStaticMeshData{}).Max, glm::vec3(0));
	// Only the NaN itself is skipped: the second vertex still supplies the smallest X, -1, and the
	// largest Z, 5. For Y just 2 and 4 remain.
	const FBounds Bounds = ComputeBounds(MakeMesh({{1, 2, 3}, {-1, NaN, 5}, {0, 4, -2}}, {}));
	EXPECT_EQ(Bounds.Min, glm::vec3(-1, 2, -2));
	EXPECT_EQ(Bounds.Max, glm::vec3(1, 4, 5));
}

TEST(MeshProcessingTests, TangentsDependOnlyOnAVertexsOwnTriangles)
{
	// Three separate triangles: textured and mirrored, without usable UVs, and one whose normals
	// are along x or not unit length. Together the first eight vertices are finished four at a
	// time and the ninth alone; each triangle on its own is finished one vertex at a time.
	// Both ways must give the same bits.
	const FStaticVertex Vertices[9] = {
	    {{0, 0, 0}, {0, 0, 1}, {}, {0, 0}},        {{1, 0, 0}, {0, 0, 1}, {}, {1, 0}},
	    {{0, 1, 0}, {0.6f, 0, 0.8f}, {}, {0, -1}}, {{0, 0, 0}, {0, 1, 0}, {}, {0.5f, 0.5f}},
	    {{1, 0, 1}, {0, 1, 0}, {}, {0.5f, 0.5f}},  {{0, 2, 0}, {0, 0, 0}, {}, {0.5f, 0.5f}},
	    {{0, 0, 0}, {1, 0, 0}, {}, {0, 0}},        {{0, 3, 0}, {-0.95f, 0.1f, 0}, {}, {2, 0}},
	    {{0, 0, 3}, {0, 3, 4}, {}, {0, 2}},
	};
	FStaticMeshData All;
	All.Vertices.assign(std::begin(Vertices), std::end(Vertices));
	All.Indices = {0, 1, 2, 3, 4, 5, 6, 7, 8};
	GenerateTangents(All);
	for (std::uint32_t Triangle = 0; Triangle < 3; ++Triangle)
	{
		FStaticMeshData One;
		// Copies the three corners out as a mesh of their own, which is why the indices restart at
		// 0.
		One.Vertices.assign(Vertices + 3 * Triangle, Vertices + 3 * Triangle + 3);
		One.Indices = {0, 1, 2};
		GenerateTangents(One);
		for (std::uint32_t Corner = 0; Corner < 3; ++Corner)
		{
			const glm::vec4& Expected = One.Vertices[Corner].Tangent;
			const glm::vec4& Actual = All.Vertices[3 * Triangle + Corner].Tangent;
			// Comparing bytes is stricter than ==, which treats 0 and -0 as equal.
			EXPECT_EQ(std::memcmp(&Expected, &Actual, sizeof(glm::vec4)), 0)
			    << "vertex " << 3 * Triangle + Corner << ": (" << Actual.x << ", " << Actual.y << ", " << Actual.z
			    << ", " << Actual.w << ") instead of (" << Expected.x << ", " << Expected.y << ", " << Expected.z
			    << ", " << Expected.w << ")";
		}
	}
}

TEST(MeshProcessingTests, PerpendicularTangentsAreWhatAMeshWithoutUvsGets)
{
	FStaticMeshData Mesh;
	// The list covers the awkward normals: along an axis, close to X, zero and longer than 1.
	const glm::vec3 Normals[] = {{0, 0, 1},       {1, 0, 0},  {-0.95f, 0.31f, 0}, {0, 0, 0},
	                             {0.2f, 0.3f, 4}, {0, -1, 0}, {0.6f, 0, 0.8f}};
	for (const glm::vec3& Normal : Normals)
	{
		FStaticVertex Vertex;
		// The points differ, so the triangles are real ones; only the equal UVs leave them without
		// a usable U direction.
		Vertex.Position = Normal * 2.0f + glm::vec3(0.1f, 0.2f, 0.3f);
		Vertex.Normal = Normal;
		Mesh.Vertices.push_back(Vertex);
	}
	Mesh.Indices = {0, 1, 2, 3, 4, 5, 6, 0, 1};
	// Copied before either function runs, so both start from the same input.
	FStaticMeshData Expected = Mesh;
	GenerateTangents(Expected);
	GeneratePerpendicularTangents(Mesh);
	for (std::size_t Vertex = 0; Vertex < Mesh.Vertices.size(); ++Vertex)
	{
		const glm::vec4& Actual = Mesh.Vertices[Vertex].Tangent;
		EXPECT_EQ(std::memcmp(&Actual, &Expected.Vertices[Vertex].Tangent, sizeof(glm::vec4)), 0)
		    << "vertex " << Vertex << ": (" << Actual.x << ", " << Actual.y << ", " << Actual.z << ", " << Actual.w
		    << ")";
	}
}

TEST(MeshProcessingTests, LargeMeshesGetTheSameTangentsAsSmallOnes)
{
	// A shared-vertex grid whose triangles come in a scrambled order, so that the triangles of
	// one vertex are far apart in the list. Triangles without a UV gradient add nothing, but
	// enough of them make the mesh large enough to be worked on in parts.
	constexpr std::uint32_t Side = 60;
	FStaticMeshData Small;
	for (std::uint32_t Row = 0; Row <= Side; ++Row)
	{
		for (std::uint32_t Column = 0; Column <= Side; ++Column)
		{
			FStaticVertex Vertex;
			const float X = static_cast<float>(Column);
			const float Z = static_cast<float>(Row);
			Vertex.Position = {X, 0.3f * std::sin(X * 0.7f) * std::cos(Z * 0.4f), Z};
			Vertex.Normal = glm::normalize(glm::vec3(0.1f * std::cos(X), 1.0f, 0.2f * std::sin(Z)));
			// The UVs are stretched unevenly, so neighbouring triangles contribute different
			// tangents and a lost or misplaced contribution shows.
			Vertex.UV = {X * X * 0.01f, Z * (1.0f + 0.01f * X)};
			Small.Vertices.push_back(Vertex);
		}
	}
	std::vector<std::uint32_t> Quads;
	for (std::uint32_t Quad = 0; Quad < Side * Side; ++Quad)
	{
		// The product wraps at 32 bits before the remainder is taken, which is well defined for
		// unsigned values. A quad may come up twice or not at all; that does no harm, because both
		// meshes use the same list.
		Quads.push_back(Quad * 2654435761u % (Side * Side));
	}
	for (const std::uint32_t Quad : Quads)
	{
		// A row has 60 quads but 61 vertices, so quad 61, in row 1 and column 1, starts at vertex
		// 1 x 61 + 1 = 62.
		const std::uint32_t Corner = Quad / Side * (Side + 1) + Quad % Side;
		Small.Indices.insert(Small.Indices.end(),
		                     {Corner, Corner + Side + 1, Corner + 1, Corner + 1, Corner + Side + 1, Corner + Side + 2});
	}
	FStaticMeshData Large = Small;
	// The extra triangles name one vertex three times and are spread over all 3721 vertices. They
	// come after the 7200 real ones, so the order in which real contributions are added stays the
	// same in both meshes.
	for (std::uint32_t Extra = 0; Extra < 200000; ++Extra)
	{
		const std::uint32_t Vertex = Extra * 7919u % static_cast<std::uint32_t>(Small.Vertices.size());
		Large.Indices.insert(Large.Indices.end(), {Vertex, Vertex, Vertex});
	}
	GenerateTangents(Small);
	GenerateTangents(Large);
	ASSERT_EQ(Small.Vertices.size(), Large.Vertices.size());
	for (std::size_t Vertex = 0; Vertex < Small.Vertices.size(); ++Vertex)
	{
		const glm::vec4& Expected = Small.Vertices[Vertex].Tangent;
		const glm::vec4& Actual = Large.Vertices[Vertex].Tangent;
		// Stops at the first difference; continuing could print thousands of similar failures.
		ASSERT_EQ(std::memcmp(&Expected, &Actual, sizeof(glm::vec4)), 0)
		    << "vertex " << Vertex << ": (" << Actual.x << ", " << Actual.y << ", " << Actual.z << ", " << Actual.w
		    << ") instead of (" << Expected.x << ", " << Expected.y << ", " << Expected.z << ", " << Expected.w << ")";
	}
}

TEST(MeshProcessingTests, LargeMeshesInStorageOrderGetEachVertexTheTangentOfItsOwnTriangles)
{
	// A grid stored row by row, as exporters write them, so that most runs of triangles touch a
	// narrow band of vertices; a few triangles tie the first row to the last and widen their
	// run to the whole mesh. Every vertex must get what a mesh of only its own triangles, in
	// the same order, gives it.
	constexpr std::uint32_t Columns = 400;
	constexpr std::uint32_t Rows = 100;
	FStaticMeshData Large;
	for (std::uint32_t Row = 0; Row <= Rows; ++Row)
	{
		for (std::uint32_t Column = 0; Column <= Columns; ++Column)
		{
			FStaticVertex Vertex;
			const float X = static_cast<float>(Column) * 0.1f;
			const float Z = static_cast<float>(Row) * 0.1f;
			Vertex.Position = {X, 0.3f * std::sin(X * 0.7f) * std::cos(Z * 0.4f), Z};
			Vertex.Normal = glm::normalize(glm::vec3(0.1f * std::cos(X), 1.0f, 0.2f * std::sin(Z)));
			Vertex.UV = {X * (1.0f + 0.02f * Z), Z * (1.0f + 0.01f * X)};
			Large.Vertices.push_back(Vertex);
		}
	}
	const std::uint32_t Last = static_cast<std::uint32_t>(Large.Vertices.size()) - 1;
	for (std::uint32_t Row = 0; Row < Rows; ++Row)
	{
		for (std::uint32_t Column = 0; Column < Columns; ++Column)
		{
			const std::uint32_t Corner = Row * (Columns + 1) + Column;
			Large.Indices.insert(Large.Indices.end(), {Corner, Corner + Columns + 1, Corner + 1, Corner + 1,
			                                           Corner + Columns + 1, Corner + Columns + 2});
			// True for 5 of the 40,000 quads. Quad 9973, in row 24 and column 373, adds the
			// triangle {373, 40127, 40126}, which joins the first row of vertices to the last. It
			// goes in between the grid triangles, so it widens the run it falls into.
			if ((Row * Columns + Column) % 9973 == 0)
			{
				Large.Indices.insert(Large.Indices.end(), {Column, Last - Column, Last - Column - 1});
			}
		}
	}
	const FStaticMeshData Source = Large;
	GenerateTangents(Large);

	// Lists the triangles of each vertex in mesh order. The order matters because float sums can
	// change in their last bits when terms are added differently.
	std::vector<std::vector<std::uint32_t>> TrianglesOf(Source.Vertices.size());
	for (std::uint32_t Triangle = 0; Triangle < Source.Indices.size() / 3; ++Triangle)
	{
		for (std::uint32_t Corner = 0; Corner < 3; ++Corner)
		{
			std::vector<std::uint32_t>& Triangles = TrianglesOf[Source.Indices[3 * Triangle + Corner]];
			// Keeps a triangle that names a vertex twice from being listed twice. Looking at the
			// last entry is enough, since triangles are visited in rising order.
			if (Triangles.empty() || Triangles.back() != Triangle)
			{
				Triangles.push_back(Triangle);
			}
		}
	}
	for (std::uint32_t Vertex = 0; Vertex < Source.Vertices.size(); ++Vertex)
	{
		// The vertex first, shared by its triangles; their other corners copied.
		FStaticMeshData Own;
		Own.Vertices.push_back(Source.Vertices[Vertex]);
		for (const std::uint32_t Triangle : TrianglesOf[Vertex])
		{
			for (std::uint32_t Corner = 0; Corner < 3; ++Corner)
			{
				const std::uint32_t Index = Source.Indices[3 * Triangle + Corner];
				if (Index == Vertex)
				{
					// Pointing every use of the vertex at index 0 gathers its contributions in one
					// place, as in the large mesh.
					Own.Indices.push_back(0);
					continue;
				}
				// The size before the push is the index the copied corner is about to get, so
				// these two lines must keep their order. A neighbour may be copied several times,
				// because only the tangent of vertex 0 is read.
				Own.Indices.push_back(static_cast<std::uint32_t>(Own.Vertices.size()));
				Own.Vertices.push_back(Source.Vertices[Index]);
			}
		}
		GenerateTangents(Own);
		const glm::vec4& Expected = Own.Vertices[0].Tangent;
		const glm::vec4& Actual = Large.Vertices[Vertex].Tangent;
		ASSERT_EQ(std::memcmp(&Expected, &Actual, sizeof(glm::vec4)), 0)
		    << "vertex " << Vertex << ": (" << Actual.x << ", " << Actual.y << ", " << Actual.z << ", " << Actual.w
		    << ") instead of (" << Expected.x << ", " << Expected.y << ", " << Expected.z << ", " << Expected.w << ")";
	}
}
