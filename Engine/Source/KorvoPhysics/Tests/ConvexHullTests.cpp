/*
 * Checks BuildConvexHull and BuildLimitedConvexHull on small hand-written sets and on generated
 * clouds that are hard to wrap: repeats, points in one plane, sheets and needles. Cloud builders
 * feed the build, IsClosedHullAround judges the shape of the result, and FingerprintHull reduces
 * the exact output to one number. The clouds come from fixed seeds, because the fingerprints and
 * counts at the end hold only for exactly those points. The limited hull is judged by its vertex
 * limit and by taking its vertices from the full hull.
 */
#include "KorvoPhysics/ConvexHull.h"

#include "GeometryExpectations.h"
#include "MeshBuilders.h"
#include "KorvoTest/TestNumbers.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>

namespace
{
using FTriangle = std::array<std::uint32_t, 3>;

// The cross product of the edges from the first corner, left unnormalised, so its length is twice
// the triangle's area. Corners that run counter-clockwise seen from outside give an outward
// normal: (0,0,0), (1,0,0), (0,1,0) gives (0,0,1).
glm::vec3 TriangleNormal(const FConvexHullMesh& Hull, const FTriangle& Triangle)
{
	const glm::vec3& A = Hull.Vertices[Triangle[0]];
	return glm::cross(Hull.Vertices[Triangle[1]] - A, Hull.Vertices[Triangle[2]] - A);
}

// Closed (every directed edge has its reverse exactly once), triangles with distinct corners,
// and every input point on or inside every face plane.
testing::AssertionResult IsClosedHullAround(const FConvexHullMesh& Hull, const std::vector<glm::vec3>& Points,
                                            float Tolerance)
{
	// A tetrahedron is the smallest solid, so anything below four vertices or four triangles fails
	// here. This also stops the empty hull, which would pass the loops below without a single
	// check.
	if (Hull.Vertices.size() < 4 || Hull.Triangles.size() < 4)
	{
		return testing::AssertionFailure() << "the hull is not solid";
	}
	std::map<std::pair<std::uint32_t, std::uint32_t>, int> Edges;
	for (const FTriangle& Triangle : Hull.Triangles)
	{
		if (Triangle[0] == Triangle[1] || Triangle[1] == Triangle[2] || Triangle[0] == Triangle[2])
		{
			return testing::AssertionFailure() << "a triangle repeats a corner";
		}
		for (int Corner = 0; Corner < 3; ++Corner)
		{
			// The modulo wraps the last corner back to the first, so {0, 1, 2} counts the edges
			// 0-1, 1-2 and 2-0. Two neighbours wound the same way run along their shared edge in
			// opposite directions.
			++Edges[{Triangle[static_cast<std::size_t>(Corner)], Triangle[static_cast<std::size_t>((Corner + 1) % 3)]}];
		}
	}
	for (const auto& [Edge, Count] : Edges)
	{
		const auto Reverse = Edges.find({Edge.second, Edge.first});
		// A missing reverse means a hole beside this edge. A count of 2 means that two triangles
		// run along it in the same direction, so one is flipped or a third face hangs on the edge.
		if (Count != 1 || Reverse == Edges.end() || Reverse->second != 1)
		{
			return testing::AssertionFailure() << "edge " << Edge.first << "-" << Edge.second << " is not shared once";
		}
	}
	for (const FTriangle& Triangle : Hull.Triangles)
	{
		// Normalised so that the dot product below is a distance in the units of the points;
		// Tolerance is then a length, whatever the size of the triangle.
		const glm::vec3 Normal = glm::normalize(TriangleNormal(Hull, Triangle));
		const glm::vec3& A = Hull.Vertices[Triangle[0]];
		// Every point is held against every face, so the cost is their product: 10,000 points and
		// 19,996 triangles make about 200 million dot products.
		for (const glm::vec3& Point : Points)
		{
			if (glm::dot(Normal, Point - A) > Tolerance)
			{
				return testing::AssertionFailure()
				       << "point (" << Point.x << ", " << Point.y << ", " << Point.z << ") lies outside a face";
			}
		}
	}
	return testing::AssertionSuccess();
}

// Compares floats exactly, without a tolerance. That works because a hull is expected to carry
// input points over unchanged instead of computing new ones.
bool HasVertex(const FConvexHullMesh& Hull, const glm::vec3& Point)
{
	return std::find(Hull.Vertices.begin(), Hull.Vertices.end(), Point) != Hull.Vertices.end();
}

// The exact output: vertex order, float bits, triangle order and winding.
std::uint64_t FingerprintHull(const FConvexHullMesh& Hull)
{
	// 64-bit FNV-1a. Each byte is xored in before the multiplication, so the same words in another
	// order give another hash.
	std::uint64_t Hash = 14695981039346656037ull;
	const auto Mix = [&Hash](std::uint32_t Word)
	{
		for (int Byte = 0; Byte < 4; ++Byte)
		{
			// Shifts take the lowest byte first, whatever the byte order of the machine:
			// 0x01020304 is mixed as 04, 03, 02, 01.
			Hash = (Hash ^ ((Word >> (8 * Byte)) & 0xFFu)) * 1099511628211ull;
		}
	};
	Mix(static_cast<std::uint32_t>(Hull.Vertices.size()));
	Mix(static_cast<std::uint32_t>(Hull.Triangles.size()));
	for (const glm::vec3& Vertex : Hull.Vertices)
	{
		for (int Axis = 0; Axis < 3; ++Axis)
		{
			// The raw bits tell apart what a float comparison would not, such as 0.0 and -0.0, and
			// a change in the last bit of one coordinate changes the fingerprint.
			Mix(std::bit_cast<std::uint32_t>(Vertex[Axis]));
		}
	}
	for (const FTriangle& Triangle : Hull.Triangles)
	{
		for (const std::uint32_t Corner : Triangle)
		{
			Mix(Corner);
		}
	}
	return Hash;
}

// Three independent normal draws have no preferred direction, so scaling them to length one
// spreads the points evenly over the sphere. The generator is local and seeded here, so the cloud
// depends on Count alone and not on what ran before.
std::vector<glm::vec3> MakeUnitSphereCloud(std::size_t Count)
{
	std::mt19937 Random(42);
	std::normal_distribution<float> Normal(0.0f, 1.0f);
	std::vector<glm::vec3> Points;
	while (Points.size() < Count)
	{
		const glm::vec3 Direction(Normal(Random), Normal(Random), Normal(Random));
		const float Length = glm::length(Direction);
		// Dividing by a length near zero would magnify rounding or give no direction at all. A
		// rejected draw is replaced by the next one, so the cloud still ends with exactly Count
		// points.
		if (Length > 1e-3f)
		{
			Points.push_back(Direction / Length);
		}
	}
	return Points;
}

std::vector<glm::vec3> MakeRepeatedCornersWithInterior()
{
	std::vector<glm::vec3> Points;
	for (int Copy = 0; Copy < 3; ++Copy)
	{
		for (int Corner = 0; Corner < 8; ++Corner)
		{
			// Bits 0, 1 and 2 of the index pick the signs of x, y and z: corner 5 is (1, -1, 1).
			// Each corner is followed by a point inside the cube, so the 48 points mix three
			// copies of the corners with 24 interior ones.
			Points.emplace_back((Corner & 1) ? 1.0f : -1.0f, (Corner & 2) ? 1.0f : -1.0f, (Corner & 4) ? 1.0f : -1.0f);
			Points.emplace_back(0.1f * static_cast<float>(Corner), -0.05f * static_cast<float>(Copy), 0.2f);
		}
	}
	return Points;
}

// Both ends are included, so there are (Steps + 1) cubed points: 125 for Steps = 4. Only the eight
// outermost corners belong in the hull; the rest lie inside it, on its faces or along its edges.
std::vector<glm::vec3> MakeLattice(int Steps)
{
	std::vector<glm::vec3> Points;
	for (int X = 0; X <= Steps; ++X)
	{
		for (int Y = 0; Y <= Steps; ++Y)
		{
			for (int Z = 0; Z <= Steps; ++Z)
			{
				Points.emplace_back(static_cast<float>(X), static_cast<float>(Y), static_cast<float>(Z));
			}
		}
	}
	return Points;
}

std::vector<glm::vec3> MakeCylinderRings(int Rings, int PerRing)
{
	std::vector<glm::vec3> Points;
	for (int Ring = 0; Ring < Rings; ++Ring)
	{
		for (int Index = 0; Index < PerRing; ++Index)
		{
			// The angle does not depend on the ring, so points of different rings stand exactly
			// above each other. Only the bottom and top rings can give corners; those between lie
			// along the upright edges.
			const float Angle = 6.2831853f * static_cast<float>(Index) / static_cast<float>(PerRing);
			Points.emplace_back(std::cos(Angle), static_cast<float>(Ring) * 0.25f, std::sin(Angle));
		}
	}
	return Points;
}

// Random points snapped to a coarse grid: many repeats and many points in each face plane.
std::vector<glm::vec3> MakeSnappedCloud(std::size_t Count)
{
	std::mt19937 Random(99);
	// Seven values per axis leave 343 possible places, so a cloud of 2000 points must hold many
	// repeats.
	std::uniform_int_distribution<int> Coordinate(-3, 3);
	std::vector<glm::vec3> Points(Count);
	for (glm::vec3& Point : Points)
	{
		Point = glm::vec3(static_cast<float>(Coordinate(Random)), static_cast<float>(Coordinate(Random)),
		                  static_cast<float>(Coordinate(Random)));
	}
	return Points;
}

// A square sheet only a rounding error thick.
std::vector<glm::vec3> MakeThinSlab(std::size_t Count)
{
	std::mt19937 Random(5);
	std::uniform_real_distribution<float> Coordinate(-1.0f, 1.0f);
	std::vector<glm::vec3> Points(Count);
	for (glm::vec3& Point : Points)
	{
		// The factor leaves z within 1e-7 of zero while x and y reach out to 1, so the volume is
		// tiny but not zero.
		Point = glm::vec3(Coordinate(Random), Coordinate(Random), Coordinate(Random) * 1e-7f);
	}
	return Points;
}
} // namespace

