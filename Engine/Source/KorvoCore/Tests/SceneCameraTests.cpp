/*
 * Checks the path from camera components to the render camera: an entity is chosen from the
 * registry, its values are brought into range by MakeSceneCamera, and ApplySceneCamera writes them
 * to an FCamera. The choice depends on the bMain flags, on creation order and on the presence of a
 * Transform, while SetMainCamera changes only the flags.
 */
#include "KorvoCore/SceneCamera.h"
#include "KorvoTest/TestNumbers.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

// X marks each camera, so a test can tell from a position which one was picked. With bTransform
// false, X is unused and the camera has no place in the scene.
FEntity AddCamera(FRegistry& Registry, float X, bool bMain, bool bTransform = true)
{
	const FEntity Entity = Registry.CreateEntity();
	if (bTransform)
	{
		Registry.Add<FTransformComponent>(Entity).Position = glm::vec3(X, 0.0f, 0.0f);
	}
	Registry.Add<FCameraComponent>(Entity).bMain = bMain;
	return Entity;
}
} // namespace

TEST(SceneCameraTests, MainCameraChoice)
{
	{
		FRegistry Registry;
		EXPECT_TRUE(FindMainCameraEntity(Registry).IsNull());
		EXPECT_FALSE(FindSceneCamera(Registry).has_value());
	}
	{
		FRegistry Registry;
		AddCamera(Registry, 1.0f, false);
		const FEntity Second = AddCamera(Registry, 2.0f, true);
		AddCamera(Registry, 3.0f, false);
		EXPECT_EQ(FindMainCameraEntity(Registry), Second);
		EXPECT_EQ(FindSceneCamera(Registry)->Position.x, 2.0f);
	}
	{
		FRegistry Registry;
		// With two flagged cameras the earlier one wins, so the answer does not change from call
		// to call.
		AddCamera(Registry, 1.0f, false);
		const FEntity FirstMain = AddCamera(Registry, 2.0f, true);
		AddCamera(Registry, 3.0f, true);
		EXPECT_EQ(FindMainCameraEntity(Registry), FirstMain);
	}
	{
		// Without a flag the first camera serves as fallback.
		FRegistry Registry;
		const FEntity First = AddCamera(Registry, 1.0f, false);
		AddCamera(Registry, 2.0f, false);
		EXPECT_EQ(FindMainCameraEntity(Registry), First);
	}
	{
		FRegistry Registry;
		// The flag alone is not enough: a flagged camera without a Transform loses to an unflagged
		// one that has it.
		AddCamera(Registry, 0.0f, true, false);
		EXPECT_TRUE(FindMainCameraEntity(Registry).IsNull());
		const FEntity WithTransform = AddCamera(Registry, 1.0f, false);
		EXPECT_EQ(FindMainCameraEntity(Registry), WithTransform);
	}
}

TEST(SceneCameraTests, SetMainCamera)
{
	FRegistry Registry;
	const FEntity A = AddCamera(Registry, 1.0f, true);
	const FEntity B = AddCamera(Registry, 2.0f, false);
	const FEntity Loose = AddCamera(Registry, 0.0f, true, false);
	const FEntity NoCamera = Registry.CreateEntity();
	Registry.Add<FTransformComponent>(NoCamera);

	// A refused call must leave the old flags standing, so the target has to be checked before any
	// flag is cleared.
	EXPECT_FALSE(SetMainCamera(Registry, NoCamera));
	EXPECT_TRUE(Registry.Get<FCameraComponent>(A).bMain);
	EXPECT_TRUE(Registry.Get<FCameraComponent>(Loose).bMain);

	const FEntity Dead = AddCamera(Registry, 5.0f, false);
	Registry.DestroyEntity(Dead);
	EXPECT_FALSE(SetMainCamera(Registry, Dead));
	EXPECT_FALSE(SetMainCamera(Registry, FEntity()));
	EXPECT_TRUE(Registry.Get<FCameraComponent>(A).bMain);

	// Success clears the flag on every other camera, even on Loose, which could not have been
	// chosen.
	EXPECT_TRUE(SetMainCamera(Registry, B));
	EXPECT_FALSE(Registry.Get<FCameraComponent>(A).bMain);
	EXPECT_FALSE(Registry.Get<FCameraComponent>(Loose).bMain);
	EXPECT_TRUE(Registry.Get<FCameraComponent>(B).bMain);
	EXPECT_EQ(FindMainCameraEntity(Registry), B);

	// A camera without Transform can still be made main; it is just never chosen.
	EXPECT_TRUE(SetMainCamera(Registry, Loose));
	EXPECT_FALSE(Registry.Get<FCameraComponent>(B).bMain);
	EXPECT_TRUE(Registry.Get<FCameraComponent>(Loose).bMain);
}

