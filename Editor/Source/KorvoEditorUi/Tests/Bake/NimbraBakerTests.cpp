/*
 * Tests the probe baker on scenes small enough to work out by hand: open sky, a roof, a partly
 * shaded floor. An input points at a scene and carries the grid layout, sky, sun and work
 * settings; BakeNimbraProbes turns it into a grid of spherical harmonics or an error. An optional
 * progress object counts the finished work and carries the cancel flag in. A scene is filled
 * first, then built, then baked.
 */
#include "KorvoEditorUi/Bake/NimbraBaker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
// The defaults give 2 x 2 x 2 = 8 probes on the corners of the unit cube, so (0.5, 0.5, 0.5) is
// the middle of the grid.
FNimbraGridLayout MakeLayout(glm::ivec3 Counts = glm::ivec3(2), glm::vec3 Origin = glm::vec3(0.0f),
                             float Spacing = 1.0f)
{
	FNimbraGridLayout Layout;
	Layout.Counts = Counts;
	Layout.Origin = Origin;
	Layout.Spacing = Spacing;
	return Layout;
}

// An axis-aligned square facing up or down at height Y, spanning -Half..Half in x and z.
void AddSquare(FNimbraScene& Scene, float Y, float Half, glm::vec3 Albedo, glm::vec3 Emissive = glm::vec3(0.0f))
{
	const std::vector<glm::vec3> Positions = {{-Half, Y, -Half}, {Half, Y, -Half}, {Half, Y, Half}, {-Half, Y, Half}};
	Scene.AddMesh(Positions, std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}, glm::mat4(1.0f), Albedo, Emissive);
}

// The input keeps a pointer to Scene, so the scene has to outlive it. The sky has one colour in
// each direction, which makes the expected light independent of where the rays go.
FNimbraBakeInput MakeSkyInput(const FNimbraScene& Scene, glm::vec3 Sky)
{
	FNimbraBakeInput Input;
	Input.Scene = &Scene;
	Input.Layout = MakeLayout();
	Input.Sky = MakeConstantCubemap(4, Sky);
	Input.RaysPerProbe = 256;
	Input.Bounces = 1;
	Input.Threads = 2;
	return Input;
}

// Compares bytes rather than float values, so even 0.0 against -0.0 counts as different. The size
// check comes first and keeps memcmp inside both arrays.
bool SameBits(const FNimbraProbeGrid& A, const FNimbraProbeGrid& B)
{
	return A.Probes.size() == B.Probes.size() &&
	       std::memcmp(A.Probes.data(), B.Probes.data(), A.Probes.size() * sizeof(FNimbraSh)) == 0;
}

void ExpectNear(const glm::vec3& Actual, const glm::vec3& Expected, float Tolerance)
{
	EXPECT_NEAR(Actual.x, Expected.x, Tolerance);
	EXPECT_NEAR(Actual.y, Expected.y, Tolerance);
	EXPECT_NEAR(Actual.z, Expected.z, Tolerance);
}
} // namespace

TEST(NimbraBakerTest, RefusesMissingSceneAndUnusableVolume)
{
	FNimbraScene Scene;
	Scene.Build();
	FNimbraBakeProgress Progress;
	// Values that no bake of this grid would produce show that a refusal leaves the counters
	// alone.
	Progress.Done = 5;
	Progress.Total = 7;

	FNimbraBakeInput NoScene = MakeSkyInput(Scene, glm::vec3(1.0f));
	NoScene.Scene = nullptr;
	TResult<FNimbraProbeGrid> Result = BakeNimbraProbes(NoScene, &Progress);
	EXPECT_FALSE(Result);
	EXPECT_EQ(Result.Error, "There is no scene to bake");

	FNimbraBakeInput Flat = MakeSkyInput(Scene, glm::vec3(1.0f));
	// One probe along y makes the grid flat, which is refused; 2 x 2 x 2 is accepted in the tests
	// below.
	Flat.Layout = MakeLayout(glm::ivec3(2, 1, 2));
	Result = BakeNimbraProbes(Flat, &Progress);
	EXPECT_FALSE(Result);
	EXPECT_EQ(Result.Error, "The probe volume cannot be used (its size or spacing is out of range)");
	EXPECT_EQ(Progress.Done.load(), 5u);
	EXPECT_EQ(Progress.Total.load(), 7u);
}

