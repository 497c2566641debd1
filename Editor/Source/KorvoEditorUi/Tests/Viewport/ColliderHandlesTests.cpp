/*
 * Checks the arithmetic behind a collider's drag handles with no window or session involved. The
 * functions under test take a transform and a collider and return a new collider, so a case can
 * compare the result with its own input. BuildColliderHandles numbers the handles and
 * DragColliderHandle takes those same numbers, while ResolveCollider gives the world-space shape
 * for cross-checks. Pulls and moves are given in world units but the component stores values from
 * before the entity's scale, so many expected numbers are a pull divided by a scale. Unusable
 * input yields the unchanged collider or an empty list, not an error.
 */
#include "KorvoEditorUi/Viewport/ColliderHandles.h"
#include "KorvoTest/TestNumbers.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{

// Offset and bTrigger are not parameters, so they keep the component's own defaults until a test
// sets them. The default radius and height also appear as expected values further down: a pulled
// sphere must still have height 1.8, and a fitted box radius 0.5 and height 1.8.
FColliderComponent MakeCollider(const char* Shape, glm::vec3 Size = glm::vec3(1.0f), float Radius = 0.5f,
                                float Height = 1.8f)
{
	FColliderComponent Collider;
	Collider.Shape = Shape;
	Collider.Size = Size;
	Collider.Radius = Radius;
	Collider.Height = Height;
	return Collider;
}

// The default arguments give the identity transform. The quaternion's first argument is w, so (1,
// 0, 0, 0) is no rotation.
FTransformComponent MakeTransform(glm::vec3 Position = glm::vec3(0.0f), glm::vec3 Scale = glm::vec3(1.0f),
                                  glm::quat Rotation = glm::quat(1, 0, 0, 0))
{
	FTransformComponent Transform;
	Transform.Position = Position;
	Transform.Scale = Scale;
	Transform.Rotation = Rotation;
	return Transform;
}

// The tolerance applies to each component by itself, not to the distance between the points, so a
// failure names the axis that is off. A NaN component fails, because EXPECT_NEAR does not accept
// it.
void ExpectHandleNear(const glm::vec3& Actual, const glm::vec3& Expected, float Tolerance, const std::string& Name)
{
	for (int Index = 0; Index < 3; ++Index)
	{
		EXPECT_NEAR(Actual[Index], Expected[Index], Tolerance) << Name << " component " << Index;
	}
}

// Uses exact equality, unlike ExpectHandleNear: a refused edit has to hand back its input, and a
// value divided by a scale and multiplied back may differ in its last bits. A NaN field would fail
// even against itself.
void ExpectSameCollider(const FColliderComponent& Actual, const FColliderComponent& Expected, const std::string& Name)
{
	EXPECT_EQ(Actual.Shape, Expected.Shape) << Name;
	EXPECT_EQ(Actual.Size, Expected.Size) << Name;
	EXPECT_EQ(Actual.Radius, Expected.Radius) << Name;
	EXPECT_EQ(Actual.Height, Expected.Height) << Name;
	EXPECT_EQ(Actual.Offset, Expected.Offset) << Name;
	EXPECT_EQ(Actual.bTrigger, Expected.bTrigger) << Name;
}

// One NaN or infinity in a numeric field is enough for false; the shape text plays no part.
bool IsFiniteCollider(const FColliderComponent& Collider)
{
	const auto IsFiniteVector = [](const glm::vec3& V)
	{
		return std::isfinite(V.x) && std::isfinite(V.y) && std::isfinite(V.z);
	};
	return IsFiniteVector(Collider.Size) && IsFiniteVector(Collider.Offset) && std::isfinite(Collider.Radius) &&
	       std::isfinite(Collider.Height);
}

// The world position of the far side of a resolved box along an axis.
float FaceOf(const FTransformComponent& Transform, const FColliderComponent& Collider, int Axis, float Sign)
{
	// The resolved box lies along the world axes even when the entity is turned, so a face is the
	// centre plus or minus one half extent. With centre x 1 and half extent 2, Sign 1 gives 3 and
	// Sign -1 gives -1.
	const FResolvedCollider Resolved = ResolveCollider(Transform, Collider);
	return Resolved.Center[Axis] + Sign * Resolved.HalfExtents[Axis];
}
} // namespace

