/*
 * Tests the general convex collision routine against contacts worked out by hand, against the
 * simpler primitive tests on random pairs, and on hulls that are flat or nearly so. Shapes come
 * from the Make...Shape helpers and go to CollideConvex, which returns whether they overlap and
 * fills an FContact whose normal points from the first shape to the second. The last tests cover
 * support points, bounds, and the face planes that BuildHullPlanes makes for RaycastHull. A record
 * keeps its old contents on a miss, which several tests check with a marker value.
 */
#include "KorvoPhysics/ConvexCollision.h"

#include "GeometryExpectations.h"

#include "KorvoPhysics/CollisionPrimitives.h"

#include <glm/gtc/matrix_transform.hpp>

#include <functional>
#include <limits>
#include <string>

namespace
{
const glm::mat3 Identity(1.0f);
const glm::vec3 Up(0.0f, 1.0f, 0.0f);

// Normal and Depth are read only when bContact is set, so the cases that miss leave them out.
struct FConvexCase
{
	std::string Name;
	FConvexShape A;
	FConvexShape B;
	bool bContact = false;
	glm::vec3 Normal = glm::vec3(0.0f);
	float Depth = 0.0f;
};
} // namespace

TEST(ConvexCollisionTests, CollideConvexMatchesKnownContacts)
{
	// Depth is the sum of both reaches minus the distance: the first case gives 1 + 1 - 1.5 = 0.5,
	// and the sphere on the box gives 0.5 + 0.5 - 0.9 = 0.1 with a downward normal, as the box is
	// B. Spheres at distance 2 have depth 0, which counts as a miss. Where centres or segments
	// meet, the shortest way out is sideways by both radii, such as 0.5 + 0.25 = 0.75 for the
	// capsules on one axis. Concentric spheres have no preferred direction, and +Y is the expected
	// choice.
	const FConvexCase Cases[] = {
	    {"unit spheres 1.5 apart",
	     MakeSphereShape({0, 0, 0}, 1),
	     MakeSphereShape({1.5f, 0, 0}, 1),
	     true,
	     {1, 0, 0},
	     0.5f},
	    {"unit spheres just touching", MakeSphereShape({0, 0, 0}, 1), MakeSphereShape({2, 0, 0}, 1), false},
	    {"cube B 0.9 above A",
	     MakeBoxShape({0, 0, 0}, Identity, glm::vec3(0.5f)),
	     MakeBoxShape({0, 0.9f, 0}, Identity, glm::vec3(0.5f)),
	     true,
	     {0, 1, 0},
	     0.1f},
	    {"cube B 0.9 below A",
	     MakeBoxShape({0, 0, 0}, Identity, glm::vec3(0.5f)),
	     MakeBoxShape({0, -0.9f, 0}, Identity, glm::vec3(0.5f)),
	     true,
	     {0, -1, 0},
	     0.1f},
	    {"cubes apart", MakeBoxShape({0, 0, 0}, Identity, glm::vec3(0.5f)),
	     MakeBoxShape({1.2f, 0, 0}, Identity, glm::vec3(0.5f)), false},
	    {"sphere on a box top",
	     MakeSphereShape({0.1f, 0.9f, 0}, 0.5f),
	     MakeBoxShape({0, 0, 0}, Identity, glm::vec3(0.5f)),
	     true,
	     {0, -1, 0},
	     0.1f},
	    {"capsule lying across a sphere",
	     MakeCapsuleShape({0, 0, 0}, {1, 0, 0}, 1, 0.5f),
	     MakeSphereShape({0.5f, 0.8f, 0}, 0.5f),
	     true,
	     {0, 1, 0},
	     0.2f},
	    // The cores of these have no volume: EPA alone reported nothing for such deep overlaps.
	    {"spheres with one centre",
	     MakeSphereShape({1, 2, 3}, 1),
	     MakeSphereShape({1, 2, 3}, 0.5f),
	     true,
	     {0, 1, 0},
	     1.5f},
	    {"sphere centred on a capsule's segment",
	     MakeCapsuleShape({0, 0, 0}, Up, 1, 0.5f),
	     MakeSphereShape({0, 0.3f, 0}, 0.5f),
	     true,
	     {1, 0, 0},
	     1.0f},
	    {"capsules on one axis",
	     MakeCapsuleShape({0, 0, 0}, Up, 1, 0.5f),
	     MakeCapsuleShape({0, 0.5f, 0}, Up, 1, 0.25f),
	     true,
	     {1, 0, 0},
	     0.75f},
	    {"crossing capsules",
	     MakeCapsuleShape({0, 0, 0}, {1, 0, 0}, 1, 0.5f),
	     MakeCapsuleShape({0, 0, 0}, {0, 0, 1}, 1, 0.5f),
	     true,
	     {0, 1, 0},
	     1.0f},
	};
	for (const FConvexCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		FContact Contact;
		// No case expects a negative depth, so any write to the record on a miss shows up.
		Contact.Depth = -7.0f;
		// Asserted, as the checks below make sense only when the hit or miss is right; a failure
		// here ends the whole test, not just this case.
		ASSERT_EQ(CollideConvex(Case.A, Case.B, Contact), Case.bContact);
		if (Case.bContact)
		{
			EXPECT_TRUE(IsNear(Contact.Normal, Case.Normal, 1e-4f));
			EXPECT_NEAR(Contact.Depth, Case.Depth, 1e-4f);
		}
		else
		{
			EXPECT_EQ(Contact.Depth, -7.0f) << "a miss leaves the record as it was";
		}
	}
}

