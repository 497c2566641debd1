/*
 * These tests follow a collision set through its whole use: it is compiled once into hull planes
 * and bounds, then either placed in the world by a transform and tested for contacts, or hit by
 * rays directly with the transform passed along. Most of them share one set with a shape of each
 * kind, placed far enough apart that a ray or bound can be traced to a single shape. The expected
 * numbers come from that layout, so moving a shape changes results in several tests.
 */
#include "KorvoPhysics/CompiledCollision.h"

#include "GeometryExpectations.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace
{
// The box is centred at x 1, the sphere at y 2, the capsule at z 3 and the cube hull at x -3. Only
// the box is turned, by 30 degrees about Y.
FCollisionSet MakeOneOfEach()
{
	FCollisionSet Set;
	Set.Boxes.push_back(
	    FCollisionBox{{1, 0, 0}, glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0)), {0.5f, 1, 2}});
	Set.Spheres.push_back(FCollisionSphere{{0, 2, 0}, 0.5f});
	Set.Capsules.push_back(FCollisionCapsule{{0, 0, 3}, glm::quat(1, 0, 0, 0), 0.25f, 1});
	Set.Convexes.push_back(FCollisionConvex{MakeCubeCorners(0.5f)});
	// Moves the cube's corners from around the origin, so the hull spans x from -3.5 to -2.5.
	for (glm::vec3& Vertex : Set.Convexes[0].Vertices)
	{
		Vertex += glm::vec3(-3, 0, 0);
	}
	return Set;
}

FTransformComponent MakeTransform(const glm::vec3& Position, const glm::quat& Rotation, const glm::vec3& Scale)
{
	FTransformComponent Transform;
	Transform.Position = Position;
	Transform.Rotation = Rotation;
	Transform.Scale = Scale;
	return Transform;
}

// Indexing a glm matrix gives a column, so the first column that differs is named in the failure.
testing::AssertionResult IsNearMatrix(const glm::mat3& Actual, const glm::mat3& Expected)
{
	for (int Column = 0; Column < 3; ++Column)
	{
		testing::AssertionResult Near = IsNear(Actual[Column], Expected[Column], 1e-5f);
		if (!Near)
		{
			return Near << " in column " << Column;
		}
	}
	return testing::AssertionSuccess();
}
} // namespace

TEST(CompiledCollisionTests, CompilingKeepsTheSetAndBuildsPlanesAndBounds)
{
	const std::shared_ptr<const FCompiledCollision> Compiled = CompileCollisionSet(MakeOneOfEach());
	EXPECT_EQ(Compiled->Set, MakeOneOfEach());
	ASSERT_EQ(Compiled->HullPlanes.size(), 1u);
	// A cube gives two planes for each of its six faces.
	EXPECT_EQ(Compiled->HullPlanes[0].size(), 12u);
	const float Cos = std::cos(glm::radians(30.0f));
	// Each bound comes from a different shape: x from the hull, y from the capsule's lower cap and
	// z from the turned box. Along z the box reaches 0.5 * sin 30 + 2 * cos 30, about 1.98.
	EXPECT_TRUE(IsNear(Compiled->BoundsMin, {-3.5f, -1.25f, -(0.25f + 2 * Cos)}, 1e-5f));
	// The box sets x, where its long side adds 2 * sin 30 = 1; the sphere's top sets y at 2.5 and
	// the capsule's side sets z at 3.25.
	EXPECT_TRUE(IsNear(Compiled->BoundsMax, {1 + 0.5f * Cos + 1, 2.5f, 3.25f}, 1e-5f));
}

