/*
 * Checks the orbit camera's arithmetic by calling its methods on fresh cameras and comparing
 * target, distance, yaw and pitch with numbers worked out by hand. The eye, right and up vectors
 * are expected to follow from those four values. Two rules recur: finite input that goes too far
 * is clamped or wrapped, while NaN, infinite or out-of-range input must leave the whole camera as
 * it was.
 */
#include "KorvoEditorUi/Viewport/OrbitCamera.h"
#include "KorvoTest/TestNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace
{

void ExpectOrbitNear(const glm::vec3& Actual, const glm::vec3& Expected, float Tolerance, const char* Name)
{
	for (int Index = 0; Index < 3; ++Index)
	{
		EXPECT_NEAR(Actual[Index], Expected[Index], Tolerance) << Name << " component " << Index;
	}
}

// Compares exactly with a default-constructed camera, so the camera passed in must have received
// nothing but the call that should be rejected.
void ExpectUnchanged(const FOrbitCamera& Camera, const char* Name)
{
	const FOrbitCamera Initial;
	EXPECT_EQ(Camera.Target, Initial.Target) << Name;
	EXPECT_EQ(Camera.Distance, Initial.Distance) << Name;
	EXPECT_EQ(Camera.Yaw, Initial.Yaw) << Name;
	EXPECT_EQ(Camera.Pitch, Initial.Pitch) << Name;
}
} // namespace

TEST(OrbitCameraTests, NewCameraEyeAndAxes)
{
	const FOrbitCamera Camera;
	// The defaults are yaw 0.6, pitch 0.35 and distance 6 around the origin: x = 6 cos(0.35)
	// sin(0.6) = 3.182, y = 6 sin(0.35) = 2.057, z = 6 cos(0.35) cos(0.6) = 4.652.
	ExpectOrbitNear(Camera.GetPosition(), glm::vec3(3.182f, 2.057f, 4.652f), 1e-3f, "eye");
	ExpectOrbitNear(Camera.GetRight(), glm::vec3(std::cos(0.6f), 0.0f, -std::sin(0.6f)), 1e-7f, "right");
	const glm::vec3 Up = Camera.GetUp();
	const glm::vec3 ToTarget = glm::normalize(Camera.Target - Camera.GetPosition());
	EXPECT_NEAR(glm::length(Up), 1.0f, 1e-6f);
	EXPECT_NEAR(glm::dot(Up, ToTarget), 0.0f, 1e-6f);
	EXPECT_NEAR(glm::dot(Up, Camera.GetRight()), 0.0f, 1e-6f);
	EXPECT_GT(Up.y, 0.0f) << "the camera's up points upward";
}

TEST(OrbitCameraTests, Zoom)
{
	struct FCase
	{
		const char* Name;
		float Steps;
		int Repeat;
		float Distance;
	};
	// A step in multiplies the distance by 0.9 (6 to 5.4) and a step out divides by it (6 to
	// 6.667). Results are held between 0.05 and 500, and a NaN step keeps the starting 6.
	const FCase Cases[] = {
	    {"one step in", 1, 1, 5.4f},
	    {"one step out", -1, 1, 6.6666667f},
	    {"100 steps in", 1, 100, 0.05f},
	    {"100 steps out", -1, 100, 500.0f},
	    {"NaN", NaN, 1, 6.0f},
	    {"huge step out", -1e9f, 1, 500.0f},
	    {"huge step in", 1e9f, 1, 0.05f},
	};
	for (const FCase& Case : Cases)
	{
		FOrbitCamera Camera;
		for (int Step = 0; Step < Case.Repeat; ++Step)
		{
			Camera.Zoom(Case.Steps);
		}
		EXPECT_NEAR(Camera.Distance, Case.Distance, 1e-4f) << Case.Name;
	}
}

TEST(OrbitCameraTests, OrbitClampsPitchAndWrapsYaw)
{
	FOrbitCamera Camera;
	Camera.Orbit(0, 1000);
	EXPECT_EQ(Camera.Pitch, 1.5f);
	Camera.Orbit(0, -100000);
	EXPECT_EQ(Camera.Pitch, -1.5f);
	Camera.Orbit(1000, 0);
	EXPECT_GE(Camera.Yaw, -3.14159265f);
	EXPECT_LE(Camera.Yaw, 3.14159265f);
	// 1000 pixels at 0.008 radians each take yaw from 0.6 to -7.4, which wraps to about -1.117.
	// The remainder compares the two modulo a full turn, so the number of turns removed does not
	// matter.
	EXPECT_NEAR(std::remainder(Camera.Yaw - (0.6f - 8.0f), 6.2831855f), 0.0f, 1e-5f);

	FOrbitCamera Right;
	Right.Orbit(10, 0);
	EXPECT_NEAR(Right.Yaw, 0.52f, 1e-6f) << "dragging right swings the eye toward -x";
	// Each of these calls pairs one bad delta with a finite one. Neither angle may move, so a call
	// is rejected as a whole, not per axis.
	Right.Orbit(NaN, 5);
	Right.Orbit(5, Infinity);
	EXPECT_NEAR(Right.Yaw, 0.52f, 1e-6f) << "bad deltas change nothing";
	EXPECT_EQ(Right.Pitch, 0.35f);

	std::mt19937 Random(14103u);
	std::uniform_real_distribution<float> Delta(-3000.0f, 3000.0f);
	for (int Frame = 0; Frame < 2000; ++Frame)
	{
		Camera.Orbit(Delta(Random), Delta(Random));
		ASSERT_LE(std::abs(Camera.Yaw), 3.14159265f) << "frame " << Frame;
		ASSERT_LE(std::abs(Camera.Pitch), 1.5f) << "frame " << Frame;
	}
}

