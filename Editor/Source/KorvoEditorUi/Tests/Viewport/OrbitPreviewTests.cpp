/*
 * Checks that a field of view can be read back from a projection matrix, and that aiming a preview
 * moves the camera to the orbit's eye and returns a matching view basis.
 */
#include "KorvoEditorUi/Viewport/OrbitPreview.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>

TEST(OrbitPreviewTests, TheFieldOfViewComesBackFromTheProjection)
{
	EXPECT_NEAR(GetProjectionFieldOfView(glm::perspective(0.8f, 1.5f, 0.1f, 100.0f)), 0.8f, 1e-5f);
	// A zero matrix holds no usable vertical scale, so the fallback of 1 radian is expected
	// exactly.
	EXPECT_EQ(GetProjectionFieldOfView(glm::mat4(0.0f)), 1.0f);
}

TEST(OrbitPreviewTests, TheCameraLooksFromTheOrbitsEyeAtItsTarget)
{
	FOrbitCamera Orbit;
	Orbit.Reset(glm::vec3(1.0f, 2.0f, 3.0f), 4.0f);
	FCamera Camera;
	Camera.FieldOfView = 0.7f;
	// Starts at 0 so that the 0.7 checked below must have been written by the call.
	float FieldOfView = 0.0f;
	const FViewBasis Basis = AimOrbitPreview(Orbit, {300.0f, 200.0f}, Camera, FieldOfView);
	ASSERT_TRUE(Basis.bValid);
	EXPECT_NEAR(FieldOfView, 0.7f, 1e-5f) << "the camera's own field of view";
	EXPECT_NEAR(Basis.TanHalfFovY, std::tan(0.35f), 1e-5f);
	EXPECT_EQ(Basis.ViewportSize, glm::vec2(300.0f, 200.0f));
	EXPECT_NEAR(glm::length(Basis.Eye - Orbit.GetPosition()), 0.0f, 1e-5f);
	const glm::vec3 ToTarget = glm::normalize(Orbit.Target - Orbit.GetPosition());
	EXPECT_NEAR(glm::dot(Basis.Forward, ToTarget), 1.0f, 1e-5f);
	EXPECT_NEAR(glm::length(Camera.Position - Orbit.GetPosition()), 0.0f, 1e-5f) << "the camera is moved too";
}