TEST(ConvexCollisionTests, CubesWithOneCentreSeparateAlongAnAxisByOne)
{
	FContact Contact;
	ASSERT_TRUE(CollideConvex(MakeBoxShape({0, 0, 0}, Identity, glm::vec3(0.5f)),
	                          MakeBoxShape({0, 0, 0}, Identity, glm::vec3(0.5f)), Contact));
	EXPECT_NEAR(Contact.Depth, 1.0f, 1e-5f);
	// Six directions are equally short, so any is accepted. For a unit vector this sum is 1 only
	// along an axis; a slanted normal such as (0.6, 0.8, 0) would give 1.4.
	EXPECT_NEAR(std::abs(Contact.Normal.x) + std::abs(Contact.Normal.y) + std::abs(Contact.Normal.z), 1.0f, 1e-5f)
	    << "the normal is one of the axes";
}

TEST(ConvexCollisionTests, RotatedBoxAndHullShapesCollide)
{
	// A box turned 45 degrees about Y reaches sqrt(0.5) along X.
	const glm::mat3 Turned = glm::mat3(glm::rotate(glm::mat4(1.0f), glm::radians(45.0f), Up));
	const FConvexShape Diamond = MakeBoxShape({0, 0, 0}, Turned, glm::vec3(0.5f));
	FContact Contact;
	ASSERT_TRUE(CollideConvex(Diamond, MakeSphereShape({1.0f, 0, 0}, 0.5f), Contact));
	// The corner reaches 0.7071 and the sphere 0.5 back from x = 1, so they overlap by 0.2071. An
	// unturned cube would reach only 0.5 and just touch.
	EXPECT_NEAR(Contact.Depth, std::sqrt(0.5f) - 0.5f, 1e-4f);
	// At 1.3 the sphere starts at 0.8, beyond the corner at 0.7071.
	EXPECT_FALSE(CollideConvex(Diamond, MakeSphereShape({1.3f, 0, 0}, 0.5f), Contact));

	// A flat plate has no volume either; the sphere leaves it along the plate's normal.
	const std::vector<glm::vec3> Plate = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
	ASSERT_TRUE(
	    CollideConvex(MakeHullShape(Plate.data(), Plate.size()), MakeSphereShape({0.2f, 0, 0.1f}, 0.5f), Contact));
	// The sphere's centre lies in the plate's plane, so up and down are equally short; +Y is
	// expected, and the depth is the full radius.
	EXPECT_TRUE(IsNear(Contact.Normal, {0, 1, 0}, 1e-5f));
	EXPECT_NEAR(Contact.Depth, 0.5f, 1e-5f);

	const std::vector<glm::vec3> Cube = MakeCubeCorners();
	const FConvexShape Hull = MakeHullShape(Cube.data(), Cube.size());
	// The hull comes second this time and lies below the sphere, so the normal points down. The
	// overlap is 0.5 + 0.5 - 0.8 = 0.2.
	ASSERT_TRUE(CollideConvex(MakeSphereShape({0, 0.8f, 0}, 0.5f), Hull, Contact));
	EXPECT_TRUE(IsNear(Contact.Normal, {0, -1, 0}, 1e-4f));
	EXPECT_NEAR(Contact.Depth, 0.2f, 1e-4f);
}

