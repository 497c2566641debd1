/*
 * Pins down the numbers of the fly camera and of the view presets that place it. Yaw 0 looks along
 * -z and grows to the left, pitch grows upwards and is clamped short of vertical, and the position
 * moves along axes derived from the two. SetLookAt, Update, FocusOn and ApplyViewPreset change
 * this state, and ApplyTo copies the result into the engine's FCamera. Most tests are tables whose
 * cases start from a fresh camera, so input that must be ignored shows as the initial values left
 * in place.
 */
#include "KorvoEditorUi/Viewport/EditorCamera.h"

#include "KorvoEditorUi/Viewport/ViewPreset.h"
#include "KorvoTest/TestNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace
{
constexpr float Pi = 3.14159265f;

// Compares component by component, so a failure names the axis that is off as well as the case.
void ExpectCameraNear(const glm::vec3& Actual, const glm::vec3& Expected, float Tolerance, const std::string& Name)
{
	for (int Index = 0; Index < 3; ++Index)
	{
		EXPECT_NEAR(Actual[Index], Expected[Index], Tolerance) << Name << " component " << Index;
	}
}

bool IsFiniteCamera(const FEditorCamera& Camera)
{
	return std::isfinite(Camera.Position.x) && std::isfinite(Camera.Position.y) && std::isfinite(Camera.Position.z) &&
	       std::isfinite(Camera.Yaw) && std::isfinite(Camera.Pitch) && std::isfinite(Camera.MoveSpeed);
}
} // namespace

TEST(EditorCameraTests, NewCameraLooksSlightlyDownTheNegativeZAxis)
{
	const FEditorCamera Camera;
	EXPECT_EQ(Camera.Position, glm::vec3(0, 2, 6));
	EXPECT_EQ(Camera.MoveSpeed, 4.0f);
	EXPECT_EQ(Camera.Yaw, 0.0f);
	// -0 equals 0 in a float comparison, so the line above can't tell them apart and the sign bit
	// is read too.
	EXPECT_TRUE(std::signbit(Camera.Yaw)) << "the yaw of a new camera is -0";
	// 51.89 is 1.7² + 7²: the view drops 1.7 over a run of 7, which gives the forward vector (0,
	// -0.236, -0.972).
	EXPECT_NEAR(Camera.Pitch, std::asin(-1.7f / std::sqrt(51.89f)), 1e-6f);
	EXPECT_NEAR(Camera.Pitch, -0.238245f, 1e-5f);
	ExpectCameraNear(Camera.GetForward(), glm::vec3(0.0f, -0.236f, -0.972f), 1e-3f, "forward");
	ExpectCameraNear(Camera.GetRight(), glm::vec3(1, 0, 0), 1e-7f, "right");
}

TEST(EditorCameraTests, SetLookAt)
{
	struct FCase
	{
		const char* Name;
		glm::vec3 Eye;
		glm::vec3 Target;
		glm::vec3 Position;
		float Yaw;
		float Pitch;
	};
	// Supplies the expected angles and position for the cases in which a request keeps them.
	const FEditorCamera Initial;
	// A vertical view has no heading of its own, yet yaw must come out as the definite -Pi and
	// pitch at its limit. With the eye on the target the position is still taken but the angles
	// stay; a value that isn't finite rejects the whole call.
	const FCase Cases[] = {
	    {"straight down", {0, 10, 0}, {0, 0, 0}, {0, 10, 0}, -Pi, -EditorCameraPitchLimit},
	    {"straight up", {1, 0, 2}, {1, 5, 2}, {1, 0, 2}, -Pi, EditorCameraPitchLimit},
	    {"along -z", {0, 0, 5}, {0, 0, 0}, {0, 0, 5}, 0.0f, 0.0f},
	    {"along -x", {3, 0, 0}, {0, 0, 0}, {3, 0, 0}, Pi / 2, 0.0f},
	    {"eye on target keeps the angles", {4, 4, 4}, {4, 4, 4}, {4, 4, 4}, Initial.Yaw, Initial.Pitch},
	    {"NaN eye is ignored", {NaN, 0, 0}, {0, 0, 0}, Initial.Position, Initial.Yaw, Initial.Pitch},
	    {"infinite target is ignored", {0, 0, 0}, {0, Infinity, 0}, Initial.Position, Initial.Yaw, Initial.Pitch},
	};
	for (const FCase& Case : Cases)
	{
		FEditorCamera Camera;
		Camera.SetLookAt(Case.Eye, Case.Target);
		EXPECT_EQ(Camera.Position, Case.Position) << Case.Name;
		EXPECT_NEAR(Camera.Yaw, Case.Yaw, 1e-6f) << Case.Name;
		EXPECT_EQ(Camera.Pitch, Case.Pitch) << Case.Name;
	}
}

