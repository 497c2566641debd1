/*
 * Drives FSceneCommands the way a caller that knows only names and handles would: components and
 * fields are addressed by text, entities by FEntity, and each refusal comes back as a sentence in
 * Error. The tests then look into the Registry directly to see what a command really changed.
 * Types must be registered before a command can resolve a name, and a refused command must leave
 * the entity as it was.
 */
#include "KorvoCore/SceneCommands.h"

#include "KorvoCore/BuiltinComponents.h"
#include "KorvoCore/Components.h"
#include "KorvoTest/TestNumbers.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
class SceneCommandsTests : public testing::Test
{
protected:
	// This body runs after the members are built, so Commands already exists when the types
	// arrive. It finds them all the same, which means it has to look names up in Types at the time
	// of each call.
	SceneCommandsTests() { RegisterBuiltinComponents(Types); }

	// A failed creation is reported without stopping the test, since a function that returns a
	// value cannot use ASSERT. The caller then goes on with whatever Value holds.
	FEntity Create(std::string Name = "")
	{
		const TResult<FEntity> Created = Commands.CreateEntity(std::move(Name));
		EXPECT_TRUE(Created);
		return Created.Value;
	}

	FTypeRegistry Types;
	FRegistry Registry;
	// Declared last because it is built from Registry and Types, and members are initialised in
	// the order of declaration.
	FSceneCommands Commands{Registry, Types};
};
} // namespace

TEST_F(SceneCommandsTests, NamedEntityGetsANameComponentAndUnnamedGetsNothing)
{
	const FEntity Unnamed = Create();
	// Value would be empty for a failed result too, so the next line has to check success
	// separately.
	EXPECT_TRUE(Commands.ListComponents(Unnamed).Value.empty());
	EXPECT_TRUE(Commands.ListComponents(Unnamed)) << "an entity without components is listed, not refused";
	const FEntity First = Create("Crate");
	const FEntity Second = Create("Crate");
	EXPECT_NE(First, Second);
	EXPECT_EQ(Registry.Get<FNameComponent>(First).Name, "Crate");
	EXPECT_EQ(Registry.Get<FNameComponent>(Second).Name, "Crate");
	EXPECT_EQ(Commands.ListComponents(First).Value, (std::vector<std::string>{"Name"}));
}

TEST_F(SceneCommandsTests, ComponentsAreAddedRemovedAndListedByName)
{
	const FEntity Entity = Create("Lamp");
	ASSERT_TRUE(Commands.AddComponent(Entity, "PointLight"));
	ASSERT_TRUE(Commands.AddComponent(Entity, "Transform"));
	EXPECT_EQ(Commands.ListComponents(Entity).Value, (std::vector<std::string>{"Name", "Transform", "PointLight"}))
	    << "listed in registration order";
	EXPECT_EQ(Registry.Get<FPointLightComponent>(Entity).Intensity, 20.0f) << "added with its defaults";
	ASSERT_TRUE(Commands.RemoveComponent(Entity, "Name"));
	EXPECT_FALSE(Registry.Has<FNameComponent>(Entity));
	// Registering another builtin type changes this count, and the first and last names pin the
	// registration order in which components are listed and saved.
	EXPECT_EQ(Commands.ListComponentTypes().size(), 17u);
	EXPECT_EQ(Commands.ListComponentTypes().front(), "Name");
	EXPECT_EQ(Commands.ListComponentTypes().back(), "ReflectionProbe");
}

TEST_F(SceneCommandsTests, ListEntitiesReusesTheSmallestId)
{
	// First is {0, 0} and the next entity {1, 0}. Destroying First frees Id 0, and its reuse
	// raises the generation, giving {0, 1}, so the old handle no longer matches. The list is
	// ordered by Id, not by time of creation.
	const FEntity First = Create();
	Create();
	ASSERT_TRUE(Commands.DestroyEntity(First));
	const FEntity Reused = Create();
	EXPECT_EQ(Reused, (FEntity{0, 1}));
	EXPECT_EQ(Commands.ListEntities(), (std::vector<FEntity>{{0, 1}, {1, 0}}));
}

