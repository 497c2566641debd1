/*
 * Checks contacts and rays between shapes and a height grid placed in the world. A transform and a
 * grid make a surface, which the collide and raycast functions then query. The surface points to
 * its grid, so each test keeps the grid alive beside it. Contact normals point from the shape into
 * the terrain, and depth is measured along the normal, not straight down. The grid is centred on
 * its origin, so an 8 m grid covers -4 to 4.
 */
#include "KorvoPhysics/TerrainCollision.h"

#include "GeometryExpectations.h"

#include "KorvoPhysics/CompiledCollision.h"
#include "KorvoTest/TestNumbers.h"

#include <glm/gtc/quaternion.hpp>

#include <limits>

namespace
{
// Resolution 9 over 8 m: one sample a metre, every sample at height 0.
FHeightGrid MakeFlatGrid()
{
	FHeightGrid Grid;
	Grid.Resolution = 9;
	Grid.Size = 8.0f;
	Grid.HeightRange = 64.0f;
	// One sample for each of the 9 * 9 grid points.
	Grid.Samples.assign(81, TerrainFlatSample);
	return Grid;
}

// Rises 0.5 m per metre along +X.
FHeightGrid MakeSlopeGrid()
{
	FHeightGrid Grid = MakeFlatGrid();
	for (std::int32_t Z = 0; Z < 9; ++Z)
	{
		for (std::int32_t X = 0; X < 9; ++X)
		{
			// Samples are stored row by row along X. Subtracting 4 puts height 0 at the centre
			// column, so heights run from -2 to 2.
			Grid.Samples[static_cast<std::size_t>(Z * 9 + X)] = HeightToSample(0.5f * static_cast<float>(X - 4), 64.0f);
		}
	}
	return Grid;
}

FTransformComponent MakeTransform(const glm::vec3& Position, const glm::vec3& Scale)
{
	FTransformComponent Transform;
	Transform.Position = Position;
	Transform.Scale = Scale;
	return Transform;
}
} // namespace

TEST(TerrainCollisionTests, SurfaceScaleIsPositiveAndRotationIsIgnored)
{
	const FHeightGrid Grid = MakeFlatGrid();
	const FTerrainSurface Flat = MakeTerrainSurface(MakeTransform({1, 2, 3}, {0, -2, NaN}), Grid);
	EXPECT_EQ(Flat.Grid, &Grid);
	EXPECT_EQ(Flat.Origin, glm::vec3(1, 2, 3));
	// A zero scale is raised to 0.0001, a negative one loses its sign, and NaN becomes 1.
	EXPECT_EQ(Flat.Scale, glm::vec3(0.0001f, 2, 1));

	FTransformComponent Turned = MakeTransform({0, 0, 0}, glm::vec3(1));
	// A turn of 1 radian about Z would tilt the flat surface if it were used, but the contact
	// normal below still points straight down.
	Turned.Rotation = glm::angleAxis(1.0f, glm::vec3(0, 0, 1));
	const FTerrainSurface Surface = MakeTerrainSurface(Turned, Grid);
	FContact Contact;
	ASSERT_TRUE(CollideSphereTerrain({0, 0.3f, 0}, 0.5f, Surface, Contact));
	EXPECT_TRUE(IsNear(Contact.Normal, {0, -1, 0}, 1e-5f));

	float Min = 0;
	float Max = 0;
	MakeTerrainSurface(MakeTransform({10, 0, 0}, {2, 1, 1}), Grid).GetRangeX(Min, Max);
	// The half width of 4 m is doubled by the scale and placed round x = 10: 10 - 8 = 2 and 10 + 8
	// = 18.
	EXPECT_EQ(Min, 2.0f);
	EXPECT_EQ(Max, 18.0f);
	// The edge itself counts as over the grid.
	EXPECT_TRUE(Surface.IsOver(4, -4));
	EXPECT_FALSE(Surface.IsOver(4.01f, 0));
}