TEST(ConvexHullTests, TetrahedronKeepsTheSeedOrderAndWinding)
{
	const FConvexHullMesh Hull = BuildConvexHull(std::vector<glm::vec3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
	// The matchers compare in order, so this pins the sequence as well as the set: the second and
	// third input points come out swapped. With that order triangle {0, 1, 2} has the normal (0,
	// 0, -1), away from the fourth vertex.
	EXPECT_THAT(Hull.Vertices,
	            testing::ElementsAre(glm::vec3(0, 0, 0), glm::vec3(0, 1, 0), glm::vec3(1, 0, 0), glm::vec3(0, 0, 1)));
	EXPECT_THAT(Hull.Triangles,
	            testing::ElementsAre(FTriangle{0, 1, 2}, FTriangle{0, 2, 3}, FTriangle{0, 3, 1}, FTriangle{2, 1, 3}));
}

TEST(ConvexHullTests, CubeCornersGiveTwelveOutwardTrianglesAndUnitVolume)
{
	const FConvexHullMesh Hull = BuildConvexHull(MakeCubeCorners());
	EXPECT_EQ(Hull.Vertices.size(), 8u);
	// Six square faces of two triangles each. A closed triangle surface without holes through it
	// has 2 * V - 4 triangles, which is 12 for 8 vertices.
	EXPECT_EQ(Hull.Triangles.size(), 12u);
	for (const FTriangle& Triangle : Hull.Triangles)
	{
		const glm::vec3 Centroid =
		    (Hull.Vertices[Triangle[0]] + Hull.Vertices[Triangle[1]] + Hull.Vertices[Triangle[2]]) / 3.0f;
		// The cube is centred on the origin, so a face's centroid also serves as the direction
		// from the centre to that face. For a cloud placed elsewhere the centre would have to be
		// subtracted first.
		EXPECT_GT(glm::dot(TriangleNormal(Hull, Triangle), Centroid), 0.0f) << "normals point away from the centre";
	}
	EXPECT_FLOAT_EQ(Hull.GetVolume(), 1.0f);
	EXPECT_TRUE(IsClosedHullAround(Hull, MakeCubeCorners(), 1e-6f));
}

TEST(ConvexHullTests, InteriorRepeatedAndNonFinitePointsChangeNothing)
{
	const FConvexHullMesh Plain = BuildConvexHull(MakeCubeCorners());
	std::vector<glm::vec3> Noisy = MakeCubeCorners();
	const float Inf = std::numeric_limits<float>::infinity();
	// Put among the corners and not at the end, so that an interior point turns up early in the
	// input.
	Noisy.insert(Noisy.begin() + 3, glm::vec3(0.0f));
	// This point and the next are the corners (0.5, 0.5, 0.5) and (-0.5, -0.5, -0.5) once more, so
	// they are repeats and not new extremes.
	Noisy.push_back(glm::vec3(0.5f));
	Noisy.push_back(glm::vec3(-0.5f));
	// The very first input point is NaN, so a build that took its starting extremes from it
	// unchecked would compare everything with NaN.
	Noisy.insert(Noisy.begin(), glm::vec3(NaN, 0, 0));
	Noisy.push_back(glm::vec3(0, Inf, 0));
	Noisy.push_back(glm::vec3(0, 0, -Inf));
	Noisy.push_back(glm::vec3(0.1f, -0.2f, 0.3f));
	const FConvexHullMesh Hull = BuildConvexHull(Noisy);
	// An equal count together with all eight corners found means the same set of vertices. Their
	// order is left open here.
	EXPECT_EQ(Hull.Vertices.size(), Plain.Vertices.size());
	for (const glm::vec3& Corner : MakeCubeCorners())
	{
		EXPECT_TRUE(HasVertex(Hull, Corner));
	}
	EXPECT_FLOAT_EQ(Hull.GetVolume(), 1.0f);
}

TEST(ConvexHullTests, PointsWithoutVolumeGiveTheEmptyHull)
{
	const std::pair<std::string, std::vector<glm::vec3>> Cases[] = {
	    {"no points", {}},
	    {"three points", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
	    {"points on the X axis", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {5, 0, 0}, {-3, 0, 0}}},
	    {"points in the plane z = 0", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0.5f, 0.2f, 0}}},
	    {"copies of one point", {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}}},
	    {"four points of which one is NaN", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {NaN, 0, 1}}},
	};
	for (const auto& [Name, Points] : Cases)
	{
		SCOPED_TRACE(Name);
		const FConvexHullMesh Hull = BuildConvexHull(Points);
		EXPECT_TRUE(Hull.Vertices.empty());
		EXPECT_TRUE(Hull.Triangles.empty());
		EXPECT_EQ(Hull.GetVolume(), 0.0f);
	}
}

