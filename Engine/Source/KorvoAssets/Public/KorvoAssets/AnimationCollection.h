#pragma once

// What the scripts read of the animations playing in a world, from CPU-side animation data
// only: the curve values of each animated entity's clip and the notifies its last animation
// step passed. Runs headless (play mode, tests) as well as beside the renderer. Main thread only.

#include "KorvoAssets/AnimationLibrary.h"
#include "KorvoCore/AnimationEvent.h"
#include "KorvoCore/Registry.h"

#include <vector>

// Samples the curves of each animated entity's current clip into its Animation component,
// and tells the component the length of its clip or of one cycle of its blend space.
void CollectAnimationCurves(FRegistry& Registry, FAnimationLibrary& Library);

// The notifies each entity's clip passed during the last animation step; Out is cleared first.
void CollectAnimationEvents(FRegistry& Registry, FAnimationLibrary& Library, std::vector<FAnimationEvent>& Out);