TEST(NimbraBakerTest, SkyOnlyProbesHoldTheSkyIrradiance)
{
	FNimbraScene Empty;
	Empty.Build();
	const glm::vec3 Sky(0.5f, 1.0f, 2.0f);
	FNimbraBakeInput Input = MakeSkyInput(Empty, Sky);
	const TResult<FNimbraProbeGrid> Result = BakeNimbraProbes(Input, nullptr);
	ASSERT_TRUE(Result) << Result.Error;
	const FNimbraProbeGrid& Grid = Result.Value;
	ASSERT_EQ(Grid.Probes.size(), 8u);
	EXPECT_EQ(Grid.SceneHash, 0u);
	for (const FNimbraSh& Probe : Grid.Probes)
	{
		// 0.282095 is the constant first basis function, 1 / (2 * sqrt(pi)), and 12.566371 is 4 *
		// pi, the whole sphere. A green sky value of 1 thus gives about 3.545.
		ExpectNear(Probe[0], Sky * 0.282095f * 12.566371f, 1e-4f);
	}
	for (const glm::vec3& Normal : {glm::vec3(0, 1, 0), glm::vec3(0, -1, 0), glm::vec3(1, 0, 0), glm::vec3(0, 0, -1)})
	{
		// Under a uniform sky the sample equals the sky's radiance, not pi times it, so the
		// division by pi is already in the result.
		ExpectNear(Grid.SampleIrradiance(glm::vec3(0.5f), Normal), Sky, 0.02f);
	}

	// A single ray per probe is horizontal and carries the whole sphere's weight.
	Input.RaysPerProbe = 0;
	// A ray count of 0 is treated as 1. Coefficient 1 follows the ray's y, which is 0 for a
	// horizontal ray, so it is exactly zero.
	const TResult<FNimbraProbeGrid> OneRay = BakeNimbraProbes(Input, nullptr);
	ASSERT_TRUE(OneRay);
	ExpectNear(OneRay.Value.Probes[0][0], Sky * 0.282095f * 12.566371f, 1e-4f);
	EXPECT_EQ(OneRay.Value.Probes[0][1], glm::vec3(0.0f));

	// Without a sky the grid is black.
	Input.Sky = FCubemap();
	const TResult<FNimbraProbeGrid> Dark = BakeNimbraProbes(Input, nullptr);
	ASSERT_TRUE(Dark);
	for (const FNimbraSh& Probe : Dark.Value.Probes)
	{
		for (const glm::vec3& Coefficient : Probe)
		{
			EXPECT_EQ(Coefficient, glm::vec3(0.0f));
		}
	}
}

TEST(NimbraBakerTest, RoofedProbesAreDarkerFromAbove)
{
	FNimbraScene Roofed;
	// The roof is black and adds no light. From a probe at height 1 its edge is 2 up and 200 away,
	// about 0.6 degrees above the horizon, so it hides nearly the whole upper half of the sky.
	AddSquare(Roofed, 3.0f, 200.0f, glm::vec3(0.0f));
	Roofed.Build();
	const glm::vec3 Sky(1.0f);
	const TResult<FNimbraProbeGrid> Result = BakeNimbraProbes(MakeSkyInput(Roofed, Sky), nullptr);
	ASSERT_TRUE(Result);
	EXPECT_EQ(Result.Value.SceneHash, Roofed.SceneHash);
	const glm::vec3 Up = Result.Value.SampleIrradiance(glm::vec3(0.5f), glm::vec3(0, 1, 0));
	const glm::vec3 Down = Result.Value.SampleIrradiance(glm::vec3(0.5f), glm::vec3(0, -1, 0));
	// Spherical harmonics blur the sharp edge at the horizon, so the limits are 0.2 and 0.8 rather
	// than 0 and 1.
	EXPECT_LT(Up.x, 0.2f);
	EXPECT_GT(Down.x, 0.8f);
}

