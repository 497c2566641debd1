/*
 * Checks the convex that BuildKDop fits around a cloud with a fixed set of plane directions. A
 * cube shows that extra planes cut nothing they should not, a sphere that more planes fit closer,
 * and flat or unusable input that the result is empty. Volumes are measured by passing the
 * vertices on to BuildConvexHull.
 */
#include "KorvoPhysics/KDop.h"

#include "GeometryExpectations.h"

#include "KorvoPhysics/ConvexHull.h"
#include "KorvoTest/TestNumbers.h"

#include <limits>

namespace
{
const EKDop AllKinds[] = {EKDop::KDop10X, EKDop::KDop10Y, EKDop::KDop10Z, EKDop::KDop18, EKDop::KDop26};

bool HasNearPoint(const std::vector<glm::vec3>& Points, const glm::vec3& Wanted)
{
	for (const glm::vec3& Point : Points)
	{
		if (glm::length(Point - Wanted) < 1e-4f)
		{
			return true;
		}
	}
	return false;
}
} // namespace

TEST(KDopTests, CubeCornersGiveTheCubeForEveryKind)
{
	const std::vector<glm::vec3> Cube = MakeCubeCorners();
	for (const EKDop Kind : AllKinds)
	{
		SCOPED_TRACE(static_cast<int>(Kind));
		const FCollisionConvex Convex = BuildKDop(Cube, Kind);
		// Bevel planes pushed out to the farthest point only touch a cube at its edges or corners,
		// so the eight corners must remain for every kind.
		ASSERT_EQ(Convex.Vertices.size(), 8u);
		for (const glm::vec3& Corner : Cube)
		{
			EXPECT_TRUE(HasNearPoint(Convex.Vertices, Corner));
		}
	}
}

TEST(KDopTests, BevelsCutTheCornersOfASphereCloud)
{
	std::mt19937 Random(5);
	const std::vector<glm::vec3> Sphere = MakeSpherePoints(Random, 400, 1.0f);
	// 200 is no named kind. The box around a sphere of radius 1 has side 2, hence a volume near 8,
	// slightly less because 400 points rarely reach the very extremes.
	const float BoxVolume = BuildConvexHull(BuildKDop(Sphere, static_cast<EKDop>(200)).Vertices).GetVolume();
	EXPECT_NEAR(BoxVolume, 8.0f, 0.3f) << "an unknown kind gives the bounding box";
	float Previous = BoxVolume;
	// The order matters, because each volume must be smaller than the one before it, starting from
	// the box.
	for (const EKDop Kind : {EKDop::KDop10Y, EKDop::KDop18, EKDop::KDop26})
	{
		SCOPED_TRACE(static_cast<int>(Kind));
		const FCollisionConvex Convex = BuildKDop(Sphere, Kind);
		ASSERT_GE(Convex.Vertices.size(), 4u);
		EXPECT_LE(Convex.Vertices.size(), 256u);
		const FConvexHullMesh Hull = BuildConvexHull(Convex.Vertices);
		EXPECT_LT(Hull.GetVolume(), Previous) << "more planes enclose less";
		// 95 percent of the unit sphere's volume, about 3.98; the slack allows for a cloud that
		// does not fill the sphere.
		EXPECT_GT(Hull.GetVolume(), 4.0f / 3.0f * 3.14159f * 0.95f) << "and still enclose the points";
		Previous = Hull.GetVolume();
	}
}

TEST(KDopTests, NoVolumeGivesAnEmptyConvex)
{
	const float Inf = std::numeric_limits<float>::infinity();
	// In turn: no points, no finite points, four points in one plane, and three on one line.
	const std::vector<glm::vec3> Cases[] = {
	    {},
	    {{NaN, 0, 0}, {0, Inf, 0}, {0, 0, -Inf}},
	    {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}},
	    {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}},
	};
	for (const std::vector<glm::vec3>& Points : Cases)
	{
		for (const EKDop Kind : AllKinds)
		{
			EXPECT_TRUE(BuildKDop(Points, Kind).Vertices.empty());
		}
	}
}
