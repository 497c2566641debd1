/*
 * Checks the depth and normal that come out when shapes overlap deeply, mostly a shape against an
 * exact copy of itself in the same place. For such a pair the depth along a normal must equal the
 * shape's width in that direction, so the expected value can be measured with support points
 * alone. MakeEveryShapeKind supplies the shapes, which go through CollideConvex; further tests
 * call RunEpa with chosen starting tetrahedra and take whole collision sets from text to contact.
 */
#include "Epa.h"

#include "GeometryExpectations.h"

#include "KorvoPhysics/CollisionFile.h"
#include "KorvoPhysics/CompiledCollision.h"
#include "KorvoPhysics/ConvexCollision.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
// A shape of one kind made at a scale and a rotation; Points keeps a hull's vertices alive.
struct FShapeMaker
{
	std::string Name;
	// The caller owns Points and must keep it unchanged for as long as it uses the returned shape.
	// Makers of spheres, capsules and boxes leave it untouched.
	std::function<FConvexShape(float Scale, const glm::mat3& Rotation, std::vector<glm::vec3>& Points)> Make;
};

float MeasureWidth(const FConvexShape& Shape, const glm::vec3& Direction)
{
	return glm::dot(GetShapeSupport(Shape, Direction) - GetShapeSupport(Shape, -Direction), Direction);
}

// The thinnest width across the directions that can be the least one for these shapes: a hull's
// face normals, a box's axes, anything across a capsule. Edge pairs of a hull may be thinner still.
float MeasureThinnestCandidate(const FConvexShape& Shape, const std::vector<glm::vec3>& Points)
{
	std::vector<glm::vec3> Candidates;
	if (Shape.Kind == EConvexShapeKind::Hull)
	{
		// The planes are built from the placed points, so the normals are already in the same
		// space as the shape. Since edge pairs are left out, the result for a hull is an upper
		// bound on its thinnest width.
		for (const FHullPlane& Plane : BuildHullPlanes(Points))
		{
			Candidates.push_back(Plane.Normal);
		}
	}
	else if (Shape.Kind == EConvexShapeKind::Box)
	{
		Candidates = {Shape.BoxRotation[0], Shape.BoxRotation[1], Shape.BoxRotation[2]};
	}
	else
	{
		const glm::vec3 Axis = Shape.SegmentEnd - Shape.SegmentStart;
		// Crossing with the X or Y axis, whichever the segment leans on less, avoids a cross
		// product of two parallel vectors: a segment along Y is crossed with X.
		const glm::vec3 Across =
		    glm::cross(Axis, std::abs(Axis.x) < std::abs(Axis.y) ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0));
		// A segment of no length has no direction across it. Every direction is then equally thin,
		// so a fixed one will do.
		Candidates.push_back(glm::length(Across) > 0.0f ? glm::normalize(Across) : glm::vec3(0, 1, 0));
	}
	float Thinnest = FLT_MAX;
	for (const glm::vec3& Direction : Candidates)
	{
		Thinnest = std::min(Thinnest, MeasureWidth(Shape, Direction));
	}
	return Thinnest;
}