TEST_F(SceneCommandsTests, CreateEntityAtUsesThePreferredIdOnlyWhenFree)
{
	for (int Index = 0; Index < 3; ++Index)
	{
		Create();
	}
	// Ids 0 and 2 are now free and 1 is live. Asking for 2 gets it although 0 is smaller; asking
	// for 1 falls back to 0; asking for 50 finds no free Id left and takes the next new one, 3.
	ASSERT_TRUE(Commands.DestroyEntity(FEntity{0, 0}));
	ASSERT_TRUE(Commands.DestroyEntity(FEntity{2, 0}));
	const TResult<FEntity> AtFree = Commands.CreateEntityAt(2, "Back");
	EXPECT_EQ(AtFree.Value, (FEntity{2, 1}));
	EXPECT_EQ(Registry.Get<FNameComponent>(AtFree.Value).Name, "Back");
	EXPECT_EQ(Commands.CreateEntityAt(1, "").Value, (FEntity{0, 1})) << "a live Id falls back to the smallest free";
	EXPECT_EQ(Commands.CreateEntityAt(50, "").Value, (FEntity{3, 0})) << "an Id never issued falls back too";
}

TEST_F(SceneCommandsTests, FieldsAreReadAndWrittenByName)
{
	const FEntity Entity = Create();
	ASSERT_TRUE(Commands.AddComponent(Entity, "Transform"));
	ASSERT_TRUE(Commands.SetField(Entity, "Transform", "Position", glm::vec3(1.0f, 2.0f, 3.0f)));
	EXPECT_EQ(Commands.GetField(Entity, "Transform", "Position").Value, FFieldValue(glm::vec3(1.0f, 2.0f, 3.0f)));
	// Writing through the command normalises a rotation: (2, 0, 0, 0) divided by its length 2 is
	// the identity.
	ASSERT_TRUE(Commands.SetField(Entity, "Transform", "Rotation", glm::quat(2.0f, 0.0f, 0.0f, 0.0f)));
	EXPECT_EQ(Registry.Get<FTransformComponent>(Entity).Rotation, glm::quat(1.0f, 0.0f, 0.0f, 0.0f))
	    << "w = 2 is stored as the identity";
}

TEST_F(SceneCommandsTests, EveryCommandRefusesDeadStaleAndNullEntities)
{
	const FEntity Old = Create("Old");
	ASSERT_TRUE(Commands.DestroyEntity(Old));
	const FEntity Reused = Create("New");
	// The stale handle is only a real test if the Id has been taken over. With a different Id, a
	// command that ignored generations would go unnoticed.
	ASSERT_EQ(Reused.Id, Old.Id);
	for (const FEntity Entity : {Old, FEntity{}})
	{
		const std::string Expected = fmt::format("Entity {} does not exist", EntityToHandle(Entity));
		EXPECT_EQ(Commands.DestroyEntity(Entity).Error, Expected);
		EXPECT_EQ(Commands.AddComponent(Entity, "Transform").Error, Expected);
		EXPECT_EQ(Commands.RemoveComponent(Entity, "Name").Error, Expected);
		EXPECT_EQ(Commands.ListComponents(Entity).Error, Expected);
		EXPECT_EQ(Commands.GetField(Entity, "Name", "Name").Error, Expected);
		EXPECT_EQ(Commands.SetField(Entity, "Name", "Name", std::string("x")).Error, Expected);
	}
	EXPECT_EQ(Commands.DestroyEntity(FEntity{}).Error, "Entity 4294967295 does not exist");
	// A handle carries the generation in its upper 32 bits and the Id in the lower: 1 * 4294967296
	// + 3 = 4294967299. The null entity has the largest 32-bit Id and generation 0, which gives
	// 4294967295.
	EXPECT_EQ(Commands.DestroyEntity(FEntity{3, 1}).Error, "Entity 4294967299 does not exist");
	EXPECT_EQ(Registry.Get<FNameComponent>(Reused).Name, "New") << "the new owner of the Id is untouched";
}

