/*
 * Builds glTF meshes in memory, loads them and checks the vertices, indices and skinning data that
 * come out, or the error that stops the load. Most tests change a shared cube whose accessors are
 * numbered by the order in which they were added, and a change attaches or breaks one of them by
 * that number. Two tests build much larger meshes, so that the results of work split into parts
 * are held to the same expectations as those of small meshes. Where a document has several
 * mistakes, the expected message fixes which check comes first.
 */
#include "GltfTestFixtures.h"

#include "KorvoAssets/MeshProcessing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using nlohmann::json;

namespace
{
using FCase = FGltfErrorCase;

// Eight cube corners with 36 indices, plus normals, tangents and UVs that a test may attach.
json MakeCubeDocument()
{
	std::vector<float> Positions;
	std::vector<float> Normals;
	std::vector<float> Tangents;
	std::vector<float> UVs;
	for (int Corner = 0; Corner < 8; ++Corner)
	{
		// The three low bits of the corner number are its coordinates. Corner 5 is 101 in binary,
		// which gives X = 1, Y = 0 and Z = 1.
		const float X = float(Corner & 1);
		const float Y = float((Corner >> 1) & 1);
		const float Z = float((Corner >> 2) & 1);
		Positions.insert(Positions.end(), {X, Y, Z});
		// The length of 2 is deliberate: a loader that copied normals without normalising them
		// would be noticed.
		Normals.insert(Normals.end(), {0, 2, 0});
		// Corner 0 gets a negative w and the others get 0. Neither is a valid handedness, so the
		// loader has to turn them into -1 and +1.
		Tangents.insert(Tangents.end(), {1, 0, 0, Corner == 0 ? -0.5f : 0.0f});
		UVs.insert(UVs.end(), {X, Z});
	}
	// Twelve triangles, two for each side of the cube. The first use of corner 7 is at position
	// 10, which is where the tests that cut the vertices down to seven expect the error.
	const std::vector<std::uint16_t> Indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
	                                            2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
	FGltfBufferBuilder Builder;
	// The order of these calls sets the accessor numbers used throughout the tests: positions 0,
	// indices 1, normals 2, tangents 3, UVs 4 and the short array 5. A new accessor belongs at the
	// end, or the numbers in the tests shift.
	Builder.Add(Positions, 5126, "VEC3", 3);
	Builder.Add(Indices, 5123, "SCALAR", 1);
	Builder.Add(Normals, 5126, "VEC3", 3);
	Builder.Add(Tangents, 5126, "VEC4", 4);
	Builder.Add(UVs, 5126, "VEC2", 2);
	// Seven elements against eight positions, for the case in which the normals do not match the
	// vertex count.
	Builder.Add(std::vector<float>(7 * 3, 0.0f), 5126, "VEC3", 3);
	// The primitive refers to nothing but positions and indices at first. The other accessors are
	// present in the document but unused until a test names them.
	json Document = {
	    {"asset", {{"version", "2.0"}}},
	    {"meshes", {{{"primitives", {{{"attributes", {{"POSITION", 0}}}, {"indices", 1}}}}}}},
	};
	Builder.WriteInto(Document);
	return Document;
}

TResult<FImportedModel> LoadCube(const std::function<void(json&)>& Change)
{
	// A fresh document is built for each call, so a change cannot leak into another test.
	json Document = MakeCubeDocument();
	Change(Document);
	return LoadDocumentForTest(Document);
}
} // namespace