TEST(NimbraBakerTest, SurfaceShadingTakesSunShadowAndEmission)
{
	FNimbraScene Scene;
	AddSquare(Scene, 0.0f, 10.0f, glm::vec3(0.5f));
	AddSquare(Scene, 5.0f, 1.0f, glm::vec3(0.5f)); // shades the floor around the origin
	Scene.Build();
	FNimbraBakeInput Input = MakeSkyInput(Scene, glm::vec3(1.0f));
	Input.Sun.Direction = glm::vec3(0, 1, 0);
	// A radiance of pi cancels the division by pi in diffuse shading: albedo 0.5 / pi * pi gives
	// 0.5 with the sun overhead.
	Input.Sun.Radiance = glm::vec3(3.14159265f);

	FNimbraHit Lit;
	Lit.Albedo = glm::vec3(0.5f);
	// The upper square spans -1 to 1, so (8, 0, 8) is in the sun and the origin is in shadow. No
	// grid is passed, so no bounced light is added, and the sky of 1 does not show up either.
	ExpectNear(ShadeNimbraSurface(Input, nullptr, glm::vec3(8, 0, 8), Lit), glm::vec3(0.5f), 1e-5f);
	EXPECT_EQ(ShadeNimbraSurface(Input, nullptr, glm::vec3(0, 0, 0), Lit), glm::vec3(0.0f));

	FNimbraHit Away = Lit;
	// Facing away from the sun makes the cosine negative; it must count as 0, which leaves the
	// emission alone.
	Away.Normal = glm::vec3(0, -1, 0);
	Away.Emissive = glm::vec3(0.0f, 0.25f, 0.0f);
	EXPECT_EQ(ShadeNimbraSurface(Input, nullptr, glm::vec3(8, -1, 8), Away), glm::vec3(0.0f, 0.25f, 0.0f));

	FNimbraHit Bright;
	Bright.Albedo = glm::vec3(0.0f);
	Bright.Emissive = glm::vec3(100.0f, 0.0f, 0.0f);
	// Light from a surface is cut at 64 per channel, so an emission of 100 comes back as 64.
	EXPECT_EQ(ShadeNimbraSurface(Input, nullptr, glm::vec3(8, 0, 8), Bright), glm::vec3(64.0f, 0.0f, 0.0f));

	Input.Sky = MakeConstantCubemap(4, glm::vec3(100.0f));
	Input.SkyIntensity = 2.0f;
	// The cut comes after the intensity: 100 * 2 = 200 becomes 64. Cutting first would give 64 * 2
	// = 128.
	EXPECT_EQ(SampleNimbraSky(Input, glm::vec3(0, 1, 0)), glm::vec3(64.0f));
}

