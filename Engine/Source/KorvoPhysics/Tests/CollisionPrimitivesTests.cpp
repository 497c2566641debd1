/*
 * Tables of small worked cases check the shape against shape functions and the ray against shape
 * functions. Each row wraps one call in a lambda, and a loop runs it on a record filled with
 * marker values, then compares the result, normal and depth or distance. Contact normals point
 * from the first shape to the second, and touching without overlap is no contact. Rays report only
 * surfaces they enter from outside, and a miss must leave the record untouched.
 */
#include "KorvoPhysics/CollisionPrimitives.h"

#include "GeometryExpectations.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace
{
using FCollide = std::function<bool(FContact&)>;

// Normal and Depth are compared only when bContact is true, so rows for a miss leave them out.
struct FCollideCase
{
	std::string Name;
	FCollide Collide;
	bool bContact = false;
	glm::vec3 Normal = glm::vec3(0.0f);
	float Depth = 0.0f;
};

// At file scope, so lambdas without a capture can use them. As half extents, Half gives a cube of
// side 1 and One a cube of side 2.
const glm::vec3 Zero(0.0f);
const glm::vec3 Half(0.5f);
const glm::vec3 One(1.0f);
} // namespace

// Rows with no natural direction pin down the fallback: shapes sharing a centre or axis report +Y
// between round shapes, while a sphere at a cube's centre picks the X axis. The depth is then the
// full way out, such as 1 + 2 = 3 for the two spheres.
TEST(CollisionPrimitivesTests, CollideFunctionsGiveExactNormalsAndDepths)
{
	// The largest float below 2, so the unit spheres overlap by the smallest step possible at that
	// distance.
	const float JustInside = std::nextafter(2.0f, 0.0f);
	const FCollideCase Cases[] = {
	    {"spheres exactly touching",
	     [](FContact& C) {
		     // The distance 2 equals the sum of the radii, which does not count as contact.
		     return CollideSphereSphere(Zero, 1, {2, 0, 0}, 1, C);
	     },
	     false},
	    {"spheres a hair closer",
	     [&](FContact& C) {
		     return CollideSphereSphere(Zero, 1, {JustInside, 0, 0}, 1, C);
	     },
	     true,
	     {1, 0, 0},
	     2.0f - JustInside},
	    {"spheres with one centre",
	     [](FContact& C) { return CollideSphereSphere(One, 1, One, 2, C); },
	     true,
	     {0, 1, 0},
	     3},
	    {"spheres apart along -z",
	     [](FContact& C) {
		     return CollideSphereSphere(Zero, 1, {0, 0, -1.5f}, 1, C);
	     },
	     true,
	     {0, 0, -1},
	     0.5f},
	    {"sphere beside a box",
	     [](FContact& C) {
		     // The sphere reaches down to x 0.3 and the box face is at 0.5, so they overlap by
		     // 0.2.
		     return CollideSphereBox({0.8f, 0, 0}, 0.5f, Zero, Half, C);
	     },
	     true,
	     {-1, 0, 0},
	     0.2f},
	    {"sphere clear of a box corner",
	     [](FContact& C) {
		     // Each axis has a gap of only 0.5, but the corner is sqrt(0.75), about 0.87, away and
		     // the radius is 0.8. Testing the axes one by one would report a false contact.
		     return CollideSphereBox({1, 1, 1}, 0.8f, Zero, Half, C);
	     },
	     false},
	    {"sphere centre inside near +X face",
	     [](FContact& C) {
		     // With the centre inside, the depth is the way to the nearest face plus the radius:
		     // 0.1 + 0.25 = 0.35.
		     return CollideSphereBox({0.9f, 0, 0}, 0.25f, Zero, One, C);
	     },
	     true,
	     {-1, 0, 0},
	     0.35f},
	    {"sphere centre inside near -Y face",
	     [](FContact& C) {
		     // Here the -Y face is nearest, 0.2 away, giving 0.2 + 0.25 = 0.45. The normal still
		     // points from the sphere into the box.
		     return CollideSphereBox({0, -0.8f, 0.1f}, 0.25f, Zero, One, C);
	     },
	     true,
	     {0, 1, 0},
	     0.45f},
	    {"sphere at a cube's centre picks X",
	     [](FContact& C) { return CollideSphereBox(Zero, 0.5f, Zero, One, C); },
	     true,
	     {-1, 0, 0},
	     1.5f},
	    {"boxes face to face",
	     [](FContact& C) {
		     return CollideBoxBox(Zero, Half, {1, 0, 0}, Half, C);
	     },
	     false},
	    {"boxes overlapping on y",
	     [](FContact& C) {
		     // The overlaps are 0.8 on x, 0.1 on y and 0.9 on z; the smallest one decides both
		     // axis and depth.
		     return CollideBoxBox(Zero, Half, {0.2f, -0.9f, 0.1f}, Half, C);
	     },
	     true,
	     {0, -1, 0},
	     0.1f},
	    {"boxes tied on X and Z choose X",
	     [](FContact& C) {
		     // X and Z both overlap by 0.2, so the result depends on the tie rule alone.
		     return CollideBoxBox(Zero, Half, {0.8f, 0, 0.8f}, Half, C);
	     },
	     true,
	     {1, 0, 0},
	     0.2f},
	    {"box with NaN centre",
	     [](FContact& C)
	     { return CollideBoxBox(Zero, Half, glm::vec3(std::numeric_limits<float>::quiet_NaN()), Half, C); },
	     false},
	    {"capsule beside a sphere at cap height",
	     [](FContact& C) {
		     // A capsule is given as centre, half segment and radius. The nearest point of its
		     // segment is (0, 0.5, 0), so the depth is 0.5 + 0.5 - 0.8 = 0.2.
		     return CollideCapsuleSphere(Zero, 1, 0.5f, {0.8f, 0.5f, 0}, 0.5f, C);
	     },
	     true,
	     {1, 0, 0},
	     0.2f},
	    {"sphere above a capsule's top cap",
	     [](FContact& C) {
		     // The segment ends at y 1, so the distance is measured from there: 1 - 0.8 = 0.2.
		     return CollideCapsuleSphere(Zero, 1, 0.5f, {0, 1.8f, 0}, 0.5f, C);
	     },
	     true,
	     {0, 1, 0},
	     0.2f},
	    {"capsule standing on a box",
	     [](FContact& C) {
		     // The capsule's lowest point is 1.9 - 1 - 0.5 = 0.4, just under the box top at 0.5.
		     return CollideCapsuleBox({0, 1.9f, 0}, 1, 0.5f, Zero, Half, C);
	     },
	     true,
	     {0, -1, 0},
	     0.1f},
	    {"capsule beside a box",
	     [](FContact& C) {
		     return CollideCapsuleBox({0.8f, 0, 0}, 1, 0.5f, Zero, Half, C);
	     },
	     true,
	     {-1, 0, 0},
	     0.2f},
	    {"capsule under a box",
	     [](FContact& C) {
		     return CollideCapsuleBox({0, -1.9f, 0}, 1, 0.5f, Zero, Half, C);
	     },
	     true,
	     {0, 1, 0},
	     0.1f},
	    {"capsules side by side",
	     [](FContact& C) {
		     return CollideCapsuleCapsule(Zero, 1, 0.5f, {0.8f, 0.5f, 0}, 1, 0.5f, C);
	     },
	     true,
	     {1, 0, 0},
	     0.2f},
	    {"capsules stacked",
	     [](FContact& C) {
		     // The segments end at 1 and start at 1.9, a gap of 0.9 against radii that sum to 1.
		     return CollideCapsuleCapsule(Zero, 1, 0.5f, {0, 2.9f, 0}, 1, 0.5f, C);
	     },
	     true,
	     {0, 1, 0},
	     0.1f},
	    {"capsules stacked B below",
	     [](FContact& C) {
		     return CollideCapsuleCapsule(Zero, 1, 0.5f, {0, -2.9f, 0}, 1, 0.5f, C);
	     },
	     true,
	     {0, -1, 0},
	     0.1f},
	    {"capsules on one axis",
	     [](FContact& C) { return CollideCapsuleCapsule(Zero, 1, 0.5f, Zero, 1, 0.5f, C); },
	     true,
	     {0, 1, 0},
	     1},
	    {"capsules apart",
	     [](FContact& C) {
		     return CollideCapsuleCapsule(Zero, 1, 0.5f, {1, 0, 0}, 1, 0.5f, C);
	     },
	     false},
	};
	for (const FCollideCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		FContact Contact;
		// Values no row expects, so a write on a miss, or a missing write on a contact, shows up.
		Contact.Normal = glm::vec3(7.0f);
		Contact.Depth = -7.0f;
		ASSERT_EQ(Case.Collide(Contact), Case.bContact);
		if (Case.bContact)
		{
			EXPECT_TRUE(IsNear(Contact.Normal, Case.Normal, 1e-6f));
			EXPECT_NEAR(Contact.Depth, Case.Depth, 1e-6f);
		}
		else
		{
			EXPECT_EQ(Contact.Normal, glm::vec3(7.0f)) << "a miss leaves the record as it was";
			EXPECT_EQ(Contact.Depth, -7.0f);
		}
	}
}