TEST(ConvexHullTests, RandomCloudsGiveClosedHullsAroundEveryPoint)
{
	std::mt19937 Random(1234);
	for (int Round = 0; Round < 40; ++Round)
	{
		SCOPED_TRACE(Round);
		// Counts run from 5 in the first round to 473 in the last, before the repeat is added.
		// Even rounds fill a cube, where most points of a large cloud are interior, and odd rounds
		// lie on a sphere, where nearly all are extreme.
		const std::size_t Count = 5 + static_cast<std::size_t>(Round) * 12;
		std::vector<glm::vec3> Points =
		    Round % 2 == 0 ? MakeRandomPoints(Random, Count, 3.0f) : MakeSpherePoints(Random, Count, 2.0f);
		// Repeats of hull points must not disturb the build.
		Points.push_back(Points.front());
		const FConvexHullMesh Hull = BuildConvexHull(Points);
		EXPECT_TRUE(IsClosedHullAround(Hull, Points, 1e-4f));
		for (const glm::vec3& Vertex : Hull.Vertices)
		{
			EXPECT_NE(std::find(Points.begin(), Points.end(), Vertex), Points.end()) << "vertices are input points";
		}
	}
}

TEST(ConvexHullTests, GridOfCoplanarPointsOnCubeFacesStaysClosed)
{
	// Many points lie exactly in the hull's face planes: the tolerance must keep them out.
	std::vector<glm::vec3> Points;
	for (int X = 0; X <= 4; ++X)
	{
		for (int Y = 0; Y <= 4; ++Y)
		{
			for (int Z = 0; Z <= 4; ++Z)
			{
				// Multiples of 0.25 are exact in binary, so the points lie in the face planes
				// without any rounding error.
				Points.emplace_back(static_cast<float>(X) * 0.25f, static_cast<float>(Y) * 0.25f,
				                    static_cast<float>(Z) * 0.25f);
			}
		}
	}
	const FConvexHullMesh Hull = BuildConvexHull(Points);
	EXPECT_TRUE(IsClosedHullAround(Hull, Points, 1e-5f));
	EXPECT_NEAR(Hull.GetVolume(), 1.0f, 1e-5f);
}