TEST(EditorCameraTests, MoveSpeedIsClamped)
{
	struct FCase
	{
		float Speed;
		float Expected;
	};
	// Finite speeds are clamped to 0.01..1000. NaN and infinity aren't clamped but dropped, so the
	// initial 4 stays.
	const FCase Cases[] = {{0, 0.01f}, {5000, 1000}, {-3, 0.01f}, {12.5f, 12.5f}, {NaN, 4}, {Infinity, 4}};
	for (const FCase& Case : Cases)
	{
		FEditorCamera Camera;
		Camera.SetMoveSpeed(Case.Speed);
		EXPECT_EQ(Camera.MoveSpeed, Case.Expected) << "speed " << Case.Speed;
	}
}

TEST(EditorCameraTests, UpdateSteps)
{
	struct FCase
	{
		const char* Name;
		FEditorCameraInput Input;
		glm::vec3 Position;
		float Yaw;
		float Pitch;
	};
	// Camera at the origin looking along -z with speed 4.
	const float Diagonal = 4.0f * 0.5f / std::sqrt(2.0f);
	auto Input = [](glm::vec2 Look, glm::vec2 Pan, glm::vec3 Move, float Wheel, float DeltaTime, bool bFast)
	{
		FEditorCameraInput Result;
		Result.LookDelta = Look;
		Result.PanDelta = Pan;
		Result.Move = Move;
		Result.Wheel = Wheel;
		Result.DeltaTime = DeltaTime;
		Result.bFast = bFast;
		return Result;
	};
	// The rates behind the numbers: looking turns 0.0025 radians per unit (100 gives 0.25),
	// panning by 10 moves 0.08, a wheel step moves a quarter of the speed, and fast multiplies by
	// four (4 * 4 * 0.5 = 8). In the case with zero delta time the wheel step follows the
	// direction after the turn, so the look must be applied first.
	const FCase Cases[] = {
	    {"no input", Input({}, {}, {}, 0, 0.1f, false), {0, 0, 0}, 0, 0},
	    {"look right turns right", Input({100, 0}, {}, {}, 0, 0, false), {0, 0, 0}, -0.25f, 0},
	    {"look down looks down", Input({0, 100}, {}, {}, 0, 0, false), {0, 0, 0}, 0, -0.25f},
	    {"look far up clamps", Input({0, -10000}, {}, {}, 0, 0, false), {0, 0, 0}, 0, EditorCameraPitchLimit},
	    {"pan right moves left", Input({}, {10, 0}, {}, 0, 0, false), {-0.08f, 0, 0}, 0, 0},
	    {"pan down moves up", Input({}, {0, 10}, {}, 0, 0, false), {0, 0.08f, 0}, 0, 0},
	    {"wheel step is a quarter of the speed", Input({}, {}, {}, 2, 0, false), {0, 0, -2}, 0, 0},
	    {"zero delta time turns and wheels but does not move",
	     Input({100, 0}, {}, {0, 0, 1}, 1, 0, false),
	     {std::sin(0.25f), 0, -std::cos(0.25f)},
	     -0.25f,
	     0},
	    {"forward for half a second", Input({}, {}, {0, 0, 1}, 0, 0.5f, false), {0, 0, -2}, 0, 0},
	    {"fast is four times", Input({}, {}, {0, 0, 1}, 0, 0.5f, true), {0, 0, -8}, 0, 0},
	    {"diagonals are not faster", Input({}, {}, {1, 0, 1}, 0, 0.5f, false), {Diagonal, 0, -Diagonal}, 0, 0},
	    {"short inputs are not stretched", Input({}, {}, {0.5f, 0, 0}, 0, 0.5f, false), {1, 0, 0}, 0, 0},
	    {"up is world up", Input({}, {}, {0, 1, 0}, 0, 0.5f, false), {0, 2, 0}, 0, 0},
	    {"negative delta time does not move", Input({}, {}, {0, 0, 1}, 0, -1, false), {0, 0, 0}, 0, 0},
	    {"NaN look skips only the look", Input({NaN, 0}, {}, {}, 1, 0, false), {0, 0, -1}, 0, 0},
	    {"NaN pan skips only the pan", Input({}, {Infinity, 0}, {}, 1, 0, false), {0, 0, -1}, 0, 0},
	    {"NaN wheel skips only the wheel", Input({}, {}, {0, 0, 1}, NaN, 0.5f, false), {0, 0, -2}, 0, 0},
	    {"NaN move skips only the move", Input({}, {}, {NaN, 0, 1}, 1, 0.5f, false), {0, 0, -1}, 0, 0},
	    {"NaN delta time skips only the move", Input({}, {}, {0, 0, 1}, 1, NaN, false), {0, 0, -1}, 0, 0},
	};
	for (const FCase& Case : Cases)
	{
		FEditorCamera Camera;
		// A new camera looks slightly down, so it is first levelled to yaw 0 and pitch 0 at the
		// origin.
		Camera.SetLookAt(glm::vec3(0.0f), glm::vec3(0, 0, -1));
		Camera.Update(Case.Input);
		ExpectCameraNear(Camera.Position, Case.Position, 1e-5f, Case.Name);
		EXPECT_NEAR(Camera.Yaw, Case.Yaw, 1e-6f) << Case.Name;
		EXPECT_NEAR(Camera.Pitch, Case.Pitch, 1e-6f) << Case.Name;
	}
}

