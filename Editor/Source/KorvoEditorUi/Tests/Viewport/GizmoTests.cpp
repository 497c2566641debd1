/*
 * Exercises the transform gizmo from axis directions and handle shapes through hit testing to
 * complete drags. A drag starts with BeginDrag, which takes an axis, the start transform and a
 * ray; UpdateDrag then turns later rays into a new transform measured from that start, and EndDrag
 * or a refused BeginDrag ends it. Most drags use rays straight down -z, so the expected result can
 * be read from the ray's x and y. The seeded random tests at the end repeat the snapping and
 * picking checks for arbitrary positions, rotations and views.
 */
#include "KorvoEditorUi/Viewport/Gizmo.h"

#include "Viewport/ReferenceView.h"
#include "KorvoTest/TestNumbers.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace
{
// A ray straight down -z through (x, y): perpendicular to the x and y axes, so the nearest point on
// the x axis through the origin is exactly x.
FRay MakeDownRay(float X, float Y)
{
	// The same ray meets the plane z = 0 at exactly (X, Y), so the rotation tests can use it to
	// pick a point on the z ring.
	FRay Ray;
	Ray.Origin = glm::vec3(X, Y, 5.0f);
	Ray.Direction = glm::vec3(0, 0, -1);
	return Ray;
}

FRay MakeRay(const glm::vec3& Origin, const glm::vec3& Direction)
{
	FRay Ray;
	Ray.Origin = Origin;
	// Normalising spreads one bad component over the whole direction, so cases that need a single
	// NaN or infinite component build the FRay directly.
	Ray.Direction = glm::normalize(Direction);
	return Ray;
}

bool IsFiniteTransform(const FGizmoTransform& Transform)
{
	for (int Index = 0; Index < 3; ++Index)
	{
		if (!std::isfinite(Transform.Position[Index]) || !std::isfinite(Transform.Scale[Index]))
		{
			return false;
		}
	}
	return std::isfinite(Transform.Rotation.x) && std::isfinite(Transform.Rotation.y) &&
	       std::isfinite(Transform.Rotation.z) && std::isfinite(Transform.Rotation.w);
}

void ExpectNear(const glm::vec3& Actual, const glm::vec3& Expected, float Tolerance, const std::string& Name)
{
	for (int Index = 0; Index < 3; ++Index)
	{
		EXPECT_NEAR(Actual[Index], Expected[Index], Tolerance) << Name << " component " << Index;
	}
}

// The signed angle in degrees that turns From into To about Axis (To = q(angle, Axis) * From).
float AngleAbout(const glm::quat& From, const glm::quat& To, const glm::vec3& Axis)
{
	// To = Delta * From, so Delta = To * inverse(From), a turn in world space.
	glm::quat Delta = To * glm::inverse(From);
	// A negative w describes the long way round. Negating the quaternion keeps the rotation and
	// limits the angle to 180 degrees.
	if (Delta.w < 0.0f)
	{
		Delta = -Delta;
	}
	// atan2 keeps small angles precise where acos of a w near 1 would not.
	const glm::vec3 Vector(Delta.x, Delta.y, Delta.z);
	// Axis decides the sign and nothing else: a turn about a different axis would still report its
	// full angle. Callers that care about the axis must compare the quaternions too.
	const float Sign = glm::dot(Vector, Axis) < 0.0f ? -1.0f : 1.0f;
	// The vector part has length sin(angle / 2) and w is cos(angle / 2). For 30 degrees these are
	// 0.2588 and 0.9659, atan2 gives 15 degrees, and doubling restores 30.
	return Sign * glm::degrees(2.0f * std::atan2(glm::length(Vector), Delta.w));
}
} // namespace

// The drag tests below set only the fields they need and count on these defaults, above all the
// steps of 0.5 units, 15 degrees and 0.1, from which their expected values are worked out.
TEST(GizmoTests, FreshGizmoIsIdleInWorldSpaceWithoutSnapping)
{
	const FGizmo Gizmo;
	EXPECT_EQ(Gizmo.Mode, EGizmoMode::Move);
	EXPECT_FALSE(Gizmo.bLocal);
	EXPECT_FALSE(Gizmo.bSnapMove);
	EXPECT_FALSE(Gizmo.bSnapRotate);
	EXPECT_FALSE(Gizmo.bSnapScale);
	EXPECT_EQ(Gizmo.MoveStep, 0.5f);
	EXPECT_EQ(Gizmo.RotateStep, 15.0f);
	EXPECT_EQ(Gizmo.ScaleStep, 0.1f);
	EXPECT_EQ(Gizmo.ActiveAxis, -1);
	EXPECT_EQ(Gizmo.GetDragDirection(), glm::vec3(1, 0, 0));
}