// Fixes the numbering that the drag tests rely on: id 0 is the centre, then come the positive and
// negative sides of x, y and z. All three shapes give seven handles, and they differ in which
// sides are of kind Extent and which of kind Radius.
TEST(ColliderHandlesTests, HandlesOfEachShape)
{
	struct FExpected
	{
		EColliderHandleKind Kind;
		glm::vec3 Position;
	};
	const EColliderHandleKind C = EColliderHandleKind::Center;
	const EColliderHandleKind E = EColliderHandleKind::Extent;
	const EColliderHandleKind R = EColliderHandleKind::Radius;
	struct FCase
	{
		const char* Name;
		FTransformComponent Transform;
		FColliderComponent Collider;
		FExpected Handles[7];
	};
	// The scaled box shows the sums: size 2 times scale 2 is 4 wide, so the x handles sit 2 either
	// side of x = 1, at 3 and -1. The sphere takes its largest scale on every axis, 0.5 * 3 = 1.5.
	// The capsule's height of 3 includes its round ends, which puts the tips at 1.5 and -1.5.
	const FCase Cases[] = {
	    {"box of size 2 at the origin",
	     MakeTransform(),
	     MakeCollider("Box", glm::vec3(2.0f)),
	     {{C, {0, 0, 0}},
	      {E, {1, 0, 0}},
	      {E, {-1, 0, 0}},
	      {E, {0, 1, 0}},
	      {E, {0, -1, 0}},
	      {E, {0, 0, 1}},
	      {E, {0, 0, -1}}}},
	    {"scaled box moved",
	     MakeTransform({1, 2, 3}, {2, 1, 0.5f}),
	     MakeCollider("Box", glm::vec3(2.0f)),
	     {{C, {1, 2, 3}},
	      {E, {3, 2, 3}},
	      {E, {-1, 2, 3}},
	      {E, {1, 3, 3}},
	      {E, {1, 1, 3}},
	      {E, {1, 2, 3.5f}},
	      {E, {1, 2, 2.5f}}}},
	    {"sphere uses the largest scale",
	     MakeTransform({0, 0, 0}, {1, 3, 2}),
	     MakeCollider("Sphere", glm::vec3(1.0f), 0.5f),
	     {{C, {0, 0, 0}},
	      {R, {1.5f, 0, 0}},
	      {R, {-1.5f, 0, 0}},
	      {R, {0, 1.5f, 0}},
	      {R, {0, -1.5f, 0}},
	      {R, {0, 0, 1.5f}},
	      {R, {0, 0, -1.5f}}}},
	    {"capsule sides and tips",
	     MakeTransform(),
	     MakeCollider("Capsule", glm::vec3(1.0f), 0.5f, 3.0f),
	     {{C, {0, 0, 0}},
	      {R, {0.5f, 0, 0}},
	      {R, {-0.5f, 0, 0}},
	      {E, {0, 1.5f, 0}},
	      {E, {0, -1.5f, 0}},
	      {R, {0, 0, 0.5f}},
	      {R, {0, 0, -0.5f}}}},
	};
	for (const FCase& Case : Cases)
	{
		const std::vector<FColliderHandle> Handles = BuildColliderHandles(Case.Transform, Case.Collider);
		// This has to be an ASSERT: with fewer handles the loop below would index past the end of
		// the vector.
		ASSERT_EQ(Handles.size(), 7u) << Case.Name;
		for (int Index = 0; Index < 7; ++Index)
		{
			const FColliderHandle& Handle = Handles[static_cast<std::size_t>(Index)];
			EXPECT_EQ(Handle.Id, Index) << Case.Name;
			EXPECT_EQ(Handle.Kind, Case.Handles[Index].Kind) << Case.Name << " handle " << Index;
			ExpectHandleNear(Handle.Position, Case.Handles[Index].Position, 1e-6f,
			           std::string(Case.Name) + " handle " + std::to_string(Index));
			// Ids pair up per axis: (Index - 1) / 2 picks the axis and an odd index is the
			// positive side. Index 4 gives 3 / 2 = 1, the y axis, and is even, so -y. The centre
			// has no direction and expects a zero axis.
			const glm::vec3 Axis =
			    Index == 0 ? glm::vec3(0.0f)
			               : UnitAxes[static_cast<std::size_t>((Index - 1) / 2)] * (Index % 2 == 1 ? 1.0f : -1.0f);
			// Exact comparison works because the axis is a unit axis times 1 or -1, and -0
			// compares equal to 0.
			EXPECT_EQ(Handle.Axis, Axis) << Case.Name << " handle " << Index;
		}
	}
}

