#include "KorvoEditorUi/Session/OutlinerRows.h"

#include "KorvoAudio/AudioSource.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoPhysics/PhysicsComponents.h"
#include "KorvoScripting/ScriptComponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct FOutlinerScene
{
	FEditorSession Session;

	FOutlinerScene()
	{
		RegisterScriptComponents(Session.TypeRegistry);
		RegisterPhysicsComponents(Session.TypeRegistry);
		RegisterAudioComponents(Session.TypeRegistry);
	}

	FEntity Make(const char* Name, const std::vector<std::string>& Types)
	{
		const TResult<FEntity> Made = Session.CreateWithComponents(Name, Types);
		EXPECT_TRUE(Made) << Made.Error;
		return Made.Value;
	}
};

std::vector<std::string> GetLabels(const std::vector<FOutlinerRow>& Rows)
{
	std::vector<std::string> Labels;
	for (const FOutlinerRow& Row : Rows)
	{
		Labels.push_back(Row.Label);
	}
	return Labels;
}
} // namespace

TEST(OutlinerRowsTests, TypeComesFromTheFirstMatchingComponent)
{
	FOutlinerScene Scene;
	struct FCase
	{
		std::vector<std::string> Components;
		const char* Expected;
	};
	const FCase Cases[] = {
	    {{"Transform", "PointLight", "Script"}, "Light"},
	    {{"SpotLight"}, "Light"},
	    {{"Camera", "Model"}, "Camera"},
	    {{"Environment"}, "Environment"},
	    {{"Sea"}, "Sea"},
	    {{"Fog"}, "Fog"},
	    {{"ReflectionProbe"}, "Reflection Probe"},
	    {{"NimbraVolume"}, "Nimbra Volume"},
	    {{"AudioSource", "Model"}, "Audio"},
	    {{"Model", "RigidBody", "Collider"}, "Physics Body"},
	    {{"Foliage"}, "Foliage"},
	    {{"Terrain", "Model"}, "Terrain"},
	    {{"Brush", "Model"}, "Brush"},
	    {{"Model", "Collider"}, "Collider"},
	    {{"Model", "Script"}, "Model"},
	    {{"Script"}, "Script"},
	    {{"Transform"}, "Entity"},
	};
	for (const FCase& Case : Cases)
	{
		const FEntity Entity = Scene.Make("x", Case.Components);
		EXPECT_EQ(GetEntityType(Scene.Session, Entity), Case.Expected) << Case.Components.front();
	}
	EXPECT_EQ(GetEntityType(Scene.Session, FEntity{999, 0}), "Entity");
}

TEST(OutlinerRowsTests, FilterMatchesLabelOrTypeIgnoringAsciiCase)
{
	FOutlinerScene Scene;
	Scene.Make("Sun", {"Transform", "DirectionalLight"});
	Scene.Make("Lamp", {"PointLight"});
	Scene.Make("Lighthouse", {"Model"});
	Scene.Make("Crate", {"Model"});
	const FEntity Unnamed = Scene.Session.Commands.CreateEntity("").Value;
	Scene.Make("Ärger", {"Model"});

	const std::string UnnamedLabel = "Entity " + std::to_string(EntityToHandle(Unnamed));
	struct FCase
	{
		const char* Filter;
		std::vector<std::string> Expected;
	};
	const FCase Cases[] = {
	    {"", {"Sun", "Lamp", "Lighthouse", "Crate", UnnamedLabel, "Ärger"}},
	    {"LIGHT", {"Sun", "Lamp", "Lighthouse"}},
	    {"entity", {UnnamedLabel}},
	    {"model", {"Lighthouse", "Crate", "Ärger"}},
	    {"ärger", {}},
	    {"Ärger", {"Ärger"}},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(GetLabels(BuildOutlinerRows(Scene.Session, Case.Filter)), Case.Expected) << Case.Filter;
	}
	const std::vector<FOutlinerRow> Rows = BuildOutlinerRows(Scene.Session, "crate");
	ASSERT_EQ(Rows.size(), 1u);
	EXPECT_EQ(Rows[0].Type, "Model");
	EXPECT_EQ(Rows[0].Entity, (FEntity{3, 0}));
}
