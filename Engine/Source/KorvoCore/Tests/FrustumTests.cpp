/*
 * Checks how view frustum planes are taken from a view-projection matrix and how boxes are tested
 * against them. Cameras and a directional shadow supply realistic matrices, while the identity
 * matrix gives planes that can be written down by hand. The flag passed to MakeFrustum decides
 * between six planes and five, and the shadow test shows what the shorter set is for.
 */
#include "KorvoCore/Frustum.h"

#include "KorvoCore/Camera.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

namespace
{
FBox MakeBox(glm::vec3 Min, glm::vec3 Max)
{
	FBox Box;
	Box.Min = Min;
	Box.Max = Max;
	return Box;
}
} // namespace

TEST(FrustumTests, IdentityGivesTheUnitClipPlanesInOrder)
{
	const FFrustum Frustum = MakeFrustum(glm::mat4(1.0f), true);
	ASSERT_EQ(Frustum.PlaneCount, 6u);
	// A point p is inside a plane when dot(xyz, p) + w is at least 0. The order is left, right,
	// bottom, top, far, near; the last two mean z <= 1 and z >= 0, so clip depth runs from 0 to 1.
	const glm::vec4 Expected[6] = {{1, 0, 0, 1},  {-1, 0, 0, 1}, {0, 1, 0, 1},
	                               {0, -1, 0, 1}, {0, 0, -1, 1}, {0, 0, 1, 0}};
	for (int Index = 0; Index < 6; ++Index)
	{
		EXPECT_EQ(Frustum.Planes[Index], Expected[Index]) << "plane " << Index;
	}
	EXPECT_EQ(MakeFrustum(glm::mat4(1.0f), false).PlaneCount, 5u);
}

TEST(FrustumTests, PlanesAreNormalised)
{
	FCamera Camera;
	const glm::mat4 ViewProjection = Camera.GetProjectionMatrix(16.0f / 9.0f) * Camera.GetViewMatrix();
	const FFrustum Frustum = MakeFrustum(ViewProjection, true);
	for (std::uint32_t Index = 0; Index < Frustum.PlaneCount; ++Index)
	{
		// With unit normals, dot(xyz, p) + w is a true distance.
		EXPECT_NEAR(glm::length(glm::vec3(Frustum.Planes[Index])), 1.0f, 1e-5f) << "plane " << Index;
	}
}

TEST(FrustumTests, BoxTestAgainstACameraFrustum)
{
	FCamera Camera; // at (0, 0, 5) looking at the origin, far plane 100
	const FFrustum Frustum = MakeFrustum(Camera.GetProjectionMatrix(1.0f) * Camera.GetViewMatrix(), true);
	struct FCase
	{
		const char* Name;
		FBox Box;
		bool bVisible;
	};
	// The camera looks down -Z from z = 5, so the far plane lies at 5 - 100 = -95 and a box from
	// -200 to -150 is wholly past it. A default box counts as visible, so missing bounds do not
	// cull anything.
	const FCase Cases[] = {
	    {"at the target", MakeBox(glm::vec3(-0.5f), glm::vec3(0.5f)), true},
	    {"behind the camera", MakeBox(glm::vec3(-0.5f, -0.5f, 6.0f), glm::vec3(0.5f, 0.5f, 7.0f)), false},
	    {"beyond the far plane", MakeBox(glm::vec3(-0.5f, -0.5f, -200.0f), glm::vec3(0.5f, 0.5f, -150.0f)), false},
	    {"far to the right", MakeBox(glm::vec3(50.0f, -0.5f, -0.5f), glm::vec3(51.0f, 0.5f, 0.5f)), false},
	    {"straddling the left plane", MakeBox(glm::vec3(-10.0f, -0.5f, -0.5f), glm::vec3(0.0f, 0.5f, 0.5f)), true},
	    {"invalid", FBox(), true},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(IsBoxInFrustum(Frustum, Case.Box), Case.bVisible) << Case.Name;
	}
}

TEST(FrustumTests, DefaultFrustumAcceptsEveryBox)
{
	EXPECT_TRUE(IsBoxInFrustum(FFrustum(), MakeBox(glm::vec3(1e6f), glm::vec3(2e6f))));
	EXPECT_TRUE(IsBoxInFrustum(FFrustum(), FBox()));
}

TEST(FrustumTests, FivePlaneShadowFrustumKeepsCastersTowardTheLight)
{
	const FBox Scene = MakeBox(glm::vec3(-1.0f), glm::vec3(1.0f));
	// The direction points toward the light, here straight up.
	const FDirectionalShadow Shadow = BuildDirectionalShadow(Scene, glm::vec3(0.0f, 1.0f, 0.0f), 1024);
	ASSERT_TRUE(Shadow.bValid);
	// Above the fitted box, between it and the light: depth below 0.
	const FBox Caster = MakeBox(glm::vec3(-0.2f, 20.0f, -0.2f), glm::vec3(0.2f, 21.0f, 0.2f));
	// The near plane cuts this box off although its shadow can still fall on the scene; leaving
	// that plane out keeps it.
	EXPECT_FALSE(IsBoxInFrustum(MakeFrustum(Shadow.ViewProjection, true), Caster));
	EXPECT_TRUE(IsBoxInFrustum(MakeFrustum(Shadow.ViewProjection, false), Caster));
}