TEST(ConvexCollisionTests, SeparatedThinHullsDoNotCollide)
{
	// A thin hull and its copy moved off its plane: GJK's last tetrahedron here is a sliver,
	// whose faces all seemed to hold the origin.
	const std::vector<glm::vec3> Thin = {
	    {0.412744284f, -0.760547876f, 2.20882201f},  {0.571444511f, -1.24913764f, 1.67075562f},
	    {0.173674464f, -0.66248858f, -2.18195033f},  {-1.04301727f, 1.82485306f, 0.753097057f},
	    {-0.165847063f, 0.827819169f, 2.92931724f},  {0.184109449f, -0.140896112f, 1.58674765f},
	    {-0.232160762f, 0.314386159f, 0.970706165f}, {0.264781296f, -1.11150169f, -1.58146131f},
	    {-1.18908989f, 2.14138532f, 0.937871218f},   {-0.94665277f, 2.15949321f, 1.95533109f}};
	std::vector<glm::vec3> Moved = Thin;
	for (glm::vec3& Point : Moved)
	{
		Point += glm::vec3(0.262941033f, 0.0936400443f, -0.103587665f);
	}
	const FConvexShape A = MakeHullShape(Thin.data(), Thin.size());
	const FConvexShape B = MakeHullShape(Moved.data(), Moved.size());
	FContact Contact;
	EXPECT_FALSE(CollideConvex(A, B, Contact));
	// Swapping the shapes mirrors the difference shape that GJK searches, so the second order is a
	// case of its own.
	EXPECT_FALSE(CollideConvex(B, A, Contact));
}

namespace
{
// The random test casts a number from 0 to 2 to this type, so the values must stay consecutive
// from 0, and a new kind needs a wider range there.
enum class EPrimitive
{
	Sphere,
	Box,
	Capsule
};

// One record for any kind, so the random test can fill every field and let the kind decide which
// are used: a sphere reads Radius, a box HalfExtents, and a capsule Radius and HalfHeight.
struct FPrimitive
{
	EPrimitive Kind = EPrimitive::Sphere;
	glm::vec3 Center = glm::vec3(0.0f);
	glm::vec3 HalfExtents = glm::vec3(0.5f);
	float Radius = 0.5f;
	// Half the length of the capsule's inner segment, without the round caps: the capsule reaches
	// HalfHeight + Radius up and down.
	float HalfHeight = 0.5f;

