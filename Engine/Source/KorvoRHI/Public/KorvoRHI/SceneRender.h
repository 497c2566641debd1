#pragma once

// Turns one entity registry into what the model renderer draws in a frame. Main thread only,
// called once a frame before the frame is begun, in this order in the player:
// SyncGeneratedModels, the scene camera, CollectModelInstances(viewer = camera position),
// FindMainLight, FindEnvironment, then FModelRenderer::Render with the filled draw list.
// Nothing is reported here: unresolvable models and materials drop silently (the renderer
// reports its own failures once).

#include "KorvoCore/AnimationEvent.h"
#include "KorvoCore/Registry.h"
#include "KorvoRHI/ModelRenderer.h"
#include "KorvoRHI/NimbraVolumes.h"
#include "KorvoRHI/ReflectionProbes.h"

#include <glm/glm.hpp>

#include <string>
#include <vector>

// Hands the scene's sea, fog, local lights, Nimbra volumes and reflection probes to the renderer
// for its next Render. One Render uses them up, so a frame that draws the scene in several views
// hands them before each view after the first.
void SetSceneViewInputs(FRegistry& Registry, FModelRenderer& Renderer);

// Hands the scene's view inputs to the renderer (SetSceneViewInputs), releases
// its unused generated models and terrain textures, and fills Out (cleared first): every
// visible Transform+Model entity in registry order, then every drawn foliage copy. A null
// viewer applies no distance limit to foliage animation.
void CollectModelInstances(FRegistry& Registry, FModelRenderer& Renderer, std::vector<FModelInstance>& Out,
                           const glm::vec3* Viewer);

// The collections of KorvoAssets/AnimationCollection.h over the renderer's animation library,
// for a world that is drawn; a headless world passes a library of its own.
void CollectAnimationCurves(FRegistry& Registry, FModelRenderer& Renderer);
void CollectAnimationEvents(FRegistry& Registry, FModelRenderer& Renderer, std::vector<FAnimationEvent>& Out);

// Enabled volumes with a baked file, in registry order.
std::vector<FNimbraVolumeSource> FindNimbraVolumes(FRegistry& Registry);

// Enabled probes with a baked file, at most eight, axis-aligned at the entity's position.
std::vector<FReflectionProbeSource> FindReflectionProbes(FRegistry& Registry);