TEST(ConvexHullTests, LimitedHullKeepsSmallHullsAndCutsLargeOnes)
{
	const std::vector<glm::vec3> Cube = MakeCubeCorners();
	EXPECT_EQ(BuildLimitedConvexHull(Cube, 100).Vertices.size(), 8u);

	// Four vertices can only form a tetrahedron, hence exactly four triangles as well.
	const FConvexHullMesh Four = BuildLimitedConvexHull(Cube, 4);
	EXPECT_EQ(Four.Vertices.size(), 4u);
	EXPECT_EQ(Four.Triangles.size(), 4u);
	for (const glm::vec3& Vertex : Four.Vertices)
	{
		EXPECT_NE(std::find(Cube.begin(), Cube.end(), Vertex), Cube.end());
	}
	const FConvexHullMesh Two = BuildLimitedConvexHull(Cube, 2);
	EXPECT_EQ(Two.Vertices, Four.Vertices) << "a limit under 4 works as 4";
	EXPECT_EQ(Two.Triangles, Four.Triangles);
}

TEST(ConvexHullTests, LimitedHullNeverExceedsItsLimitOrTwoHundredFiftySix)
{
	std::mt19937 Random(99);
	const std::vector<glm::vec3> Sphere = MakeSpherePoints(Random, 1000, 1.0f);
	const FConvexHullMesh Full = BuildConvexHull(Sphere);
	for (const std::size_t Limit : {std::size_t{4}, std::size_t{5}, std::size_t{7}, std::size_t{32}, std::size_t{100},
	                                std::size_t{256}, std::size_t{1000}})
	{
		SCOPED_TRACE(Limit);
		const FConvexHullMesh Limited = BuildLimitedConvexHull(Sphere, Limit);
		// An empty hull would meet every limit and skip the loop below, so the test stops here if
		// one comes back.
		ASSERT_FALSE(Limited.Triangles.empty());
		// The limit of 1000 is in the list to reach the cap: at most 256 vertices may come back
		// for it.
		EXPECT_LE(Limited.Vertices.size(), std::min<std::size_t>(Limit, 256));
		for (const glm::vec3& Vertex : Limited.Vertices)
		{
			EXPECT_TRUE(HasVertex(Full, Vertex)) << "vertices of the limited hull are vertices of the full hull";
		}
		// Checked against its own vertices and not the whole sphere, because a hull cut down to
		// fewer vertices leaves input points outside.
		EXPECT_TRUE(IsClosedHullAround(Limited, Limited.Vertices, 1e-5f));
	}
}