TEST(CompiledCollisionTests, IdentityPlacementKeepsTheShapesInKindOrder)
{
	const std::shared_ptr<const FCompiledCollision> Compiled = CompileCollisionSet(MakeOneOfEach());
	const FWorldCollision World = BuildWorldCollision(*Compiled, FTransformComponent());
	// Parts come out as sphere, capsule, box, hull, which is not the order in which the set was
	// filled. The tests below index them by these positions.
	ASSERT_EQ(World.Parts.size(), 4u);
	EXPECT_EQ(World.Parts[0].Kind, EWorldCollisionPartKind::Sphere);
	EXPECT_EQ(World.Parts[0].Center, glm::vec3(0, 2, 0));
	EXPECT_EQ(World.Parts[0].Radius, 0.5f);
	EXPECT_EQ(World.Parts[1].Kind, EWorldCollisionPartKind::Capsule);
	EXPECT_EQ(World.Parts[1].Center, glm::vec3(0, 0, 3));
	EXPECT_EQ(World.Parts[1].HalfSegment, 1.0f);
	EXPECT_EQ(World.Parts[1].Axis, glm::vec3(0, 1, 0));
	EXPECT_EQ(World.Parts[2].Kind, EWorldCollisionPartKind::Box);
	EXPECT_TRUE(IsNearMatrix(World.Parts[2].Rotation, glm::mat3_cast(MakeOneOfEach().Boxes[0].Rotation)));
	EXPECT_EQ(World.Parts[2].HalfExtents, glm::vec3(0.5f, 1, 2));
	EXPECT_EQ(World.Parts[3].Kind, EWorldCollisionPartKind::Hull);
	// The index points into the compiled hull planes, so this part can be matched with its planes.
	EXPECT_EQ(World.Parts[3].HullIndex, 0);
	EXPECT_EQ(World.Parts[3].Vertices, MakeOneOfEach().Convexes[0].Vertices);
	EXPECT_TRUE(IsNear(World.Center, (Compiled->BoundsMin + Compiled->BoundsMax) * 0.5f, 1e-6f));
}

TEST(CompiledCollisionTests, ScalesRotationsAndMirrorsArePlaced)
{
	const std::shared_ptr<const FCompiledCollision> Compiled = CompileCollisionSet(MakeOneOfEach());
	const glm::quat Turn = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));

	const FWorldCollision Doubled = BuildWorldCollision(*Compiled, MakeTransform({10, 0, 0}, Turn, glm::vec3(2)));
	// Scale is applied first, then rotation, then position: (0, 2, 0) becomes (0, 4, 0), turns to
	// (-4, 0, 0) and lands at (6, 0, 0).
	EXPECT_TRUE(IsNear(Doubled.Parts[0].Center, glm::vec3(10, 0, 0) + Turn * glm::vec3(0, 4, 0), 1e-5f));
	EXPECT_EQ(Doubled.Parts[0].Radius, 1.0f);
	EXPECT_NEAR(Doubled.Parts[1].HalfSegment, 2.0f, 1e-5f);
	EXPECT_TRUE(IsNear(Doubled.Parts[1].Axis, {-1, 0, 0}, 1e-5f)) << "the capsule turns with the body";
	EXPECT_EQ(Doubled.Parts[2].Kind, EWorldCollisionPartKind::Box);
	EXPECT_EQ(Doubled.Parts[2].HalfExtents, glm::vec3(1, 2, 4));

	// Uneven scale turns the box part into a hull of its eight corners. It has no entry among the
	// compiled planes, hence the index -1 below.
	const FWorldCollision Stretched =
	    BuildWorldCollision(*Compiled, MakeTransform({0, 0, 0}, glm::quat(1, 0, 0, 0), {1, 2, 1}));
	EXPECT_EQ(Stretched.Parts[0].Radius, 1.0f) << "radii take the largest scale component";
	ASSERT_EQ(Stretched.Parts[2].Kind, EWorldCollisionPartKind::Hull);
	EXPECT_EQ(Stretched.Parts[2].HullIndex, -1);
	ASSERT_EQ(Stretched.Parts[2].Vertices.size(), 8u);
	EXPECT_NEAR(Stretched.Parts[2].Vertices[7].y, 2.0f, 1e-5f);
	// The compiled hull's corner (-2.5, 0.5, 0.5) with only its y doubled.
	EXPECT_EQ(Stretched.Parts[3].Vertices[7], glm::vec3(-2.5f, 1.0f, 0.5f));

	// The scale components differ in sign but not in size. Mirroring in y moves the sphere to -2,
	// yet leaves the box's turn about Y as it was.
	const FWorldCollision Mirrored =
	    BuildWorldCollision(*Compiled, MakeTransform({0, 0, 0}, glm::quat(1, 0, 0, 0), {1, -1, 1}));
	EXPECT_EQ(Mirrored.Parts[2].Kind, EWorldCollisionPartKind::Box) << "a mirror counts as uniform";
	EXPECT_EQ(Mirrored.Parts[0].Center, glm::vec3(0, -2, 0));
	EXPECT_TRUE(IsNearMatrix(Mirrored.Parts[2].Rotation, glm::mat3_cast(MakeOneOfEach().Boxes[0].Rotation)));

	// An all zero quaternion has no length to normalise by, so it needs a rule of its own.
	const FWorldCollision ZeroRotation =
	    BuildWorldCollision(*Compiled, MakeTransform({0, 0, 0}, glm::quat(0, 0, 0, 0), glm::vec3(1)));
	EXPECT_EQ(ZeroRotation.Parts[0].Center, glm::vec3(0, 2, 0)) << "a zero rotation counts as the identity";
}