TEST(OrbitCameraTests, FocusOn)
{
	struct FCase
	{
		const char* Name;
		float Radius;
		float FovY;
		bool bChanges;
		float Distance;
	};
	// A sphere of radius 1 just fits a 60 degree view at 1 / sin(30 degrees) = 2, so the expected
	// 2.5 leaves a quarter extra. Rejected cases keep distance 6 and the target at the origin.
	const FCase Cases[] = {
	    {"radius 1 at 60 degrees", 1.0f, 1.0471976f, true, 2.5f},
	    {"radius 0 goes to the minimum", 0.0f, 1.0471976f, true, 0.05f},
	    {"huge radius goes to the maximum", 1e6f, 1.0471976f, true, 500.0f},
	    {"field of view 3", 1.0f, 3.0f, false, 6.0f},
	    {"field of view 0.01", 1.0f, 0.01f, false, 6.0f},
	    {"NaN field of view", 1.0f, NaN, false, 6.0f},
	    {"NaN radius", NaN, 1.0f, false, 6.0f},
	};
	const glm::vec3 Center(1, 2, 3);
	for (const FCase& Case : Cases)
	{
		FOrbitCamera Camera;
		Camera.FocusOn(Center, Case.Radius, Case.FovY);
		EXPECT_NEAR(Camera.Distance, Case.Distance, 1e-5f) << Case.Name;
		EXPECT_EQ(Camera.Target, Case.bChanges ? Center : glm::vec3(0.0f)) << Case.Name;
		EXPECT_EQ(Camera.Yaw, 0.6f) << Case.Name;
	}
	FOrbitCamera Camera;
	Camera.FocusOn(glm::vec3(Infinity, 0, 0), 1.0f, 1.0f);
	ExpectUnchanged(Camera, "infinite centre");
}

TEST(OrbitCameraTests, PanFollowsTheMouseInTheScreenPlane)
{
	FOrbitCamera Camera;
	Camera.Yaw = 0.0f;
	// At yaw 0 the right axis is +x. Ten pixels at 0.01 units each move the target by -0.1,
	// against the drag, so the scene appears to follow the mouse.
	Camera.Pan(10, 0, 0.01f);
	ExpectOrbitNear(Camera.Target, glm::vec3(-0.1f, 0, 0), 1e-6f, "pan right");

	FOrbitCamera Down;
	Down.Pan(0, 10, 0.01f);
	ExpectOrbitNear(Down.Target, 0.1f * Down.GetUp(), 1e-6f, "pan down follows the tilted up axis");

	struct FCase
	{
		const char* Name;
		float DeltaX, DeltaY, Scale;
	};
	const FCase Ignored[] = {
	    {"scale 0", 10, 10, 0},
	    {"negative scale", 10, 10, -1},
	    {"NaN scale", 10, 10, NaN},
	    {"NaN delta", NaN, 0, 1},
	};
	for (const FCase& Case : Ignored)
	{
		FOrbitCamera Still;
		Still.Pan(Case.DeltaX, Case.DeltaY, Case.Scale);
		ExpectUnchanged(Still, Case.Name);
	}
}

TEST(OrbitCameraTests, Reset)
{
	FOrbitCamera Camera;
	Camera.Reset(glm::vec3(1, 2, 3), 1000.0f);
	EXPECT_EQ(Camera.Target, glm::vec3(1, 2, 3));
	EXPECT_EQ(Camera.Distance, 500.0f);
	Camera.Reset(glm::vec3(0.0f), 0.0f);
	EXPECT_EQ(Camera.Distance, 0.05f);
	EXPECT_EQ(Camera.Yaw, 0.6f);

	FOrbitCamera Overflowing;
	// Each component is finite, but 3e38 + 3e38 exceeds the float range. Reset has to refuse such
	// a target even though no single component is infinite.
	Overflowing.Reset(glm::vec3(3e38f, 3e38f, 0.0f), 2.0f);
	ExpectUnchanged(Overflowing, "target summing to infinity");
	FOrbitCamera NaNDistance;
	NaNDistance.Reset(glm::vec3(1.0f), NaN);
	ExpectUnchanged(NaNDistance, "NaN distance");
}

TEST(OrbitCameraTests, UpStaysDefinedFarFromTheOrigin)
{
	FOrbitCamera Camera;
	// At 1e30 an offset of 0.05 is lost to rounding, so eye and target coincide. An up vector
	// built by normalizing their difference would be NaN.
	Camera.Reset(glm::vec3(1e30f, 0.0f, 0.0f), 0.05f);
	const glm::vec3 Up = Camera.GetUp();
	EXPECT_TRUE(std::isfinite(Up.x) && std::isfinite(Up.y) && std::isfinite(Up.z));
	EXPECT_NEAR(glm::length(Up), 1.0f, 1e-5f);
}