TEST(GizmoTests, AxisDirections)
{
	// A quarter turn about +z: local x is world +y, local y is world -x.
	const glm::quat Turn = glm::angleAxis(QuarterTurn, glm::vec3(0, 0, 1));
	struct FCase
	{
		const char* Name;
		EGizmoMode Mode;
		bool bLocal;
		glm::quat Rotation;
		int Axis;
		glm::vec3 Expected;
	};
	// Scale uses the object's own axes even with bLocal off, whereas move and rotate follow
	// bLocal. The rotation's length must not stretch the direction, a zero or NaN rotation counts
	// as the identity, and an axis outside 0 to 2 gives the zero vector.
	const FCase Cases[] = {
	    {"world move ignores the rotation", EGizmoMode::Move, false, Turn, 0, {1, 0, 0}},
	    {"world rotate ignores the rotation", EGizmoMode::Rotate, false, Turn, 1, {0, 1, 0}},
	    {"local move follows the rotation", EGizmoMode::Move, true, Turn, 0, {0, 1, 0}},
	    {"local rotate follows the rotation", EGizmoMode::Rotate, true, Turn, 1, {-1, 0, 0}},
	    {"scale follows the rotation in world space", EGizmoMode::Scale, false, Turn, 0, {0, 1, 0}},
	    {"unnormalised rotation", EGizmoMode::Move, true, Turn * 4.0f, 0, {0, 1, 0}},
	    {"zero rotation is the identity", EGizmoMode::Scale, false, glm::quat(0, 0, 0, 0), 2, {0, 0, 1}},
	    {"NaN rotation gives the world axis", EGizmoMode::Move, true, glm::quat(NaN, 0, 0, 0), 1, {0, 1, 0}},
	    {"axis 3", EGizmoMode::Move, false, Turn, 3, {0, 0, 0}},
	    {"axis -1", EGizmoMode::Scale, true, Turn, -1, {0, 0, 0}},
	};
	for (const FCase& Case : Cases)
	{
		FGizmo Gizmo;
		Gizmo.Mode = Case.Mode;
		Gizmo.bLocal = Case.bLocal;
		FGizmoTransform Transform;
		Transform.Rotation = Case.Rotation;
		ExpectNear(Gizmo.GetAxisDirection(Transform, Case.Axis), Case.Expected, 1e-6f, Case.Name);
	}
}

TEST(GizmoTests, HandleLengthKeepsTheScreenSize)
{
	const FViewBasis Basis = MakeReferenceBasis();
	struct FCase
	{
		const char* Name;
		FViewBasis Basis;
		glm::vec3 Point;
		float Pixels;
		float Expected;
	};
	// The length grows in proportion to depth: 9.6 units at depth 5 and half of that at depth 2.5
	// cover the same 96 pixels. Where no length can be worked out the result is 1, and zero pixels
	// gives a small positive length instead of 0.
	const FCase Cases[] = {
	    {"96 pixels at depth 5", Basis, {0, 0, 0}, 96, 9.6f}, {"96 pixels at depth 2.5", Basis, {1, 0, 2.5f}, 96, 4.8f},
	    {"behind the eye", Basis, {0, 0, 6}, 96, 1},          {"invalid basis", FViewBasis(), {0, 0, 0}, 96, 1},
	    {"zero pixels", Basis, {0, 0, 0}, 0, 0.0001f},        {"NaN pixels", Basis, {0, 0, 0}, NaN, 1},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_NEAR(FGizmo::GetHandleLength(Case.Basis, Case.Point, Case.Pixels), Case.Expected, 1e-5f) << Case.Name;
	}
}

TEST(GizmoTests, HandleShapes)
{
	// A straight handle is its centre and its end: (1, 2, 3) + 2 * (0, 1, 0) = (1, 4, 3).
	const FGizmoHandleShape Segment = BuildGizmoHandleShape(EGizmoMode::Scale, {1, 2, 3}, {0, 1, 0}, 2.0f);
	EXPECT_FALSE(Segment.bRing);
	ASSERT_EQ(Segment.PointCount, 2);
	EXPECT_EQ(Segment.Points[0], glm::vec3(1, 2, 3));
	EXPECT_EQ(Segment.Points[1], glm::vec3(1, 4, 3));

	// A ring needs two vectors perpendicular to its direction. Deriving them from one fixed helper
	// vector breaks down when the direction is parallel to it, so the three axes and a direction
	// close to y are tried.
	for (const glm::vec3& Direction :
	     {glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1), glm::normalize(glm::vec3(0.3f, 0.95f, 0.1f))})
	{
		const FGizmoHandleShape Ring = BuildGizmoHandleShape(EGizmoMode::Rotate, {1, 2, 3}, Direction, 2.0f);
		ASSERT_TRUE(Ring.bRing);
		// The first point is stored again at the end, so consecutive pairs of points cover the
		// full circle.
		ASSERT_EQ(Ring.PointCount, GizmoRingSegments + 1);
		ExpectNear(Ring.Points[GizmoRingSegments], Ring.Points[0], 1e-5f, "the ring closes");
		for (int Index = 0; Index < Ring.PointCount; ++Index)
		{
			const glm::vec3 Offset = Ring.Points[static_cast<std::size_t>(Index)] - glm::vec3(1, 2, 3);
			// Constant distance from the centre together with a zero dot product below puts the
			// point on the circle around Direction.
			EXPECT_NEAR(glm::length(Offset), 2.0f, 1e-5f) << "point " << Index;
			EXPECT_NEAR(glm::dot(Offset, Direction), 0.0f, 1e-5f) << "point " << Index;
		}
	}
	EXPECT_EQ(BuildGizmoHandleShape(EGizmoMode::Rotate, {0, 0, 0}, {0, 0, 0}, 1.0f).PointCount, 0)
	    << "a zero direction spans no ring";
}