	// Boxes are left unturned and capsules stand along Y because the primitive tests take no
	// rotation; any other pose would compare two different scenes.
	FConvexShape MakeShape() const
	{
		switch (Kind)
		{
		case EPrimitive::Box:
			return MakeBoxShape(Center, glm::mat3(1.0f), HalfExtents);
		case EPrimitive::Capsule:
			return MakeCapsuleShape(Center, Up, HalfHeight, Radius);
		case EPrimitive::Sphere:
			break;
		}
		return MakeSphereShape(Center, Radius);
	}
};

// The exact test of the pair, or false when no primitive test is exact for it.
bool CollidePrimitives(const FPrimitive& A, const FPrimitive& B, FContact& Contact)
{
	// The mixed primitive tests take their shapes in one fixed order, so for the opposite order
	// the normal must be turned to point from A to B again. Callers place this after &&, so a miss
	// leaves the record alone.
	const auto Swapped = [&Contact](bool bHit)
	{
		Contact.Normal = -Contact.Normal;
		return bHit;
	};
	using E = EPrimitive;
	if (A.Kind == E::Sphere && B.Kind == E::Sphere)
	{
		return CollideSphereSphere(A.Center, A.Radius, B.Center, B.Radius, Contact);
	}
	if (A.Kind == E::Sphere && B.Kind == E::Box)
	{
		return CollideSphereBox(A.Center, A.Radius, B.Center, B.HalfExtents, Contact);
	}
	if (A.Kind == E::Box && B.Kind == E::Sphere)
	{
		// With a box below a sphere, the sphere-first test gives a normal pointing down; turned
		// round, it points up from A, the box, to B.
		return CollideSphereBox(B.Center, B.Radius, A.Center, A.HalfExtents, Contact) && Swapped(true);
	}
	if (A.Kind == E::Box && B.Kind == E::Box)
	{
		return CollideBoxBox(A.Center, A.HalfExtents, B.Center, B.HalfExtents, Contact);
	}
	if (A.Kind == E::Capsule && B.Kind == E::Sphere)
	{
		return CollideCapsuleSphere(A.Center, A.HalfHeight, A.Radius, B.Center, B.Radius, Contact);
	}
	if (A.Kind == E::Sphere && B.Kind == E::Capsule)
	{
		return CollideCapsuleSphere(B.Center, B.HalfHeight, B.Radius, A.Center, A.Radius, Contact) && Swapped(true);
	}
	if (A.Kind == E::Capsule && B.Kind == E::Capsule)
	{
		return CollideCapsuleCapsule(A.Center, A.HalfHeight, A.Radius, B.Center, B.HalfHeight, B.Radius, Contact);
	}
	if (A.Kind == E::Capsule && B.Kind == E::Box)
	{
		return CollideCapsuleBox(A.Center, A.HalfHeight, A.Radius, B.Center, B.HalfExtents, Contact);
	}
	// The eight other combinations have returned by now, which leaves A as the box and B as the
	// capsule.
	return CollideCapsuleBox(B.Center, B.HalfHeight, B.Radius, A.Center, A.HalfExtents, Contact) && Swapped(true);
}

// The capsule-box test takes one sample height, which is only the least penetration while
// the capsule's segment stays out of the box.
bool IsExactPair(const FPrimitive& A, const FPrimitive& B)
{
	// Finds the capsule and the box in either position; a pointer stays null when the pair has no
	// such shape.
	const FPrimitive* Capsule = A.Kind == EPrimitive::Capsule ? &A : (B.Kind == EPrimitive::Capsule ? &B : nullptr);
	const FPrimitive* Box = A.Kind == EPrimitive::Box ? &A : (B.Kind == EPrimitive::Box ? &B : nullptr);
	if (Capsule == nullptr || Box == nullptr)
	{
		return true;
	}
	const glm::vec3 Offset = glm::abs(Capsule->Center - Box->Center);
	const bool bAxisOverBox = Offset.x < Box->HalfExtents.x && Offset.z < Box->HalfExtents.z;
	// For half extents and a half height of 0.5, a centre 0.8 above the box's gives 0.8 < 1.0, so
	// the segment enters the box. At 1.2 its lower end stays 0.2 above the top and the pair can be
	// compared.
	const bool bSegmentThroughBox = Offset.y < Box->HalfExtents.y + Capsule->HalfHeight;
	return !(bAxisOverBox && bSegmentThroughBox);
}
} // namespace