TEST(GltfMeshTests, GivenNormalsKeepVerticesShared)
{
	const TResult<FImportedModel> Result = LoadCube(
	    [](json& D)
	    {
		    // The numbers are the accessor positions from MakeCubeDocument. COLOR_0 and TEXCOORD_1
		    // are added to show that their presence does not stop the load.
		    D["meshes"][0]["primitives"][0]["attributes"]["NORMAL"] = 2;
		    D["meshes"][0]["primitives"][0]["attributes"]["TANGENT"] = 3;
		    D["meshes"][0]["primitives"][0]["attributes"]["TEXCOORD_0"] = 4;
		    D["meshes"][0]["primitives"][0]["attributes"]["COLOR_0"] = 0;
		    D["meshes"][0]["primitives"][0]["attributes"]["TEXCOORD_1"] = 4;
	    });
	ASSERT_TRUE(Result) << Result.Error;
	const FStaticMeshData& Mesh = Result.Value.Meshes[0].Primitives[0].Mesh;
	// Eight vertices for 36 indices means that corners are still shared between triangles. Without
	// given normals the same cube becomes 36 vertices.
	ASSERT_EQ(Mesh.Vertices.size(), 8u);
	EXPECT_EQ(Mesh.Indices.size(), 36u);
	EXPECT_EQ(Mesh.Vertices[3].Normal, glm::vec3(0, 1, 0)) << "given normals are normalised";
	EXPECT_EQ(Mesh.Vertices[0].Tangent, glm::vec4(1, 0, 0, -1)) << "a negative w becomes -1";
	EXPECT_EQ(Mesh.Vertices[1].Tangent, glm::vec4(1, 0, 0, 1)) << "w = 0 becomes +1";
	// Corner 5 has X = 1 and Z = 1, and the cube uses these two as its UV.
	EXPECT_EQ(Mesh.Vertices[5].UV, glm::vec2(1, 1));
}

TEST(GltfMeshTests, GivenNormalsBecomeWhatNormalisingEachOneGives)
{
	// Unit, scaled, tiny, overflowing and zero normals, nine of them so that the last is left
	// over after groups of four, and the same set shifted by one; once, and repeated into a
	// mesh large enough to be normalised in parts.
	const std::vector<glm::vec3> Given = {{0, 1, 0},         {3, 4, 0},        {0.3f, -0.7f, 0.2f},
	                                      {1e-7f, 2e-7f, 0}, {1e-20f, 0, 0},   {1e20f, 1, 0},
	                                      {0, 0, 0},         {-0.6f, 0, 0.8f}, {0.577f, 0.577f, 0.578f}};
	// One repeat gives 9 vertices and 14601 give 131409. Both are one more than a multiple of
	// four, so a single vertex is left over, and both are multiples of three, as a triangle list
	// requires.
	for (const std::size_t Repeats : {std::size_t(1), std::size_t(14601)})
	{
		for (std::size_t Shift = 0; Shift < 2; ++Shift)
		{
			const std::size_t VertexCount = Given.size() * Repeats;
			std::vector<float> Positions;
			std::vector<float> Normals;
			std::vector<std::uint32_t> Indices;
			for (std::size_t Vertex = 0; Vertex < VertexCount; ++Vertex)
			{
				// The shift changes which normal lands in the leftover place: the last vertex gets
				// the ninth normal with shift 0 and the first normal with shift 1.
				const glm::vec3& Normal = Given[(Vertex + Shift) % Given.size()];
				Positions.insert(Positions.end(), {float(Vertex), float(Vertex % 3), 0});
				Normals.insert(Normals.end(), {Normal.x, Normal.y, Normal.z});
				Indices.push_back(static_cast<std::uint32_t>(Vertex));
			}
			FGltfBufferBuilder Builder;
			Builder.Add(Positions, 5126, "VEC3", 3);
			Builder.Add(Normals, 5126, "VEC3", 3);
			// The indices need 32 bits, because the large mesh has more vertices than a 16-bit
			// index can address.
			Builder.Add(Indices, 5125, "SCALAR", 1);
			json Document = {
			    {"asset", {{"version", "2.0"}}},
			    {"meshes", {{{"primitives", {{{"attributes", {{"POSITION", 0}, {"NORMAL", 1}}}, {"indices", 2}}}}}}},
			};
			Builder.WriteInto(Document);
			const TResult<FImportedModel> Result = LoadDocumentForTest(Document);
			ASSERT_TRUE(Result) << Result.Error;
			const FStaticMeshData& Mesh = Result.Value.Meshes[0].Primitives[0].Mesh;
			ASSERT_EQ(Mesh.Vertices.size(), VertexCount);
			for (std::size_t Vertex = 0; Vertex < VertexCount; ++Vertex)
			{
				// The expectation comes from normalising one vector at a time, so tiny,
				// overflowing and zero normals must be treated by the loader just as
				// MakeUnitNormal treats them. Squaring 1e20, for example, exceeds the float range.
				const glm::vec3 Expected = MakeUnitNormal(Given[(Vertex + Shift) % Given.size()]);
				const glm::vec3& Actual = Mesh.Vertices[Vertex].Normal;
				// Comparing the bytes is stricter than comparing the numbers: even a zero with the
				// other sign counts as a difference. The assertion ends the test at the first
				// mismatch, which avoids thousands of messages for the large mesh.
				ASSERT_EQ(std::memcmp(&Expected, &Actual, sizeof(glm::vec3)), 0)
				    << "vertex " << Vertex << " of shift " << Shift << ": (" << Actual.x << ", " << Actual.y << ", "
				    << Actual.z << ") instead of (" << Expected.x << ", " << Expected.y << ", " << Expected.z << ")";
			}
		}
	}
}