TEST(CompiledCollisionTests, FlatCapsuleAndEmptySet)
{
	FCollisionSet Set;
	// With no segment the capsule is a sphere and its direction means nothing. The axis is then
	// plain +Y, although the capsule has a rotation.
	Set.Capsules.push_back(FCollisionCapsule{{0, 0, 0}, glm::angleAxis(1.0f, glm::vec3(1, 0, 0)), 0.5f, 0.0f});
	const FWorldCollision Flat = BuildWorldCollision(*CompileCollisionSet(Set), FTransformComponent());
	EXPECT_EQ(Flat.Parts[0].Axis, glm::vec3(0, 1, 0));
	EXPECT_EQ(Flat.Parts[0].HalfSegment, 0.0f);

	const std::shared_ptr<const FCompiledCollision> Empty = CompileCollisionSet(FCollisionSet());
	const FWorldCollision World =
	    BuildWorldCollision(*Empty, MakeTransform({1, 2, 3}, glm::quat(1, 0, 0, 0), glm::vec3(2)));
	EXPECT_TRUE(World.Parts.empty());
	// Without parts the centre falls back to the body's position and the radius to zero.
	EXPECT_EQ(World.Center, glm::vec3(1, 2, 3));
	EXPECT_EQ(World.Radius, 0.0f);
	FContact Contact;
	EXPECT_FALSE(CollideWorldCollisions(World, World, Contact));
	// The sphere surrounds the body's centre, so a test of bounds alone could pass; the lack of
	// parts has to give the miss.
	EXPECT_FALSE(CollideWorldCollisionShape(World, MakeSphereShape({1, 2, 3}, 5), true, Contact));
	FRayShapeHit Hit;
	EXPECT_FALSE(RaycastCompiledCollision(*Empty, FTransformComponent(), {0, 5, 0}, {0, -1, 0}, 100, Hit));
}

