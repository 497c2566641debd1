/*
 * Checks how collision shapes become line segments and how the mouse picks them in a projected
 * view. FCollisionWireframe caches the segments of a FCollisionSet with one range per shape, and
 * PickCollisionShape reads that cache, so Update has to run before a pick. Convex picking works on
 * bare corners and the index pairs from GetConvexEdges instead. The picking tests share the view
 * of MakeFrontView, in which a world point is projected first and the mouse is then placed a known
 * number of pixels away from it.
 */
#include "KorvoEditorUi/Viewport/CollisionWireframe.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
const glm::mat4 Identity(1.0f);

// The eye is 10 units in front of the origin with a square 400 x 400 image, so the origin projects
// to its centre (200, 200) and a line parallel to y stays vertical on screen.
FViewBasis MakeFrontView()
{
	return MakeViewBasis(glm::vec3(0, 0, 10), glm::vec3(0), glm::vec3(0, 1, 0), 0.8f, {400, 400});
}

glm::vec2 ProjectPoint(const FViewBasis& Basis, const glm::vec3& P)
{
	glm::vec2 Out(0.0f);
	// A point that can't be projected is reported here, but the test runs on with whatever Out
	// holds.
	EXPECT_TRUE(ProjectToViewport(Basis, P, Out));
	return Out;
}

std::vector<glm::vec3> MakeCubeCorners()
{
	std::vector<glm::vec3> Corners;
	for (int I = 0; I < 8; ++I)
	{
		Corners.emplace_back((I & 1) ? 1.0f : -1.0f, (I & 2) ? 1.0f : -1.0f, (I & 4) ? 1.0f : -1.0f);
	}
	return Corners;
}
} // namespace

TEST(CollisionWireframe, BuildsPerShapeRangesAndRebuildsOnlyOnChange)
{
	FCollisionWireframe Wireframe;
	// The first Update counts as a change even for an empty set, since nothing was built before;
	// the second, with an equal set, doesn't.
	EXPECT_TRUE(Wireframe.Update(FCollisionSet()));
	EXPECT_TRUE(Wireframe.Segments.empty());
	EXPECT_FALSE(Wireframe.Update(FCollisionSet()));

	FCollisionSet Set;
	Set.Boxes.resize(1);
	Set.Spheres.resize(1);
	Set.Capsules.resize(1);
	FCollisionConvex Flat;
	// Four points in one plane enclose no volume, so this convex gets no segments but still keeps
	// a range, the empty {240, 240}.
	Flat.Vertices = {glm::vec3(0), glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(1, 1, 0)};
	Set.Convexes = {Flat};
	ASSERT_TRUE(Wireframe.Update(Set));
	ASSERT_EQ(Wireframe.Segments.size(), 240u);
	ASSERT_EQ(Wireframe.ShapeRanges.size(), 4u);
	// A box has 12 edges, the sphere takes 96 segments (three circles of 32) and the capsule 132,
	// so the ends are 12, 12 + 96 = 108 and 108 + 132 = 240.
	const std::uint64_t Ends[][2] = {{0, 12}, {12, 108}, {108, 240}, {240, 240}};
	for (std::size_t I = 0; I < 4; ++I)
	{
		EXPECT_EQ(Wireframe.ShapeRanges[I].FirstSegment, Ends[I][0]);
		EXPECT_EQ(Wireframe.ShapeRanges[I].EndSegment, Ends[I][1]);
	}
	EXPECT_EQ(Wireframe.ShapeRanges[3].Shape, (FCollisionShapeRef{ECollisionShapeKind::Convex, 0}));
	// The sphere's first circle starts and ends at Center + (Radius, 0, 0).
	EXPECT_EQ(Wireframe.Segments[12].Start, glm::vec3(0.5f, 0.0f, 0.0f));
	// Segment 43 is the last of the first circle, 12 + 32 - 1. Its end is compared with a
	// tolerance because a full turn in floats needn't land exactly on the start.
	EXPECT_NEAR(glm::length(Wireframe.Segments[43].End - glm::vec3(0.5f, 0.0f, 0.0f)), 0.0f, 1e-5f);

	EXPECT_FALSE(Wireframe.Update(Set));
	Set.Spheres[0].Radius = 0.75f;
	EXPECT_TRUE(Wireframe.Update(Set));
	// Clear also forgets the set that was built, so the same set builds again.
	Wireframe.Clear();
	EXPECT_TRUE(Wireframe.Update(Set));

	EXPECT_TRUE(BuildShapeWireframe(Set, {ECollisionShapeKind::Box, 1}).empty());
	EXPECT_TRUE(BuildShapeWireframe(Set, {static_cast<ECollisionShapeKind>(9), 0}).empty());
}