TEST(GltfMeshTests, MissingNormalsAndTangentsAreMade)
{
	const TResult<FImportedModel> Result = LoadCube([](json&) {});
	ASSERT_TRUE(Result) << Result.Error;
	const FStaticMeshData& Mesh = Result.Value.Meshes[0].Primitives[0].Mesh;
	// With no normals given, the 12 triangles get three vertices of their own, 36 in all, instead
	// of sharing the eight corners.
	ASSERT_EQ(Mesh.Vertices.size(), 36u);
	for (const FStaticVertex& Vertex : Mesh.Vertices)
	{
		EXPECT_NEAR(glm::length(Vertex.Normal), 1.0f, 1e-6f);
		// The document names no UVs for this primitive either, and the tangent must still be
		// perpendicular to the normal.
		EXPECT_NEAR(glm::dot(glm::vec3(Vertex.Tangent), Vertex.Normal), 0.0f, 1e-6f);
	}
}

TEST(GltfMeshTests, APrimitiveWithoutIndicesCountsItsVertices)
{
	json Document = MakeCubeDocument();
	// Lowers the count in the accessor while the data stays as it is, so the first six of the
	// eight positions are used, enough for two triangles.
	Document["accessors"][0]["count"] = 6;
	Document["meshes"][0]["primitives"][0].erase("indices");
	const TResult<FImportedModel> Six = LoadDocumentForTest(Document);
	ASSERT_TRUE(Six) << Six.Error;
	EXPECT_EQ(Six.Value.Meshes[0].Primitives[0].Mesh.Indices, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5}));

	// The indices are still missing from this document, so the four vertices count as four
	// indices, which do not form whole triangles.
	Document["accessors"][0]["count"] = 4;
	EXPECT_EQ(LoadDocumentForTest(Document).Error, "meshes[0].primitives[0]: The index count 4 is not a multiple of 3");
}