TEST(CompiledCollisionTests, DeepestContactWinsAndTiesKeepTheFirstPair)
{
	FCollisionSet Set;
	Set.Spheres.push_back(FCollisionSphere{{0, 0, 0}, 1});
	Set.Spheres.push_back(FCollisionSphere{{3, 0, 0}, 1});
	const FWorldCollision World = BuildWorldCollision(*CompileCollisionSet(Set), FTransformComponent());

	FContact Contact;
	Contact.Depth = -7.0f;
	// The sphere is over 5 away from both centres, while contact needs less than 2.
	EXPECT_FALSE(CollideWorldCollisionShape(World, MakeSphereShape({1.5f, 5, 0}, 1), true, Contact));
	EXPECT_EQ(Contact.Depth, -7.0f) << "no contact leaves the record as it was";

	// Only the second sphere is in reach: it is 0.8 away, so the depth is 2 - 0.8 = 1.2, while the
	// first is 2.2 away.
	ASSERT_TRUE(CollideWorldCollisionShape(World, MakeSphereShape({2.2f, 0, 0}, 1), true, Contact));
	EXPECT_NEAR(Contact.Depth, 1.2f, 1e-4f);
	EXPECT_TRUE(IsNear(Contact.Normal, {1, 0, 0}, 1e-4f)) << "from the shape to the part";
	// The flag changes only the normal's direction, so the same overlap now reports -X.
	ASSERT_TRUE(CollideWorldCollisionShape(World, MakeSphereShape({2.2f, 0, 0}, 1), false, Contact));
	EXPECT_TRUE(IsNear(Contact.Normal, {-1, 0, 0}, 1e-4f)) << "from the part to the shape";

	// Equal depth against both spheres: the first part is reported.
	ASSERT_TRUE(CollideWorldCollisionShape(World, MakeSphereShape({1.5f, 0, 0}, 1), false, Contact));
	// Both overlaps are 0.5 deep. From the first sphere the shape lies towards +X, and from the
	// second it would be -X, so the sign tells which part was kept.
	EXPECT_TRUE(IsNear(Contact.Normal, {1, 0, 0}, 1e-4f));

	FCollisionSet Other;
	Other.Boxes.push_back(FCollisionBox{{0, 0, 0}, glm::quat(1, 0, 0, 0), glm::vec3(0.5f)});
	const FWorldCollision Box = BuildWorldCollision(*CompileCollisionSet(Other),
	                                                MakeTransform({3, 1.2f, 0}, glm::quat(1, 0, 0, 0), glm::vec3(1)));
	// The box's underside is at 1.2 - 0.5 = 0.7 above the second sphere, whose top is at 1, so
	// they overlap by 0.3. The first sphere does not reach it.
	ASSERT_TRUE(CollideWorldCollisions(World, Box, Contact));
	EXPECT_NEAR(Contact.Depth, 0.3f, 1e-4f);
	EXPECT_TRUE(IsNear(Contact.Normal, {0, 1, 0}, 1e-4f));
}

