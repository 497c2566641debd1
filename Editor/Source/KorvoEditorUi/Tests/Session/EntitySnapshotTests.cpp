/*
 * Checks that an entity can be captured into a plain snapshot and rebuilt from it through the
 * scene commands. Each test builds its own FScene, makes entities with Commands, then passes those
 * same Commands, and Types for a capture, to the functions under test. Snapshots hold names and
 * values rather than references into the registry, so one can outlive the entity it came from. The
 * later tests pin the exact error texts and check that a failed restore leaves nothing behind.
 */
#include "KorvoEditorUi/Session/EntitySnapshot.h"

#include "KorvoCore/BuiltinComponents.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

namespace
{
// Has no fields, so capturing it never has to read from an entity; the capture failure test relies
// on this.
struct FEmptyMarkerComponent
{
};

struct FScene
{
	FTypeRegistry Types;
	FRegistry Registry;
	// Must stay below Types and Registry: members are initialised in declaration order, and
	// Commands is built from both.
	FSceneCommands Commands{Registry, Types};

	FScene()
	{
		RegisterBuiltinComponents(Types);
		Types.Register<FEmptyMarkerComponent>("Marker");
	}
};

std::vector<std::string> GetComponentTypes(const FEntitySnapshot& Snapshot)
{
	std::vector<std::string> Types;
	for (const FComponentSnapshot& Component : Snapshot.Components)
	{
		Types.push_back(Component.Type);
	}
	return Types;
}
} // namespace

TEST(EntitySnapshotTests, RestoredEntityMatchesTheCapturedOne)
{
	FScene Scene;
	const FEntity Source = Scene.Commands.CreateEntity("Crate").Value;
	ASSERT_TRUE(Scene.Commands.AddComponent(Source, "Transform"));
	ASSERT_TRUE(Scene.Commands.AddComponent(Source, "Model"));
	ASSERT_TRUE(Scene.Commands.SetField(Source, "Transform", "Position", glm::vec3(1.0f, 2.0f, 3.0f)));
	ASSERT_TRUE(Scene.Commands.SetField(Source, "Model", "Asset", std::string("Models/Crate.glb")));

	const TResult<FEntitySnapshot> Snapshot = CaptureEntity(Scene.Commands, Scene.Types, Source);
	ASSERT_TRUE(Snapshot) << Snapshot.Error;
	// Order matters here: creating an entity with a non-empty name adds Name first, and the others
	// follow in the order they were added. The index 1 used below for Transform depends on it.
	EXPECT_EQ(GetComponentTypes(Snapshot.Value), (std::vector<std::string>{"Name", "Transform", "Model"}));
	const FComponentSnapshot& Transform = Snapshot.Value.Components[1];
	ASSERT_EQ(Transform.Fields.size(), 3u);
	EXPECT_EQ(Transform.Fields[0].first, "Position");
	EXPECT_EQ(Transform.Fields[1].first, "Rotation");
	EXPECT_EQ(Transform.Fields[2].first, "Scale");

	// The source has to go before the restore, otherwise its id would not be free and the id and
	// generation checks below could not hold.
	ASSERT_TRUE(Scene.Commands.DestroyEntity(Source));
	const TResult<FEntity> Restored = RestoreEntity(Scene.Commands, Snapshot.Value);
	ASSERT_TRUE(Restored) << Restored.Error;
	EXPECT_NE(Restored.Value, Source) << "a restored entity is always a new handle";
	EXPECT_EQ(Restored.Value.Id, Source.Id) << "the freed id is reused";
	EXPECT_GT(Restored.Value.Generation, Source.Generation);
	EXPECT_FALSE(Scene.Registry.IsAlive(Source));

	const TResult<FEntitySnapshot> Again = CaptureEntity(Scene.Commands, Scene.Types, Restored.Value);
	ASSERT_TRUE(Again);
	// Asserted rather than expected, because the loop below indexes both component lists with one
	// counter and needs them equally long.
	ASSERT_EQ(GetComponentTypes(Again.Value), GetComponentTypes(Snapshot.Value));
	for (std::size_t Index = 0; Index < Again.Value.Components.size(); ++Index)
	{
		EXPECT_EQ(Again.Value.Components[Index].Fields, Snapshot.Value.Components[Index].Fields)
		    << Again.Value.Components[Index].Type;
	}
}