std::vector<FShapeMaker> MakeEveryShapeKind()
{
	const auto Place = [](const std::vector<glm::vec3>& Local, const glm::vec3& Stretch, float Scale,
	                      const glm::mat3& Rotation, std::vector<glm::vec3>& Points)
	{
		Points.clear();
		for (const glm::vec3& Point : Local)
		{
			// The stretch works along the local axes, before the rotation, so the shape keeps its
			// proportions in every turn. The offset keeps the hulls away from the origin, where an
			// error in handling positions could stay hidden.
			Points.push_back(Rotation * (Point * Stretch * Scale) + glm::vec3(0.3f, -1.2f, 2.0f));
		}
		return MakeHullShape(Points.data(), Points.size());
	};
	const std::vector<glm::vec3> Wedge = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {4.2f, 8.0f, -0.2f}};
	std::mt19937 Random(38);
	const std::vector<glm::vec3> Ball = MakeSpherePoints(Random, 60, 1.0f);
	// The hull makers capture Place and the local point lists by value, because they are called
	// after this function has returned.
	return {
	    {"sphere",
	     [](float Scale, const glm::mat3&, std::vector<glm::vec3>&)
	     {
		     return MakeSphereShape({1, 2, 3}, 0.7f * Scale);
	     }},
	    {"capsule",
	     [](float Scale, const glm::mat3& Rotation, std::vector<glm::vec3>&)
	     {
		     // Column 1 of the rotation is the turned Y axis, so the capsule's direction follows
		     // the rotation like the boxes do.
		     return MakeCapsuleShape({1, 2, 3}, Rotation[1], Scale, 0.4f * Scale);
	     }},
	    {"cube",
	     [](float Scale, const glm::mat3& Rotation, std::vector<glm::vec3>&)
	     {
		     return MakeBoxShape({-2, 0, 1}, Rotation, glm::vec3(0.5f * Scale));
	     }},
	    {"long box",
	     [](float Scale, const glm::mat3& Rotation, std::vector<glm::vec3>&)
	     {
		     return MakeBoxShape({0, 0, 0}, Rotation, glm::vec3(5.5f, 0.5f, 0.5f) * Scale);
	     }},
	    {"flat box",
	     [](float Scale, const glm::mat3& Rotation, std::vector<glm::vec3>&)
	     {
		     return MakeBoxShape({4, 1, -3}, Rotation, glm::vec3(2.0f, 0.01f, 3.0f) * Scale);
	     }},
	    {"wedge hull",
	     [=](float Scale, const glm::mat3& Rotation, std::vector<glm::vec3>& Points)
	     {
		     return Place(Wedge, glm::vec3(1.0f), Scale, Rotation, Points);
	     }},
	    {"wedge hull stretched along Y",
	     [=](float Scale, const glm::mat3& Rotation, std::vector<glm::vec3>& Points)
	     {
		     return Place(Wedge, glm::vec3(1.0f, 2.0f, 1.0f), Scale, Rotation, Points);
	     }},
	    {"cube hull stretched along X",
	     [=](float Scale, const glm::mat3& Rotation, std::vector<glm::vec3>& Points)
	     {
		     return Place(MakeCubeCorners(), glm::vec3(11.0f, 1.0f, 1.0f), Scale, Rotation, Points);
	     }},
	    {"round hull",
	     [=](float Scale, const glm::mat3& Rotation, std::vector<glm::vec3>& Points)
	     {
		     return Place(Ball, glm::vec3(1.0f, 0.3f, 2.0f), Scale, Rotation, Points);
	     }},
	};
}
} // namespace

TEST(EpaTests, IdenticalCopiesSeparateAcrossTheirThinnestWidth)
{
	const float Scales[] = {0.01f, 1.0f, 3.7f, 250.0f};
	const glm::mat3 Rotations[] = {
	    glm::mat3(1.0f),
	    glm::mat3(glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(1, 0, 0))),
	    glm::mat3(glm::rotate(glm::mat4(1.0f), glm::radians(45.0f), glm::vec3(0, 1, 0))),
	    glm::mat3(glm::rotate(glm::mat4(1.0f), glm::radians(33.0f), glm::normalize(glm::vec3(1, 2, 3)))),
	    glm::mat3(glm::rotate(glm::mat4(1.0f), glm::radians(-71.0f), glm::normalize(glm::vec3(-0.4f, 1, 0.2f)))),
	};
	// Nine shapes at four scales and five rotations make 180 pairs, each named by the trace below
	// when it fails.
	for (const FShapeMaker& Maker : MakeEveryShapeKind())
	{
		for (const float Scale : Scales)
		{
			for (std::size_t Turn = 0; Turn < std::size(Rotations); ++Turn)
			{
				SCOPED_TRACE(testing::Message() << Maker.Name << " at scale " << Scale << ", rotation " << Turn);
				std::vector<glm::vec3> Points;
				const FConvexShape Shape = Maker.Make(Scale, Rotations[Turn], Points);
				FContact Contact;
				ASSERT_TRUE(CollideConvex(Shape, Shape, Contact)) << "a copy in the same place overlaps";
				ASSERT_TRUE(std::isfinite(Contact.Depth));
				ASSERT_TRUE(std::isfinite(Contact.Normal.x) && std::isfinite(Contact.Normal.y) &&
				            std::isfinite(Contact.Normal.z));
				EXPECT_NEAR(glm::length(Contact.Normal), 1.0f, 1e-4f);
				// Grows with the shape, because float rounding does too: 1e-5 at scale 0.01 and
				// 0.25 at scale 250.
				const float Tolerance = 1e-3f * Scale;
				// The difference of a shape and its copy reaches exactly as far along a direction
				// as the shape is wide there. This ties the depth to the returned normal, but does
				// not yet show that the normal is the best one.
				EXPECT_NEAR(Contact.Depth, MeasureWidth(Shape, Contact.Normal), Tolerance)
				    << "moving the copy by the depth along the normal just separates it";
				// Only an upper limit, since the candidates leave out a hull's edge pairs and a
				// smaller depth may be right. For the flat box at scale 1 the limit is 0.02, twice
				// its smallest half extent.
				EXPECT_LE(Contact.Depth, MeasureThinnestCandidate(Shape, Points) + Tolerance)
				    << "no thinner way out is missed";
			}
		}
	}
}

