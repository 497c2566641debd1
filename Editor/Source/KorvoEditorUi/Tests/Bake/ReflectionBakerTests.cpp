/*
 * Checks baking the surroundings of a point into the six faces of a cubemap. MakeBox and MakeInput
 * supply a built scene, a constant sky and a face size; BakeReflectionCube returns the cube or an
 * error and reports through an optional progress object. Rays that leave the scene take the sky
 * and rays that hit a wall take its light, so closed and empty scenes have results known in
 * advance. The tests also pin the order of input checks, cancelling and independence from the
 * thread count.
 */
#include "KorvoEditorUi/Bake/ReflectionBaker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace
{
// A closed box of six inward-facing walls around the origin.
FNimbraScene MakeBox(float Half, glm::vec3 Albedo, glm::vec3 Emissive)
{
	FNimbraScene Scene;
	const std::vector<glm::vec3> Corners = {{-Half, -Half, -Half}, {Half, -Half, -Half}, {Half, Half, -Half},
	                                        {-Half, Half, -Half},  {-Half, -Half, Half}, {Half, -Half, Half},
	                                        {Half, Half, Half},    {-Half, Half, Half}};
	// Two triangles per wall. The first pair, 0 1 2 and 0 2 3, lies at z = -Half and is wound
	// towards +z, into the box.
	const std::vector<std::uint32_t> Indices = {0, 1, 2, 0, 2, 3, 4, 6, 5, 4, 7, 6, 0, 4, 5, 0, 5, 1,
	                                            3, 2, 6, 3, 6, 7, 0, 3, 7, 0, 7, 4, 1, 5, 6, 1, 6, 2};
	Scene.AddMesh(Corners, Indices, glm::mat4(1.0f), Albedo, Emissive);
	Scene.Build();
	return Scene;
}

FReflectionBakeInput MakeInput(const FNimbraScene& Scene, glm::vec3 Sky, std::uint32_t FaceSize = 4)
{
	FReflectionBakeInput Input;
	// The input holds a plain pointer, so the scene must outlive every bake made from it.
	Input.Scene = &Scene;
	Input.Sky = MakeConstantCubemap(4, Sky);
	Input.FaceSize = FaceSize;
	Input.Threads = 3;
	return Input;
}

void ExpectEveryTexel(const FCubemap& Cube, glm::vec3 Expected)
{
	ASSERT_TRUE(Cube.IsValid());
	for (const std::vector<glm::vec3>& Face : Cube.Faces)
	{
		for (const glm::vec3& Texel : Face)
		{
			// ASSERT stops at the first wrong texel, which avoids one failure message per texel of
			// the cube.
			ASSERT_EQ(Texel, Expected);
		}
	}
}
} // namespace

TEST(ReflectionBakerTest, RefusesBadInputsInOrder)
{
	FNimbraScene Empty;
	Empty.Build();
	struct FCase
	{
		const char* Name;
		bool bScene;
		std::uint32_t FaceSize;
		float X;
		const char* Error;
	};
	// Cases with two bad values fix the order of the checks: scene first, then size, then
	// position. 1025 is just above the largest accepted size, 1024, which is baked further down.
	const FCase Cases[] = {
	    {"no scene before a bad size", false, 3, 0.0f, "There is no scene to bake"},
	    {"too small", true, 3, 0.0f, "The reflection size is out of range"},
	    {"too large", true, 1025, 0.0f, "The reflection size is out of range"},
	    {"size before position", true, 0, std::numeric_limits<float>::quiet_NaN(),
	     "The reflection size is out of range"},
	    {"NaN position", true, 4, std::numeric_limits<float>::quiet_NaN(),
	     "The reflection probe has no usable position"},
	    {"infinite position", true, 4, std::numeric_limits<float>::infinity(),
	     "The reflection probe has no usable position"},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		FReflectionBakeInput Input = MakeInput(Empty, glm::vec3(1.0f), Case.FaceSize);
		Input.Scene = Case.bScene ? &Empty : nullptr;
		Input.Position.x = Case.X;
		FNimbraBakeProgress Progress;
		// Still finding 99 afterwards shows that a refused bake does not touch the progress.
		Progress.Total = 99;
		const TResult<FCubemap> Result = BakeReflectionCube(Input, &Progress);
		EXPECT_FALSE(Result);
		EXPECT_EQ(Result.Error, Case.Error);
		EXPECT_EQ(Progress.Total.load(), 99u);
	}
}