// A shape with no handles must also ignore pulls, so each one is dragged by an id that would be
// valid for a box.
TEST(ColliderHandlesTests, ShapesWithoutHandles)
{
	// The shape text is matched by case: "box" gets no handles although "Box" does.
	const FColliderComponent Cases[] = {MakeCollider("Mesh"), MakeCollider("box"), MakeCollider("")};
	for (const FColliderComponent& Collider : Cases)
	{
		EXPECT_TRUE(BuildColliderHandles(MakeTransform(), Collider).empty()) << "'" << Collider.Shape << "'";
		ExpectSameCollider(DragColliderHandle(MakeTransform(), Collider, 1, 0.5f), Collider, Collider.Shape);
	}
	// Here the shape is fine and the transform is not. One non-finite component of the position or
	// scale empties the whole list rather than dropping the handles on that axis.
	EXPECT_TRUE(BuildColliderHandles(MakeTransform({NaN, 0, 0}), MakeCollider("Box")).empty()) << "NaN position";
	EXPECT_TRUE(BuildColliderHandles(MakeTransform({0, 0, 0}, {1, Infinity, 1}), MakeCollider("Box")).empty())
	    << "infinite scale";
}

// A pull moves one face of the box and leaves the opposite one in place, so the size changes by
// the pull and the offset by half of it. Both are stored before scaling.
TEST(ColliderHandlesTests, BoxPulls)
{
	struct FCase
	{
		const char* Name;
		FTransformComponent Transform;
		int Id;
		float Amount;
		glm::vec3 Size;
		glm::vec3 Offset;
	};
	// With scale 2 on x, a pull of 0.5 adds 0.5 / 2 = 0.25 to the size and 0.125 to the offset. A
	// pull of -5 would leave 2 - 5 = -3, so the size stops at 0.005 and the offset moves by half
	// the real change, -1.995 / 2 = -0.9975. A mirrored axis flips the sign of the offset but not
	// of the size. At scale 0 the box starts with no width, so the pull itself becomes the new
	// size, stored as if the scale were 1.
	const FCase Cases[] = {
	    {"+x by 0.5", MakeTransform(), 1, 0.5f, {2.5f, 2, 2}, {0.25f, 0, 0}},
	    {"+x by -5 stops at the minimum", MakeTransform(), 1, -5.0f, {0.005f, 2, 2}, {-0.9975f, 0, 0}},
	    {"-x by 0.5", MakeTransform(), 2, 0.5f, {2.5f, 2, 2}, {-0.25f, 0, 0}},
	    {"-z by 1", MakeTransform(), 6, 1.0f, {2, 2, 3}, {0, 0, -0.5f}},
	    {"+y by 0", MakeTransform(), 3, 0.0f, {2, 2, 2}, {0, 0, 0}},
	    {"scaled by 2 on x", MakeTransform({0, 0, 0}, {2, 1, 1}), 1, 0.5f, {2.25f, 2, 2}, {0.125f, 0, 0}},
	    {"mirrored on x", MakeTransform({0, 0, 0}, {-2, 1, 1}), 1, 0.5f, {2.25f, 2, 2}, {-0.125f, 0, 0}},
	    {"zero scale on x stays unscaled", MakeTransform({0, 0, 0}, {0, 1, 1}), 1, 0.5f, {0.5f, 2, 2}, {0.25f, 0, 0}},
	};
	for (const FCase& Case : Cases)
	{
		FColliderComponent Collider = MakeCollider("Box", glm::vec3(2.0f));
		// Set to true so that a drag which rebuilt the collider from scratch, losing the flag,
		// would show up.
		Collider.bTrigger = true;
		const FColliderComponent Result = DragColliderHandle(Case.Transform, Collider, Case.Id, Case.Amount);
		ExpectHandleNear(Result.Size, Case.Size, 1e-6f, Case.Name);
		ExpectHandleNear(Result.Offset, Case.Offset, 1e-6f, Case.Name);
		EXPECT_EQ(Result.Shape, "Box") << Case.Name;
		EXPECT_TRUE(Result.bTrigger) << Case.Name;
		EXPECT_EQ(Result.Radius, Collider.Radius) << Case.Name;
		EXPECT_EQ(Result.Height, Collider.Height) << Case.Name;
	}
}

