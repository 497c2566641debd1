#pragma once

// The renderer's scene collection, reached through its own source file: the renderer's
// SceneRender.h and the scripting module's AnimationEvent.h each define FAnimationEvent (the
// same record), so no source file may include both.

#include "KorvoRHI/RenderSettings.h"

#include <glm/vec3.hpp>

#include <vector>

class FModelRenderer;
class FRegistry;
struct FAnimationEvent;

void CollectSceneModelInstances(FRegistry& Registry, FModelRenderer& Renderer, std::vector<FModelInstance>& Out,
                                const glm::vec3& Viewer);

void CollectSceneAnimationCurves(FRegistry& Registry, FModelRenderer& Renderer);

void CollectSceneAnimationEvents(FRegistry& Registry, FModelRenderer& Renderer, std::vector<FAnimationEvent>& Out);
