/*
 * Checks that terrain picking turns a world-space ray into a surface point in local and world
 * space, and turns a world brush radius into terrain units. Small height grids and transforms are
 * built in memory, so no asset or editor state is involved and each test stands alone. The miss
 * cases fill both outputs with a marker point first, so they check the return value and also that
 * a miss writes nothing.
 */
#include "KorvoEditorUi/WorldTools/TerrainPicking.h"
#include "KorvoTest/TestNumbers.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// The default rotation is the identity, because glm's quaternion constructor takes w first.
FTransformComponent MakeTransform(glm::vec3 Position, glm::vec3 Scale, glm::quat Rotation = glm::quat(1, 0, 0, 0))
{
	FTransformComponent Transform;
	Transform.Position = Position;
	Transform.Scale = Scale;
	Transform.Rotation = Rotation;
	return Transform;
}

// 33 x 33 samples over 64 units with a slope along x, so heights differ across the grid.
FHeightGrid MakeSlopedGrid()
{
	// Heights rise by 0.25 per column, from -2 at X = 0 to 6 at X = 32, and stay inside
	// HeightRange.
	FHeightGrid Grid;
	Grid.Resolution = 33;
	Grid.Size = 64.0f;
	Grid.HeightRange = 32.0f;
	for (int Z = 0; Z < 33; ++Z)
	{
		for (int X = 0; X < 33; ++X)
		{
			Grid.Samples.push_back(HeightToSample(float(X) * 0.25f - 2.0f, Grid.HeightRange));
		}
	}
	return Grid;
}

const glm::vec3 UntouchedPoint(123.0f, 456.0f, 789.0f);
} // namespace

TEST(TerrainPickingTest, BrushRadiusIsMeasuredOnTheGround)
{
	struct FCase
	{
		glm::vec3 Scale;
		float Expected;
	};
	// Only x and z count: the radius is divided by the mean of their absolute values, so -2 and 4
	// give 10 / 3, and the 5 on y changes nothing. When that mean is zero or nearly so, the radius
	// comes back undivided.
	const FCase Cases[] = {
	    {{2.0f, 5.0f, 2.0f}, 5.0f},
	    {{-2.0f, 1.0f, 4.0f}, 10.0f / 3.0f},
	    {{0.0f, 1.0f, 0.0f}, 10.0f},
	    {{1e-7f, 1.0f, 1e-7f}, 10.0f},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_FLOAT_EQ(GetTerrainSpaceRadius(MakeTransform(glm::vec3(0.0f), Case.Scale), 10.0f), Case.Expected);
	}
}

TEST(TerrainPickingTest, HitsLieOnTheSurfaceInBothSpaces)
{
	const FHeightGrid Grid = MakeSlopedGrid();
	const FTransformComponent Transform = MakeTransform(glm::vec3(5.0f, 1.0f, -3.0f), glm::vec3(2.0f, 1.5f, 0.5f),
	                                                    glm::angleAxis(0.3f, glm::vec3(0, 1, 0)));
	FRay Ray;
	// Both points share local x and z, so the ray runs straight down in local space whatever the
	// yaw and uneven scale do to it. The hit must therefore keep x = 3 and z = -7.
	Ray.Origin = TerrainLocalToWorld(Transform, glm::vec3(3.0f, 40.0f, -7.0f));
	Ray.Direction = glm::normalize(TerrainLocalToWorld(Transform, glm::vec3(3.0f, 0.0f, -7.0f)) - Ray.Origin);
	glm::vec3 Local;
	glm::vec3 World;
	ASSERT_TRUE(RaycastTerrainEntity(Transform, Grid, Ray, 1000.0f, Local, World));
	EXPECT_NEAR(Local.x, 3.0f, 1e-3f);
	EXPECT_NEAR(Local.z, -7.0f, 1e-3f);
	EXPECT_NEAR(Local.y, SampleTerrainHeight(Grid, Local.x, Local.z), 1e-2f);
	const glm::vec3 Expected = TerrainLocalToWorld(Transform, Local);
	EXPECT_NEAR(glm::distance(World, Expected), 0.0f, 1e-4f);

	// A longer direction hits the same points.
	FRay Long = Ray;
	Long.Direction *= 5.0f;
	glm::vec3 LongLocal;
	glm::vec3 LongWorld;
	ASSERT_TRUE(RaycastTerrainEntity(Transform, Grid, Long, 1000.0f, LongLocal, LongWorld));
	EXPECT_NEAR(glm::distance(LongLocal, Local), 0.0f, 1e-4f);
	EXPECT_NEAR(glm::distance(LongWorld, World), 0.0f, 1e-4f);
}

TEST(TerrainPickingTest, DistanceLimitIsInWorldUnits)
{
	FHeightGrid Flat;
	Flat.Resolution = 9;
	Flat.Size = 16.0f;
	Flat.HeightRange = 8.0f;
	Flat.Samples.assign(81, HeightToSample(0.0f, Flat.HeightRange));
	// At scale 10 the surface lies 50 world units below the origin but only 5 local units. The
	// limit of 40 must miss, and it would wrongly hit if it were compared with the local distance.
	const FTransformComponent Scaled = MakeTransform(glm::vec3(0.0f), glm::vec3(10.0f));
	FRay Ray;
	Ray.Origin = glm::vec3(1.0f, 50.0f, 2.0f);
	Ray.Direction = glm::vec3(0.0f, -1.0f, 0.0f);
	glm::vec3 Local;
	glm::vec3 World;
	ASSERT_TRUE(RaycastTerrainEntity(Scaled, Flat, Ray, 60.0f, Local, World));
	EXPECT_NEAR(World.y, 0.0f, 1e-3f);
	Local = UntouchedPoint;
	World = UntouchedPoint;
	EXPECT_FALSE(RaycastTerrainEntity(Scaled, Flat, Ray, 40.0f, Local, World));
	EXPECT_EQ(Local, UntouchedPoint);
	EXPECT_EQ(World, UntouchedPoint);
}

TEST(TerrainPickingTest, DegenerateInputsMiss)
{
	const FHeightGrid Grid = MakeSlopedGrid();
	struct FCase
	{
		const char* Name;
		glm::vec3 Scale;
		glm::vec3 Direction;
		float MaxDistance;
	};
	// Each row spoils one input and leaves the others usable, so a failure names its cause through
	// SCOPED_TRACE.
	const FCase Cases[] = {
	    {"flat on y", {1.0f, 0.0f, 1.0f}, {0, -1, 0}, 1000.0f},
	    {"infinite scale", {Infinity, 1.0f, 1.0f}, {0, -1, 0}, 1000.0f},
	    {"no distance", {1.0f, 1.0f, 1.0f}, {0, -1, 0}, 0.0f},
	    {"zero direction", {1.0f, 1.0f, 1.0f}, {0, 0, 0}, 1000.0f},
	    {"infinite direction", {1.0f, 1.0f, 1.0f}, {0, -Infinity, 0}, 1000.0f},
	    {"away from the ground", {1.0f, 1.0f, 1.0f}, {0, 1, 0}, 1000.0f},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		FRay Ray;
		Ray.Origin = glm::vec3(1.0f, 30.0f, 1.0f);
		Ray.Direction = Case.Direction;
		glm::vec3 Local = UntouchedPoint;
		glm::vec3 World = UntouchedPoint;
		EXPECT_FALSE(RaycastTerrainEntity(MakeTransform(glm::vec3(0.0f), Case.Scale), Grid, Ray, Case.MaxDistance,
		                                  Local, World));
		EXPECT_EQ(Local, UntouchedPoint);
		EXPECT_EQ(World, UntouchedPoint);
	}
}