// Checks the same rule in world space with rotation, uneven scale and an offset together. The
// offset is stored in the entity's turned frame while the box grows along world axes, so the
// correction must be turned back before it is stored; otherwise the far face would drift.
TEST(ColliderHandlesTests, PulledBoxKeepsItsFarFace)
{
	const FTransformComponent Transform =
	    MakeTransform({1, 2, 3}, {2, 0.5f, 3}, glm::angleAxis(0.7f, glm::normalize(glm::vec3(1, 1, 0))));
	FColliderComponent Collider = MakeCollider("Box", glm::vec3(1, 2, 3));
	Collider.Offset = glm::vec3(0.2f, -0.1f, 0.3f);
	for (int Id = 1; Id <= 6; ++Id)
	{
		// Inverse of the handle numbering: id 5 gives axis 2 and a positive sign, id 6 the same
		// axis and a negative sign.
		const int Axis = (Id - 1) / 2;
		const float Sign = Id % 2 == 1 ? 1.0f : -1.0f;
		// An outward pull, an inward one that still fits, and one far beyond the box. The resolved
		// sizes are 2, 1 and 9, so -0.4 never reaches the minimum and -100 does on every axis.
		for (const float Amount : {0.75f, -0.4f, -100.0f})
		{
			const FColliderComponent Result = DragColliderHandle(Transform, Collider, Id, Amount);
			const std::string Name = "id " + std::to_string(Id) + " amount " + std::to_string(Amount);
			EXPECT_NEAR(FaceOf(Transform, Result, Axis, -Sign), FaceOf(Transform, Collider, Axis, -Sign), 1e-5f)
			    << Name;
			// How far the pulled face moved along the world axis. Multiplying by Sign below turns
			// that into an outward distance, comparable with Amount for both sides.
			const float Pulled = FaceOf(Transform, Result, Axis, Sign) - FaceOf(Transform, Collider, Axis, Sign);
			// Full world width before the pull. The face can move in by no more than this less
			// 0.005: for x, at width 2, a pull of -100 moves it by -1.995.
			const float FullSize = 2.0f * ResolveCollider(Transform, Collider).HalfExtents[Axis];
			EXPECT_NEAR(Sign * Pulled, std::max(Amount, 0.005f - FullSize), 1e-5f) << Name;
		}
	}
}

// Radius pulls keep the centre where it is, because a sphere or a capsule's side grows evenly
// around it. Pulls on the capsule's tips behave like a box face: the other tip stays and the
// offset takes half the change.
TEST(ColliderHandlesTests, SphereAndCapsulePulls)
{
	struct FCase
	{
		const char* Name;
		FTransformComponent Transform;
		FColliderComponent Collider;
		int Id;
		float Amount;
		float Radius;
		float Height;
		glm::vec3 Offset;
	};
	const FColliderComponent Sphere = MakeCollider("Sphere", glm::vec3(1.0f), 0.5f);
	const FColliderComponent Capsule = MakeCollider("Capsule", glm::vec3(1.0f), 0.5f, 3.0f);
	// The minimum radius holds in world units, so the sphere with largest scale 4 stores 0.005 / 4
	// = 0.00125. A capsule side pulled by 2 reaches radius 2.5, and the height rises from 3 to the
	// diameter, 5. A tip pushed in by 10 stops at the diameter, 1, so the height changes by -2 and
	// the offset by 1 towards the tip that stayed.
	const FCase Cases[] = {
	    {"sphere outward", MakeTransform(), Sphere, 3, 0.25f, 0.75f, 1.8f, {0, 0, 0}},
	    {"sphere inward past the centre", MakeTransform(), Sphere, 2, -3.0f, 0.005f, 1.8f, {0, 0, 0}},
	    {"scaled sphere inward past the centre",
	     MakeTransform({0, 0, 0}, {1, 4, 2}),
	     Sphere,
	     1,
	     -9.0f,
	     0.00125f,
	     1.8f,
	     {0, 0, 0}},
	    {"capsule side outward", MakeTransform(), Capsule, 1, 0.5f, 1.0f, 3.0f, {0, 0, 0}},
	    {"capsule side far out raises the height", MakeTransform(), Capsule, 5, 2.0f, 2.5f, 5.0f, {0, 0, 0}},
	    {"capsule side inward past the centre", MakeTransform(), Capsule, 6, -2.0f, 0.005f, 3.0f, {0, 0, 0}},
	    {"capsule top up", MakeTransform(), Capsule, 3, 1.0f, 0.5f, 4.0f, {0, 0.5f, 0}},
	    {"capsule top down stops at the diameter", MakeTransform(), Capsule, 3, -10.0f, 0.5f, 1.0f, {0, -1.0f, 0}},
	    {"capsule bottom up stops at the diameter", MakeTransform(), Capsule, 4, -10.0f, 0.5f, 1.0f, {0, 1.0f, 0}},
	    {"scaled capsule top", MakeTransform({0, 0, 0}, {1, 2, 1}), Capsule, 3, 1.0f, 0.5f, 3.5f, {0, 0.25f, 0}},
	};
	for (const FCase& Case : Cases)
	{
		const FColliderComponent Result = DragColliderHandle(Case.Transform, Case.Collider, Case.Id, Case.Amount);
		EXPECT_NEAR(Result.Radius, Case.Radius, 1e-6f) << Case.Name;
		EXPECT_NEAR(Result.Height, Case.Height, 1e-5f) << Case.Name;
		ExpectHandleNear(Result.Offset, Case.Offset, 1e-6f, Case.Name);
		EXPECT_EQ(Result.Size, Case.Collider.Size) << Case.Name;
		const FResolvedCollider Resolved = ResolveCollider(Case.Transform, Result);
		// Compared in world units, as height and radius can be under different scales. The small
		// addend allows for rounding when the two are equal, as after a tip is pushed in to the
		// diameter.
		if (Resolved.Shape == EColliderShape::Capsule)
		{
			EXPECT_GE(Result.Height * std::abs(Case.Transform.Scale.y) + 1e-6f, 2.0f * Resolved.Radius)
			    << "never shorter than its diameter: " << Case.Name;
		}
	}
}