TEST(SceneCameraTests, ValuesAreClampedOrReplaced)
{
	struct FCase
	{
		const char* Name;
		FCameraComponent Camera;
		float Fov;
		float Near;
		float Far;
	};
	auto Make = [](float Fov, float Near, float Far)
	{
		FCameraComponent Camera;
		Camera.FieldOfView = Fov;
		Camera.NearPlane = Near;
		Camera.FarPlane = Far;
		return Camera;
	};
	// Finite values are clamped, so 200 degrees becomes 170, but NaN and infinity fall back to the
	// defaults 60 and 1000. A far plane of 0.05 behind a near plane of 0.1 moves out to 0.2.
	const FCase Cases[] = {
	    {"fov 0", Make(0.0f, 0.1f, 1000.0f), 1.0f, 0.1f, 1000.0f},
	    {"fov 200", Make(200.0f, 0.1f, 1000.0f), 170.0f, 0.1f, 1000.0f},
	    {"fov NaN", Make(NaN, 0.1f, 1000.0f), 60.0f, 0.1f, 1000.0f},
	    {"near 0", Make(60.0f, 0.0f, 1000.0f), 60.0f, 0.01f, 1000.0f},
	    {"far below near", Make(60.0f, 0.1f, 0.05f), 60.0f, 0.1f, 0.2f},
	    {"far 1e9", Make(60.0f, 0.1f, 1e9f), 60.0f, 0.1f, 100000.0f},
	    {"far infinite", Make(60.0f, 0.1f, Infinity), 60.0f, 0.1f, 1000.0f},
	};
	for (const FCase& Case : Cases)
	{
		const FSceneCamera Scene = MakeSceneCamera(FTransformComponent(), Case.Camera);
		EXPECT_EQ(Scene.FieldOfView, Case.Fov) << Case.Name;
		EXPECT_EQ(Scene.Near, Case.Near) << Case.Name;
		EXPECT_FLOAT_EQ(Scene.Far, Case.Far) << Case.Name;
	}
}

TEST(SceneCameraTests, ApplyWritesTheRenderCamera)
{
	FTransformComponent Transform;
	Transform.Position = glm::vec3(1.0f, 2.0f, 3.0f);
	FCamera Camera;
	Camera.Up = glm::vec3(0.0f, 1.0f, 0.0f);
	// The target is the position plus the forward direction: (1, 2, 3) + (0, 0, -1) = (1, 2, 2).
	// The component holds degrees, the render camera radians.
	ApplySceneCamera(MakeSceneCamera(Transform, FCameraComponent()), Camera);
	EXPECT_EQ(Camera.Position, glm::vec3(1.0f, 2.0f, 3.0f));
	EXPECT_EQ(Camera.Target, glm::vec3(1.0f, 2.0f, 2.0f));
	EXPECT_FLOAT_EQ(Camera.FieldOfView, glm::radians(60.0f));
	EXPECT_EQ(Camera.NearPlane, 0.1f);
	EXPECT_EQ(Camera.FarPlane, 1000.0f);
	EXPECT_EQ(Camera.Up, glm::vec3(0.0f, 1.0f, 0.0f));
}

TEST(SceneCameraTests, CameraLookingStraightDownHasAFiniteView)
{
	FTransformComponent Transform;
	Transform.Position = glm::vec3(0.0f, 10.0f, 0.0f);
	// Turning (0, 0, -1) by -90 degrees about X gives (0, -1, 0), parallel to a vertical up
	// vector. A plain look-at would then normalise a zero cross product and fill the matrix with
	// NaN.
	Transform.Rotation = glm::angleAxis(glm::radians(-90.0f), glm::vec3(1.0f, 0.0f, 0.0f));
	FCamera Camera;
	ApplySceneCamera(MakeSceneCamera(Transform, FCameraComponent()), Camera);
	const glm::mat4 View = Camera.GetViewMatrix();
	for (int Column = 0; Column < 4; ++Column)
	{
		for (int Row = 0; Row < 4; ++Row)
		{
			EXPECT_TRUE(std::isfinite(View[Column][Row])) << Column << "," << Row;
		}
	}
	// The origin lies 10 units in front of the camera, and view space looks along -z, hence -10.
	const glm::vec4 Below = View * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
	EXPECT_NEAR(Below.z, -10.0f, 1e-4f);

	FTransformComponent Zero;
	// A zero quaternion holds no direction, so the default forward is expected.
	Zero.Rotation = glm::quat(0.0f, 0.0f, 0.0f, 0.0f);
	EXPECT_EQ(MakeSceneCamera(Zero, FCameraComponent()).Forward, glm::vec3(0.0f, 0.0f, -1.0f));
}
