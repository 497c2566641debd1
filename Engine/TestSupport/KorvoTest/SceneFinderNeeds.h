#pragma once

// What the scene finders need of an entity besides the component they look for. FindFog,
// FindSea, FindMainLight and FindLocalLights walk only entities that also hold a Transform (the
// fog's base height, the sea's centre, a light's place and aim), so a fog, sea or light without
// one is silently left out of every picture. Content checks hold shipped scenes to this.

#include "KorvoCore/Components.h"
#include "KorvoCore/Registry.h"

#include <string>
#include <vector>

namespace SceneFinderNeeds
{
template <typename TComponent>
void ReportWithoutTransform(FRegistry& Registry, const char* Component, const char* Finder,
                            std::vector<std::string>& OutLines)
{
	Registry.Each<TComponent>(
	    [&](FEntity Entity, const TComponent&)
	    {
		    if (Registry.Has<FTransformComponent>(Entity))
		    {
			    return;
		    }
		    const FNameComponent* Name = Registry.TryGet<FNameComponent>(Entity);
		    const std::string Label =
		        Name != nullptr ? "'" + Name->Name + "'" : "entity " + std::to_string(EntityToHandle(Entity));
		    OutLines.push_back(Label + " holds " + Component + " but no Transform, so " + Finder + " never finds it");
	    });
}
} // namespace SceneFinderNeeds

// One line per entity the finders pass over; empty when every one is found.
inline std::vector<std::string> ListEntitiesTheFindersSkip(FRegistry& Registry)
{
	std::vector<std::string> Lines;
	SceneFinderNeeds::ReportWithoutTransform<FFogComponent>(Registry, "Fog", "FindFog", Lines);
	SceneFinderNeeds::ReportWithoutTransform<FSeaComponent>(Registry, "Sea", "FindSea", Lines);
	SceneFinderNeeds::ReportWithoutTransform<FDirectionalLightComponent>(Registry, "DirectionalLight", "FindMainLight",
	                                                                     Lines);
	SceneFinderNeeds::ReportWithoutTransform<FPointLightComponent>(Registry, "PointLight", "FindLocalLights", Lines);
	SceneFinderNeeds::ReportWithoutTransform<FSpotLightComponent>(Registry, "SpotLight", "FindLocalLights", Lines);
	return Lines;
}
