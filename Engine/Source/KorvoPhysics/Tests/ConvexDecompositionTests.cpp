/*
 * Tests how DecomposeConvex turns a triangle mesh into convex pieces within the limits of
 * FDecomposeSettings, given as hull count, vertices per hull and accuracy. Small meshes are built,
 * decomposed under different settings, and judged by the number of pieces, their corners and
 * volumes, and by comparison with other results. Bad settings and bad triangles are expected to be
 * tolerated and not to change or stop the work.
 */
#include "KorvoPhysics/ConvexDecomposition.h"

#include "GeometryExpectations.h"
#include "MeshBuilders.h"

#include "KorvoPhysics/ConvexHull.h"

#include <algorithm>
#include <limits>

namespace
{
FTestMesh MakeBox()
{
	FTestMesh Mesh;
	AppendBoxMesh(Mesh, glm::vec3(0.0f), glm::vec3(0.5f));
	return Mesh;
}

// Compares exactly, so a corner counts as kept only if its coordinates come back unchanged.
bool HasPoint(const std::vector<glm::vec3>& Points, const glm::vec3& Wanted)
{
	return std::find(Points.begin(), Points.end(), Wanted) != Points.end();
}
} // namespace

TEST(ConvexDecompositionTests, ClosedBoxIsOneConvexOfItsCorners)
{
	const FTestMesh Box = MakeBox();
	// 8 is the smallest budget that still holds every corner of the box.
	for (const std::int32_t MaxVertices : {8, 32, 256})
	{
		const std::vector<FCollisionConvex> Convexes =
		    DecomposeConvex(Box.Vertices, Box.Indices, FDecomposeSettings{64, MaxVertices, 1.0f});
		ASSERT_EQ(Convexes.size(), 1u);
		EXPECT_EQ(Convexes[0].Vertices.size(), 8u);
		for (const glm::vec3& Corner : Box.Vertices)
		{
			EXPECT_TRUE(HasPoint(Convexes[0].Vertices, Corner));
		}
	}
}

TEST(ConvexDecompositionTests, SettingsOutsideTheirRangesAreClamped)
{
	const FTestMesh Mesh = MakeSphereMesh(12, 16, 1.0f);
	const std::vector<FCollisionConvex> NoHulls =
	    DecomposeConvex(Mesh.Vertices, Mesh.Indices, FDecomposeSettings{0, 256, 1.0f});
	ASSERT_EQ(NoHulls.size(), 1u) << "MaxHulls 0 works as 1";
	// With a single hull there is nothing to split, so the piece must equal the limited hull of
	// the whole mesh.
	EXPECT_EQ(NoHulls[0].Vertices, BuildLimitedConvexHull(Mesh.Vertices, 256).Vertices);

	// NaN fails every ordered comparison, so an ordinary range clamp may let it through; it needs
	// a fallback value of its own.
	const std::vector<FCollisionConvex> NaNAccuracy = DecomposeConvex(
	    Mesh.Vertices, Mesh.Indices, FDecomposeSettings{8, 16, std::numeric_limits<float>::quiet_NaN()});
	const std::vector<FCollisionConvex> HalfAccuracy =
	    DecomposeConvex(Mesh.Vertices, Mesh.Indices, FDecomposeSettings{8, 16, 0.5f});
	EXPECT_EQ(NaNAccuracy, HalfAccuracy) << "a NaN accuracy works as 0.5";

	const std::vector<FCollisionConvex> TinyBudget =
	    DecomposeConvex(Mesh.Vertices, Mesh.Indices, FDecomposeSettings{1, 1, 0.5f});
	ASSERT_EQ(TinyBudget.size(), 1u);
	// Four points are the fewest that can enclose a volume.
	EXPECT_EQ(TinyBudget[0].Vertices.size(), 4u) << "MaxVerticesPerHull 1 works as 4";
}