TEST(ConvexHullTests, LimitedHullOfThinSlivers)
{
	// Long thin needles and flat plates, where few spread directions may pick a solid set.
	std::mt19937 Random(7);
	for (int Round = 0; Round < 20; ++Round)
	{
		SCOPED_TRACE(Round);
		std::vector<glm::vec3> Points = MakeRandomPoints(Random, 300, 1.0f);
		// Even rounds give needles about 200 long and 0.002 thick, odd rounds plates about 2 wide
		// and 0.0002 thick.
		const glm::vec3 Squash = Round % 2 == 0 ? glm::vec3(100.0f, 0.001f, 0.001f) : glm::vec3(1.0f, 1e-4f, 1.0f);
		for (glm::vec3& Point : Points)
		{
			Point *= Squash;
		}
		const FConvexHullMesh Full = BuildConvexHull(Points);
		const FConvexHullMesh Limited = BuildLimitedConvexHull(Points, 4);
		// The limited build may give up only where the full one does: if the cloud has a solid
		// hull, four vertices that span a volume must be found too.
		EXPECT_EQ(Limited.Triangles.empty(), Full.Triangles.empty());
		EXPECT_LE(Limited.Vertices.size(), 4u);
	}
}

TEST(ConvexHullTests, HalvesOfATorusWithFlatRingsStayConvex)
{
	// The corners of half a torus: exactly flat rings of points a hair above or below each
	// other once rounded to floats. Such clouds folded the surface at the finest tolerance.
	const FTestMesh Torus = MakeTorusMesh(50, 50, 1.0f, 0.35f);
	glm::vec3 Mean(0.0f);
	for (std::size_t Start = 0; Start < Torus.Indices.size(); Start += 3)
	{
		for (std::size_t Corner = 0; Corner < 3; ++Corner)
		{
			// Averages the triangle centroids, not the vertices, because the split below also
			// sorts whole triangles by their centroids.
			Mean += Torus.Vertices[Torus.Indices[Start + Corner]] / 3.0f;
		}
	}
	Mean /= static_cast<float>(Torus.Indices.size() / 3);
	for (int Axis = 0; Axis < 3; ++Axis)
	{
		for (const bool bUpper : {false, true})
		{
			SCOPED_TRACE(testing::Message() << "axis " << Axis << (bUpper ? " upper" : " lower"));
			std::vector<glm::vec3> Points;
			for (std::size_t Start = 0; Start < Torus.Indices.size(); Start += 3)
			{
				const glm::vec3 A = Torus.Vertices[Torus.Indices[Start]];
				const glm::vec3 B = Torus.Vertices[Torus.Indices[Start + 1]];
				const glm::vec3 C = Torus.Vertices[Torus.Indices[Start + 2]];
				// The comparison with bUpper puts each triangle into exactly one half. All three
				// of its corners go along, so points shared by neighbouring triangles appear
				// several times in the cloud.
				if ((((A + B + C) / 3.0f)[Axis] >= Mean[Axis]) == bUpper)
				{
					Points.insert(Points.end(), {A, B, C});
				}
			}
			const FConvexHullMesh Hull = BuildConvexHull(Points);
			EXPECT_TRUE(IsClosedHullAround(Hull, Points, 1e-5f));
			EXPECT_LT(Hull.GetVolume(), 2.0f) << "half of the torus hull's volume, about 1.8 or 1.9";
		}
	}
}