TEST(GltfMeshTests, RefusesPrimitivesItCannotDraw)
{
	// Accessor 9 does not exist, while 0 and 5 exist but have the wrong shape, type or length for
	// the place they are put in. Mode 1 is a readable number that is refused as unsupported,
	// whereas 101 already fails the limit on the number itself.
	ExpectGltfErrors(
	    MakeCubeDocument(),
	    {
	        {"meshes object", [](json& D) { D["meshes"] = json::object(); }, "meshes: expected an array"},
	        {"no primitives", [](json& D) { D["meshes"][0]["primitives"] = json::array(); },
	         "meshes[0]: primitives must be a non-empty array"},
	        {"mesh text", [](json& D) { D["meshes"][0] = "cube"; }, "meshes[0]: primitives must be a non-empty array"},
	        {"primitive text", [](json& D) { D["meshes"][0]["primitives"][0] = 1; },
	         "meshes[0].primitives[0]: expected an object"},
	        {"lines", [](json& D) { D["meshes"][0]["primitives"][0]["mode"] = 1; },
	         "meshes[0].primitives[0]: only triangle lists (mode 4) are supported"},
	        {"mode 101", [](json& D) { D["meshes"][0]["primitives"][0]["mode"] = 101; },
	         "meshes[0].primitives[0].mode: 101 is larger than the allowed 100"},
	        {"no attributes", [](json& D) { D["meshes"][0]["primitives"][0].erase("attributes"); },
	         "meshes[0].primitives[0]: attributes are missing"},
	        {"no position", [](json& D) { D["meshes"][0]["primitives"][0]["attributes"] = json::object(); },
	         "meshes[0].primitives[0]: the POSITION attribute is required"},
	        {"position text", [](json& D) { D["meshes"][0]["primitives"][0]["attributes"]["POSITION"] = "0"; },
	         "meshes[0].primitives[0].POSITION: expected a non-negative integer"},
	        {"missing accessor", [](json& D) { D["meshes"][0]["primitives"][0]["attributes"]["NORMAL"] = 9; },
	         "meshes[0].primitives[0]: NORMAL refers to accessor 9, which does not exist"},
	        {"wrong width", [](json& D) { D["meshes"][0]["primitives"][0]["attributes"]["TEXCOORD_0"] = 0; },
	         "meshes[0].primitives[0]: TEXCOORD_0 must have 2 components"},
	        {"short normals", [](json& D) { D["meshes"][0]["primitives"][0]["attributes"]["NORMAL"] = 5; },
	         "meshes[0].primitives[0]: NORMAL has 7 elements but POSITION has 8"},
	        {"decoder failure",
	         [](json& D)
	         {
		         // Eight normals of 12 bytes fill their 96-byte view exactly. Starting 4 bytes
		         // later, the last one would end at byte 100. The decoder's message must arrive
		         // with the attribute's path in front of it.
		         D["accessors"][2]["byteOffset"] = 4;
		         D["meshes"][0]["primitives"][0]["attributes"]["NORMAL"] = 2;
	         },
	         "meshes[0].primitives[0].NORMAL: The accessor reaches past the end of its buffer view"},
	        {"missing index accessor", [](json& D) { D["meshes"][0]["primitives"][0]["indices"] = 9; },
	         "meshes[0].primitives[0]: indices refers to accessor 9, which does not exist"},
	        {"index text", [](json& D) { D["meshes"][0]["primitives"][0]["indices"] = "1"; },
	         "meshes[0].primitives[0].indices: expected a non-negative integer"},
	        {"index error before a material error",
	         [](json& D)
	         {
		         // Both references are broken, and the one to the indices must be reported.
		         D["meshes"][0]["primitives"][0]["indices"] = 9;
		         D["meshes"][0]["primitives"][0]["material"] = 9;
	         },
	         "meshes[0].primitives[0]: indices refers to accessor 9, which does not exist"},
	        {"an attribute error before an index error",
	         [](json& D)
	         {
		         // The indices point at the float positions, which is an error of its own, but the
		         // missing normals must be reported first.
		         D["meshes"][0]["primitives"][0]["attributes"]["NORMAL"] = 9;
		         D["meshes"][0]["primitives"][0]["indices"] = 0;
	         },
	         "meshes[0].primitives[0]: NORMAL refers to accessor 9, which does not exist"},
	        {"float indices", [](json& D) { D["meshes"][0]["primitives"][0]["indices"] = 0; },
	         "meshes[0].primitives[0].indices: Indices must be unsigned 8, 16 or 32 bit integers"},
	        {"index out of range", [](json& D) { D["accessors"][0]["count"] = 7; },
	         "meshes[0].primitives[0]: Index 10 (value 7) is outside the 7 vertices"},
	        {"joints without weights", [](json& D) { D["meshes"][0]["primitives"][0]["attributes"]["JOINTS_0"] = 3; },
	         "meshes[0].primitives[0]: JOINTS_0 and WEIGHTS_0 must come together"},
	    });
}