TEST(EditorCameraTests, YawStaysWithinHalfATurnAfterManyRandomTurns)
{
	// The fixed seed repeats the same turns in each run, so a failing frame number can be
	// reproduced.
	std::mt19937 Random(14102u);
	// 5000 units are 12.5 radians, almost two full turns in one frame, so the wrap has to take off
	// more than one turn at a time.
	std::uniform_real_distribution<float> Delta(-5000.0f, 5000.0f);
	FEditorCamera Camera;
	for (int Frame = 0; Frame < 5000; ++Frame)
	{
		FEditorCameraInput Input;
		Input.LookDelta = glm::vec2(Delta(Random), Delta(Random));
		Camera.Update(Input);
		// These checks are fatal, so the loop stops at the first bad frame instead of reporting
		// thousands.
		ASSERT_GE(Camera.Yaw, -Pi) << "frame " << Frame;
		ASSERT_LE(Camera.Yaw, Pi) << "frame " << Frame;
		ASSERT_LE(std::abs(Camera.Pitch), EditorCameraPitchLimit) << "frame " << Frame;
		ASSERT_NEAR(glm::length(Camera.GetForward()), 1.0f, 1e-5f) << "frame " << Frame;
	}
	EXPECT_TRUE(IsFiniteCamera(Camera));
}

TEST(EditorCameraTests, FocusOnBacksAwayAlongTheViewDirection)
{
	struct FCase
	{
		const char* Name;
		float Radius;
		float Distance;
	};
	// The distance is 2.5 times the radius, with the radius raised to at least 0.05: 2 gives 5,
	// while 0, 0.01 and 0.0499 all give 2.5 * 0.05 = 0.125.
	const FCase Cases[] = {{"tiny radius", 0.01f, 0.125f},
	                       {"just below 0.05", 0.0499f, 0.125f},
	                       {"radius 0.05", 0.05f, 0.125f},
	                       {"radius 2", 2.0f, 5.0f},
	                       {"zero radius", 0.0f, 0.125f}};
	const glm::vec3 Target(1, 2, 3);
	for (const FCase& Case : Cases)
	{
		FEditorCamera Camera;
		const float Yaw = Camera.Yaw;
		Camera.FocusOn(Target, Case.Radius);
		ExpectCameraNear(Camera.Position, Target - Camera.GetForward() * Case.Distance, 1e-6f, Case.Name);
		EXPECT_NEAR(glm::length(Camera.Position - Target), Case.Distance, 1e-5f) << Case.Name;
		EXPECT_EQ(Camera.Yaw, Yaw) << Case.Name;
	}
	FEditorCamera Camera;
	// Both bad requests go to the same untouched camera: one has a NaN radius, the other a NaN
	// target.
	Camera.FocusOn(Target, NaN);
	Camera.FocusOn(glm::vec3(NaN), 1.0f);
	EXPECT_EQ(Camera.Position, glm::vec3(0, 2, 6)) << "bad focus requests are ignored";
}

TEST(EditorCameraTests, ApplyToWritesOnlyPositionAndTarget)
{
	FEditorCamera Camera;
	FCamera Engine;
	// Values unlike a usual camera's, so a write to one of these fields would show.
	Engine.FieldOfView = 0.5f;
	Engine.NearPlane = 0.3f;
	Engine.FarPlane = 70.0f;
	Engine.Up = glm::vec3(1, 0, 0);
	Camera.ApplyTo(Engine);
	EXPECT_EQ(Engine.Position, Camera.Position);
	ExpectCameraNear(Engine.Target, Camera.Position + Camera.GetForward(), 1e-6f, "target");
	EXPECT_EQ(Engine.FieldOfView, 0.5f);
	EXPECT_EQ(Engine.NearPlane, 0.3f);
	EXPECT_EQ(Engine.FarPlane, 70.0f);
	EXPECT_EQ(Engine.Up, glm::vec3(1, 0, 0));
}