TEST(EpaTests, StartingFromAnyTetrahedronOfTheDifferenceGivesTheNearestFace)
{
	// Subtracting a box from itself doubles its half extents, so the nearest faces of the
	// difference are those at y = 0.5 and y = -0.5. Whatever the start, the depth must therefore
	// be 0.5.
	const FConvexShape Box = MakeBoxShape({0, 0, 0}, glm::mat3(1.0f), {2.0f, 0.25f, 1.0f});
	// Tetrahedra of the difference (a box of half extents 4, 0.5, 2) that hold the origin
	// in different ways: well inside, on a face, and on an edge.
	const FSimplex Starts[] = {
	    {{glm::vec3(4, 0.5f, 2), glm::vec3(-4, 0.5f, -2), glm::vec3(4, -0.5f, -2), glm::vec3(-4, -0.5f, 2)}, 4},
	    {{glm::vec3(4, 0.5f, 2), glm::vec3(-4, 0.5f, 2), glm::vec3(0, 0.5f, -2), glm::vec3(0, -0.5f, 0)}, 4},
	    {{glm::vec3(4, 0.5f, 2), glm::vec3(-4, 0.5f, 2), glm::vec3(0, -0.5f, 2), glm::vec3(0, 0, -2)}, 4},
	    {},
	};
	for (std::size_t Index = 0; Index < std::size(Starts); ++Index)
	{
		SCOPED_TRACE(testing::Message() << "start " << Index);
		glm::vec3 Normal(0.0f);
		// An impossible depth, so that a run which returns true without writing its results still
		// fails.
		float Depth = -1.0f;
		ASSERT_TRUE(RunEpa(Box, Box, Starts[Index], Normal, Depth));
		EXPECT_NEAR(Depth, 0.5f, 1e-5f);
		// Both Y faces are equally near to the origin, so either sign of the normal is right.
		EXPECT_NEAR(std::abs(Normal.y), 1.0f, 1e-5f);
	}
}

TEST(EpaTests, StackedCopiesOfTroublesomeSetsCollideThroughThePlacedCollision)
{
	struct FCase
	{
		std::string Name;
		std::string File;
		glm::vec3 Scale;
		glm::quat Rotation;
	};
	const FCase Cases[] = {
	    {"wedge at a stretched scale",
	     R"({"Version": 1, "Convexes": [{"Vertices": [[0,0,0],[1,0,0],[0,1,0],[0,0,1],[4.2,8.0,-0.2]]}]})",
	     {1, 2, 1},
	     glm::quat(1, 0, 0, 0)},
	    {"long turned box",
	     R"({"Version": 1, "Boxes": [{"Center": [0, 0, 0], "HalfExtents": [5.5, 0.5, 0.5],
	         "Rotation": [0.1, 0.38268343, 0.2, 0.89]}]})",
	     {1, 1, 1},
	     glm::angleAxis(0.7f, glm::normalize(glm::vec3(1, 1, 0)))},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		const TResult<FCollisionSet> Set = ParseCollisionSet(Case.File);
		ASSERT_TRUE(Set) << Set.Error;
		FTransformComponent Transform;
		Transform.Position = glm::vec3(3, 1, -2);
		Transform.Rotation = Case.Rotation;
		Transform.Scale = Case.Scale;
		// The scale, rotation and position are applied only here, to the compiled set, so the
		// shapes that collide are the placed ones and not those written in the text.
		const FWorldCollision World = BuildWorldCollision(*CompileCollisionSet(Set.Value), Transform);
		FContact Contact;
		ASSERT_TRUE(CollideWorldCollisions(World, World, Contact));
		// Asks only for a usable contact; the exact depth is left to the tests on single shapes.
		EXPECT_TRUE(std::isfinite(Contact.Depth) && Contact.Depth > 0.0f);
		EXPECT_NEAR(glm::length(Contact.Normal), 1.0f, 1e-4f);
	}
}