TEST(GizmoTests, HitTestRadiusIsStrictAndTiesGoToTheLowerAxis)
{
	const FViewBasis Basis = MakeReferenceBasis();
	const FGizmo Gizmo;
	const FGizmoTransform Transform;
	glm::vec2 Centre;
	glm::vec2 EndX;
	ASSERT_TRUE(ProjectToViewport(Basis, glm::vec3(0.0f), Centre));
	ASSERT_TRUE(ProjectToViewport(Basis, glm::vec3(1, 0, 0), EndX));
	// Beyond the x handle's end, away from the other two.
	const glm::vec2 Mouse = EndX + glm::vec2(10.0f, 0.0f);
	// The limit comes from DistanceToSegment rather than from the literal 10, so that equality can
	// be tested without a rounding difference. nextafter then gives the smallest radius that must
	// hit.
	const float Exact = DistanceToSegment(Mouse, Centre, EndX);
	EXPECT_EQ(Gizmo.HitTest(Basis, Transform, 1.0f, Mouse, Exact), -1) << "exactly at the radius";
	EXPECT_EQ(Gizmo.HitTest(Basis, Transform, 1.0f, Mouse, std::nextafter(Exact, Infinity)), 0);

	// Every handle starts at the centre: all three are at distance 0 and x wins.
	EXPECT_EQ(Gizmo.HitTest(Basis, Transform, 1.0f, Centre, 9.0f), 0);
	// With x pointing back past the eye, y and z tie at the centre and y wins.
	FGizmo Local;
	Local.bLocal = true;
	FGizmoTransform Turned;
	Turned.Rotation = glm::angleAxis(-QuarterTurn, glm::vec3(0, 1, 0)); // local x is world +z
	// The length matters: at 10 the x handle ends at z = 10, behind the eye at z = 5, and drops
	// out. At length 1 it would end in front of the eye and win the tie again.
	EXPECT_EQ(Local.HitTest(Basis, Turned, 10.0f, Centre, 9.0f), 1);

	// Bad input must count as a miss, even with the mouse on the centre, where valid input hits x.
	EXPECT_EQ(Gizmo.HitTest(FViewBasis(), Transform, 1.0f, Centre, 9.0f), -1) << "invalid basis";
	EXPECT_EQ(Gizmo.HitTest(Basis, Transform, 1.0f, glm::vec2(NaN, 0.0f), 9.0f), -1) << "NaN mouse";
	EXPECT_EQ(Gizmo.HitTest(Basis, Transform, NaN, Centre, 9.0f), -1) << "NaN handle length";
}

TEST(GizmoTests, RingPartlyBehindTheEyeIsHitOnItsVisibleSegments)
{
	// The eye sits inside the ring of radius 1 about the y axis.
	const FViewBasis Basis =
	    MakeViewBasis(glm::vec3(0, 0.2f, 0.5f), glm::vec3(0, 0, -1), glm::vec3(0, 1, 0), QuarterTurn, glm::vec2(400));
	FGizmo Gizmo;
	Gizmo.Mode = EGizmoMode::Rotate;
	const FGizmoTransform Transform;
	const FGizmoHandleShape Ring = BuildGizmoHandleShape(EGizmoMode::Rotate, glm::vec3(0.0f), {0, 1, 0}, 1.0f);
	int Behind = 0;
	for (const glm::vec3& Point : Ring.Points)
	{
		glm::vec2 Ignored;
		// ProjectToViewport returns false for a point behind the eye, so this counts the ring
		// points that cannot be seen.
		Behind += ProjectToViewport(Basis, Point, Ignored) ? 0 : 1;
	}
	// Without this guard a change to the view could bring the whole ring into sight, and the test
	// would pass without covering the partly hidden case.
	ASSERT_GT(Behind, 0) << "part of the ring must be behind the eye";
	// A visible ring point off the x and z rings.
	glm::vec2 Mouse;
	ASSERT_TRUE(ProjectToViewport(Basis, Ring.Points[8], Mouse));
	EXPECT_EQ(Gizmo.HitTest(Basis, Transform, 1.0f, Mouse, 3.0f), 1);
}

TEST(GizmoTests, BeginDragRefusals)
{
	struct FCase
	{
		const char* Name;
		EGizmoMode Mode;
		int Axis;
		glm::vec3 Position;
		FRay Ray;
	};
	// These grabs leave nothing to measure from. A ray parallel to the axis has no single nearest
	// point on it, and a ray that runs along the rotation plane or away from it never meets it. A
	// grab on the centre has no angle. Scaling divides by the grab's distance along the axis, so
	// 0.0009 is refused as well as 0.
	const FCase Cases[] = {
	    {"axis 3", EGizmoMode::Move, 3, {0, 0, 0}, MakeDownRay(1, 0)},
	    {"axis -1", EGizmoMode::Move, -1, {0, 0, 0}, MakeDownRay(1, 0)},
	    {"NaN position", EGizmoMode::Move, 0, {NaN, 0, 0}, MakeDownRay(1, 0)},
	    {"infinite position", EGizmoMode::Rotate, 2, {0, Infinity, 0}, MakeDownRay(1, 0)},
	    {"NaN ray origin", EGizmoMode::Move, 0, {0, 0, 0}, MakeRay({NaN, 0, 5}, {0, 0, -1})},
	    {"NaN ray direction", EGizmoMode::Move, 0, {0, 0, 0}, FRay{{0, 0, 5}, {0, NaN, -1}}},
	    {"ray parallel to the axis", EGizmoMode::Move, 2, {0, 0, 0}, MakeDownRay(1, 0)},
	    {"rotation plane seen edge-on", EGizmoMode::Rotate, 0, {0, 0, 0}, MakeDownRay(0.5f, 0.5f)},
	    {"rotation plane behind the ray", EGizmoMode::Rotate, 2, {0, 0, 0}, MakeRay({0, 0, 5}, {0, 0, 1})},
	    {"rotation grab on the centre", EGizmoMode::Rotate, 2, {0, 0, 0}, MakeDownRay(0, 0)},
	    {"scale grab over the centre", EGizmoMode::Scale, 0, {0, 0, 0}, MakeDownRay(0, 0)},
	    {"scale grab just off the centre", EGizmoMode::Scale, 0, {0, 0, 0}, MakeDownRay(0.0009f, 0)},
	};
	for (const FCase& Case : Cases)
	{
		FGizmo Gizmo;
		Gizmo.Mode = Case.Mode;
		FGizmoTransform Transform;
		// The first drag must succeed in every mode with the down ray through (0, 1). Rotation
		// needs the z axis, whose plane faces the ray; move and scale use y, where the grab lies 1
		// unit from the centre. On x the scale grab would be at 0 and refused.
		const int RunningAxis = Case.Mode == EGizmoMode::Rotate ? 2 : 1;
		ASSERT_TRUE(Gizmo.BeginDrag(RunningAxis, Transform, MakeDownRay(0, 1))) << "a drag that the refusal must end";
		// Changed only after the first drag has begun, so the bad position reaches just the second
		// BeginDrag.
		Transform.Position = Case.Position;
		EXPECT_FALSE(Gizmo.BeginDrag(Case.Axis, Transform, Case.Ray)) << Case.Name;
		EXPECT_EQ(Gizmo.ActiveAxis, -1) << Case.Name;
		FGizmoTransform Out;
		// The 7 is a marker: it must survive, since an update without a running drag may not write
		// to its output.
		Out.Position = glm::vec3(7.0f);
		EXPECT_FALSE(Gizmo.UpdateDrag(MakeDownRay(1, 1), Out)) << Case.Name;
		EXPECT_EQ(Out.Position, glm::vec3(7.0f)) << Case.Name;
	}
}