TEST(EntitySnapshotTests, BareEntityRestoresWithoutAName)
{
	FScene Scene;
	// An empty name gives an entity with no components at all, not one with an empty Name, so the
	// snapshot is empty too.
	const FEntity Bare = Scene.Commands.CreateEntity("").Value;
	const TResult<FEntitySnapshot> Snapshot = CaptureEntity(Scene.Commands, Scene.Types, Bare);
	ASSERT_TRUE(Snapshot);
	EXPECT_TRUE(Snapshot.Value.Components.empty());
	const TResult<FEntity> Restored = RestoreEntity(Scene.Commands, Snapshot.Value);
	ASSERT_TRUE(Restored);
	EXPECT_TRUE(Scene.Commands.ListComponents(Restored.Value).Value.empty()) << "no Name is added by the restore";
}

TEST(EntitySnapshotTests, CaptureFailuresCarryTheSceneCommandsMessages)
{
	FScene Scene;
	const FEntity Entity = Scene.Commands.CreateEntity("A").Value; // Id 0, generation 0
	// Only id 0 has been created in this scene, so id 7 refers to nothing.
	const FEntity Dead{7, 0};
	struct FCase
	{
		FEntity Entity;
		const char* Type;
		const char* Expected;
	};
	const FCase Cases[] = {
	    {Entity, "Nope", "Unknown component 'Nope'"},
	    {Entity, "Transform", "Entity 0 has no component 'Transform'"},
	    {Dead, "Transform", "Entity 7 does not exist"},
	};
	for (const FCase& Case : Cases)
	{
		const TResult<FComponentSnapshot> Snapshot =
		    CaptureComponent(Scene.Commands, Scene.Types, Case.Entity, Case.Type);
		EXPECT_FALSE(Snapshot);
		EXPECT_EQ(Snapshot.Error, Case.Expected);
	}
	EXPECT_EQ(CaptureEntity(Scene.Commands, Scene.Types, Dead).Error, "Entity 7 does not exist");

	// A type without fields reads nothing, so even a dead entity captures.
	const TResult<FComponentSnapshot> Marker = CaptureComponent(Scene.Commands, Scene.Types, Dead, "Marker");
	ASSERT_TRUE(Marker);
	EXPECT_TRUE(Marker.Value.Fields.empty());
}

TEST(EntitySnapshotTests, FailedRestoresLeaveTheRegistryAsItWas)
{
	FScene Scene;
	const FEntity Target = Scene.Commands.CreateEntity("Target").Value;
	ASSERT_TRUE(Scene.Commands.AddComponent(Target, "Transform"));

	// Here Model itself can be added and only the field write fails, so the restore has to take
	// the new component off again. The same goes for MissingField.
	FComponentSnapshot WrongKind{"Model", {{"Asset", FFieldValue(3)}}};
	FComponentSnapshot MissingField{"Model", {{"Colour", FFieldValue(true)}}};
	FComponentSnapshot Unregistered{"Gone", {}};
	// Target already has a Transform, so this fails on the add. The cleanup must not remove the
	// Transform that was there before, which the component list check would show.
	FComponentSnapshot Duplicate{"Transform", {}};
	struct FCase
	{
		const FComponentSnapshot* Snapshot;
		const char* Expected;
	};
	const FCase Cases[] = {
	    {&WrongKind, "Field 'Model.Asset' is a String, but the value is a Int32"},
	    {&MissingField, "Component 'Model' has no field 'Colour'"},
	    {&Unregistered, "Unknown component 'Gone'"},
	    {&Duplicate, "Entity 0 already has component 'Transform'"},
	};
	for (const FCase& Case : Cases)
	{
		const FStatus Component = RestoreComponent(Scene.Commands, Target, *Case.Snapshot);
		EXPECT_EQ(Component.Error, Case.Expected);
		EXPECT_EQ(Scene.Commands.ListComponents(Target).Value, (std::vector<std::string>{"Name", "Transform"}))
		    << "the half-restored component is removed again";

		const std::size_t Before = Scene.Commands.ListEntities().size();
		// Duplicate comes first because a fresh entity accepts one Transform. The failure then
		// falls on the second component, when the new entity is already partly built; in the last
		// case that second component is another Transform.
		const TResult<FEntity> Entity = RestoreEntity(Scene.Commands, FEntitySnapshot{{Duplicate, *Case.Snapshot}});
		EXPECT_FALSE(Entity);
		EXPECT_EQ(Scene.Commands.ListEntities().size(), Before) << "the entity made for the restore is destroyed";
	}
}
