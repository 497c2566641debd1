/*
 * Checks how the renderer turns model names into cached indices, and that what it caches has the
 * right bounds, slots and textures. Files are written to the fixture's content folder, or read
 * from the test data, then resolved by name; the tests look at the model's internals or render it
 * and compare pixels. The fixture's renderer is shared by the whole suite, so models loaded by one
 * test are still there in the next, and checks on counts and log lines must allow for that.
 */
#include "ModelRendererTestFixture.h"

#include "KorvoAssets/GltfLoader.h"
#include "KorvoAssets/ModelAsset.h"
#include "KorvoAssets/SkeletonPose.h"
#include "KorvoCore/Base64Text.h"
#include "KorvoCore/Terrain.h"
#include "KorvoCore/TerrainStore.h"
#include "KorvoTest/LogCapture.h"
#include "KorvoTest/TestData.h"
#include "TexturedQuadGltf.h"

#include <gmock/gmock.h>

#include <cstring>
#include <fstream>
#include <sstream>

namespace
{
constexpr std::uint32_t CacheTargetSide = 64;

// A quad whose base colour is a 2 x 2 texture (red, green / blue, white), sampled without filtering.
std::string MakeTwoByTwoQuadGltf()
{
	// Four bytes a pixel, row by row from the top: red and green first, then blue and white.
	return MakeTexturedQuadGltf(EncodePng(2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}),
	                            true);
}

// Returns the largest difference over red, green and blue; alpha is ignored. For example, (230, 3,
// 0) against (232, 0, 0) gives 3, not the sum of 5.
int GetColorDistance(const FRgba8& Pixel, const FRgba8& Expected)
{
	int Largest = 0;
	for (int Channel = 0; Channel < 3; ++Channel)
	{
		Largest = std::max(Largest, std::abs(int(Pixel[Channel]) - int(Expected[Channel])));
	}
	return Largest;
}

using FModelCacheTest = FModelRendererTest;
} // namespace

TEST_F(FModelCacheTest, MissingFileReportsOneErrorAndStaysUnusable)
{
	// The expected text comes from the loader itself, so the test does not depend on its wording.
	// This load runs before the log capture starts and cannot add to the captured lines.
	const std::string Expected = LoadModelAsset("Models/Missing.gltf", ContentRoot()).Error;
	ASSERT_FALSE(Expected.empty());
	FLogCapture Log;
	EXPECT_EQ(Renderer().ResolveModel("Models/Missing.gltf"), InvalidModelIndex);
	// The second request must give the same answer from the remembered failure, without logging
	// again; the single line checked below covers both calls.
	EXPECT_EQ(Renderer().ResolveModel("Models/Missing.gltf"), InvalidModelIndex);
	const std::vector<FCapturedLine> Lines = Log.Take();
	ASSERT_EQ(Lines.size(), 1u);
	EXPECT_EQ(Lines[0].Verbosity, ELogVerbosity::Error);
	EXPECT_EQ(Lines[0].Category, "Renderer");
	EXPECT_EQ(Lines[0].Message, Expected);
}

TEST_F(FModelCacheTest, BuiltinCubeLoadsOnceWithItsBounds)
{
	FModelRenderer& Cache = Renderer();
	FLogCapture Log;
	const std::size_t Before = Cache.GetModelCount();
	const std::uint32_t Index = Cache.ResolveModel("builtin:cube");
	ASSERT_NE(Index, InvalidModelIndex);
	EXPECT_EQ(Cache.ResolveModel("builtin:cube"), Index);
	// The load message is due only if this call appended the model. If an earlier test already
	// loaded the cube, its index is below the old count and nothing is logged.
	if (Before == Index)
	{
		EXPECT_THAT(Log.TakeMessages(), ::testing::ElementsAre("Loaded model 'builtin:cube' (1 draws)"));
	}
	glm::vec3 Min(0.0f);
	glm::vec3 Max(0.0f);
	ASSERT_TRUE(Cache.GetModelBounds(Index, Min, Max));
	EXPECT_EQ(Min, glm::vec3(-0.5f));
	EXPECT_EQ(Max, glm::vec3(0.5f));
	// The count is one past the last valid index, the nearest index that must be refused.
	EXPECT_FALSE(Cache.GetModelBounds(static_cast<std::uint32_t>(Cache.GetModelCount()), Min, Max));
	const FGpuModel* Model = Cache.GetInternals().FindModel(Index);
	ASSERT_NE(Model, nullptr);
	ASSERT_EQ(Model->Primitives.size(), 1u);
	// Six faces of two triangles make 6 x 2 x 3 = 36 indices. The wire form has five lines a face
	// with two indices each, 60 in all, and exists because the fixture turns on bBuildWireIndices.
	EXPECT_EQ(Model->Primitives[0][0].IndexCount, 36u);
	EXPECT_EQ(Model->Primitives[0][0].WireIndexCount, 2u * 5u * 6u)
	    << "each face has its own corners: four sides and a diagonal";
	EXPECT_EQ(Model->MaterialBindings.size(), 1u);
}