TEST(TerrainCollisionTests, SpheresTouchFromAboveAndBelowTheSurface)
{
	const FHeightGrid Grid = MakeFlatGrid();
	const FTerrainSurface Surface = MakeTerrainSurface(FTransformComponent(), Grid);
	const float Inf = std::numeric_limits<float>::infinity();
	struct FCase
	{
		const char* Name;
		glm::vec3 Center;
		float Radius;
		bool bContact;
		float Depth = 0.0f;
	};
	// Over flat ground the depth is radius minus centre height: 0.5 - 0.3 = 0.2, and 0.5 + 0.1 =
	// 0.6 for a centre below it. Past the edge, the nearest terrain point is 0.3 across and 0.1
	// down, so the depth is about 0.184. Touching exactly is not a contact.
	const FCase Cases[] = {
	    {"resting into the surface", {0.3f, 0.3f, -1.2f}, 0.5f, true, 0.2f},
	    {"centre under the surface", {0.3f, -0.1f, 0}, 0.5f, true, 0.6f},
	    {"above the surface", {0, 0.6f, 0}, 0.5f, false},
	    {"exactly touching", {0, 0.5f, 0}, 0.5f, false},
	    {"footprint beyond the grid, below it", {10, -1, 0}, 0.5f, false},
	    {"over the edge, reaching in", {4.3f, 0.1f, 0}, 0.5f, true, 0.5f - std::sqrt(0.09f + 0.01f)},
	    {"radius 0", {0, -1, 0}, 0.0f, false},
	    {"NaN centre", {NaN, 0, 0}, 0.5f, false},
	    {"infinite centre", {Inf, 0, 0}, 0.5f, false},
	    {"NaN radius", {0, 0, 0}, NaN, false},
	    {"huge radius", {0, 0.5f, 0}, 1e30f, true, 1e30f},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		FContact Contact;
		// A marker value: a miss must leave the caller's contact unwritten.
		Contact.Depth = -7.0f;
		ASSERT_EQ(CollideSphereTerrain(Case.Center, Case.Radius, Surface, Contact), Case.bContact);
		if (Case.bContact)
		{
			// The tolerance grows with the depth, since near 1e30 neighbouring floats lie far more
			// than 1e-5 apart.
			EXPECT_NEAR(Contact.Depth, Case.Depth, 1e-5f * std::max(1.0f, Case.Depth));
			EXPECT_LT(Contact.Normal.y, 0.0f) << "from the shape into the terrain";
		}
		else
		{
			EXPECT_EQ(Contact.Depth, -7.0f);
		}
	}
}

TEST(TerrainCollisionTests, SlopesAndScalesTiltTheNormal)
{
	const FHeightGrid Grid = MakeSlopeGrid();
	// Doubling the height turns the 0.5 slope into 1, a 45 degree rise, and the origin lifts it by
	// 1. At x = 1 the surface is therefore at 2.
	const FTerrainSurface Surface = MakeTerrainSurface(MakeTransform({0, 1, 0}, {1, 2, 1}), Grid);
	EXPECT_NEAR(Surface.GetHeight(1, 0), 2.0f, 1e-4f);
	EXPECT_TRUE(IsNear(Surface.GetNormal(0.5f, 0.5f), glm::normalize(glm::vec3(-1, 1, 0)), 1e-4f));
	FContact Contact;
	ASSERT_TRUE(CollideSphereTerrain({0, 0.5f, 0}, 0.25f, Surface, Contact)) << "centre under the surface";
	EXPECT_TRUE(IsNear(Contact.Normal, glm::normalize(glm::vec3(1, -1, 0)), 1e-4f));
	// The centre is 0.5 below the surface vertically but 0.354 along the normal. Adding the radius
	// of 0.25 gives 0.604.
	EXPECT_NEAR(Contact.Depth, 0.5f * std::sqrt(0.5f) + 0.25f, 1e-4f);
}

TEST(TerrainCollisionTests, CapsulesSampleSpheresAlongTheirSegment)
{
	const FHeightGrid Grid = MakeFlatGrid();
	const FTerrainSurface Surface = MakeTerrainSurface(FTransformComponent(), Grid);
	FContact Capsule;
	FContact Sphere;
	ASSERT_TRUE(CollideCapsuleTerrain({0, 0.3f, 0}, 0, 0.5f, Surface, Capsule));
	ASSERT_TRUE(CollideSphereTerrain({0, 0.3f, 0}, 0.5f, Surface, Sphere));
	EXPECT_EQ(Capsule.Depth, Sphere.Depth) << "half segment 0 is a sphere";
	// The segment reaches 1 below the centre, so the lowest sphere sits at 0.3 and goes 0.2 deep.
	ASSERT_TRUE(CollideCapsuleTerrain({1, 1.3f, 1}, 1, 0.5f, Surface, Capsule));
	EXPECT_NEAR(Capsule.Depth, 0.2f, 1e-5f) << "the lowest sample decides";
	EXPECT_FALSE(CollideCapsuleTerrain({0, 0, 0}, 1, 0, Surface, Capsule)) << "radius 0 never touches";
	EXPECT_TRUE(CollideCapsuleTerrain({0, 0, 0}, 1e30f, 0.5f, Surface, Capsule)) << "a huge capsule stays defined";
	EXPECT_FALSE(CollideCapsuleTerrain({0, 0, 0}, std::numeric_limits<float>::quiet_NaN(), 0.5f, Surface, Capsule));
}