TEST(ConvexDecompositionTests, UnusableTrianglesAreIgnored)
{
	FTestMesh Box = MakeBox();
	// Taken before the bad triangles are added, as the result to match.
	const std::vector<FCollisionConvex> Plain = DecomposeConvex(Box.Vertices, Box.Indices, FDecomposeSettings());
	Box.Vertices.push_back(glm::vec3(std::numeric_limits<float>::infinity(), 0, 0));
	// With the box's corners at 0 to 7, index 8 names the infinite point just added. The next
	// triangle points past the end of the vertices.
	Box.Indices.insert(Box.Indices.end(), {0, 1, 8});
	Box.Indices.insert(Box.Indices.end(), {0, 1, 99});
	// Two leftover indices make no triangle. They have to come last, or they would shift the
	// grouping of the indices after them.
	Box.Indices.insert(Box.Indices.end(), {2, 3});
	EXPECT_EQ(DecomposeConvex(Box.Vertices, Box.Indices, FDecomposeSettings()), Plain);

	const std::vector<std::uint32_t> OnlyBad = {0, 1, 8, 5, 6};
	EXPECT_TRUE(DecomposeConvex(Box.Vertices, OnlyBad, FDecomposeSettings()).empty());
	EXPECT_TRUE(DecomposeConvex({}, {}, FDecomposeSettings()).empty());
}

TEST(ConvexDecompositionTests, SeparateBoxesSplitIntoTheirOwnHulls)
{
	FTestMesh Mesh;
	AppendBoxMesh(Mesh, glm::vec3(-2, 0, 0), glm::vec3(0.5f));
	AppendBoxMesh(Mesh, glm::vec3(2, 0, 0), glm::vec3(0.5f));
	const std::vector<FCollisionConvex> Convexes = DecomposeConvex(Mesh.Vertices, Mesh.Indices, FDecomposeSettings());
	ASSERT_EQ(Convexes.size(), 2u);
	for (const FCollisionConvex& Convex : Convexes)
	{
		EXPECT_EQ(Convex.Vertices.size(), 8u);
		// A hull stretched over both boxes would run from x = -2.5 to 2.5 and have a volume of 5,
		// so 1 shows that the gap stays empty.
		EXPECT_NEAR(BuildConvexHull(Convex.Vertices).GetVolume(), 1.0f, 1e-5f);
	}
}

TEST(ConvexDecompositionTests, PiecesRespectTheHullAndVertexBudgets)
{
	// An L of three boxes and a sphere: not convex, so it splits.
	FTestMesh Mesh = MakeSphereMesh(10, 14, 0.8f, glm::vec3(0, 3, 0));
	// The boxes meet at x = 0.5 and form the L, while the sphere's lowest point at 3 - 0.8 = 2.2
	// stays clear of the top at 2. A budget of 2 therefore cannot give every part its own hull.
	AppendBoxMesh(Mesh, glm::vec3(0, 0, 0), glm::vec3(0.5f, 2, 0.5f));
	AppendBoxMesh(Mesh, glm::vec3(1.5f, -1.5f, 0), glm::vec3(1, 0.5f, 0.5f));
	for (const std::int32_t MaxHulls : {2, 5, 64})
	{
		for (const std::int32_t MaxVertices : {4, 12, 256})
		{
			SCOPED_TRACE(testing::Message() << MaxHulls << " hulls of " << MaxVertices << " vertices");
			const std::vector<FCollisionConvex> Convexes =
			    DecomposeConvex(Mesh.Vertices, Mesh.Indices, FDecomposeSettings{MaxHulls, MaxVertices, 1.0f});
			// An empty result would pass the limits below without having produced anything.
			ASSERT_FALSE(Convexes.empty());
			EXPECT_LE(Convexes.size(), static_cast<std::size_t>(MaxHulls));
			FCollisionSet Set;
			Set.Convexes = Convexes;
			EXPECT_TRUE(ValidateCollisionSet(Set).bOk) << ValidateCollisionSet(Set).Error;
			for (const FCollisionConvex& Convex : Convexes)
			{
				EXPECT_LE(Convex.Vertices.size(), static_cast<std::size_t>(MaxVertices));
			}
		}
	}
}
