/*
 * Steps a world by hand and checks what one frame does to physics, animation, scripts, input and
 * the camera. SimulateWorld covers physics and the animation hooks, UpdateWorldScripts the scripts
 * and the end of the input frame, and AdvanceWorld also sets the view from the scene's camera.
 * Physics is observed through a ball that starts at a height of 5, and the hooks through counters
 * in the fixture.
 */
#include "KorvoGame/WorldFrame.h"

#include "KorvoAudio/AudioSource.h"
#include "KorvoCore/BuiltinComponents.h"
#include "KorvoCore/Components.h"
#include "KorvoPhysics/PhysicsComponents.h"
#include "KorvoScripting/InputState.h"
#include "KorvoScripting/ScriptComponent.h"
#include "KorvoTest/TempFolder.h"

#include <glm/trigonometric.hpp>
#include <gtest/gtest.h>

namespace
{
// The animation hooks made here capture the fixture and add to its counters, so a test with
// several cases must set both counters back to 0 before each one.
class FWorldFrameTest : public testing::Test
{
protected:
	FWorldFrameTest()
	{
		RegisterBuiltinComponents(Types);
		RegisterScriptComponents(Types);
		RegisterPhysicsComponents(Types);
		RegisterAudioComponents(Types);
	}

	// A falling body, so a physics step shows as a lower position.
	FEntity AddFallingBall(FRegistry& Registry)
	{
		const FEntity Ball = Registry.CreateEntity();
		Registry.Add<FTransformComponent>(Ball).Position = glm::vec3(0.0f, 5.0f, 0.0f);
		Registry.Add<FColliderComponent>(Ball).Shape = "Sphere";
		Registry.Add<FRigidBodyComponent>(Ball);
		return Ball;
	}

	// Counts the animation hooks' calls; the event hook hands back one notify.
	FWorldAnimation CountingAnimation()
	{
		FWorldAnimation Animation;
		Animation.SampleCurves = [this](FRegistry&)
		{
			++CurveSamples;
		};
		Animation.CollectEvents = [this](FRegistry&, std::vector<FAnimationEvent>& Out)
		{
			++EventCollections;
			// Replaces whatever the list held, so it has one event after the call however often
			// the hook runs.
			Out.assign(1, FAnimationEvent{FEntity(), "Step"});
		};
		return Animation;
	}