TEST(GltfMeshTests, IndicesOfALargePrimitiveAreCheckedLikeThoseOfASmallOne)
{
	// Large enough that the vertices and the indices are built at the same time; with normals,
	// so that the vertices stay shared.
	constexpr std::uint32_t VertexCount = 3 * 40000;
	std::vector<float> Positions;
	std::vector<std::uint32_t> Indices;
	for (std::uint32_t Vertex = 0; Vertex < VertexCount; ++Vertex)
	{
		Positions.insert(Positions.end(), {float(Vertex), float(Vertex % 5), 1});
		// The indices run backwards from 119999 to 0, so a loader that merely counted the vertices
		// would not pass the comparison below.
		Indices.push_back(VertexCount - 1 - Vertex);
	}
	// Builds the same mesh with a choice of indices and of their component type, so that the valid
	// and the broken variants differ in nothing else.
	const auto Load = [&](const std::vector<std::uint32_t>& Given, std::uint32_t IndexType)
	{
		FGltfBufferBuilder Builder;
		Builder.Add(Positions, 5126, "VEC3", 3);
		// One normal for each position, since the number of floats is the same. Their direction
		// does not matter to this test.
		Builder.Add(std::vector<float>(Positions.size(), 0.5f), 5126, "VEC3", 3);
		if (IndexType == 5125)
		{
			Builder.Add(Given, IndexType, "SCALAR", 1);
		}
		else
		{
			// The stored data has to match the declared component type, so the indices are
			// converted to floats. The values stay far below 2^24 and remain exact.
			Builder.Add(std::vector<float>(Given.begin(), Given.end()), IndexType, "SCALAR", 1);
		}
		json Document = {
		    {"asset", {{"version", "2.0"}}},
		    {"meshes", {{{"primitives", {{{"attributes", {{"POSITION", 0}, {"NORMAL", 1}}}, {"indices", 2}}}}}}},
		};
		Builder.WriteInto(Document);
		return LoadDocumentForTest(Document);
	};
	const TResult<FImportedModel> Loaded = Load(Indices, 5125);
	ASSERT_TRUE(Loaded) << Loaded.Error;
	const FStaticMeshData& Mesh = Loaded.Value.Meshes[0].Primitives[0].Mesh;
	EXPECT_EQ(Mesh.Indices, Indices);
	// Looks at a vertex near the end of the array, number 119997, whose position is (119997, 2,
	// 1).
	EXPECT_EQ(Mesh.Vertices[VertexCount - 3].Position, glm::vec3(VertexCount - 3, (VertexCount - 3) % 5, 1));

	std::vector<std::uint32_t> Outside = Indices;
	// 120000 is the smallest value that is out of range, as the last vertex is 119999. The message
	// must give the position in the whole index list, even if the check runs over parts of it.
	Outside[70001] = VertexCount;
	EXPECT_EQ(Load(Outside, 5125).Error, "meshes[0].primitives[0]: Index 70001 (value " + std::to_string(VertexCount) +
	                                         ") is outside the " + std::to_string(VertexCount) + " vertices");
	EXPECT_EQ(Load(Indices, 5126).Error,
	          "meshes[0].primitives[0].indices: Indices must be unsigned 8, 16 or 32 bit integers");
}