TEST(NimbraBakerTest, ThreadCountsGiveIdenticalBitsAndProgressCountsEveryPass)
{
	FNimbraScene Scene;
	AddSquare(Scene, -0.5f, 50.0f, glm::vec3(0.6f, 0.4f, 0.2f));
	AddSquare(Scene, 2.5f, 1.0f, glm::vec3(0.1f), glm::vec3(0.0f, 0.0f, 3.0f));
	Scene.Build();
	FNimbraBakeInput Input = MakeSkyInput(Scene, glm::vec3(0.3f, 0.5f, 1.0f));
	Input.Layout = MakeLayout(glm::ivec3(5, 3, 4), glm::vec3(-2.0f, 0.0f, -2.0f));
	Input.Sun.Direction = glm::normalize(glm::vec3(0.3f, 1.0f, 0.2f));
	Input.Sun.Radiance = glm::vec3(4.0f);
	Input.RaysPerProbe = 64;
	Input.Bounces = 3;
	// Work is probes times passes: 5 * 3 * 4 = 60 probes in 3 passes make 180.
	EXPECT_EQ(GetNimbraBakeWork(Input), 180u);

	std::vector<FNimbraProbeGrid> Grids;
	// One thread is run twice, so a repeat with the same setting is compared as well as different
	// thread counts.
	for (const std::uint32_t Threads : {1u, 2u, 8u, 1u})
	{
		Input.Threads = Threads;
		FNimbraBakeProgress Progress;
		TResult<FNimbraProbeGrid> Result = BakeNimbraProbes(Input, &Progress);
		ASSERT_TRUE(Result) << Result.Error;
		EXPECT_EQ(Progress.Total.load(), 180u);
		EXPECT_EQ(Progress.Done.load(), 180u);
		Grids.push_back(std::move(Result.Value));
	}
	for (const FNimbraProbeGrid& Grid : Grids)
	{
		EXPECT_TRUE(SameBits(Grid, Grids[0]));
	}

	// Bounced light reaches probes: a second pass adds to the first.
	Input.Bounces = 1;
	const TResult<FNimbraProbeGrid> OnePass = BakeNimbraProbes(Input, nullptr);
	ASSERT_TRUE(OnePass);
	EXPECT_GT(Grids[0].Probes[0][0].x, OnePass.Value.Probes[0][0].x);

	Input.Bounces = 0;
	Input.Layout = MakeLayout();
	// Zero bounces still count as one pass: 8 probes * 1 = 8.
	EXPECT_EQ(GetNimbraBakeWork(Input), 8u);
}

TEST(NimbraBakerTest, CancelStopsTheBake)
{
	FNimbraScene Scene;
	AddSquare(Scene, -0.5f, 50.0f, glm::vec3(0.5f));
	Scene.Build();
	FNimbraBakeInput Input = MakeSkyInput(Scene, glm::vec3(1.0f));

	FNimbraBakeProgress Before;
	Before.Cancel = true;
	TResult<FNimbraProbeGrid> Result = BakeNimbraProbes(Input, &Before);
	EXPECT_FALSE(Result);
	EXPECT_EQ(Result.Error, "The bake was cancelled");
	EXPECT_EQ(Before.Done.load(), 0u);
	// Total is filled in even when the flag was up beforehand; Done stays at 0 as no probe is
	// baked.
	EXPECT_EQ(Before.Total.load(), 8u);

	// Cancelled while running: each worker finishes at most the chunk it holds.
	Input.Layout = MakeLayout(glm::ivec3(32, 16, 32));
	// The grid has 32 * 16 * 32 = 16384 probes, or 32768 units in two passes, so the bake is still
	// busy when the cancel comes.
	Input.RaysPerProbe = 512;
	Input.Bounces = 2;
	Input.Threads = 4;
	FNimbraBakeProgress During;
	std::uint32_t DoneAtCancel = 0;
	std::thread Canceller(
	    [&]()
	    {
		    while (During.Done.load() < 8)
		    {
			    std::this_thread::sleep_for(std::chrono::microseconds(100));
		    }
		    // The flag goes up before Done is read. Read the other way round, probes finished in
		    // between would be missing from DoneAtCancel and the limit below would be too tight.
		    During.Cancel = true;
		    DoneAtCancel = During.Done.load();
	    });
	// Blocks this thread until the bake ends, which is why the cancel comes from another one.
	Result = BakeNimbraProbes(Input, &During);
	// DoneAtCancel is a plain integer; joining makes the other thread's write visible before it is
	// read here.
	Canceller.join();
	EXPECT_FALSE(Result);
	EXPECT_EQ(Result.Error, "The bake was cancelled");
	// A chunk is 8 probes, so 4 workers may add up to 32 after the cancel.
	EXPECT_LE(During.Done.load(), DoneAtCancel + 8 * Input.Threads);
	EXPECT_LT(During.Done.load(), During.Total.load());
}
