/*
 * Checks how the entities of a session become outliner rows: the type shown for each one, the
 * search filter, and the refresh of an existing row list. Entities are made through a shared scene
 * fixture, and their rows are compared in creation order. The refresh test keeps one row vector
 * through a chain of edits and searches and compares it after each step with labels and types read
 * directly from the session.
 */
#include "KorvoEditorUi/Session/OutlinerRows.h"

#include "KorvoAudio/AudioSource.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Shell/ContentKind.h"
#include "KorvoPhysics/PhysicsComponents.h"
#include "KorvoScripting/ScriptComponent.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// Script, physics and audio components have to be registered before Make can use their names.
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
		// An ASSERT macro returns without a value and would not compile in this function, so a
		// failure is only recorded and the caller still gets Made.Value.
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
	// The match goes by a fixed priority among types, not by the order on the entity: Model comes
	// first in the list with RigidBody and Collider, yet the result is Physics Body. Transform
	// never decides the type, so on its own it gives Entity.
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
	// A handle that was never created falls back to the plain type instead of failing.
	EXPECT_EQ(GetEntityType(Scene.Session, FEntity{999, 0}), "Entity");
	const std::vector<FOutlinerRow> Rows = BuildOutlinerRows(Scene.Session, "");
	// Each case made exactly one entity, so row and case share an index. The assert keeps the loop
	// below from reading past Cases.
	ASSERT_EQ(Rows.size(), std::size(Cases));
	for (std::size_t Index = 0; Index < Rows.size(); ++Index)
	{
		EXPECT_EQ(Rows[Index].Type, Cases[Index].Expected) << "row of " << Cases[Index].Components.front();
	}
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

	// An entity without a name is labelled with its handle, so the expected text is computed
	// rather than written out.
	const std::string UnnamedLabel = "Entity " + std::to_string(EntityToHandle(Unnamed));
	struct FCase
	{
		const char* Filter;
		std::vector<std::string> Expected;
	};
	// For LIGHT, Sun and Lamp match by their type and Lighthouse by its label. Case folding covers
	// ASCII only, so a lower-case ä does not find Ärger, while the exact spelling does.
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
	// Crate was the fourth entity made, after ids 0, 1 and 2, so the row must carry id 3 and not
	// its own position in the filtered list.
	EXPECT_EQ(Rows[0].Entity, (FEntity{3, 0}));
}

TEST(OutlinerRowsTests, RefreshingLastRowsAfterEditsMatchesEachEntityAsItIsNow)
{
	FOutlinerScene Scene;
	FEditorSession& Session = Scene.Session;
	const FEntity Sun = Scene.Make("Sun", {"Transform", "DirectionalLight"});
	const FEntity Crate = Scene.Make("Crate", {"Transform", "Model"});
	const FEntity Barrel = Scene.Make("Barrel", {"Transform", "Model"});
	const FEntity Tree = Scene.Make("Tree with a long name past the short-string buffer", {"Model"});
	struct FCase
	{
		const char* Edit;
		std::function<void()> Apply;
		const char* Filter;
	};
	// The steps build on each other and cannot be reordered freely. The first undo takes back the
	// cube and the second takes back the delete, because undo runs from the newest edit to the
	// oldest.
	const std::vector<FCase> Cases = {
	    {"rename", [&] { EXPECT_TRUE(Session.SetField(Crate, "Name", "Name", FFieldValue("Box"), false)); }, ""},
	    {"add a light", [&] { EXPECT_TRUE(Session.AddComponent(Barrel, "PointLight")); }, ""},
	    {"remove the light", [&] { EXPECT_TRUE(Session.RemoveComponent(Sun, "DirectionalLight")); }, ""},
	    {"clear a name", [&] { EXPECT_TRUE(Session.SetField(Tree, "Name", "Name", FFieldValue(""), false)); }, ""},
	    {"delete", [&] { EXPECT_TRUE(Session.DestroyEntity(Crate)); }, ""},
	    {"create", [&] { EXPECT_TRUE(Session.CreateCube()); }, ""},
	    {"search", [] {}, "LIGHT"},
	    {"undo under a search", [&] { EXPECT_TRUE(Session.Undo()); }, "light"},
	    {"clear the search", [] {}, ""},
	    {"undo the delete", [&] { EXPECT_TRUE(Session.Undo()); }, ""},
	};
	// Built once and then only refreshed, so each step starts from rows that the previous edit or
	// search left behind.
	std::vector<FOutlinerRow> Rows = BuildOutlinerRows(Session, "");
	for (const FCase& Case : Cases)
	{
		Case.Apply();
		RefreshOutlinerRows(Session, Case.Filter, Rows);
		std::vector<std::string> Expected;
		for (const FEntity Entity : Session.Commands.ListEntities())
		{
			const std::string Label = Session.GetEntityLabel(Entity);
			const std::string Type = GetEntityType(Session, Entity);
			// Every search here is some casing of "light".
			const std::string Searched = Lower(Label + " " + Type);
			if (std::string_view(Case.Filter).empty() || Searched.find("light") != std::string::npos)
			{
				Expected.push_back(Label + " / " + Type);
			}
		}
		std::vector<std::string> Shown;
		for (const FOutlinerRow& Row : Rows)
		{
			Shown.push_back(Row.Label + " / " + Row.Type);
		}
		EXPECT_EQ(Shown, Expected) << "after " << Case.Edit;
	}
}