TEST(GizmoTests, MoveSnapsTheDisplacement)
{
	struct FCase
	{
		float Raw;
		bool bSnap;
		float Moved;
	};
	// The snapped distance is the nearest multiple of 0.5, with halves going away from zero: 0.74
	// / 0.5 = 1.48 gives 1 step, 0.76 / 0.5 = 1.52 gives 2, and -0.25 / 0.5 = -0.5 gives -1 step.
	const FCase Cases[] = {
	    {0.74f, true, 0.5f}, {0.76f, true, 1.0f},  {-0.25f, true, -0.5f}, {0.25f, true, 0.5f},
	    {0.2f, true, 0.0f},  {-1.3f, true, -1.5f}, {0.74f, false, 0.74f}, {-0.25f, false, -0.25f},
	};
	// An x of 0.3 is off the 0.5 grid on purpose. Snapping the displacement gives 0.3 + 0.5 = 0.8
	// for a raw 0.74, while snapping the position would give 1.0.
	const glm::vec3 Start(0.3f, 1.0f, -2.0f);
	for (const FCase& Case : Cases)
	{
		FGizmo Gizmo;
		Gizmo.bSnapMove = Case.bSnap;
		FGizmoTransform Transform;
		Transform.Position = Start;
		ASSERT_TRUE(Gizmo.BeginDrag(0, Transform, MakeDownRay(Start.x, 0)));
		FGizmoTransform Out;
		// The ray also moves from y = 0 to y = 3. That sideways part must be ignored, so y and z
		// are compared exactly below.
		ASSERT_TRUE(Gizmo.UpdateDrag(MakeDownRay(Start.x + Case.Raw, 3), Out)) << Case.Raw;
		EXPECT_NEAR(Out.Position.x - Start.x, Case.Moved, 1e-6f) << "raw " << Case.Raw;
		EXPECT_EQ(Out.Position.y, Start.y) << "raw " << Case.Raw;
		EXPECT_EQ(Out.Position.z, Start.z) << "raw " << Case.Raw;
		EXPECT_EQ(Out.Rotation, Transform.Rotation);
		EXPECT_EQ(Out.Scale, Transform.Scale);
	}
}

TEST(GizmoTests, BrokenSnapStepsNeverProduceNaN)
{
	// Plain round(value / step) * step fails for these: a step of 0 gives infinity * 0 and an
	// infinite step gives 0 * infinity, both NaN, while dividing by 1e-45 overflows to infinity.
	// An unusable step must act as if snapping were off, so 0.74 stays 0.74.
	for (const float Step : {0.0f, -0.5f, NaN, Infinity, 1e-45f})
	{
		FGizmo Gizmo;
		Gizmo.bSnapMove = true;
		Gizmo.MoveStep = Step;
		FGizmoTransform Transform;
		ASSERT_TRUE(Gizmo.BeginDrag(0, Transform, MakeDownRay(0, 0)));
		FGizmoTransform Out;
		ASSERT_TRUE(Gizmo.UpdateDrag(MakeDownRay(0.74f, 0), Out));
		EXPECT_TRUE(IsFiniteTransform(Out)) << "move step " << Step;
		EXPECT_NEAR(Out.Position.x, 0.74f, 1e-6f) << "move step " << Step;

		FGizmo Turning;
		Turning.Mode = EGizmoMode::Rotate;
		Turning.bSnapRotate = true;
		Turning.RotateStep = Step;
		ASSERT_TRUE(Turning.BeginDrag(2, Transform, MakeDownRay(1, 0)));
		ASSERT_TRUE(Turning.UpdateDrag(MakeDownRay(0, 1), Out));
		EXPECT_TRUE(IsFiniteTransform(Out)) << "rotate step " << Step;

		FGizmo Scaling;
		Scaling.Mode = EGizmoMode::Scale;
		Scaling.bSnapScale = true;
		Scaling.ScaleStep = Step;
		ASSERT_TRUE(Scaling.BeginDrag(0, Transform, MakeDownRay(1, 0)));
		// The grab was at 1 and the start scale is 1, so the unsnapped factor and the new scale
		// are both 1.37.
		ASSERT_TRUE(Scaling.UpdateDrag(MakeDownRay(1.37f, 0), Out));
		EXPECT_TRUE(IsFiniteTransform(Out)) << "scale step " << Step;
		EXPECT_NEAR(Out.Scale.x, 1.37f, 1e-5f) << "scale step " << Step;
	}
}