// The figure's vertices are stored lying along Z, and its skin binds them to joints under a Z-up
// root, so at rest it stands along Y just as its mesh node places it. Culling, shadows and the
// editor's framing go by the box of what is drawn: the standing figure.
TEST_F(FModelCacheTest, SkinnedModelBoundsHoldItsMeshBoundToTheSkeletonAtRest)
{
	KORVO_REQUIRE_TESTDATA("gltf/RiggedFigure/RiggedFigure.gltf");
	const std::filesystem::path Source = GetTestDataFolder() / "gltf/RiggedFigure/RiggedFigure.gltf";
	std::ifstream Stream(Source, std::ios::binary);
	std::ostringstream Text;
	Text << Stream.rdbuf();
	// The renderer resolves names against its content root, so the figure is copied there; the
	// expected box is computed from the source file.
	Content->Write("Models/RiggedFigure.gltf", Text.str());
	const TResult<FImportedModel> Loaded = LoadGltfFromFile(Source);
	ASSERT_TRUE(Loaded.bOk) << Loaded.Error;
	const FImportedModel& Model = Loaded.Value;
	const std::vector<glm::mat4> World = ComputeNodeWorldMatrices(Model, MakeRestPose(Model));
	// The box starts inside out, so the first vertex replaces both corners.
	glm::vec3 ExpectedMin(1e9f);
	glm::vec3 ExpectedMax(-1e9f);
	for (std::size_t Node = 0; Node < Model.Nodes.size(); ++Node)
	{
		// A negative mesh index marks a node that carries no mesh, such as a joint.
		if (Model.Nodes[Node].Mesh < 0)
		{
			continue;
		}
		for (const FImportedPrimitive& Primitive : Model.Meshes[std::size_t(Model.Nodes[Node].Mesh)].Primitives)
		{
			for (const FStaticVertex& Vertex : Primitive.Mesh.Vertices)
			{
				// Only the mesh node's matrix is applied, with no joint matrices; the expected box
				// relies on the skin at rest giving the same placement.
				const glm::vec3 Placed(World[Node] * glm::vec4(Vertex.Position, 1.0f));
				ExpectedMin = glm::min(ExpectedMin, Placed);
				ExpectedMax = glm::max(ExpectedMax, Placed);
			}
		}
	}
	ASSERT_GT(ExpectedMax.y - ExpectedMin.y, 1.0f) << "the figure stands along Y";

	const std::uint32_t Index = Renderer().ResolveModel("Models/RiggedFigure.gltf");
	ASSERT_NE(Index, InvalidModelIndex);
	glm::vec3 Min(0.0f);
	glm::vec3 Max(0.0f);
	ASSERT_TRUE(Renderer().GetModelBounds(Index, Min, Max));
	for (int Axis = 0; Axis < 3; ++Axis)
	{
		EXPECT_NEAR(Min[Axis], ExpectedMin[Axis], 1e-4f) << "axis " << Axis;
		EXPECT_NEAR(Max[Axis], ExpectedMax[Axis], 1e-4f) << "axis " << Axis;
	}
}

TEST_F(FModelCacheTest, ReleasedGeneratedModelsGiveTheirSlotToTheNextOne)
{
	FTerrainComponent Terrain;
	// Both names get equal flat grids, so only the name tells the two models apart.
	PublishTerrain("terrain:0000000000000001", std::make_shared<const FHeightGrid>(MakeFlatHeightGrid(Terrain)));
	PublishTerrain("terrain:0000000000000002", std::make_shared<const FHeightGrid>(MakeFlatHeightGrid(Terrain)));
	FModelRenderer& Cache = Renderer();
	const std::uint32_t First = Cache.ResolveModel("terrain:0000000000000001");
	ASSERT_NE(First, InvalidModelIndex);
	const std::size_t Count = Cache.GetModelCount();
	// An empty list means no generated name is in use, so the first terrain is released. Its index
	// can still be looked up, but holds no draw items.
	Cache.GetInternals().ReleaseUnusedGeneratedModels({});
	EXPECT_EQ(Cache.GetInternals().FindModel(First)->DrawItems.size(), 0u) << "the released model's buffers are gone";
	const std::uint32_t Second = Cache.ResolveModel("terrain:0000000000000002");
	EXPECT_EQ(Second, First);
	EXPECT_EQ(Cache.GetModelCount(), Count) << "an edit does not grow the model list";
	Cache.GetInternals().ReleaseUnusedGeneratedModels({"terrain:0000000000000002"});
	EXPECT_EQ(Cache.ResolveModel("terrain:0000000000000002"), Second) << "a name in use stays cached";
	// Terrains are published through free functions, not through the fixture, so they are cleared
	// here to keep them from later tests.
	ClearPublishedTerrains();
}