TEST(CollisionWireframe, HullOutlineSkipsFaceDiagonals)
{
	// Cut into triangles, a cube has 18 edges; the six face diagonals are left out, leaving 12.
	EXPECT_EQ(BuildHullEdges(MakeCubeCorners()).size(), 12u);
	EXPECT_TRUE(BuildHullEdges({glm::vec3(0), glm::vec3(1, 0, 0), glm::vec3(0, 1, 0)}).empty());

	// A repeated corner maps to its first copy, so edges name indices 0..7 only.
	std::vector<glm::vec3> Corners = MakeCubeCorners();
	Corners.push_back(Corners[7]);
	const std::vector<std::pair<int, int>> Edges = GetConvexEdges(Corners);
	EXPECT_EQ(Edges.size(), 12u);
	for (const auto& [A, B] : Edges)
	{
		EXPECT_LT(A, 8);
		EXPECT_LT(B, 8);
		EXPECT_NE(A, B);
		// With coordinates of 1 and -1 an outline edge is exactly 2 long, while a face diagonal
		// would be about 2.83.
		EXPECT_EQ(glm::length(Corners[A] - Corners[B]), 2.0f) << "an outline edge of the cube";
	}
}

TEST(CollisionWireframe, ShapePickingUsesAnInclusiveRadiusAndTheLaterShape)
{
	const FViewBasis Basis = MakeFrontView();
	FCollisionSet Set;
	Set.Boxes.resize(1);
	// The second box is an exact copy, so both are equally far from any mouse position and just
	// the tie rule decides.
	Set.Boxes.push_back(Set.Boxes[0]);
	FCollisionWireframe Wireframe;
	Wireframe.Update(Set);
	// The front right edge x = 0.5, z = 0.5 of both boxes projects to one vertical line.
	const glm::vec2 Edge = ProjectPoint(Basis, glm::vec3(0.5f, 0.0f, 0.5f));
	EXPECT_EQ(PickCollisionShape(Wireframe, Identity, Basis, Edge + glm::vec2(9.0f, 0.0f), 9.0f),
	          (FCollisionShapeRef{ECollisionShapeKind::Box, 1}));
	EXPECT_EQ(PickCollisionShape(Wireframe, Identity, Basis, Edge + glm::vec2(9.5f, 0.0f), 9.0f).Index, -1);
	EXPECT_EQ(PickCollisionShape(Wireframe, Identity, FViewBasis(), Edge, 9.0f).Index, -1);
	// Moved behind the eye, nothing is picked.
	const glm::mat4 Behind = glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 20));
	// The radius of 1000 pixels covers the whole image, so distance can't be why the pick fails.
	EXPECT_EQ(PickCollisionShape(Wireframe, Behind, Basis, Edge, 1000.0f).Index, -1);
}

