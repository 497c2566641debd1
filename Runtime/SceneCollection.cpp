/*
 * Forwards each call to its counterpart in SceneRender.h, which is included here and not in this
 * module's header, so that including the header does not bring in the renderer's FAnimationEvent.
 */
#include "SceneCollection.h"

#include "KorvoRHI/SceneRender.h"

void CollectSceneModelInstances(FRegistry& Registry, FModelRenderer& Renderer, std::vector<FModelInstance>& Out,
                                const glm::vec3& Viewer)
{
	CollectModelInstances(Registry, Renderer, Out, &Viewer);
}

void CollectSceneAnimationCurves(FRegistry& Registry, FModelRenderer& Renderer)
{
	CollectAnimationCurves(Registry, Renderer);
}

void CollectSceneAnimationEvents(FRegistry& Registry, FModelRenderer& Renderer, std::vector<FAnimationEvent>& Out)
{
	CollectAnimationEvents(Registry, Renderer, Out);
}