TEST(ViewPresetTests, NamesDirectionsAndRightAxes)
{
	struct FCase
	{
		int Value;
		const char* Name;
		glm::vec3 Direction;
		glm::vec3 Right;
	};
	// Direction is the way the camera looks, so Front looks along -z from the +z side. Top and
	// Bottom have -x on their right because a vertical view gets yaw -Pi, half a turn from the yaw
	// whose right is +x.
	const FCase Cases[] = {
	    {1, "Top", {0, -1, 0}, {-1, 0, 0}}, {2, "Bottom", {0, 1, 0}, {-1, 0, 0}}, {3, "Front", {0, 0, -1}, {1, 0, 0}},
	    {4, "Back", {0, 0, 1}, {-1, 0, 0}}, {5, "Left", {1, 0, 0}, {0, 0, 1}},    {6, "Right", {-1, 0, 0}, {0, 0, -1}},
	};
	const glm::vec3 Target(2, -1, 3);
	for (const FCase& Case : Cases)
	{
		// The cast from a plain number also pins the enum values 1 to 6.
		const EViewPreset Preset = static_cast<EViewPreset>(Case.Value);
		EXPECT_EQ(std::string(GetViewPresetName(Preset)), Case.Name);
		EXPECT_EQ(GetViewPresetDirection(Preset), Case.Direction) << Case.Name;
		FEditorCamera Camera;
		ApplyViewPreset(Camera, Preset, Target, 7.0f);
		ExpectCameraNear(Camera.Position, Target - Case.Direction * 7.0f, 1e-6f, Case.Name);
		ExpectCameraNear(Camera.GetRight(), Case.Right, 1e-6f, Case.Name);
	}
	EXPECT_EQ(std::string(GetViewPresetName(EViewPreset::Perspective)), "Perspective");
	EXPECT_EQ(GetViewPresetDirection(EViewPreset::Perspective), glm::vec3(0.0f));
	// 7 is just past the last preset: it yields an empty name and a zero direction rather than a
	// failure.
	EXPECT_EQ(std::string(GetViewPresetName(static_cast<EViewPreset>(7))), "");
	EXPECT_EQ(GetViewPresetDirection(static_cast<EViewPreset>(7)), glm::vec3(0.0f));
}

TEST(ViewPresetTests, ApplyingPresets)
{
	struct FCase
	{
		const char* Name;
		EViewPreset Preset;
		glm::vec3 Target;
		float Distance;
		glm::vec3 Position;
		float Yaw;
		float Pitch;
	};
	const FEditorCamera Initial;
	const EViewPreset Unknown = static_cast<EViewPreset>(9);
	// An unknown preset has a zero direction, so eye and target coincide: the camera moves to the
	// target and keeps its angles, as in the SetLookAt case. In the overflow case 3e38 is a finite
	// float, but adding two of them gives infinity, and the target is rejected.
	const FCase Cases[] = {
	    {"top at distance 10", EViewPreset::Top, {0, 0, 0}, 10, {0, 10, 0}, -Pi, -EditorCameraPitchLimit},
	    {"bottom", EViewPreset::Bottom, {0, 0, 0}, 10, {0, -10, 0}, -Pi, EditorCameraPitchLimit},
	    {"negative distance is one unit", EViewPreset::Top, {0, 0, 0}, -5, {0, 1, 0}, -Pi, -EditorCameraPitchLimit},
	    {"NaN distance is one unit", EViewPreset::Top, {0, 0, 0}, NaN, {0, 1, 0}, -Pi, -EditorCameraPitchLimit},
	    {"perspective does nothing",
	     EViewPreset::Perspective,
	     {5, 5, 5},
	     10,
	     Initial.Position,
	     Initial.Yaw,
	     Initial.Pitch},
	    {"unknown preset moves onto the target", Unknown, {5, 5, 5}, 10, {5, 5, 5}, Initial.Yaw, Initial.Pitch},
	    {"NaN target is ignored", EViewPreset::Top, {NaN, 0, 0}, 10, Initial.Position, Initial.Yaw, Initial.Pitch},
	    {"overflowing target sum is ignored",
	     EViewPreset::Top,
	     {3e38f, 3e38f, 0},
	     10,
	     Initial.Position,
	     Initial.Yaw,
	     Initial.Pitch},
	};
	for (const FCase& Case : Cases)
	{
		FEditorCamera Camera;
		ApplyViewPreset(Camera, Case.Preset, Case.Target, Case.Distance);
		ExpectCameraNear(Camera.Position, Case.Position, 1e-6f, Case.Name);
		EXPECT_EQ(Camera.Yaw, Case.Yaw) << Case.Name;
		EXPECT_EQ(Camera.Pitch, Case.Pitch) << Case.Name;
	}
}