TEST_F(FModelCacheTest, TexturedModelRendersWithItsTexture)
{
	Content->Write("Models/TexturedQuad.gltf", MakeTwoByTwoQuadGltf());
	const std::uint32_t Index = Renderer().ResolveModel("Models/TexturedQuad.gltf");
	ASSERT_NE(Index, InvalidModelIndex);
	ASSERT_EQ(Renderer().GetInternals().FindModel(Index)->Textures.size(), 1u);
	FModelInstance Quad;
	Quad.ModelIndex = Index;
	FCamera Camera;
	Camera.Position = {0.0f, 0.0f, 2.0f};
	FRenderSettings Settings;
	Settings.DebugView = 1;
	FOffscreenTarget Target = MakeTarget(CacheTargetSide, CacheTargetSide);
	const std::vector<FRgba8> Pixels = RenderAndRead(Renderer(), Target, Camera, {Quad}, Settings);
	// White does not come back as 255, because tone mapping still applies in this view; the
	// expected level is computed with the same curve.
	const std::uint8_t Full = static_cast<std::uint8_t>(std::lround(GetExpectedTonemapped(1.0f)));
	const struct
	{
		glm::vec3 Point;
		FRgba8 Expected;
	} Cases[] = {
	    {{-0.5f, 0.5f, 0.0f}, {Full, 0, 0, 255}},
	    {{0.5f, 0.5f, 0.0f}, {0, Full, 0, 255}},
	    {{-0.5f, -0.5f, 0.0f}, {0, 0, Full, 255}},
	    {{0.5f, -0.5f, 0.0f}, {Full, Full, Full, 255}},
	};
	for (const auto& Case : Cases)
	{
		const glm::ivec2 Pixel = ProjectToPixel(Camera, CacheTargetSide, CacheTargetSide, Case.Point);
		// Pixels are stored row by row from the top, so the index is y times the width plus x.
		const FRgba8& Seen = Pixels[std::size_t(Pixel.y) * CacheTargetSide + std::size_t(Pixel.x)];
		EXPECT_LE(GetColorDistance(Seen, Case.Expected), 2)
		    << "at (" << Case.Point.x << ", " << Case.Point.y << ") saw " << int(Seen[0]) << ", " << int(Seen[1])
		    << ", " << int(Seen[2]);
	}
}

TEST_F(FModelCacheTest, TexturedSampleModelShowsMoreThanOneColour)
{
	KORVO_REQUIRE_TESTDATA("gltf/BoxTextured/BoxTextured.gltf");
	// The shared renderer is rooted at the temporary content folder, so this test makes its own,
	// rooted at the sample files.
	std::unique_ptr<FModelRenderer> Samples = FModelRenderer::Create(&Device(), GetTestDataFolder() / "gltf");
	ASSERT_NE(Samples, nullptr);
	const std::uint32_t Textured = Samples->ResolveModel("BoxTextured/BoxTextured.gltf");
	const std::uint32_t Plain = Samples->ResolveModel("builtin:cube");
	ASSERT_NE(Textured, InvalidModelIndex);
	FCamera Camera;
	Camera.Position = {0.0f, 0.0f, 2.2f};
	FRenderSettings Settings;
	Settings.DebugView = 1;
	FOffscreenTarget Target = MakeTarget(CacheTargetSide, CacheTargetSide);
	auto CountColours = [&](std::uint32_t ModelIndex)
	{
		FModelInstance Instance;
		Instance.ModelIndex = ModelIndex;
		std::vector<FRgba8> Pixels = RenderAndRead(*Samples, Target, Camera, {Instance}, Settings);
		std::vector<FRgba8> Centre;
		// Only the middle half is counted, 16 to 47 on each axis of the 64-pixel target, so the
		// background around the model does not add a colour.
		for (std::uint32_t Y = CacheTargetSide / 4; Y < 3 * CacheTargetSide / 4; ++Y)
		{
			for (std::uint32_t X = CacheTargetSide / 4; X < 3 * CacheTargetSide / 4; ++X)
			{
				Centre.push_back(Pixels[Y * CacheTargetSide + X]);
			}
		}
		// std::unique drops only neighbouring duplicates, so equal colours must be sorted together
		// before counting.
		std::ranges::sort(Centre);
		return std::distance(Centre.begin(), std::unique(Centre.begin(), Centre.end()));
	};
	EXPECT_GT(CountColours(Textured), 2) << "the logo texture shows on the face";
	EXPECT_EQ(CountColours(Plain), 1) << "an untextured face is one colour in the unlit view";
	Samples.reset();
	Device().WaitForIdle();
}