TEST(GizmoTests, RotateTurnsFromTheStartInSnappedSteps)
{
	struct FCase
	{
		const char* Name;
		glm::quat Start;
		float RawDegrees;
		bool bSnap;
		float Turned;
	};
	const glm::quat Tilted = glm::angleAxis(0.4f, glm::normalize(glm::vec3(1, 2, 3)));
	// With the default step of 15 degrees, 37 / 15 = 2.47 gives 2 steps or 30, 38 / 15 = 2.53
	// gives 3 steps or 45, and -100 / 15 = -6.67 gives -7 steps or -105.
	const FCase Cases[] = {
	    {"unsnapped", glm::quat(1, 0, 0, 0), 37.0f, false, 37.0f},
	    {"snapped down", glm::quat(1, 0, 0, 0), 37.0f, true, 30.0f},
	    {"snapped up", glm::quat(1, 0, 0, 0), 38.0f, true, 45.0f},
	    {"snapped negative", glm::quat(1, 0, 0, 0), -100.0f, true, -105.0f},
	    {"from a tilted start", Tilted, 52.0f, true, 45.0f},
	    {"zero-length start is the identity", glm::quat(0, 0, 0, 0), 22.0f, true, 15.0f},
	    {"NaN start is the identity", glm::quat(NaN, 0, 0, 0), 22.0f, true, 15.0f},
	};
	for (const FCase& Case : Cases)
	{
		FGizmo Gizmo;
		Gizmo.Mode = EGizmoMode::Rotate;
		Gizmo.bSnapRotate = Case.bSnap;
		FGizmoTransform Transform;
		// bLocal stays off, so a tilted start does not tilt the ring: the drag axis is world z in
		// every case.
		Transform.Rotation = Case.Start;
		// The z ring lies in the view plane; grab it at +x and drag round by the raw angle.
		ASSERT_TRUE(Gizmo.BeginDrag(2, Transform, MakeDownRay(1, 0))) << Case.Name;
		const float Radians = glm::radians(Case.RawDegrees);
		FGizmoTransform Out;
		ASSERT_TRUE(Gizmo.UpdateDrag(MakeDownRay(std::cos(Radians), std::sin(Radians)), Out)) << Case.Name;
		EXPECT_TRUE(IsFiniteTransform(Out)) << Case.Name;
		EXPECT_NEAR(glm::length(Out.Rotation), 1.0f, 1e-6f) << Case.Name;
		// Normalised the same way for comparison, so the zero and NaN starts are measured from the
		// identity.
		const glm::quat Start = NormalizeRotationOrIdentity(Case.Start);
		EXPECT_NEAR(AngleAbout(Start, Out.Rotation, glm::vec3(0, 0, 1)), Case.Turned, 1e-3f) << Case.Name;
		// The delta applies on the left, in world space.
		const glm::quat Expected = glm::angleAxis(glm::radians(Case.Turned), glm::vec3(0, 0, 1)) * Start;
		// The absolute value accepts q and -q, which are the same rotation.
		EXPECT_GT(std::abs(glm::dot(Out.Rotation, Expected)), 1.0f - 1e-6f) << Case.Name;
		EXPECT_EQ(Out.Position, Transform.Position) << Case.Name;
	}
}

TEST(GizmoTests, ScaleChangesOneAxisAndNeverMirrors)
{
	struct FCase
	{
		const char* Name;
		int Axis;
		float Grab;
		float Drag;
		bool bSnap;
		glm::vec3 Expected;
	};
	// Start scale (2, 3, 4), unrotated; the rays hit the axes at Grab and Drag.
	const FCase Cases[] = {
	    {"double along x", 0, 1.0f, 2.0f, false, {4, 3, 4}},
	    {"half along y", 1, 2.0f, 1.0f, false, {2, 1.5f, 4}},
	    {"far side of the centre clamps", 0, 1.0f, -3.0f, false, {0.02f, 3, 4}},
	    {"onto the centre clamps", 1, 1.0f, 0.0f, false, {2, 0.03f, 4}},
	    {"snapped factor", 0, 1.0f, 1.37f, true, {2.8f, 3, 4}},
	    {"snapped factor rounds half away", 0, 1.0f, 1.25f, true, {2.6f, 3, 4}},
	    {"snapped below the minimum", 0, 1.0f, -1.0f, true, {0.02f, 3, 4}},
	};
	for (const FCase& Case : Cases)
	{
		FGizmo Gizmo;
		Gizmo.Mode = EGizmoMode::Scale;
		Gizmo.bSnapScale = Case.bSnap;
		FGizmoTransform Transform;
		Transform.Scale = glm::vec3(2, 3, 4);
		// The coordinate across the axis changes from 0.3 to -0.7 between grab and drag, which
		// must not affect the factor.
		const glm::vec2 Grab = Case.Axis == 0 ? glm::vec2(Case.Grab, 0.3f) : glm::vec2(0.3f, Case.Grab);
		const glm::vec2 Drag = Case.Axis == 0 ? glm::vec2(Case.Drag, -0.7f) : glm::vec2(-0.7f, Case.Drag);
		ASSERT_TRUE(Gizmo.BeginDrag(Case.Axis, Transform, MakeDownRay(Grab.x, Grab.y))) << Case.Name;
		FGizmoTransform Out;
		ASSERT_TRUE(Gizmo.UpdateDrag(MakeDownRay(Drag.x, Drag.y), Out)) << Case.Name;
		ExpectNear(Out.Scale, Case.Expected, 1e-5f, Case.Name);
		EXPECT_EQ(Out.Position, Transform.Position) << Case.Name;
	}

	// A zero start scale stays zero rather than turning into NaN.
	FGizmo Gizmo;
	Gizmo.Mode = EGizmoMode::Scale;
	FGizmoTransform Flat;
	Flat.Scale = glm::vec3(0.0f);
	ASSERT_TRUE(Gizmo.BeginDrag(0, Flat, MakeDownRay(1, 0)));
	FGizmoTransform Out;
	ASSERT_TRUE(Gizmo.UpdateDrag(MakeDownRay(3, 0), Out));
	EXPECT_EQ(Out.Scale, glm::vec3(0.0f));
}

