/*
 * Checks the physics components as plain data, without stepping a world. Shape names are parsed to
 * an enum and back, and a transform plus a collider is resolved into a world-space shape with its
 * sizes. The last two tests go through the type registry: one pins down the registered names,
 * types and order, the other writes fields through reflection and reads them back from the
 * entity's real components.
 */
#include "KorvoPhysics/PhysicsComponents.h"

#include "GeometryExpectations.h"

#include "KorvoCore/Reflection.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

TEST(PhysicsComponentsTest, ShapeNamesParseExactlyAndRoundTrip)
{
	struct FCase
	{
		const char* Name;
		EColliderShape Shape;
	};
	// Matching is exact, so a lower-case "box" and a "Box " with a trailing space both give None,
	// just like an unknown word.
	const FCase Cases[] = {
	    {"Box", EColliderShape::Box},   {"Sphere", EColliderShape::Sphere}, {"Capsule", EColliderShape::Capsule},
	    {"Mesh", EColliderShape::Mesh}, {"box", EColliderShape::None},      {"", EColliderShape::None},
	    {"Box ", EColliderShape::None}, {"Cone", EColliderShape::None},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(ParseColliderShape(Case.Name), Case.Shape) << "'" << Case.Name << "'";
		// The None cases are inputs that have no name to return to, so the way back is checked for
		// real shapes alone.
		if (Case.Shape != EColliderShape::None)
		{
			EXPECT_STREQ(GetColliderShapeName(Case.Shape), Case.Name);
		}
	}
	EXPECT_STREQ(GetColliderShapeName(EColliderShape::None), "");
	// A value outside the enum must give the empty name too, not read past a table or return null.
	EXPECT_STREQ(GetColliderShapeName(static_cast<EColliderShape>(9)), "");
}

// Each row gives a transform, a collider and the result expected from ResolveCollider. Unused
// sizes are expected to be 0, so a box has no radius and a sphere no half extents.
TEST(PhysicsComponentsTest, ResolveColliderPlacesAndSizesEachShape)
{
	struct FCase
	{
		const char* What;
		FTransformComponent Transform;
		FColliderComponent Collider;
		FResolvedCollider Expected;
	};
	const auto Transform = [](glm::vec3 Position, glm::quat Rotation, glm::vec3 Scale)
	{
		FTransformComponent Result;
		Result.Position = Position;
		Result.Rotation = Rotation;
		Result.Scale = Scale;
		return Result;
	};
	const auto Collider = [](const char* Shape, glm::vec3 Size, float Radius, float Height, glm::vec3 Offset)
	{
		FColliderComponent Result;
		Result.Shape = Shape;
		Result.Size = Size;
		Result.Radius = Radius;
		Result.Height = Height;
		Result.Offset = Offset;
		return Result;
	};
	const glm::quat Identity(1.0f, 0.0f, 0.0f, 0.0f);
	// Turns +Y into -X, so an offset of (0, 1, 0) ends up at (-1, 0, 0). The box's extents stay
	// (1, 2, 3), since rotation does not reach them.
	const glm::quat AboutZ = glm::angleAxis(glm::radians(90.0f), glm::vec3(0.0f, 0.0f, 1.0f));
	const glm::vec3 Zero(0.0f);
	const glm::vec3 One(1.0f);
	// Worked capsule numbers: the half segment is half the scaled height less the radius, and not
	// below 0. Height 1.8 and radius 0.5 give 0.9 - 0.5 = 0.4; height 0.6 gives 0.3 - 0.5, which
	// becomes 0. With scale (2, 1, 3) the radius takes the larger of x and z, 0.5 * 3 = 1.5, and
	// height 4 leaves 2 - 1.5 = 0.5. An unrecognised name expects a default result, whatever the
	// transform says.
	const FCase Cases[] = {
	    {"unknown lower-case name", Transform({1, 2, 3}, Identity, One), Collider("box", One, 0.5f, 1.8f, Zero), {}},
	    {"empty name", Transform({1, 2, 3}, Identity, One), Collider("", One, 0.5f, 1.8f, Zero), {}},
	    {"scaled default box",
	     Transform({1, 2, 3}, Identity, glm::vec3(2.0f)),
	     FColliderComponent{},
	     {EColliderShape::Box, {1, 2, 3}, {1, 1, 1}, 0.0f, 0.0f}},
	    {"rotation moves the offset only",
	     Transform(Zero, AboutZ, One),
	     Collider("Box", {2, 4, 6}, 0.5f, 1.8f, {0, 1, 0}),
	     {EColliderShape::Box, {-1, 0, 0}, {1, 2, 3}, 0.0f, 0.0f}},
	    {"mirrored offset, positive extents",
	     Transform(Zero, Identity, {-1, 1, 1}),
	     Collider("Box", One, 0.5f, 1.8f, {1, 0, 0}),
	     {EColliderShape::Box, {-1, 0, 0}, {0.5f, 0.5f, 0.5f}, 0.0f, 0.0f}},
	    {"sphere takes the largest scale",
	     Transform(Zero, Identity, {1, 3, 2}),
	     Collider("Sphere", One, 0.5f, 1.8f, Zero),
	     {EColliderShape::Sphere, Zero, Zero, 1.5f, 0.0f}},
	    {"standard capsule",
	     Transform(Zero, Identity, One),
	     Collider("Capsule", One, 0.5f, 1.8f, Zero),
	     {EColliderShape::Capsule, Zero, Zero, 0.5f, 0.4f}},
	    {"short capsule is a sphere",
	     Transform(Zero, Identity, One),
	     Collider("Capsule", One, 0.5f, 0.6f, Zero),
	     {EColliderShape::Capsule, Zero, Zero, 0.5f, 0.0f}},
	    {"capsule radius from x and z scale",
	     Transform(Zero, Identity, {2, 1, 3}),
	     Collider("Capsule", One, 0.5f, 4.0f, Zero),
	     {EColliderShape::Capsule, Zero, Zero, 1.5f, 0.5f}},
	    {"negative radius and height count as 0",
	     Transform(Zero, Identity, One),
	     Collider("Capsule", One, -1.0f, -2.0f, Zero),
	     {EColliderShape::Capsule, Zero, Zero, 0.0f, 0.0f}},
	    {"negative box size counts as 0",
	     Transform(Zero, Identity, One),
	     Collider("Box", {-2, 2, 2}, 0.5f, 1.8f, Zero),
	     {EColliderShape::Box, Zero, {0, 1, 1}, 0.0f, 0.0f}},
	    {"mesh keeps its centre only",
	     Transform({4, 5, 6}, Identity, One),
	     Collider("Mesh", One, 0.5f, 1.8f, {0, 1, 0}),
	     {EColliderShape::Mesh, {4, 6, 6}, Zero, 0.0f, 0.0f}},
	};
	// One loop compares all five result fields, so What in the message is what tells a failing row
	// apart.
	for (const FCase& Case : Cases)
	{
		const FResolvedCollider Resolved = ResolveCollider(Case.Transform, Case.Collider);
		EXPECT_EQ(Resolved.Shape, Case.Expected.Shape) << Case.What;
		EXPECT_TRUE(IsNear(Resolved.Center, Case.Expected.Center, 1e-5f)) << Case.What;
		EXPECT_TRUE(IsNear(Resolved.HalfExtents, Case.Expected.HalfExtents, 1e-5f)) << Case.What;
		EXPECT_NEAR(Resolved.Radius, Case.Expected.Radius, 1e-5f) << Case.What;
		EXPECT_NEAR(Resolved.HalfSegment, Case.Expected.HalfSegment, 1e-5f) << Case.What;
	}
}

