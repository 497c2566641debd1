/*
 * Runs five component kinds through a single loop and compares two answers about the same entity:
 * whether the kind's finder sees it, and whether ListEntitiesTheFindersSkip lists it. A table row
 * supplies the component name, a function that adds the component, and a function that asks the
 * finder. The loop asks both sides before and after adding a Transform, so the two answers must
 * flip together.
 */
#include "KorvoTest/SceneFinderNeeds.h"

#include "KorvoCore/Fog.h"
#include "KorvoCore/Lighting.h"
#include "KorvoCore/Sea.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
struct FFinderCase
{
	const char* Component;
	// Adds the component without a Transform; the loop adds that later.
	std::function<void(FRegistry&, FEntity)> Add;
	std::function<bool(FRegistry&)> IsFound;
};
} // namespace

// The content check speaks for the finders themselves: for each kind, the entity it reports is
// the one its finder passes over, and once it has a Transform the finder finds it and the check
// says nothing.
TEST(SceneFinderNeeds, TheCheckReportsExactlyTheEntitiesEachFinderPassesOver)
{
	FDirectionalLightComponent Sun;
	Sun.Color = {1.0f, 0.5f, 0.25f};
	const FFinderCase Cases[] = {
	    {"Fog", [](FRegistry& Registry, FEntity Entity) { Registry.Add<FFogComponent>(Entity); },
	     [](FRegistry& Registry)
	     {
		     return FindFog(Registry).has_value();
	     }},
	    {"Sea", [](FRegistry& Registry, FEntity Entity) { Registry.Add<FSeaComponent>(Entity); },
	     [](FRegistry& Registry)
	     {
		     return FindSea(Registry).has_value();
	     }},
	    {"DirectionalLight",
	     [&Sun](FRegistry& Registry, FEntity Entity) { Registry.Add<FDirectionalLightComponent>(Entity, Sun); },
	     [](FRegistry& Registry)
	     {
		     // FindMainLight returns a light even when the scene has none to offer, so being found
		     // is judged by a radiance that differs from the default. Sun has its own colour for
		     // this reason.
		     return FindMainLight(Registry).Radiance != GetDefaultMainLight().Radiance;
	     }},
	    {"PointLight", [](FRegistry& Registry, FEntity Entity) { Registry.Add<FPointLightComponent>(Entity); },
	     [](FRegistry& Registry)
	     {
		     return !FindLocalLights(Registry).empty();
	     }},
	    {"SpotLight", [](FRegistry& Registry, FEntity Entity) { Registry.Add<FSpotLightComponent>(Entity); },
	     [](FRegistry& Registry)
	     {
		     return !FindLocalLights(Registry).empty();
	     }},
	};
	for (const FFinderCase& Case : Cases)
	{
		// A fresh registry per row keeps an earlier row's entity out of the finder's answer and
		// the line count.
		FRegistry Registry;
		const FEntity Entity = Registry.CreateEntity();
		Registry.Add<FNameComponent>(Entity, FNameComponent{"Box"});
		Case.Add(Registry, Entity);
		ASSERT_FALSE(Case.IsFound(Registry)) << Case.Component << ": its finder needs more than the component";
		const std::vector<std::string> Lines = ListEntitiesTheFindersSkip(Registry);
		ASSERT_EQ(Lines.size(), 1u) << Case.Component;
		// rfind with position 0 can match only at the start, so this tests a prefix and leaves the
		// rest of the line free.
		EXPECT_EQ(Lines[0].rfind(std::string("'Box' holds ") + Case.Component + " but no Transform", 0), 0u)
		    << Lines[0];

		Registry.Add<FTransformComponent>(Entity);
		EXPECT_TRUE(Case.IsFound(Registry)) << Case.Component << ": a Transform is all its finder needs";
		EXPECT_TRUE(ListEntitiesTheFindersSkip(Registry).empty()) << Case.Component;
	}
}