TEST(GizmoTests, FailingUpdatesLeaveTheResultAndKeepTheDrag)
{
	struct FCase
	{
		const char* Name;
		EGizmoMode Mode;
		int Axis;
		FRay Update;
	};
	// The edge-on ray stays at z = 5 and never reaches the plane z = 0, and the ray behind points
	// away from it. The last two cases hold non-finite values.
	const FCase Cases[] = {
	    {"move ray parallel to the axis", EGizmoMode::Move, 0, MakeRay({0, 0, 0}, {1, 0, 0})},
	    {"scale ray parallel to the axis", EGizmoMode::Scale, 0, MakeRay({0, 1, 0}, {-1, 0, 0})},
	    {"rotation plane edge-on", EGizmoMode::Rotate, 2, MakeRay({0, 0, 5}, {1, 0, 0})},
	    {"rotation plane behind", EGizmoMode::Rotate, 2, MakeRay({0, 0, 5}, {0, 0, 1})},
	    {"NaN ray", EGizmoMode::Move, 0, FRay{{NaN, 0, 5}, {0, 0, -1}}},
	    {"infinite ray direction", EGizmoMode::Rotate, 2, FRay{{0, 0, 5}, {Infinity, 0, -1}}},
	};
	for (const FCase& Case : Cases)
	{
		FGizmo Gizmo;
		Gizmo.Mode = Case.Mode;
		const FGizmoTransform Transform;
		// The grab at (1, 0.5) suits all three modes: it is off the centre for rotation and has a
		// non-zero x for scaling.
		ASSERT_TRUE(Gizmo.BeginDrag(Case.Axis, Transform, MakeDownRay(1, 0.5f))) << Case.Name;
		FGizmoTransform Out;
		Out.Position = glm::vec3(7, 8, 9);
		EXPECT_FALSE(Gizmo.UpdateDrag(Case.Update, Out)) << Case.Name;
		EXPECT_EQ(Out.Position, glm::vec3(7, 8, 9)) << Case.Name;
		// Unlike a refused BeginDrag, a failed update leaves the drag running, so one unusable ray
		// in the middle of it costs nothing.
		EXPECT_EQ(Gizmo.ActiveAxis, Case.Axis) << Case.Name;
		EXPECT_TRUE(Gizmo.UpdateDrag(MakeDownRay(2, 1), Out)) << "a later good ray works again: " << Case.Name;
	}
}

TEST(GizmoTests, DragKeepsItsModeAndAxisWhileSettingsChange)
{
	FGizmo Gizmo;
	FGizmoTransform Transform;
	// With this quarter turn, local x is world y. If UpdateDrag read bLocal again, the move below
	// would go along y and the check on x would fail.
	Transform.Rotation = glm::angleAxis(QuarterTurn, glm::vec3(0, 0, 1));
	ASSERT_TRUE(Gizmo.BeginDrag(0, Transform, MakeDownRay(0, 0)));
	EXPECT_EQ(Gizmo.GetDragDirection(), glm::vec3(1, 0, 0));
	// Mode and axis are fixed when the drag begins, so these two changes may affect only a later
	// drag.
	Gizmo.Mode = EGizmoMode::Scale;
	Gizmo.bLocal = true;
	FGizmoTransform Out;
	ASSERT_TRUE(Gizmo.UpdateDrag(MakeDownRay(0.74f, 0), Out));
	EXPECT_NEAR(Out.Position.x, 0.74f, 1e-6f) << "still a world move along x";
	EXPECT_EQ(Out.Scale, glm::vec3(1.0f));
	// Snap settings, in contrast, are read at each update: the same ray now gives 0.5 instead of
	// 0.74.
	Gizmo.bSnapMove = true;
	ASSERT_TRUE(Gizmo.UpdateDrag(MakeDownRay(0.74f, 0), Out));
	EXPECT_EQ(Out.Position.x, 0.5f) << "snapping switched on mid-drag applies at once";
	Gizmo.EndDrag();
	EXPECT_EQ(Gizmo.ActiveAxis, -1);
	EXPECT_FALSE(Gizmo.UpdateDrag(MakeDownRay(1, 0), Out));
}