TEST_F(SceneCommandsTests, RefusedCommandsNameTheProblemAndChangeNothing)
{
	const FEntity Entity = Create("Box");
	ASSERT_TRUE(Commands.AddComponent(Entity, "Transform"));
	ASSERT_TRUE(Commands.AddComponent(Entity, "Camera"));
	const std::string Who = fmt::format("Entity {}", EntityToHandle(Entity));
	struct FCase
	{
		FStatus Status;
		std::string Message;
	};
	// The commands run while this array is being filled, top to bottom, on the same entity. The
	// rows also pin the order of the checks: an unknown field 'Speed' is reported even though the
	// entity has no Spin, and only a known field such as 'Axis' gets as far as the missing
	// component. Names must match exactly in case and spaces, and an Int32 is not converted to a
	// Float.
	const FCase Cases[] = {
	    {Commands.AddComponent(Entity, "transform"), "Unknown component 'transform'"},
	    {Commands.AddComponent(Entity, "Transform"), Who + " already has component 'Transform'"},
	    {Commands.RemoveComponent(Entity, "Spin"), Who + " has no component 'Spin'"},
	    {Commands.RemoveComponent(Entity, " Spin"), "Unknown component ' Spin'"},
	    {Commands.GetField(Entity, "Spin", "Speed").ToStatus(), "Component 'Spin' has no field 'Speed'"},
	    {Commands.GetField(Entity, "Spin", "Axis").ToStatus(), Who + " has no component 'Spin'"},
	    {Commands.GetField(Entity, "Nope", "Axis").ToStatus(), "Unknown component 'Nope'"},
	    {Commands.SetField(Entity, "Spin", "Axis", glm::vec3(1.0f)), Who + " has no component 'Spin'"},
	    {Commands.SetField(Entity, "Transform", "position", glm::vec3(1.0f)),
	     "Component 'Transform' has no field 'position'"},
	    {Commands.SetField(Entity, "Transform", "Position", 1.0f),
	     "Field 'Transform.Position' is a Vec3, but the value is a Float"},
	    {Commands.SetField(Entity, "Camera", "FieldOfView", std::int32_t(90)),
	     "Field 'Camera.FieldOfView' is a Float, but the value is a Int32"},
	    {Commands.SetField(Entity, "Camera", "FieldOfView", NaN),
	     "The value is not valid for field 'Camera.FieldOfView' (it must be finite, and rotations must be non-zero)"},
	    {Commands.SetField(Entity, "Transform", "Rotation", glm::quat(0.0f, 0.0f, 0.0f, 0.0f)),
	     "The value is not valid for field 'Transform.Rotation' (it must be finite, and rotations must be non-zero)"},
	    {Commands.SetField(Entity, "Transform", "Scale", glm::vec3(1.0f, NaN, 1.0f)),
	     "The value is not valid for field 'Transform.Scale' (it must be finite, and rotations must be non-zero)"},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_FALSE(Case.Status) << Case.Message;
		EXPECT_EQ(Case.Status.Error, Case.Message);
	}
	// Read only after every refusal, so a partial write by any row above would show here.
	EXPECT_EQ(Commands.ListComponents(Entity).Value, (std::vector<std::string>{"Name", "Transform", "Camera"}));
	EXPECT_EQ(Registry.Get<FCameraComponent>(Entity).FieldOfView, 60.0f);
	const FTransformComponent& Transform = Registry.Get<FTransformComponent>(Entity);
	EXPECT_EQ(Transform.Rotation, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
	EXPECT_EQ(Transform.Scale, glm::vec3(1.0f));
	EXPECT_EQ(Transform.Position, glm::vec3(0.0f));
}