// A refusal is all or nothing: the same box comes back with no field changed.
TEST(ColliderHandlesTests, RefusedPullsAndMoves)
{
	const FColliderComponent Box = MakeCollider("Box", glm::vec3(2.0f));
	struct FCase
	{
		const char* Name;
		FTransformComponent Transform;
		int Id;
		float Amount;
	};
	// Id 0 is a real handle but has no axis to pull along, so it is refused like the ids out of
	// range, 7 and -1. The NaN scale is on y and so is handle 3; the NaN position and rotation
	// must be refused too.
	const FCase Cases[] = {
	    {"centre id", MakeTransform(), 0, 1.0f},
	    {"id 7", MakeTransform(), 7, 1.0f},
	    {"negative id", MakeTransform(), -1, 1.0f},
	    {"NaN amount", MakeTransform(), 1, NaN},
	    {"infinite amount", MakeTransform(), 1, -Infinity},
	    {"NaN position", MakeTransform({NaN, 0, 0}), 1, 1.0f},
	    {"NaN scale", MakeTransform({0, 0, 0}, {1, NaN, 1}), 3, 1.0f},
	    {"NaN rotation", MakeTransform({0, 0, 0}, {1, 1, 1}, glm::quat(NaN, 0, 0, 0)), 1, 1.0f},
	};
	for (const FCase& Case : Cases)
	{
		ExpectSameCollider(DragColliderHandle(Case.Transform, Box, Case.Id, Case.Amount), Box, Case.Name);
	}
	// Centre moves obey the same rule, whether the bad number is in the displacement or in the
	// entity's transform.
	ExpectSameCollider(MoveColliderCenter(MakeTransform(), Box, {NaN, 0, 0}), Box, "NaN move");
	ExpectSameCollider(MoveColliderCenter(MakeTransform(), Box, {0, Infinity, 0}), Box, "infinite move");
	ExpectSameCollider(MoveColliderCenter(MakeTransform({0, NaN, 0}), Box, {1, 0, 0}), Box, "move on a NaN entity");
}

// A world displacement becomes an offset in two steps: undo the entity's rotation, then divide by
// its scale.
TEST(ColliderHandlesTests, CentreMovesAreExpressedInTheEntitysFrame)
{
	const glm::quat Turn = glm::angleAxis(1.5707964f, glm::vec3(0, 1, 0)); // local x is world -z
	struct FCase
	{
		const char* Name;
		FTransformComponent Transform;
		glm::vec3 Delta;
		glm::vec3 Offset;
	};
	// In the scaled case (1, 2, 3) is divided by (2, 4, 0.5) to give (0.5, 0.5, 6). A scale too
	// close to zero to divide by counts as 1 with its sign kept, so -0.0000001 on y turns a move
	// of 1 into -1. A rotation three times too long must give the same answer as the unit one, and
	// an all-zero rotation counts as none.
	const FCase Cases[] = {
	    {"unrotated", MakeTransform(), {1, 2, 3}, {1, 2, 3}},
	    {"scaled", MakeTransform({5, 5, 5}, {2, 4, 0.5f}), {1, 2, 3}, {0.5f, 0.5f, 6}},
	    {"mirrored", MakeTransform({0, 0, 0}, {-2, 1, 1}), {1, 0, 0}, {-0.5f, 0, 0}},
	    {"zero scale leaves the size and keeps the sign",
	     MakeTransform({0, 0, 0}, {0, -0.0000001f, 1}),
	     {1, 1, 1},
	     {1, -1, 1}},
	    {"turned", MakeTransform({0, 0, 0}, {1, 1, 1}, Turn), {0, 0, -1}, {1, 0, 0}},
	    {"unnormalised rotation", MakeTransform({0, 0, 0}, {1, 1, 1}, Turn * 3.0f), {0, 0, -1}, {1, 0, 0}},
	    {"zero rotation is the identity",
	     MakeTransform({0, 0, 0}, {1, 1, 1}, glm::quat(0, 0, 0, 0)),
	     {1, 2, 3},
	     {1, 2, 3}},
	};
	for (const FCase& Case : Cases)
	{
		FColliderComponent Collider = MakeCollider("Sphere");
		// Starting away from zero shows that the move is added to the old offset and does not
		// replace it.
		Collider.Offset = glm::vec3(0.5f);
		const FColliderComponent Result = MoveColliderCenter(Case.Transform, Collider, Case.Delta);
		ExpectHandleNear(Result.Offset, glm::vec3(0.5f) + Case.Offset, 1e-5f, Case.Name);
	}
	// With a usable scale the resolved centre follows the displacement exactly.
	const FTransformComponent Transform =
	    MakeTransform({1, 2, 3}, {2, -3, 0.5f}, glm::angleAxis(0.9f, glm::vec3(0, 0, 1)));
	const FColliderComponent Collider = MakeCollider("Box");
	// Each component differs in size and two differ in sign, so a swapped axis or a lost mirror on
	// y would show in the resolved centre.
	const glm::vec3 Delta(0.3f, -1.2f, 2.0f);
	ExpectHandleNear(ResolveCollider(Transform, MoveColliderCenter(Transform, Collider, Delta)).Center,
	           ResolveCollider(Transform, Collider).Center + Delta, 1e-5f, "resolved centre");
}