TEST(GizmoTests, SnappedDragsLandExactlyOnTheGrid)
{
	std::mt19937 Random(14110u);
	std::uniform_int_distribution<int> GridCell(-400, 400);
	std::uniform_real_distribution<float> Offset(-20.0f, 20.0f);
	std::uniform_real_distribution<float> Component(-1.0f, 1.0f);
	// These steps are powers of two, so multiples of them in this range are exact floats and the
	// grid can be checked with EXPECT_EQ. A step such as 0.1 would bring rounding errors.
	const float Steps[] = {0.5f, 0.25f, 1.0f, 2.0f};
	for (int Trial = 0; Trial < 3000; ++Trial)
	{
		FGizmo Gizmo;
		Gizmo.bSnapMove = true;
		Gizmo.MoveStep = Steps[Trial % 4];
		const int Axis = Trial % 3;
		FGizmoTransform Transform;
		// The factors 0.25 and 4 cancel, so the start is a whole number of steps on all axes.
		// Since snapping acts on the displacement, only a start on the grid makes the end land on
		// it.
		Transform.Position =
		    glm::vec3(GridCell(Random), GridCell(Random), GridCell(Random)) * (Gizmo.MoveStep * 0.25f) * 4.0f;
		// A random ray start well away from the axis line, aimed across the axis.
		glm::vec3 Across(Component(Random), Component(Random), Component(Random));
		// Clearing this component makes Across perpendicular to the drag axis.
		Across[Axis] = 0.0f;
		// A vector this short says little about direction and could even be zero, which cannot be
		// normalised.
		if (glm::length(Across) < 0.1f)
		{
			continue;
		}
		glm::vec3 Along(0.0f);
		Along[Axis] = Offset(Random);
		glm::vec3 Start(0.0f);
		Start[Axis] = Offset(Random);
		// The eye stands 10 units off the axis and aims at points up to 20 units along it, so the
		// rays lean by at most about 63 degrees and never become parallel to the axis.
		const glm::vec3 Eye = Transform.Position + glm::normalize(Across) * 10.0f;
		ASSERT_TRUE(Gizmo.BeginDrag(Axis, Transform, MakeRay(Eye, Transform.Position + Start - Eye)));
		FGizmoTransform Out;
		ASSERT_TRUE(Gizmo.UpdateDrag(MakeRay(Eye, Transform.Position + Along - Eye), Out)) << "trial " << Trial;
		for (int Index = 0; Index < 3; ++Index)
		{
			if (Index == Axis)
			{
				const float Cells = Out.Position[Index] / Gizmo.MoveStep;
				EXPECT_EQ(Cells, std::round(Cells)) << "trial " << Trial;
			}
			else
			{
				EXPECT_EQ(Out.Position[Index], Transform.Position[Index]) << "trial " << Trial;
			}
		}
	}
}

TEST(GizmoTests, SnappedRotationsAndScalesStayOnTheirSteps)
{
	std::mt19937 Random(141100u);
	std::uniform_real_distribution<float> Component(-1.0f, 1.0f);
	std::uniform_real_distribution<float> Angle(-3.1f, 3.1f);
	std::uniform_real_distribution<float> Reach(-3.0f, 3.0f);
	for (int Trial = 0; Trial < 2000; ++Trial)
	{
		FGizmoTransform Transform;
		Transform.Position = glm::vec3(Component(Random), Component(Random), Component(Random)) * 10.0f;
		Transform.Rotation = NormalizeRotationOrIdentity(
		    glm::quat(Component(Random), Component(Random), Component(Random), Component(Random)));
		Transform.Scale = glm::vec3(2.0f, 0.5f, 3.0f);
		const int Axis = Trial % 3;

		FGizmo Turning;
		Turning.Mode = EGizmoMode::Rotate;
		// Together with Trial % 3 for the axis, this covers all six pairs of axis and space.
		Turning.bLocal = Trial % 2 == 0;
		Turning.bSnapRotate = true;
		const glm::vec3 Normal = Turning.GetAxisDirection(Transform, Axis);
		const FGizmoHandleShape Ring = BuildGizmoHandleShape(EGizmoMode::Rotate, Transform.Position, Normal, 1.0f);
		// Looking along the ring's axis from 5 units away, a ray towards any ring point meets the
		// rotation plane at that very point.
		const glm::vec3 Eye = Transform.Position + Normal * 5.0f;
		// The index stops before GizmoRingSegments, the closing point that repeats the first.
		const glm::vec3 Grab = Ring.Points[static_cast<std::size_t>(Trial % GizmoRingSegments)];
		ASSERT_TRUE(Turning.BeginDrag(Axis, Transform, MakeRay(Eye, Grab - Eye))) << "trial " << Trial;
		// Turning the grabbed offset about Normal keeps it on the ring. The angle stays below half
		// a turn in either direction, so the drag has a clear sign.
		const glm::vec3 Dragged =
		    Transform.Position + glm::angleAxis(Angle(Random), Normal) * (Grab - Transform.Position);
		FGizmoTransform Out;
		ASSERT_TRUE(Turning.UpdateDrag(MakeRay(Eye, Dragged - Eye), Out)) << "trial " << Trial;
		const float Turned = AngleAbout(Transform.Rotation, Out.Rotation, Normal);
		// The tolerance is in steps: 2e-4 of 15 degrees is 0.003 degrees. A turn near 180 may be
		// reported with either sign, and both are whole steps.
		EXPECT_NEAR(Turned / 15.0f, std::round(Turned / 15.0f), 2e-4f) << "trial " << Trial << " turned " << Turned;

		FGizmo Scaling;
		Scaling.Mode = EGizmoMode::Scale;
		Scaling.bSnapScale = true;
		const glm::vec3 Direction = Scaling.GetAxisDirection(Transform, Axis);
		// Side is perpendicular to the scale axis, so from 6 units away rays to points on the axis
		// are never parallel to it.
		const glm::vec3 Side = glm::normalize(glm::cross(Direction, glm::vec3(0.36f, 0.48f, 0.8f)));
		const glm::vec3 ScaleEye = Transform.Position + Side * 6.0f;
		// The grab is 1 unit along the axis, so the raw factor equals the value later drawn from
		// Reach, negative ones included.
		ASSERT_TRUE(Scaling.BeginDrag(Axis, Transform, MakeRay(ScaleEye, Transform.Position + Direction - ScaleEye)));
		ASSERT_TRUE(
		    Scaling.UpdateDrag(MakeRay(ScaleEye, Transform.Position + Direction * Reach(Random) - ScaleEye), Out));
		const float Factor = Out.Scale[Axis] / Transform.Scale[Axis];
		EXPECT_GE(Factor, 0.01f) << "trial " << Trial;
		// A factor held at the minimum of 0.01 is not a multiple of 0.1, so the step check applies
		// only above it.
		if (Factor > 0.01f + 1e-6f)
		{
			EXPECT_NEAR((Factor - 1.0f) / 0.1f, std::round((Factor - 1.0f) / 0.1f), 1e-3f) << "trial " << Trial;
		}
	}
}

