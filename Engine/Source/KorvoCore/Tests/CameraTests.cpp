/*
 * Checks the camera's two matrices: the view against glm's right-handed look-at, including the
 * vertical directions where that breaks down, and the projection against its written-out terms
 * with depth from 0 to 1. An aspect ratio that is not positive must fail a check, which a throwing
 * handler turns into an exception the tests can inspect.
 */
#include "KorvoCore/Camera.h"

#include "KorvoCore/Assert.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
struct FCaughtCheck
{
	std::string Condition;
	std::string File;
	std::string Message;
};

class FThrowingChecks
{
public:
	FThrowingChecks()
	{
		FAssert::SetHandler(
		    [](const FAssertFailure& Failure) {
			    throw FCaughtCheck{Failure.Condition, Failure.File, Failure.Message};
		    });
	}
	// Puts the default handler back, so a failed check in a later test aborts again.
	~FThrowingChecks() { FAssert::SetHandler(nullptr); }
};

bool IsFiniteMatrix(const glm::mat4& Matrix)
{
	for (int Column = 0; Column < 4; ++Column)
	{
		for (int Row = 0; Row < 4; ++Row)
		{
			if (!std::isfinite(Matrix[Column][Row]))
			{
				return false;
			}
		}
	}
	return true;
}
} // namespace

TEST(CameraTests, ViewMatrixIsTheRightHandedLookAt)
{
	FCamera Camera;
	Camera.Position = glm::vec3(1.0f, 2.0f, 3.0f);
	Camera.Target = glm::vec3(-2.0f, 0.5f, 7.0f);
	const glm::mat4 View = Camera.GetViewMatrix();
	const glm::mat4 Expected = glm::lookAtRH(Camera.Position, Camera.Target, Camera.Up);
	for (int Column = 0; Column < 4; ++Column)
	{
		for (int Row = 0; Row < 4; ++Row)
		{
			EXPECT_FLOAT_EQ(View[Column][Row], Expected[Column][Row]);
		}
	}
	// The camera's own position must land on the origin of view space.
	const glm::vec4 Eye = View * glm::vec4(Camera.Position, 1.0f);
	EXPECT_NEAR(glm::length(glm::vec3(Eye)), 0.0f, 1e-5f);
}

TEST(CameraTests, LookingStraightUpOrDownStillGivesAFiniteView)
{
	for (const float Sign : {1.0f, -1.0f})
	{
		FCamera Camera;
		Camera.Position = glm::vec3(0.0f, 1.0f, 0.0f);
		// The view direction is now parallel to a vertical up vector. A plain look-at would take
		// their cross product, get zero and fill the matrix with NaN when normalising it.
		Camera.Target = Camera.Position + glm::vec3(0.0f, Sign, 0.0f);
		const glm::mat4 View = Camera.GetViewMatrix();
		ASSERT_TRUE(IsFiniteMatrix(View)) << "sign " << Sign;
		// The target lies straight ahead, down the view's -Z.
		const glm::vec4 Target = View * glm::vec4(Camera.Target, 1.0f);
		EXPECT_NEAR(Target.x, 0.0f, 1e-6f);
		EXPECT_NEAR(Target.y, 0.0f, 1e-6f);
		EXPECT_NEAR(Target.z, -1.0f, 1e-6f);
		// As for a camera pitched from facing -Z: looking down the screen top points to -Z, looking up to +Z.
		const glm::vec3 ScreenUp(View[0][1], View[1][1], View[2][1]);
		// ScreenUp is the second row of the matrix, read column first: the camera's up axis in
		// world space.
		EXPECT_NEAR(ScreenUp.z, Sign, 1e-6f);
	}
}

TEST(CameraTests, ProjectionMatchesTheZeroToOnePerspective)
{
	FCamera Camera;
	Camera.FieldOfView = 1.2f;
	Camera.NearPlane = 0.5f;
	Camera.FarPlane = 250.0f;
	const glm::mat4 Projection = Camera.GetProjectionMatrix(1.5f);
	// Half of the 1.2 field of view, which is therefore the full vertical angle in radians.
	const float T = std::tan(0.6f);
	EXPECT_FLOAT_EQ(Projection[0][0], 1.0f / (1.5f * T));
	EXPECT_FLOAT_EQ(Projection[1][1], 1.0f / T);
	EXPECT_FLOAT_EQ(Projection[2][2], 250.0f / (0.5f - 250.0f));
	EXPECT_FLOAT_EQ(Projection[2][3], -1.0f);
	EXPECT_FLOAT_EQ(Projection[3][2], -(250.0f * 0.5f) / (250.0f - 0.5f));
	EXPECT_FLOAT_EQ(Projection[3][3], 0.0f);

	// The camera looks down -Z, so the planes lie at -0.5 and -250. After the division by w they
	// must come out as depth 0 and 1.
	const glm::vec4 Near = Projection * glm::vec4(0.0f, 0.0f, -0.5f, 1.0f);
	const glm::vec4 Far = Projection * glm::vec4(0.0f, 0.0f, -250.0f, 1.0f);
	EXPECT_NEAR(Near.z / Near.w, 0.0f, 1e-6f);
	EXPECT_NEAR(Far.z / Far.w, 1.0f, 1e-5f);
}

TEST(CameraTests, ProjectionWithoutAreaIsAFatalCheck)
{
	const FThrowingChecks Checks;
	// NaN compares false with everything, so a check written as "greater than zero" rejects it as
	// well.
	for (const float Aspect : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()})
	{
		try
		{
			FCamera().GetProjectionMatrix(Aspect);
			ADD_FAILURE() << "no check for aspect " << Aspect;
		}
		catch (const FCaughtCheck& Check)
		{
			EXPECT_EQ(Check.Condition, "AspectRatio > 0.0f");
			EXPECT_NE(Check.File.find("Engine/Source/KorvoCore/Private/Camera"), std::string::npos) << Check.File;
			EXPECT_EQ(Check.Message.rfind("Aspect ratio must be positive, got ", 0), 0u) << Check.Message;
		}
	}
}

TEST(CameraTests, ProjectionMessageNamesTheValue)
{
	const FThrowingChecks Checks;
	try
	{
		FCamera().GetProjectionMatrix(-2.5f);
		ADD_FAILURE() << "no check";
	}
	catch (const FCaughtCheck& Check)
	{
		EXPECT_EQ(Check.Message, "Aspect ratio must be positive, got -2.5");
	}
}