namespace
{
using FRaycast = std::function<bool(FRayShapeHit&)>;

// Distance and Normal matter only when bHit is true.
struct FRaycastCase
{
	std::string Name;
	FRaycast Raycast;
	bool bHit = false;
	float Distance = 0.0f;
	glm::vec3 Normal = glm::vec3(0.0f);
};

const glm::vec3 Down(0, -1, 0);
const glm::vec3 PlusX(1, 0, 0);
} // namespace

TEST(CollisionPrimitivesTests, RaycastFunctionsHitTheEnteredSurfaceOnly)
{
	const FRaycastCase Cases[] = {
	    {"ray onto a sphere",
	     [](FRayShapeHit& H) {
		     return RaycastSphere({-5, 0, 0}, PlusX, 10, Zero, 1, H);
	     },
	     true,
	     4,
	     {-1, 0, 0}},
	    {"sphere hit exactly at the limit",
	     [](FRayShapeHit& H) {
		     // The limit is inclusive: a surface at exactly 4 is still hit.
		     return RaycastSphere({-5, 0, 0}, PlusX, 4, Zero, 1, H);
	     },
	     true,
	     4,
	     {-1, 0, 0}},
	    {"sphere beyond the limit",
	     [](FRayShapeHit& H) {
		     return RaycastSphere({-5, 0, 0}, PlusX, 3.9f, Zero, 1, H);
	     },
	     false},
	    {"ray from inside a sphere", [](FRayShapeHit& H) { return RaycastSphere(Zero, PlusX, 10, Zero, 1, H); }, false},
	    {"ray pointing away from a sphere",
	     [](FRayShapeHit& H) {
		     return RaycastSphere({5, 0, 0}, PlusX, 10, Zero, 1, H);
	     },
	     false},
	    {"ray passing a sphere",
	     [](FRayShapeHit& H) {
		     return RaycastSphere({-5, 2, 0}, PlusX, 10, Zero, 1, H);
	     },
	     false},
	    {"ray onto a box top",
	     [](FRayShapeHit& H) {
		     return RaycastBox({0.2f, 5, 0}, Down, 10, Zero, One, H);
	     },
	     true,
	     4,
	     {0, 1, 0}},
	    {"ray onto a box's -X face",
	     [](FRayShapeHit& H) {
		     return RaycastBox({-3, 0, 0}, PlusX, 10, Zero, One, H);
	     },
	     true,
	     2,
	     {-1, 0, 0}},
	    {"ray from inside a box", [](FRayShapeHit& H) { return RaycastBox(Zero, PlusX, 10, Zero, One, H); }, false},
	    {"ray from a box face into it",
	     [](FRayShapeHit& H) {
		     // Starting on the face does not count as entering it, even though the ray goes
		     // inwards.
		     return RaycastBox({-1, 0, 0}, PlusX, 10, Zero, One, H);
	     },
	     false},
	    {"ray parallel outside a slab",
	     [](FRayShapeHit& H) {
		     // The ray runs parallel to the y slab from -1 to 1. At y 2 it can never enter, while
		     // the row below at 0.5 is within the slab for its whole length.
		     return RaycastBox({-3, 2, 0}, PlusX, 10, Zero, One, H);
	     },
	     false},
	    {"ray parallel inside a slab",
	     [](FRayShapeHit& H) {
		     return RaycastBox({-3, 0.5f, 0}, PlusX, 10, Zero, One, H);
	     },
	     true,
	     2,
	     {-1, 0, 0}},
	    {"box beyond the limit",
	     [](FRayShapeHit& H) {
		     return RaycastBox({-3, 0, 0}, PlusX, 1.5f, Zero, One, H);
	     },
	     false},
	    {"a box measured in multiples of a longer direction",
	     [](FRayShapeHit& H) {
		     // Distance counts lengths of the direction, not world units: the face is 2 away and
		     // the direction is 4 long, giving 0.5.
		     return RaycastBox({-3, 0, 0}, {4, 0, 0}, 10, Zero, One, H);
	     },
	     true,
	     0.5f,
	     {-1, 0, 0}},
	    {"ray onto a capsule side",
	     [](FRayShapeHit& H) {
		     return RaycastCapsule({-5, 0.5f, 0}, PlusX, 10, Zero, 1, 0.5f, H);
	     },
	     true,
	     4.5f,
	     {-1, 0, 0}},
	    {"vertical ray onto a capsule's top cap",
	     [](FRayShapeHit& H) {
		     // A vertical ray is parallel to the side, so only the cap can stop it. The top is at
		     // 1 + 0.5 = 1.5, and 5 - 1.5 = 3.5.
		     return RaycastCapsule({0, 5, 0}, Down, 10, Zero, 1, 0.5f, H);
	     },
	     true,
	     3.5f,
	     {0, 1, 0}},
	    {"vertical ray from below hits the bottom cap",
	     [](FRayShapeHit& H) {
		     return RaycastCapsule({0, -5, 0}, {0, 1, 0}, 10, Zero, 1, 0.5f, H);
	     },
	     true,
	     3.5f,
	     {0, -1, 0}},
	    {"ray from inside a capsule",
	     [](FRayShapeHit& H) {
		     // The origin is past the segment's end at y 1 but within the cap's radius, so it
		     // still counts as inside.
		     return RaycastCapsule({0, 1.2f, 0}, PlusX, 10, Zero, 1, 0.5f, H);
	     },
	     false},
	    {"ray above a capsule",
	     [](FRayShapeHit& H) {
		     return RaycastCapsule({-5, 2, 0}, PlusX, 10, Zero, 1, 0.5f, H);
	     },
	     false},
	};
	for (const FRaycastCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		FRayShapeHit Hit;
		Hit.Distance = -7.0f;
		ASSERT_EQ(Case.Raycast(Hit), Case.bHit);
		if (Case.bHit)
		{
			EXPECT_NEAR(Hit.Distance, Case.Distance, 1e-5f);
			EXPECT_TRUE(IsNear(Hit.Normal, Case.Normal, 1e-5f));
		}
		else
		{
			EXPECT_EQ(Hit.Distance, -7.0f) << "a miss leaves the record as it was";
		}
	}
}