TEST(CompiledCollisionTests, RaysHitTheNearestPartWithItsWorldNormal)
{
	const std::shared_ptr<const FCompiledCollision> Compiled = CompileCollisionSet(MakeOneOfEach());
	struct FCase
	{
		const char* Name;
		FTransformComponent Transform;
		glm::vec3 Origin;
		glm::vec3 Direction;
		bool bHit;
		float Distance = 0.0f;
		glm::vec3 Normal = glm::vec3(0.0f);
	};
	const glm::quat Identity(1, 0, 0, 0);
	const glm::quat Quarter = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
	// Distances follow from the shared layout. The sphere's top is at 2.5, so a ray from 10
	// travels 7.5, and the capsule's top at 1.25 gives 8.75. Stretching y by 4 lifts the hull's
	// top from 0.5 to 2, giving 8. Mirroring x moves the hull to +3, with its outer face at 3.5,
	// giving 6.5. The quarter turn about Y carries -X to +Z, so the same face is then met along z.
	const FCase Cases[] = {
	    {"down onto the sphere", FTransformComponent(), {0, 10, 0}, {0, -1, 0}, true, 7.5f, {0, 1, 0}},
	    {"down onto the capsule's cap", FTransformComponent(), {0, 10, 3}, {0, -1, 0}, true, 8.75f, {0, 1, 0}},
	    {"sideways onto the capsule", FTransformComponent(), {-5, 0, 3}, {1, 0, 0}, true, 4.75f, {-1, 0, 0}},
	    {"onto the hull's -X face", FTransformComponent(), {-10, 0.1f, 0.1f}, {1, 0, 0}, true, 6.5f, {-1, 0, 0}},
	    {"into the stretched hull",
	     MakeTransform({0, 0, 0}, Identity, {1, 4, 1}),
	     {-3, 10, 0},
	     {0, -1, 0},
	     true,
	     8,
	     {0, 1, 0}},
	    {"into the mirrored hull",
	     MakeTransform({0, 0, 0}, Identity, {-1, 1, 1}),
	     {10, 0, 0},
	     {-1, 0, 0},
	     true,
	     6.5f,
	     {1, 0, 0}},
	    {"onto the turned body's hull",
	     MakeTransform({0, 0, 0}, Quarter, glm::vec3(1)),
	     {0, 0, 10},
	     {0, 0, -1},
	     true,
	     6.5f,
	     {0, 0, 1}},
	    {"onto the box from below",
	     MakeTransform({0, 0, 0}, Identity, glm::vec3(1)),
	     {1, -10, 0},
	     {0, 1, 0},
	     true,
	     9,
	     {0, -1, 0}},
	    {"onto the stretched box",
	     MakeTransform({0, 0, 0}, Identity, {1, 3, 1}),
	     {1, -10, 0},
	     {0, 1, 0},
	     true,
	     7,
	     {0, -1, 0}},
	    {"past everything", FTransformComponent(), {0, 10, -10}, {0, -1, 0}, false},
	    // Without an inverse the compiled planes stay as they are in model space.
	    {"flattened body",
	     MakeTransform({0, 0, 0}, Identity, {1, 0, 1}),
	     {-3, 10, 0},
	     {0, -1, 0},
	     true,
	     9.5f,
	     {0, 1, 0}},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		FRayShapeHit Hit;
		// A marker that no hit can produce, checked again after a miss.
		Hit.Distance = -7.0f;
		ASSERT_EQ(RaycastCompiledCollision(*Compiled, Case.Transform, Case.Origin, Case.Direction, 100, Hit),
		          Case.bHit);
		if (Case.bHit)
		{
			EXPECT_NEAR(Hit.Distance, Case.Distance, 1e-4f);
			EXPECT_TRUE(IsNear(Hit.Normal, Case.Normal, 1e-4f));
		}
		else
		{
			EXPECT_EQ(Hit.Distance, -7.0f);
		}
	}
}

// The capsule is turned by 90 degrees about Z, so a normal left in the capsule's own frame would
// point along the wrong world axis.
TEST(CompiledCollisionTests, TiltedCapsuleRayTurnsItsNormalBack)
{
	FCollisionSet Set;
	Set.Capsules.push_back(
	    FCollisionCapsule{{0, 0, 0}, glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)), 0.5f, 2});
	const std::shared_ptr<const FCompiledCollision> Compiled = CompileCollisionSet(Set);
	FRayShapeHit Hit;
	// The capsule lies along X: a ray along X meets its end cap.
	ASSERT_TRUE(RaycastCompiledCollision(*Compiled, FTransformComponent(), {10, 0, 0}, {-1, 0, 0}, 100, Hit));
	// The half segment and the radius reach x 2.5, and 10 - 2.5 = 7.5.
	EXPECT_NEAR(Hit.Distance, 7.5f, 1e-4f);
	EXPECT_TRUE(IsNear(Hit.Normal, {1, 0, 0}, 1e-4f));
	// At x 1 the ray meets the straight side, since the segment runs from -2 to 2. The surface is
	// at y 0.5, giving 9.5, and the capsule's own +X normal becomes world +Y.
	ASSERT_TRUE(RaycastCompiledCollision(*Compiled, FTransformComponent(), {1, 10, 0}, {0, -1, 0}, 100, Hit));
	EXPECT_NEAR(Hit.Distance, 9.5f, 1e-4f);
	EXPECT_TRUE(IsNear(Hit.Normal, {0, 1, 0}, 1e-4f));
}