TEST(ConvexCollisionTests, ConvexContactsAgreeWithThePrimitiveTests)
{
	// The fixed seed repeats the same shapes on every run of one build, so the round number in a
	// failure leads back to its pair. Another standard library or compiler may draw different
	// ones.
	std::mt19937 Random(2024);
	std::uniform_real_distribution<float> Position(-1.5f, 1.5f);
	// Sizes start at 0.1, which keeps flat and point-like shapes out of the comparison.
	std::uniform_real_distribution<float> Size(0.1f, 1.0f);
	std::uniform_int_distribution<int> Kind(0, 2);
	int Compared = 0;
	int Contacts = 0;
	for (int Round = 0; Round < 3000; ++Round)
	{
		FPrimitive Shapes[2];
		for (FPrimitive& Shape : Shapes)
		{
			Shape.Kind = static_cast<EPrimitive>(Kind(Random));
			Shape.Center = glm::vec3(Position(Random), Position(Random), Position(Random));
			Shape.HalfExtents = glm::vec3(Size(Random), Size(Random), Size(Random));
			Shape.Radius = Size(Random);
			Shape.HalfHeight = Size(Random);
		}
		if (!IsExactPair(Shapes[0], Shapes[1]))
		{
			continue;
		}
		FContact Expected;
		FContact Actual;
		const bool bExpected = CollidePrimitives(Shapes[0], Shapes[1], Expected);
		const bool bActual = CollideConvex(Shapes[0].MakeShape(), Shapes[1].MakeShape(), Actual);
		SCOPED_TRACE(testing::Message() << "round " << Round << ", kinds " << static_cast<int>(Shapes[0].Kind) << " "
		                                << static_cast<int>(Shapes[1].Kind));
		// Near-touching pairs may fall either way within the tolerances of the two methods.
		if (bExpected != bActual && std::abs(bExpected ? Expected.Depth : Actual.Depth) < 1e-3f)
		{
			// The depth is taken from whichever test reported a hit, as the other record was not
			// filled. A disagreement of 1e-3 or more is not skipped and fails the assertion below.
			continue;
		}
		++Compared;
		ASSERT_EQ(bActual, bExpected);
		if (bExpected)
		{
			++Contacts;
			EXPECT_NEAR(Actual.Depth, Expected.Depth, 1e-3f);
			// Ties between axes of equal depth may pick either axis.
			if (std::abs(Actual.Depth - Expected.Depth) < 1e-3f && glm::length(Actual.Normal - Expected.Normal) > 1e-2f)
			{
				FContact Shifted;
				FPrimitive Moved = Shapes[0];
				// The normal points from A to B, so A is moved against it, a little further than
				// the depth. If X and Y both overlap by 0.2, moving 0.201 along either one must
				// end the contact.
				Moved.Center -= Actual.Normal * (Actual.Depth + 1e-3f);
				EXPECT_FALSE(CollidePrimitives(Moved, Shapes[1], Shifted)) << "the convex normal also separates";
			}
		}
	}
	// These floors keep the test from passing on almost nothing, for instance if the filters above
	// began to skip most of the 3000 rounds.
	EXPECT_GT(Compared, 2000);
	EXPECT_GT(Contacts, 500);
}

TEST(ConvexCollisionTests, ShapeSupportAndBoundsIncludeTheRadius)
{
	const FConvexShape Capsule = MakeCapsuleShape({1, 2, 3}, Up, 1, 0.5f);
	// The direction has length 3 on purpose: its length must not change the result. The top is 2 +
	// 1 + 0.5 = 3.5, from centre, half segment and radius.
	EXPECT_TRUE(IsNear(GetShapeSupport(Capsule, {0, 3, 0}), {1, 3.5f, 3}, 1e-6f));
	EXPECT_TRUE(IsNear(GetShapeSupport(Capsule, {0, 0, 0}), {1, 3.5f, 3}, 1e-6f)) << "a zero direction means +Y";
	glm::vec3 Min;
	glm::vec3 Max;
	GetShapeBounds(Capsule, Min, Max);
	// Across the axis only the radius counts, so X starts at 1 - 0.5 = 0.5; along it the half
	// segment is added, so Y starts at 2 - 1 - 0.5 = 0.5.
	EXPECT_TRUE(IsNear(Min, {0.5f, 0.5f, 2.5f}, 1e-6f));
	EXPECT_TRUE(IsNear(Max, {1.5f, 3.5f, 3.5f}, 1e-6f));

	const FConvexShape Empty = MakeHullShape(nullptr, 0);
	GetShapeBounds(Empty, Min, Max);
	EXPECT_EQ(Min, glm::vec3(0.0f)) << "a hull without points is a point at the origin";
	EXPECT_EQ(Max, glm::vec3(0.0f));
}