// The handle closest to the mouse on screen wins, then the one nearer the eye, then the later in
// the list. The result is the handle's id, or -1 when nothing qualifies.
TEST(ColliderHandlesTests, PickingPrefersTheNearestHandle)
{
	// Eye (0, 0, 10) looking at the origin, 90 degrees, 200 x 200.
	const FViewBasis Basis =
	    MakeViewBasis(glm::vec3(0, 0, 10), glm::vec3(0.0f), glm::vec3(0, 1, 0), 1.5707964f, glm::vec2(200, 200));
	// Kind and Axis stay at their defaults, since these cases set out just what picking is given:
	// an id and a position.
	auto Handle = [](int Id, glm::vec3 Position)
	{
		FColliderHandle Result;
		Result.Id = Id;
		Result.Position = Position;
		return Result;
	};
	struct FCase
	{
		const char* Name;
		std::vector<FColliderHandle> Handles;
		glm::vec2 Mouse;
		float Radius;
		int Expected;
	};
	// At depth 10 one unit is 10 pixels and the image centre is (100, 100). In the first case the
	// handles appear at x = 100 and 103, so a mouse at 102 is 2 and 1 pixels away and id 2 wins.
	// In the equal-score case both are about 14.1 pixels away at the same depth, so list order
	// decides. The handle at 10.5 lands at x = 205, off the 200 pixel image, yet counts because it
	// is 2 pixels from the mouse.
	const FCase Cases[] = {
	    {"nearer on screen wins", {Handle(1, {0, 0, 0}), Handle(2, {0.3f, 0, 0})}, {102, 100}, 10, 2},
	    {"equal on screen, nearer the eye wins", {Handle(1, {0, 0, -5}), Handle(2, {0, 0, 0})}, {100, 100}, 10, 2},
	    {"nearer the eye wins in either order", {Handle(2, {0, 0, 0}), Handle(1, {0, 0, -5})}, {100, 100}, 10, 2},
	    {"equal scores, the later wins", {Handle(4, {1, 0, 0}), Handle(3, {-1, 0, 0})}, {100, 90}, 20, 3},
	    {"behind the eye is never picked", {Handle(5, {0, 0, 12})}, {100, 100}, 1000, -1},
	    {"outside the radius", {Handle(1, {0, 0, 0})}, {120, 100}, 10, -1},
	    {"outside the image but within the radius", {Handle(6, {10.5f, 0, 0})}, {203, 100}, 10, 6},
	    {"NaN mouse", {Handle(1, {0, 0, 0})}, {NaN, 100}, 10, -1},
	    {"no handles", {}, {100, 100}, 10, -1},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(PickColliderHandle(Case.Handles, Basis, Case.Mouse, Case.Radius), Case.Expected) << Case.Name;
	}
	// A default-constructed basis cannot project anything, so even a handle at the origin is not
	// picked.
	EXPECT_EQ(PickColliderHandle({Handle(1, {0, 0, 0})}, FViewBasis(), {100, 100}, 10), -1) << "invalid basis";
}

