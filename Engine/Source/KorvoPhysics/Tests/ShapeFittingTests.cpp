/*
 * Checks that boxes, spheres and capsules are fitted to the bounds of a point list. Non-finite
 * points are dropped first, a list with none left gives the default shape, and sizes have a lower
 * limit.
 */
#include "KorvoPhysics/ShapeFitting.h"

#include "GeometryExpectations.h"
#include "KorvoTest/TestNumbers.h"

#include <limits>

TEST(ShapeFittingTests, WithoutFinitePointsEachFitGivesItsDefaults)
{
	for (const std::vector<glm::vec3>& Points : {std::vector<glm::vec3>(), std::vector<glm::vec3>{{NaN, 0, 0}}})
	{
		EXPECT_EQ(FitBoxToPoints(Points), FCollisionBox());
		EXPECT_EQ(FitSphereToPoints(Points), FCollisionSphere());
		EXPECT_EQ(FitCapsuleToPoints(Points), FCollisionCapsule());
	}
}

TEST(ShapeFittingTests, OnePointGivesTheSmallestShapes)
{
	const std::vector<glm::vec3> Points = {{1, 2, 3}};
	const FCollisionBox Box = FitBoxToPoints(Points);
	EXPECT_EQ(Box.Center, glm::vec3(1, 2, 3));
	// A single point has no extent, so the half extents and radii stop at 0.005 instead of 0.
	EXPECT_EQ(Box.HalfExtents, glm::vec3(0.005f));
	EXPECT_EQ(FitSphereToPoints(Points).Radius, 0.005f);
	EXPECT_EQ(FitCapsuleToPoints(Points).Radius, 0.005f);
	EXPECT_EQ(FitCapsuleToPoints(Points).HalfSegment, 0.0f);
}

TEST(ShapeFittingTests, FitsFollowTheBoundsAndIgnoreNonFinitePoints)
{
	const float Inf = std::numeric_limits<float>::infinity();
	// Without the infinite point the bounds are -1..3, 0..4 and -2..0. The farthest point lies (2,
	// 2, 1) from their centre, so the sphere's radius is 3.
	const std::vector<glm::vec3> Points = {{-1, 0, -2}, {3, 4, 0}, {Inf, 0, 0}, {1, 2, -1}};
	const FCollisionBox Box = FitBoxToPoints(Points);
	EXPECT_EQ(Box.Center, glm::vec3(1, 2, -1));
	EXPECT_EQ(Box.HalfExtents, glm::vec3(2, 2, 1));
	EXPECT_EQ(Box.Rotation, glm::quat(1, 0, 0, 0));
	const FCollisionSphere Sphere = FitSphereToPoints(Points);
	EXPECT_EQ(Sphere.Center, glm::vec3(1, 2, -1));
	EXPECT_FLOAT_EQ(Sphere.Radius, 3.0f);
}

TEST(ShapeFittingTests, CapsuleStandsAlongY)
{
	// A column 2 high and 0.5 wide in X.
	const std::vector<glm::vec3> Column = {{-0.25f, 0, 0}, {0.25f, 2, 0}, {0, 1, 0}};
	const FCollisionCapsule Tall = FitCapsuleToPoints(Column);
	EXPECT_EQ(Tall.Center, glm::vec3(0, 1, 0));
	EXPECT_FLOAT_EQ(Tall.Radius, 0.25f);
	// Half the height less the radius: 1 - 0.25 = 0.75.
	EXPECT_FLOAT_EQ(Tall.HalfSegment, 0.75f);
	const FCollisionCapsule Flat = FitCapsuleToPoints(std::vector<glm::vec3>{{-0.5f, 0, 0}, {0.5f, 0.2f, 0}});
	EXPECT_FLOAT_EQ(Flat.Radius, 0.5f);
	// Here 0.1 - 0.5 would be negative, so the segment is held at 0 and the capsule becomes a
	// sphere.
	EXPECT_EQ(Flat.HalfSegment, 0.0f);
}
