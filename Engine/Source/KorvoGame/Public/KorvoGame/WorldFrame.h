#pragma once

// One frame of a game world, in two halves around the scripts' requests. First the scripts
// run and the input frame ends; the caller then answers a quit or a scene request (a frame
// in which the scene changes goes no further). Then the world advances: physics, animation
// and its events unless the scripts paused the game, generated models, the scene camera and
// audio. Drawing is the caller's. Main thread only.

#include "KorvoCore/AnimationEvent.h"
#include "KorvoCore/Camera.h"
#include "KorvoGame/RuntimeWorld.h"

#include <functional>
#include <vector>

class FAudioEngine;
class FInputState;

// What a world's animation needs from whoever holds the clips (the model renderer in the
// player). Either may be empty; then that step is skipped.
struct FWorldAnimation
{
	// Every frame, also while paused, so curve values stay current.
	std::function<void(FRegistry&)> SampleCurves;
	// Unpaused frames: refills the list with the notifies crossed in the last frame.
	std::function<void(FRegistry&, std::vector<FAnimationEvent>&)> CollectEvents;
};

// Runs the scripts for DeltaSeconds, then clears the input's press edges and mouse motion.
// A null input is not touched.
void UpdateWorldScripts(FRuntimeWorld& World, FInputState* Input, float DeltaSeconds);

// Unless the scripts paused the game: the physics step and the animation system. Then the
// curves (also while paused), then, unless paused, the events, which go to the scripts'
// next update. Events is the caller's list, kept across frames so its storage is reused.
void SimulateWorld(FRuntimeWorld& World, float DeltaSeconds, const FWorldAnimation& Animation,
                   std::vector<FAnimationEvent>& Events);

// The world's audio sources, then the engine.
void UpdateWorldAudio(FRuntimeWorld& World, FAudioEngine& Audio, float DeltaSeconds);

// The second half of the player's frame: SimulateWorld, generated models, the scene camera
// into Camera (kept as it is when the scene has none) and, with an audio engine, the
// listener at the camera and UpdateWorldAudio.
void AdvanceWorld(FRuntimeWorld& World, float DeltaSeconds, const FWorldAnimation& Animation,
                  std::vector<FAnimationEvent>& Events, FCamera& Camera, FAudioEngine* Audio);