	FTempFolder Folder;
	FTypeRegistry Types;
	int CurveSamples = 0;
	int EventCollections = 0;
};

TEST_F(FWorldFrameTest, PauseStopsPhysicsAndEventsButNotCurves)
{
	struct FCase
	{
		bool bPaused = false;
		bool bFalls = false;
		int EventCollections = 0;
	};
	// Running: the ball falls and events are collected once. Paused: neither happens, but the
	// curves are still sampled once.
	const FCase Cases[] = {{false, true, 1}, {true, false, 0}};
	for (const FCase& Case : Cases)
	{
		FRuntimeWorld World(Types, nullptr, Folder.Get());
		const FEntity Ball = AddFallingBall(World.Registry);
		World.Scripts.SetPaused(Case.bPaused);
		CurveSamples = 0;
		EventCollections = 0;
		std::vector<FAnimationEvent> Events;
		SimulateWorld(World, 0.1f, CountingAnimation(), Events);
		EXPECT_EQ(World.Registry.Get<FTransformComponent>(Ball).Position.y < 5.0f, Case.bFalls)
		    << "paused " << Case.bPaused;
		EXPECT_EQ(CurveSamples, 1) << "curves stay current while paused";
		EXPECT_EQ(EventCollections, Case.EventCollections) << "paused " << Case.bPaused;
	}
}

TEST_F(FWorldFrameTest, MissingAnimationHooksAreSkipped)
{
	FRuntimeWorld World(Types, nullptr, Folder.Get());
	const FEntity Ball = AddFallingBall(World.Registry);
	std::vector<FAnimationEvent> Events;
	// A default FWorldAnimation has no hooks set. The step must pass over them, still move the
	// ball and leave the event list empty.
	SimulateWorld(World, 0.1f, FWorldAnimation(), Events);
	EXPECT_LT(World.Registry.Get<FTransformComponent>(Ball).Position.y, 5.0f);
	EXPECT_TRUE(Events.empty());
}

TEST_F(FWorldFrameTest, ScriptsRunThenTheInputFrameEnds)
{
	FRuntimeWorld World(Types, nullptr, Folder.Get());
	FInputState Input;
	Input.SetDown(EInputKey::Space, true);
	ASSERT_TRUE(Input.WasPressed(EInputKey::Space));
	// The input frame has to end after the scripts have run; ending it earlier would clear a press
	// before a script could see it.
	UpdateWorldScripts(World, &Input, 0.25f);
	EXPECT_FALSE(Input.WasPressed(EInputKey::Space)) << "the press edge is cleared";
	EXPECT_TRUE(Input.IsDown(EInputKey::Space)) << "a held key stays held";
	EXPECT_DOUBLE_EQ(World.Scripts.GetTimeSeconds(), 0.25);
	// Without an input state there is no input frame to end, but the scripts still run and their
	// clock goes from 0.25 to 0.5 seconds.
	UpdateWorldScripts(World, nullptr, 0.25f);
	EXPECT_DOUBLE_EQ(World.Scripts.GetTimeSeconds(), 0.5);
}

TEST_F(FWorldFrameTest, SceneCameraReplacesTheViewOnlyWhenThereIsOne)
{
	FRuntimeWorld World(Types, nullptr, Folder.Get());
	FCamera Camera;
	Camera.Position = glm::vec3(0.0f, 3.5f, 7.0f);
	std::vector<FAnimationEvent> Events;
	// A step of zero seconds keeps physics out of the result, so a changed view could come only
	// from a scene camera.
	AdvanceWorld(World, 0.0f, FWorldAnimation(), Events, Camera, nullptr);
	EXPECT_EQ(Camera.Position, glm::vec3(0.0f, 3.5f, 7.0f)) << "a scene without a camera keeps the view";

	const FEntity Eye = World.Registry.CreateEntity();
	World.Registry.Add<FTransformComponent>(Eye).Position = glm::vec3(1.0f, 2.0f, 3.0f);
	World.Registry.Add<FCameraComponent>(Eye).FieldOfView = 45.0f;
	AdvanceWorld(World, 0.0f, FWorldAnimation(), Events, Camera, nullptr);
	EXPECT_EQ(Camera.Position, glm::vec3(1.0f, 2.0f, 3.0f));
	// The component holds its angle in degrees and the view in radians, so 45 becomes about 0.785.
	EXPECT_FLOAT_EQ(Camera.FieldOfView, glm::radians(45.0f));
}

TEST_F(FWorldFrameTest, WorldOverACallersRegistryLeavesItsEntities)
{
	// Declared outside the inner block so that it outlives the world, which only borrows it;
	// OwnedRegistry stays null in that case.
	FRegistry Registry;
	const FEntity Ball = AddFallingBall(Registry);
	{
		auto Collision = std::make_shared<FCollisionLibrary>(Folder.Get());
		FRuntimeWorld World(Registry, Types, nullptr, Collision, Folder.Get());
		EXPECT_EQ(&World.Registry, &Registry);
		EXPECT_EQ(World.OwnedRegistry, nullptr);
		// One reference is the local variable and the other is held within the world, so the
		// library was shared and not replaced by a new one.
		EXPECT_EQ(Collision.use_count(), 2) << "the physics world holds the caller's library";
		std::vector<FAnimationEvent> Events;
		SimulateWorld(World, 0.1f, FWorldAnimation(), Events);
	}
	ASSERT_TRUE(Registry.IsAlive(Ball)) << "the world's end leaves the caller's entities";
	// The lower position shows that the step worked on the caller's registry itself and not on a
	// copy.
	EXPECT_LT(Registry.Get<FTransformComponent>(Ball).Position.y, 5.0f);
}
} // namespace