// T says how far along the axis line, from Point, the spot nearest the ray lies. It is measured in
// lengths of Axis, not in world units.
TEST(ColliderHandlesTests, ClosestPointOnAxis)
{
	struct FCase
	{
		const char* Name;
		FRay Ray;
		glm::vec3 Point;
		glm::vec3 Axis;
		bool bResult;
		float T;
	};
	// The ray passes x = 3, so a unit axis gives 3 and an axis of length 2 gives 1.5. In the
	// offset case the lines never meet, being 5 apart in y, and T is still 3 - 1 = 2. A parallel
	// ray or a zero axis has no single nearest spot, so the call fails and leaves T alone.
	const FCase Cases[] = {
	    {"crossing ray", {{3, 0, 5}, {0, 0, -1}}, {0, 0, 0}, {1, 0, 0}, true, 3},
	    {"scaled axis", {{3, 0, 5}, {0, 0, -1}}, {0, 0, 0}, {2, 0, 0}, true, 1.5f},
	    {"offset point", {{3, 7, 5}, {0, 0, -1}}, {1, 2, 0}, {1, 0, 0}, true, 2},
	    {"parallel ray", {{0, 1, 5}, {1, 0, 0}}, {0, 0, 0}, {1, 0, 0}, false, -9},
	    {"zero axis", {{0, 1, 5}, {0, 0, -1}}, {0, 0, 0}, {0, 0, 0}, false, -9},
	    {"NaN ray", {{NaN, 1, 5}, {0, 0, -1}}, {0, 0, 0}, {1, 0, 0}, false, NaN},
	};
	for (const FCase& Case : Cases)
	{
		// A marker that no successful case expects, so a T left untouched by a failed call can be
		// recognised.
		float T = -9.0f;
		EXPECT_EQ(ClosestPointOnAxis(Case.Ray, Case.Point, Case.Axis, T), Case.bResult) << Case.Name;
		// NaN needs its own branch because EXPECT_NEAR cannot match it. The NaN ray returns false
		// and still overwrites T, so T means something only when the result is true.
		if (std::isnan(Case.T))
		{
			EXPECT_TRUE(std::isnan(T)) << Case.Name;
		}
		else
		{
			EXPECT_NEAR(T, Case.T, 1e-6f) << Case.Name;
		}
	}
}

// Fitting replaces shape and offset and writes just the sizes that shape uses, so a fitted sphere
// keeps the box size it had. The bounds pass through the entity's transform first, and the
// resulting sizes are divided by its scale again.
TEST(ColliderHandlesTests, FitToModelBounds)
{
	// A square with half side 1 turned by 45 degrees reaches out to the square root of 2, which
	// gives a full width of twice that on x and z. The height is along the turning axis and stays
	// 2.
	const glm::quat Turn45 = glm::angleAxis(0.78539816f, glm::vec3(0, 1, 0));
	const float Root2 = std::sqrt(2.0f);
	struct FCase
	{
		const char* Name;
		FTransformComponent Transform;
		EColliderShape Shape;
		const char* ShapeName;
		glm::vec3 Size;
		float Radius;
		float Height;
		glm::vec3 Offset;
	};
	// Model bounds (-1, 0, -1)..(1, 2, 1); the collider starts as a default box with a stray offset.
	const FCase Cases[] = {
	    {"box, plain entity", MakeTransform(), EColliderShape::Box, "Box", {2, 2, 2}, 0.5f, 1.8f, {0, 1, 0}},
	    {"box, turned 45 degrees",
	     MakeTransform({5, 0, 0}, {1, 1, 1}, Turn45),
	     EColliderShape::Box,
	     "Box",
	     {2 * Root2, 2, 2 * Root2},
	     0.5f,
	     1.8f,
	     {0, 1, 0}},
	    {"box, scaled",
	     MakeTransform({0, 0, 0}, {2, 3, 4}),
	     EColliderShape::Box,
	     "Box",
	     {2, 2, 2},
	     0.5f,
	     1.8f,
	     {0, 1, 0}},
	    {"sphere", MakeTransform(), EColliderShape::Sphere, "Sphere", {1, 1, 1}, 1.0f, 1.8f, {0, 1, 0}},
	    {"sphere, scaled",
	     MakeTransform({0, 0, 0}, {1, 2, 1}),
	     EColliderShape::Sphere,
	     "Sphere",
	     {1, 1, 1},
	     1.0f,
	     1.8f,
	     {0, 1, 0}},
	    {"capsule", MakeTransform(), EColliderShape::Capsule, "Capsule", {1, 1, 1}, 1.0f, 2.0f, {0, 1, 0}},
	    {"capsule, flat entity",
	     MakeTransform({0, 0, 0}, {3, 0.25f, 3}),
	     EColliderShape::Capsule,
	     "Capsule",
	     {1, 1, 1},
	     1.0f,
	     24.0f,
	     {0, 1, 0}},
	    {"zero scale keeps sizes unscaled",
	     MakeTransform({0, 0, 0}, {0, 1, 1}),
	     EColliderShape::Box,
	     "Box",
	     {0.005f, 2, 2},
	     0.5f,
	     1.8f,
	     {0, 1, 0}},
	};
	// The centre of these bounds, (0, 1, 0), is the offset each case expects. The flat capsule
	// shows the height rule: scale 3 makes the radius 3 and the diameter 6 in the world, more than
	// the model's height of 0.5, so the stored height is 6 / 0.25 = 24.
	const glm::vec3 Min(-1, 0, -1);
	const glm::vec3 Max(1, 2, 1);
	for (const FCase& Case : Cases)
	{
		FColliderComponent Collider = MakeCollider("Box");
		// The stray offset must vanish, not be added to the fitted one.
		Collider.Offset = glm::vec3(9.0f);
		Collider.bTrigger = true;
		const FColliderComponent Result = FitCollider(Case.Transform, Collider, Case.Shape, Min, Max);
		EXPECT_EQ(Result.Shape, Case.ShapeName) << Case.Name;
		ExpectHandleNear(Result.Size, Case.Size, 1e-5f, Case.Name);
		EXPECT_NEAR(Result.Radius, Case.Radius, 1e-5f) << Case.Name;
		EXPECT_NEAR(Result.Height, Case.Height, 1e-5f) << Case.Name;
		ExpectHandleNear(Result.Offset, Case.Offset, 1e-5f, Case.Name);
		EXPECT_TRUE(Result.bTrigger) << Case.Name;
	}

	// The turned box is larger than the model's own box and centred on the turned model.
	const FTransformComponent Turned = MakeTransform({5, 0, 0}, {1, 1, 1}, Turn45);
	// Resolving the fitted collider again checks the round trip: entity position (5, 0, 0) plus
	// offset (0, 1, 0) has to give (5, 1, 0).
	const FResolvedCollider Resolved =
	    ResolveCollider(Turned, FitCollider(Turned, MakeCollider("Box"), EColliderShape::Box, Min, Max));
	ExpectHandleNear(Resolved.Center, {5, 1, 0}, 1e-5f, "turned centre");
	ExpectHandleNear(Resolved.HalfExtents, {Root2, 1, Root2}, 1e-5f, "turned half extents");
}