// Which triangulation a flat face gets, and the order of everything, follows from the order
// in which the build visits faces, hands points to faces and makes new faces from the
// horizon. These fingerprints pin that order on the clouds where it is easiest to disturb:
// repeats, many points in one plane, a sheet barely thick enough, and the sphere whose every
// point is a vertex.
TEST(ConvexHullTests, BuildOrderGivesTheSameHullOnHardClouds)
{
	struct FCase
	{
		const char* Name;
		std::vector<glm::vec3> Points;
		std::size_t Vertices;
		std::size_t Triangles;
		std::uint64_t Fingerprint;
	};
	// Each row meets Triangles = 2 * Vertices - 4, as 48 and 92 do for the rings. The snapped
	// cloud has 12 vertices and not 8, so not all corners of its grid were drawn. Any change to a
	// cloud builder, its seed or its order of draws needs new fingerprints.
	const FCase Cases[] = {
	    {"10,000 points on a sphere", MakeUnitSphereCloud(10000), 10000, 19996, 0xdd8df55d651a5455ull},
	    {"cube corners three times over with interior points", MakeRepeatedCornersWithInterior(), 8, 12,
	     0x3a1acb9c3c55b727ull},
	    {"5 x 5 x 5 lattice", MakeLattice(4), 8, 12, 0x161d6887aa335834ull},
	    {"six flat rings of 24 points", MakeCylinderRings(6, 24), 48, 92, 0x98151b1c70f1ffe3ull},
	    {"random points snapped to a 7 x 7 x 7 grid", MakeSnappedCloud(2000), 12, 20, 0x4a0300b93e43d32dull},
	    {"sheet 1e-7 thick", MakeThinSlab(500), 53, 102, 0x2bf53490086cdc95ull},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		const FConvexHullMesh Hull = BuildConvexHull(Case.Points);
		EXPECT_EQ(Hull.Vertices.size(), Case.Vertices);
		EXPECT_EQ(Hull.Triangles.size(), Case.Triangles);
		// Fails on any change of order or rounding, even if the hull is still valid. The check
		// after it tells the two cases apart: it looks only at the shape.
		EXPECT_EQ(FingerprintHull(Hull), Case.Fingerprint) << "same vertices and triangles in the same order";
		EXPECT_TRUE(IsClosedHullAround(Hull, Case.Points, 1e-4f));
	}
}