TEST(TerrainCollisionTests, BoxesTouchThroughTheirBottomPointsOverTheGrid)
{
	const FHeightGrid Grid = MakeSlopeGrid();
	const FTerrainSurface Surface = MakeTerrainSurface(FTransformComponent(), Grid);
	FContact Contact;
	// The slope's height at x = 1.5 (the box's right edge) is 0.75.
	ASSERT_TRUE(CollideBoxTerrain({1, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, Surface, Contact));
	// The bottom is at y = 0, so the overlap is 0.75 vertically. The normal's Y part, sqrt(0.8),
	// turns it into about 0.671.
	EXPECT_NEAR(Contact.Depth, 0.75f * std::sqrt(0.8f), 1e-4f);
	EXPECT_TRUE(IsNear(Contact.Normal, -glm::normalize(glm::vec3(-0.5f, 1, 0)), 1e-4f));
	// Hanging over the high edge: only the points over the grid count, the deepest on the
	// edge itself, where the normal comes from one-sided heights.
	ASSERT_TRUE(CollideBoxTerrain({4, 1.5f, 0}, {1, 0.5f, 1}, Surface, Contact));
	// The box bottom is 1 below the edge height of 2. There the slope counts as 0.25 instead of
	// 0.5, which gives a depth of about 0.970.
	EXPECT_NEAR(Contact.Depth, 1.0f * glm::normalize(glm::vec3(-0.25f, 1, 0)).y, 1e-4f);
	EXPECT_FALSE(CollideBoxTerrain({1, 5, 0}, {0.5f, 0.5f, 0.5f}, Surface, Contact));
	// Far below the surface height but beside the grid, so there is no terrain to touch.
	EXPECT_FALSE(CollideBoxTerrain({20, -5, 0}, {0.5f, 0.5f, 0.5f}, Surface, Contact));
	EXPECT_FALSE(CollideBoxTerrain({0, 0, 0}, {1e30f, 1, 1e30f}, Surface, Contact))
	    << "the 32 sample points a side of a huge box all miss the grid";
	EXPECT_FALSE(CollideBoxTerrain({std::numeric_limits<float>::quiet_NaN(), 0, 0}, glm::vec3(1), Surface, Contact));
}

TEST(TerrainCollisionTests, RaysHitTheSurfaceFacingTheRay)
{
	const FHeightGrid Grid = MakeFlatGrid();
	const FTerrainSurface Surface = MakeTerrainSurface(MakeTransform({0, 0, 0}, {2, 1, 2}), Grid);
	FRayShapeHit Hit;
	ASSERT_TRUE(RaycastTerrainSurface({0.5f, 10, 0.5f}, {0, -1, 0}, 100, Surface, Hit));
	EXPECT_NEAR(Hit.Distance, 10.0f, 1e-3f);
	EXPECT_TRUE(IsNear(Hit.Normal, {0, 1, 0}, 1e-5f));
	EXPECT_FALSE(RaycastTerrainSurface({0.5f, 10, 0.5f}, {0, -1, 0}, 5, Surface, Hit));
	// A ray from below may hit or miss; if it hits, the normal has to point back down towards it.
	if (RaycastTerrainSurface({0.5f, -10, 0.5f}, {0, 1, 0}, 100, Surface, Hit))
	{
		EXPECT_TRUE(IsNear(Hit.Normal, {0, -1, 0}, 1e-5f)) << "the normal faces the ray";
	}
}

TEST(TerrainCollisionTests, WorldCollisionMeetsTerrainThroughPartBounds)
{
	const FHeightGrid Grid = MakeFlatGrid();
	const FTerrainSurface Surface = MakeTerrainSurface(FTransformComponent(), Grid);
	FCollisionSet Set;
	Set.Spheres.push_back(FCollisionSphere{{0, 0.3f, 0}, 0.5f});
	Set.Boxes.push_back(FCollisionBox{{2, 0.1f, 0}, glm::quat(1, 0, 0, 0), glm::vec3(0.5f)});
	const FWorldCollision World = BuildWorldCollision(*CompileCollisionSet(Set), FTransformComponent());
	FContact Contact;
	ASSERT_TRUE(CollideWorldCollisionTerrain(World, Surface, Contact));
	// The box bottom is at 0.1 - 0.5 = -0.4, while the sphere reaches -0.2, and the deeper part
	// supplies the contact.
	EXPECT_NEAR(Contact.Depth, 0.4f, 1e-5f) << "the box goes deeper than the sphere's bounds";
	EXPECT_TRUE(IsNear(Contact.Normal, {0, -1, 0}, 1e-5f));
}

TEST(TerrainCollisionTests, SurfaceWithoutAGridIsAProgrammingError)
{
	FContact Contact;
	// The check ends the process, so the call runs in a child process whose error output must
	// match the pattern.
	EXPECT_DEATH(CollideSphereTerrain({0, 0, 0}, 1, FTerrainSurface(), Contact),
	             "Check failed: Surface.Grid != nullptr .* A terrain surface needs its height grid");
}