TEST(CollisionWireframe, ConvexPickingPrefersCornersThenEdges)
{
	const FViewBasis Basis = MakeFrontView();
	const std::vector<glm::vec3> Corners = MakeCubeCorners();
	const std::vector<std::pair<int, int>> Edges = GetConvexEdges(Corners);
	const glm::vec2 Corner7 = ProjectPoint(Basis, Corners[7]);
	const glm::vec2 Corner5 = ProjectPoint(Basis, Corners[5]);

	// 8 pixels below corner 7 is 0 pixels from the edge but within the corner radius of 10.
	FConvexPick Pick = PickConvexElement(Corners, Edges, Identity, Basis, Corner7 + glm::vec2(0, 8), 10.0f, 7.0f);
	EXPECT_EQ(Pick.Vertex, 7) << "on the edge 5-7, yet a corner within reach wins";
	EXPECT_EQ(Pick.EdgeA, -1);
	const glm::vec2 Middle = (Corner7 + Corner5) * 0.5f;
	// The middle of the edge is about 53 pixels from both corners, out of their reach, and 7
	// pixels aside is exactly the edge radius, which still counts.
	Pick = PickConvexElement(Corners, Edges, Identity, Basis, Middle + glm::vec2(7, 0), 10.0f, 7.0f);
	EXPECT_EQ(Pick.Vertex, -1);
	// The pair may come in either order, so both sides are sorted first.
	EXPECT_EQ(std::minmax(Pick.EdgeA, Pick.EdgeB), std::minmax(5, 7));
	Pick = PickConvexElement(Corners, Edges, Identity, Basis, Middle + glm::vec2(7.5f, 0), 10.0f, 7.0f);
	EXPECT_EQ(Pick.EdgeA, -1);
	Pick = PickConvexElement(Corners, {{0, 99}}, Identity, FViewBasis(), Corner7, 10.0f, 7.0f);
	EXPECT_EQ(Pick.Vertex, -1);
}

TEST(CollisionWireframe, NearestPointStridesLargeModels)
{
	const FViewBasis Basis = MakeFrontView();
	// The other points lie about 142 pixels right of and above the mouse, far beyond the radius of
	// 14.
	std::vector<glm::vec3> Points(500000, glm::vec3(3.0f, 3.0f, 0.0f));
	// Index 1 lies under the mouse but is skipped by the stride of 3; index 3 is tested.
	Points[1] = glm::vec3(0.0f);
	Points[3] = glm::vec3(0.01f, 0.0f, 0.0f);
	glm::vec3 Found(-1.0f);
	ASSERT_TRUE(FindNearestPoint(Points, Identity, Basis, ProjectPoint(Basis, glm::vec3(0.0f)), 14.0f, Found));
	EXPECT_EQ(Found, Points[3]);
	glm::vec3 Untouched(-1.0f);
	EXPECT_FALSE(FindNearestPoint(Points, Identity, Basis, glm::vec2(-500.0f), 14.0f, Untouched));
	EXPECT_EQ(Untouched, glm::vec3(-1.0f));
}

TEST(CollisionWireframe, RayPlaneIntersection)
{
	struct FCase
	{
		glm::vec3 PlanePoint;
		glm::vec3 Normal;
		bool bHit;
		glm::vec3 Expected;
	};
	const FRay Ray{glm::vec3(0, 0, 5), glm::vec3(0, 0, -1)};
	// In order: a normal of length 2 needs no normalising, a plane through the ray's start counts
	// as a hit at distance 0, a plane behind the start is missed, and so is one parallel to the
	// ray.
	const FCase Cases[] = {
	    {glm::vec3(0), glm::vec3(0, 0, 2), true, glm::vec3(0)},
	    {glm::vec3(0, 0, 5), glm::vec3(0, 0, 1), true, glm::vec3(0, 0, 5)},
	    {glm::vec3(0, 0, 6), glm::vec3(0, 0, 1), false, glm::vec3(0)},
	    {glm::vec3(0), glm::vec3(1, 0, 0), false, glm::vec3(0)},
	};
	for (const FCase& Case : Cases)
	{
		glm::vec3 Out(9.0f);
		EXPECT_EQ(IntersectRayPlane(Ray, Case.PlanePoint, Case.Normal, Out), Case.bHit);
		if (Case.bHit)
		{
			EXPECT_EQ(Out, Case.Expected);
		}
	}
}