TEST(ConvexCollisionTests, HullPlanesPointOutOfTheHull)
{
	const std::vector<FHullPlane> Planes = BuildHullPlanes(MakeCubeCorners());
	// Two triangles for each of six faces: planes that coincide are not merged.
	ASSERT_EQ(Planes.size(), 12u);
	for (const FHullPlane& Plane : Planes)
	{
		EXPECT_NEAR(glm::length(Plane.Normal), 1.0f, 1e-6f);
		// The offset is the face's distance from the origin along its normal, so a normal pointing
		// into the cube would give -0.5.
		EXPECT_NEAR(Plane.Offset, 0.5f, 1e-6f);
	}
	// One triangle, and then four points in one plane, enclose no volume and so give no planes.
	EXPECT_TRUE(BuildHullPlanes(std::vector<glm::vec3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}).empty());
	EXPECT_TRUE(BuildHullPlanes(std::vector<glm::vec3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}).empty());
}

TEST(ConvexCollisionTests, RaycastHullEntersThroughTheNearestFace)
{
	const std::vector<FHullPlane> Cube = BuildHullPlanes(MakeCubeCorners());
	struct FCase
	{
		std::string Name;
		glm::vec3 Origin;
		glm::vec3 Direction;
		float MaxDistance;
		bool bHit;
		float Distance = 0.0f;
		glm::vec3 Normal = glm::vec3(0.0f);
	};
	// From x = -3 to the face at -0.5 is 2.5, and from y = 4 to 0.5 is 3.5. The limit itself still
	// counts as a hit. A ray must enter from outside, so starting inside or on a face is a miss.
	const FCase Cases[] = {
	    {"from the left", {-3, 0.1f, 0.2f}, {1, 0, 0}, 10, true, 2.5f, {-1, 0, 0}},
	    {"from above", {0.2f, 4, -0.1f}, {0, -1, 0}, 10, true, 3.5f, {0, 1, 0}},
	    {"hit exactly at the limit", {-3, 0, 0}, {1, 0, 0}, 2.5f, true, 2.5f, {-1, 0, 0}},
	    {"beyond the limit", {-3, 0, 0}, {1, 0, 0}, 2.4f, false},
	    {"from inside", {0, 0, 0}, {1, 0, 0}, 10, false},
	    {"from a face into the hull", {-0.5f, 0, 0}, {1, 0, 0}, 10, false},
	    {"parallel to a face and outside it", {-3, 0.7f, 0}, {1, 0, 0}, 10, false},
	    {"pointing away", {-3, 0, 0}, {-1, 0, 0}, 10, false},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		FRayShapeHit Hit;
		Hit.Distance = -7.0f;
		ASSERT_EQ(RaycastHull(Case.Origin, Case.Direction, Case.MaxDistance, Cube, Hit), Case.bHit);
		if (Case.bHit)
		{
			EXPECT_NEAR(Hit.Distance, Case.Distance, 1e-5f);
			EXPECT_TRUE(IsNear(Hit.Normal, Case.Normal, 1e-5f));
		}
		else
		{
			EXPECT_EQ(Hit.Distance, -7.0f);
		}
	}
	FRayShapeHit Hit;
	// With no planes nothing would cut the ray short, so the empty list needs to be a miss by
	// rule.
	EXPECT_FALSE(RaycastHull({-3, 0, 0}, {1, 0, 0}, 10, std::vector<FHullPlane>(), Hit)) << "no planes never hit";
}