TEST(GltfMeshTests, SharedIndicesAreCheckedAgainstEachPrimitivesVertices)
{
	// The second primitive reuses the decoded indices of the first but has one vertex fewer.
	json Document = MakeCubeDocument();
	Document["accessors"].push_back(Document["accessors"][0]);
	// The copy reads the same positions but stops after seven, so corner 7 is missing from it.
	Document["accessors"].back()["count"] = 7;
	// The cube has six accessors, which makes the copy number 6.
	const std::size_t Short = Document["accessors"].size() - 1;
	Document["meshes"][0]["primitives"].push_back({{"attributes", {{"POSITION", Short}}}, {"indices", 1}});
	// The first primitive accepts value 7 because it has eight vertices. The error must therefore
	// name the second one, which shows that a range check passed by one primitive is not carried
	// over to another.
	EXPECT_EQ(LoadDocumentForTest(Document).Error,
	          "meshes[0].primitives[1]: Index 10 (value 7) is outside the 7 vertices");
}

TEST(GltfMeshTests, SkinningDataIsNormalisedOrBoundToTheFirstJoint)
{
	const TResult<FImportedModel> Result = LoadDocumentForTest(MakeSkinnedDocument());
	ASSERT_TRUE(Result) << Result.Error;
	const FImportedPrimitive& Primitive = Result.Value.Meshes[0].Primitives[0];
	ASSERT_EQ(Primitive.Joints.size(), 3u);
	EXPECT_EQ(Primitive.Joints[0], glm::u16vec4(0, 1, 0, 0));
	// In all three vertices checked here the weights add up to 1.
	EXPECT_EQ(Primitive.Weights[0], glm::vec4(0.5f, 0.5f, 0, 0));
	EXPECT_EQ(Primitive.Joints[1], glm::u16vec4(1, 0, 0, 0));
	EXPECT_EQ(Primitive.Weights[1], glm::vec4(1, 0, 0, 0));
	EXPECT_EQ(Primitive.Joints[2], glm::u16vec4(0, 0, 0, 0)) << "a weightless vertex goes to joint 0";
	// The weightless vertex also receives the full weight on joint 0, since weights that are all
	// zero cannot be scaled to a sum of 1.
	EXPECT_EQ(Primitive.Weights[2], glm::vec4(1, 0, 0, 0));
	EXPECT_EQ(Primitive.Mesh.Vertices.size(), 3u) << "skinned meshes carry normals, so nothing is split";
}

TEST(GltfMeshTests, RefusesSkinningDataItCannotUse)
{
	// The skinned document loads without error in the test above, so the change made by a case is
	// what causes its message. Accessor 3 holds values that are not whole numbers, which makes it
	// unfit for JOINTS_0.
	ExpectGltfErrors(
	    MakeSkinnedDocument(),
	    {
	        {"pairing first",
	         [](json& D)
	         {
		         // Removing the normals as well would be an error by itself. The missing partner
		         // of JOINTS_0 must be reported before it.
		         D["meshes"][0]["primitives"][0]["attributes"].erase("WEIGHTS_0");
		         D["meshes"][0]["primitives"][0]["attributes"].erase("NORMAL");
	         },
	         "meshes[0].primitives[0]: JOINTS_0 and WEIGHTS_0 must come together"},
	        {"second set", [](json& D) { D["meshes"][0]["primitives"][0]["attributes"]["WEIGHTS_1"] = 3; },
	         "meshes[0].primitives[0]: JOINTS_1 and WEIGHTS_1 (more than four joints per vertex) are not "
	         "supported"},
	        {"no normals", [](json& D) { D["meshes"][0]["primitives"][0]["attributes"].erase("NORMAL"); },
	         "meshes[0].primitives[0]: a skinned mesh needs NORMAL"},
	        {"fractional joint", [](json& D) { D["meshes"][0]["primitives"][0]["attributes"]["JOINTS_0"] = 3; },
	         "meshes[0].primitives[0]: joint indices must be whole numbers and weights must not be negative"},
	    });
}