TEST(GizmoTests, ARayThroughAHandleHitsThatHandle)
{
	std::mt19937 Random(1411u);
	std::uniform_real_distribution<float> Coordinate(-10.0f, 10.0f);
	std::uniform_real_distribution<float> Component(-1.0f, 1.0f);
	// The handles meet at the centre, where the axis would be ambiguous, so straight handles are
	// sampled from 30 percent of their length outwards.
	std::uniform_real_distribution<float> Fraction(0.3f, 1.0f);
	const float Radius = 9.0f;
	int Checked = 0;
	for (int Trial = 0; Trial < 3000; ++Trial)
	{
		// The eye is at z = 25 and the gizmo's centre stays within 10 of z = 0, at least 15 units
		// away along z.
		const FViewBasis Basis = MakeViewBasis(glm::vec3(Coordinate(Random), Coordinate(Random), 25.0f),
		                                       glm::vec3(Coordinate(Random), Coordinate(Random), 0.0f),
		                                       glm::vec3(0, 1, 0), 1.0f, glm::vec2(1280, 720));
		ASSERT_TRUE(Basis.bValid);
		FGizmo Gizmo;
		Gizmo.Mode = static_cast<EGizmoMode>(Trial % 3);
		Gizmo.bLocal = Trial % 2 == 0;
		FGizmoTransform Transform;
		Transform.Position = glm::vec3(Coordinate(Random), Coordinate(Random), Coordinate(Random));
		Transform.Rotation = NormalizeRotationOrIdentity(
		    glm::quat(Component(Random), Component(Random), Component(Random), Component(Random)));
		const float Length = FGizmo::GetHandleLength(Basis, Transform.Position, GizmoHandlePixels);
		// Dividing by 3 first lets the axis vary independently of the mode: nine trials in a row
		// cover all nine pairs, whereas Trial % 3 would tie each mode to one axis.
		const int Axis = (Trial / 3) % 3;

		const FGizmoHandleShape Shape =
		    BuildGizmoHandleShape(Gizmo.Mode, Transform.Position, Gizmo.GetAxisDirection(Transform, Axis), Length);
		const glm::vec3 Point = Shape.bRing ? Shape.Points[static_cast<std::size_t>(Trial % GizmoRingSegments)]
		                                    : Shape.Points[0] + (Shape.Points[1] - Shape.Points[0]) * Fraction(Random);
		glm::vec2 Mouse;
		if (!ProjectToViewport(Basis, Point, Mouse))
		{
			continue;
		}
		// Skip the places where a neighbouring handle passes within the radius too.
		bool bCrowded = false;
		for (int Other = 0; Other < 3; ++Other)
		{
			if (Other == Axis)
			{
				continue;
			}
			const FGizmoHandleShape OtherShape =
			    BuildGizmoHandleShape(Gizmo.Mode, Transform.Position, Gizmo.GetAxisDirection(Transform, Other), Length);
			// Walking over pairs of points serves both shapes: a straight handle has one segment
			// and a ring has GizmoRingSegments.
			for (int Index = 0; Index + 1 < OtherShape.PointCount; ++Index)
			{
				glm::vec2 A;
				glm::vec2 B;
				if (ProjectToViewport(Basis, OtherShape.Points[static_cast<std::size_t>(Index)], A) &&
				    ProjectToViewport(Basis, OtherShape.Points[static_cast<std::size_t>(Index) + 1], B) &&
				    DistanceToSegment(Mouse, A, B) < 2.0f * Radius)
				{
					bCrowded = true;
				}
			}
		}
		if (bCrowded)
		{
			continue;
		}
		EXPECT_EQ(Gizmo.HitTest(Basis, Transform, Length, Mouse, Radius), Axis) << "trial " << Trial;
		// The picking ray through that screen point passes through the handle point.
		const FRay Ray = MakeViewRay(Basis, Mouse);
		const glm::vec3 ToPoint = Point - Ray.Origin;
		// Taking away the part of ToPoint along the ray leaves the perpendicular offset, whose
		// length is the distance from the point to the ray.
		EXPECT_LT(glm::length(ToPoint - glm::dot(ToPoint, Ray.Direction) * Ray.Direction), 1e-3f) << "trial " << Trial;
		++Checked;
	}
	// Trials are skipped for hidden points and crowded handles. This keeps the test from passing
	// when almost nothing was checked.
	EXPECT_GT(Checked, 1000);
}