TEST(ReflectionBakerTest, EmptySceneSeesTheSkyEverywhere)
{
	FNimbraScene Empty;
	Empty.Build();
	FNimbraBakeProgress Progress;
	FReflectionBakeInput Input = MakeInput(Empty, glm::vec3(2.0f));
	// Far more threads than the 24 rows there are to bake.
	Input.Threads = 100;
	const TResult<FCubemap> Result = BakeReflectionCube(Input, &Progress);
	ASSERT_TRUE(Result) << Result.Error;
	EXPECT_EQ(Result.Value.Size, 4u);
	ExpectEveryTexel(Result.Value, glm::vec3(2.0f));
	// Progress counts rows of texels: 6 faces of 4 rows make 24.
	EXPECT_EQ(Progress.Total.load(), 24u);
	EXPECT_EQ(Progress.Done.load(), 24u);

	const TResult<FCubemap> Bright = BakeReflectionCube(MakeInput(Empty, glm::vec3(100.0f)), nullptr);
	ASSERT_TRUE(Bright);
	// Radiance is capped at 64 per channel, so a sky of 100 comes out as 64.
	ExpectEveryTexel(Bright.Value, glm::vec3(64.0f));

	Input.FaceSize = 1024;
	// A thread count of 0 is accepted as well.
	Input.Threads = 0;
	const TResult<FCubemap> Largest = BakeReflectionCube(Input, nullptr);
	ASSERT_TRUE(Largest);
	EXPECT_EQ(Largest.Value.Size, 1024u);
}

TEST(ReflectionBakerTest, ClosedBoxesShowTheirWallsIdenticallyForAnyThreadCount)
{
	const FNimbraScene Black = MakeBox(2.0f, glm::vec3(0.0f), glm::vec3(0.0f));
	// A sky of 5 outside must not show through edges or corners, so even one leaking ray would
	// fail this.
	ExpectEveryTexel(BakeReflectionCube(MakeInput(Black, glm::vec3(5.0f)), nullptr).Value, glm::vec3(0.0f));

	const FNimbraScene Glowing = MakeBox(2.0f, glm::vec3(0.5f), glm::vec3(0.25f, 0.5f, 1.0f));
	FReflectionBakeInput Input = MakeInput(Glowing, glm::vec3(5.0f), 16);
	// Off centre but still inside the walls at 2 units, so the texels see the walls at uneven
	// distances.
	Input.Position = glm::vec3(0.3f, -0.2f, 0.1f);
	Input.Sun.Direction = glm::vec3(0, 1, 0);
	Input.Sun.Radiance = glm::vec3(10.0f);
	std::vector<FCubemap> Cubes;
	for (const std::uint32_t Threads : {1u, 2u, 8u})
	{
		Input.Threads = Threads;
		TResult<FCubemap> Result = BakeReflectionCube(Input, nullptr);
		ASSERT_TRUE(Result);
		Cubes.push_back(std::move(Result.Value));
	}
	// Each texel is exactly the wall's emissive. The albedo of 0.5 adds nothing, so light from the
	// other walls is not gathered here.
	ExpectEveryTexel(Cubes[0], glm::vec3(0.25f, 0.5f, 1.0f)); // the sun cannot reach inside
	for (const FCubemap& Cube : Cubes)
	{
		for (std::size_t Face = 0; Face < 6; ++Face)
		{
			// Comparing bytes is stricter than ==, which would let 0 and -0 pass as the same.
			EXPECT_EQ(std::memcmp(Cube.Faces[Face].data(), Cubes[0].Faces[Face].data(),
			                      Cube.Faces[Face].size() * sizeof(glm::vec3)),
			          0);
		}
	}
}

TEST(ReflectionBakerTest, CancelBeforeTheStartFails)
{
	FNimbraScene Empty;
	Empty.Build();
	FNimbraBakeProgress Progress;
	Progress.Cancel = true;
	const TResult<FCubemap> Result = BakeReflectionCube(MakeInput(Empty, glm::vec3(1.0f), 64), &Progress);
	EXPECT_FALSE(Result);
	EXPECT_EQ(Result.Error, "The bake was cancelled");
	EXPECT_EQ(Progress.Done.load(), 0u);
	// The total, 6 faces of 64 rows, is already set when the bake notices the cancel, but no row
	// is done.
	EXPECT_EQ(Progress.Total.load(), 384u);
}
