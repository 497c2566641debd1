#pragma once

// The per-frame spin and animation systems. They only advance component state through the
// registry's iteration (never adding or removing anything); posing models from that state
// is the renderer's work later in the frame. Main thread only.

#include "KorvoCore/Components.h"
#include "KorvoCore/Registry.h"

#include <glm/glm.hpp>

#include <optional>
#include <string_view>

// Turns every entity with a transform and a spin about the spin axis, in the transform's
// own space (the step is applied on the left).
void UpdateSpinSystem(FRegistry& Registry, float DeltaSeconds);

// Notices source switches and starts cross-fades, smooths the blend point, advances time and
// records the event window of the step. Does nothing for a negative or non-finite step.
void UpdateAnimationSystem(FRegistry& Registry, float DeltaSeconds);

// Weight of the faded-out source's pose: 1 when a fade starts, 0 when none runs.
float GetAnimationFadeWeight(const FAnimationComponent& Animation);

// The smoothed point once smoothing has started, else the requested one.
glm::vec2 GetAnimationBlendPoint(const FAnimationComponent& Animation);

// The first curve value of that exact name, or nothing.
std::optional<float> FindAnimationCurveValue(const FAnimationComponent& Animation, std::string_view Name);