TEST(PhysicsComponentsTest, RegistersBothComponentsWithTheirFieldsInOrder)
{
	FTypeRegistry Types;
	RegisterPhysicsComponents(Types);
	// Fatal on a mismatch, because the checks below index entries 0 and 1 directly.
	ASSERT_EQ(Types.GetAll().size(), 2u);

	// Flattens each field to "Name:Type", so that one vector comparison covers names, types, count
	// and order together.
	const auto FieldNames = [](const FComponentInfo& Info)
	{
		std::vector<std::string> Names;
		for (const FFieldInfo& Field : Info.Fields)
		{
			Names.push_back(Field.Name + ":" + FieldTypeToString(Field.Type));
		}
		return Names;
	};
	EXPECT_EQ(Types.GetAll()[0]->Name, "RigidBody");
	EXPECT_EQ(FieldNames(*Types.GetAll()[0]),
	          (std::vector<std::string>{"Mass:Float", "Velocity:Vec3", "GravityScale:Float", "Restitution:Float",
	                                    "Friction:Float", "Damping:Float"}));
	EXPECT_EQ(Types.GetAll()[1]->Name, "Collider");
	EXPECT_EQ(FieldNames(*Types.GetAll()[1]),
	          (std::vector<std::string>{"Shape:String", "Size:Vec3", "Radius:Float", "Height:Float", "Offset:Vec3",
	                                    "Trigger:Bool"}));
}

// Values are set through the type-erased field interface and then read through the typed registry,
// which shows that both reach the same member.
TEST(PhysicsComponentsTest, ReflectedFieldsReachTheMembersAndRefuseNonFiniteValues)
{
	FTypeRegistry Types;
	RegisterPhysicsComponents(Types);
	FRegistry Registry;
	const FEntity Entity = Registry.CreateEntity();
	const FComponentInfo* RigidBody = Types.Find("RigidBody");
	const FComponentInfo* Collider = Types.Find("Collider");
	ASSERT_NE(RigidBody, nullptr);
	ASSERT_NE(Collider, nullptr);
	// The components must be on the entity before Get can hand out a pointer to them.
	RigidBody->Add(Registry, Entity);
	Collider->Add(Registry, Entity);

	void* Body = RigidBody->Get(Registry, Entity);
	EXPECT_TRUE(RigidBody->FindField("Velocity")->Set(Body, FFieldValue(glm::vec3(1.0f, 2.0f, 3.0f))));
	// One infinite part is enough to refuse the whole vector, and the refused Set must leave the
	// earlier (1, 2, 3) in place.
	EXPECT_FALSE(RigidBody->FindField("Velocity")
	                 ->Set(Body, FFieldValue(glm::vec3(std::numeric_limits<float>::infinity(), 0.0f, 0.0f))));
	EXPECT_FALSE(RigidBody->FindField("Mass")->Set(Body, FFieldValue(std::numeric_limits<float>::quiet_NaN())));
	EXPECT_EQ(Registry.Get<FRigidBodyComponent>(Entity).Velocity, glm::vec3(1.0f, 2.0f, 3.0f));
	// Still the default mass, as the NaN was refused.
	EXPECT_EQ(Registry.Get<FRigidBodyComponent>(Entity).Mass, 1.0f);

	EXPECT_TRUE(Collider->FindField("Trigger")->Set(Collider->Get(Registry, Entity), FFieldValue(true)));
	EXPECT_TRUE(Registry.Get<FColliderComponent>(Entity).bTrigger);
	// Reads a default through the const path. std::get throws if the field's value holds another
	// type than a string, so this also checks the type.
	EXPECT_EQ(std::get<std::string>(Collider->FindField("Shape")->Get(Collider->GetConst(Registry, Entity))), "Box");
}