TEST(ColliderHandlesTests, RefusedFits)
{
	FColliderComponent Collider = MakeCollider("Sphere");
	// A sphere with an uneven offset makes a half-done fit visible, since a fit to a box would
	// replace both shape and offset.
	Collider.Offset = glm::vec3(1, 2, 3);
	struct FCase
	{
		const char* Name;
		FTransformComponent Transform;
		EColliderShape Shape;
		glm::vec3 Min;
		glm::vec3 Max;
	};
	// Mesh and None have no sizes to fit, and the cast value 9 stands in for an enum value the
	// function does not know. The other cases pair a shape that can be fitted with a non-finite
	// corner or position.
	const FCase Cases[] = {
	    {"to a mesh", MakeTransform(), EColliderShape::Mesh, {-1, -1, -1}, {1, 1, 1}},
	    {"to no shape", MakeTransform(), EColliderShape::None, {-1, -1, -1}, {1, 1, 1}},
	    {"to an unknown shape", MakeTransform(), static_cast<EColliderShape>(9), {-1, -1, -1}, {1, 1, 1}},
	    {"NaN bounds", MakeTransform(), EColliderShape::Box, {-1, NaN, -1}, {1, 1, 1}},
	    {"infinite bounds", MakeTransform(), EColliderShape::Box, {-1, -1, -1}, {1, Infinity, 1}},
	    {"NaN entity", MakeTransform({NaN, 0, 0}), EColliderShape::Box, {-1, -1, -1}, {1, 1, 1}},
	};
	for (const FCase& Case : Cases)
	{
		ExpectSameCollider(FitCollider(Case.Transform, Collider, Case.Shape, Case.Min, Case.Max), Collider, Case.Name);
	}
	// Bounds with no volume are not refused. Each side is raised to 0.005, so the collider keeps a
	// size that can be resolved and dragged.
	const FColliderComponent Point =
	    FitCollider(MakeTransform(), Collider, EColliderShape::Box, glm::vec3(0.0f), glm::vec3(0.0f));
	ExpectHandleNear(Point.Size, glm::vec3(0.005f), 1e-7f, "flat bounds get the minimum size");
	EXPECT_TRUE(IsFiniteCollider(Point));
}
