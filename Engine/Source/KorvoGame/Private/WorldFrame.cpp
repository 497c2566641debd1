/*
 * Advances a world by one frame in separate steps for scripts, simulation and audio. AdvanceWorld
 * runs the simulation first, then generated models, the camera and sound, while UpdateWorldScripts
 * is left for the caller to run.
 */
#include "KorvoGame/WorldFrame.h"

#include "KorvoAudio/AudioEngine.h"
#include "KorvoCore/GeneratedModels.h"
#include "KorvoCore/SceneCamera.h"
#include "KorvoCore/Systems.h"
#include "KorvoScripting/InputState.h"

void UpdateWorldScripts(FRuntimeWorld& World, FInputState* Input, float DeltaSeconds)
{
	World.Scripts.Update(DeltaSeconds);
	// Input's frame ends only after the scripts have had their update.
	if (Input)
	{
		Input->EndFrame();
	}
}

void SimulateWorld(FRuntimeWorld& World, float DeltaSeconds, const FWorldAnimation& Animation,
                   std::vector<FAnimationEvent>& Events)
{
	// Read once, so both tests below see the same pause state.
	const bool bPaused = World.Scripts.IsPaused();
	if (!bPaused)
	{
		World.Physics.Step(DeltaSeconds);
		UpdateAnimationSystem(World.Registry, DeltaSeconds);
	}
	// Curves are sampled even while paused; only time and events stand still.
	if (Animation.SampleCurves)
	{
		Animation.SampleCurves(World.Registry);
	}
	if (!bPaused && Animation.CollectEvents)
	{
		Animation.CollectEvents(World.Registry, Events);
		// The whole vector is queued, including anything the caller left in it.
		World.Scripts.QueueAnimationEvents(Events);
	}
}

void UpdateWorldAudio(FRuntimeWorld& World, FAudioEngine& Audio, float DeltaSeconds)
{
	if (World.AudioSources)
	{
		World.AudioSources->Update();
	}
	Audio.Update(DeltaSeconds);
}

void AdvanceWorld(FRuntimeWorld& World, float DeltaSeconds, const FWorldAnimation& Animation,
                  std::vector<FAnimationEvent>& Events, FCamera& Camera, FAudioEngine* Audio)
{
	SimulateWorld(World, DeltaSeconds, Animation, Events);
	SyncGeneratedModels(World.Registry);
	if (const std::optional<FSceneCamera> SceneCamera = FindSceneCamera(World.Registry))
	{
		ApplySceneCamera(*SceneCamera, Camera);
	}
	if (Audio)
	{
		// Set after the scene camera is applied, so the listener matches this frame's view.
		Audio->SetListener(Camera.Position, Camera.Target - Camera.Position, glm::vec3(0.0f, 1.0f, 0.0f));
		UpdateWorldAudio(World, *Audio, DeltaSeconds);
	}
}
