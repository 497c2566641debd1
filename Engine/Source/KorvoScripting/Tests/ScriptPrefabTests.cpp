/*
 * Checks how Lua tables become entity templates, how prefabs are defined and spawned from them,
 * and how entities are cloned. A template is read into a list of components with their fields,
 * stored under a prefab name, then applied to a new entity, with any overrides applied on top.
 * Failures are tested at each of these stages, and a failed spawn or clone must leave the entity
 * count as it was. Some tests hand templates straight to the engine to get past the reader's
 * checks.
 */
#include "ScriptInterfaceFixture.h"

#include "KorvoCore/Components.h"
#include "KorvoScripting/EntityTemplate.h"

#include <gmock/gmock.h>
#include <lua.hpp>

#include <limits>

namespace
{
class FPrefabTest : public FScriptInterfaceTest
{
protected:
	// Evaluates a Lua table expression and passes the result to the template reader inside one
	// host step. The value sits on top of the stack, hence the index -1.
	TResult<std::vector<FTemplateComponent>> Read(const std::string& Expression)
	{
		FLuaState& Lua = FScriptEngineTestAccess::GetLua(*Engine);
		TResult<std::vector<FTemplateComponent>> Result;
		const FStatus Step = Lua.RunHostStep(
		    [&](lua_State* L)
		    {
			    // An ASSERT failure here leaves just the lambda. Read still returns, with Result
			    // as it was constructed.
			    ASSERT_TRUE(Lua.Load("return " + Expression, "=template").bOk) << Expression;
			    ASSERT_TRUE(Lua.CallFromHostStep(0, 1).bOk) << Expression;
			    const int Top = lua_gettop(L);
			    Result = ReadEntityTemplate(L, -1, Types);
			    // The reader must leave the stack as it found it, for templates it refuses as well
			    // as for those it accepts.
			    EXPECT_EQ(lua_gettop(L), Top) << Expression;
		    });
		EXPECT_TRUE(Step.bOk) << Step.Error;
		return Result;
	}

	std::size_t CountEntities() { return Engine->GetCommands().ListEntities().size(); }
};
} // namespace

TEST_F(FPrefabTest, TemplatesAreReadInRegistrationOrderWithOnlyTheGivenFields)
{
	// Lua tables keep no order, so the result must follow the registration order: Name, Transform,
	// Model, although the text starts with Model. In the same way Position comes before Scale.
	// Rotation is not given and must not appear, while the empty Name table still yields a
	// component with no fields.
	const TResult<std::vector<FTemplateComponent>> Template = Read(
	    "{Model = {Asset = 'a.glb'}, Transform = {Scale = {x = 2, y = 2, z = 2}, Position = {x = 1, y = 2, z = 3}},"
	    " Name = {}}");
	ASSERT_TRUE(Template.bOk) << Template.Error;
	ASSERT_EQ(Template.Value.size(), 3u);
	EXPECT_EQ(Template.Value[0].Name, "Name");
	EXPECT_TRUE(Template.Value[0].Fields.empty());
	EXPECT_EQ(Template.Value[1].Name, "Transform");
	ASSERT_EQ(Template.Value[1].Fields.size(), 2u);
	EXPECT_EQ(Template.Value[1].Fields[0].first, "Position");
	EXPECT_EQ(Template.Value[1].Fields[0].second, FFieldValue(glm::vec3(1, 2, 3)));
	EXPECT_EQ(Template.Value[1].Fields[1].first, "Scale");
	EXPECT_EQ(Template.Value[2].Name, "Model");
	EXPECT_EQ(Template.Value[2].Fields[0].second, FFieldValue(std::string("a.glb")));
}

TEST_F(FPrefabTest, TemplateProblemsAreReportedAndThroughDefineCarryThePrefabName)
{
	struct FCase
	{
		const char* Template;
		const char* Message;
	};
	const FCase Cases[] = {
	    {"5", "expected a table of components"},
	    {"{[1] = {}}", "component names must be strings"},
	    {"{Transfrom = {}}", "Unknown component 'Transfrom'"},
	    {"{Transform = 5}", "'Transform' must be a table of fields"},
	    {"{Transform = {[1] = 2}}", "'Transform' field names must be strings"},
	    {"{Transform = {Colour = 1}}", "Component 'Transform' has no field 'Colour'"},
	    {"{Transform = {Position = 'up'}}", "Transform.Position: expected a vec3 table {x=, y=, z=} of finite numbers"},
	    {"{Transform = {Rotation = {x = 0, y = 0, z = 0, w = 0}}}",
	     "Transform.Rotation: the value is not valid for this field"},
	};
	// Each template is tried twice, once through the reader alone and once through define, which
	// must add the prefab name in front of the same message.
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Read(Case.Template).Error, Case.Message) << Case.Template;
		EXPECT_EQ(ErrorOf(std::string("korvo.prefab.define('Crate', ") + Case.Template + ")"),
		          std::string("prefab 'Crate': ") + Case.Message)
		    << Case.Template;
	}
	EXPECT_EQ(ErrorOf("korvo.prefab.define('Crate')"), "prefab 'Crate': expected a table of components");
	EXPECT_EQ(ErrorOf("korvo.prefab.define(1, {})"), "bad argument #1: expected a string, got number");
	// These two lines show the order of checks: an empty name is reported only once the template
	// has been read without error, so with a bad template the template's message wins.
	EXPECT_EQ(ErrorOf("korvo.prefab.define('', {})"), "A prefab needs a name");
	EXPECT_EQ(ErrorOf("korvo.prefab.define('', {Nope = {}})"), "prefab '': Unknown component 'Nope'");
	// None of the failed definitions above may have registered 'Crate'.
	EXPECT_EQ(Eval("return tostring(korvo.prefab.exists('Crate'))"), "false");
}

TEST_F(FPrefabTest, SpawnedEntitiesGetThePrefabThenTheOverridesAndNoName)
{
	const std::string Spawned = Eval(R"lua(
		korvo.prefab.define('Crate', {Transform = {Position = {x = 1, y = 2, z = 3}}})
		local first = tostring(korvo.prefab.exists('Crate'))
		local plain = korvo.prefab.spawn('Crate')
		local moved = korvo.prefab.spawn('Crate', {Transform = {Position = {x = 9, y = 9, z = 9}}, Name = {Name = 'Lid'}})
		return first .. ' ' .. plain .. ' ' .. moved
	)lua");
	// The first two entities of an empty registry have the handles 0 and 1, which match the
	// FEntity values built below.
	EXPECT_EQ(Spawned, "true 0 1");
	const FEntity Plain{0, 0};
	const FEntity Moved{1, 0};
	EXPECT_EQ(Registry.Get<FTransformComponent>(Plain).Position, glm::vec3(1, 2, 3));
	// The template gives only Position, so Scale keeps its default of 1, and the prefab's own name
	// does not become a Name component.
	EXPECT_EQ(Registry.Get<FTransformComponent>(Plain).Scale, glm::vec3(1, 1, 1));
	EXPECT_FALSE(Registry.Has<FNameComponent>(Plain));
	EXPECT_EQ(Registry.Get<FTransformComponent>(Moved).Position, glm::vec3(9, 9, 9));
	EXPECT_EQ(Registry.Get<FNameComponent>(Moved).Name, "Lid");
}

TEST_F(FPrefabTest, RedefiningAPrefabKeepsOnlyTheSecondTemplate)
{
	Eval("korvo.prefab.define('Crate', {Transform = {}, Name = {Name = 'Old'}}) "
	     "korvo.prefab.define('Crate', {Model = {}})");
	EXPECT_TRUE(Engine->HasPrefab("Crate"));
	// The second definition replaces the first as a whole. Merging them would also list Name and
	// Transform.
	EXPECT_EQ(Eval("return table.concat(korvo.component.list(korvo.prefab.spawn('Crate')), ',')"), "Model");
}

TEST_F(FPrefabTest, FailedSpawnsLeaveNoEntityBehind)
{
	Eval("korvo.prefab.define('Crate', {Transform = {}})");
	EXPECT_EQ(ErrorOf("korvo.prefab.spawn('Barrel')"), "Unknown prefab 'Barrel'");
	// Overrides go through the same reader as templates, with a prefix that tells them apart from
	// faults in the prefab itself.
	EXPECT_EQ(ErrorOf("korvo.prefab.spawn('Crate', {Transform = {Scale = 1}})"),
	          "prefab 'Crate' overrides: Transform.Scale: expected a vec3 table {x=, y=, z=} of finite numbers");
	EXPECT_EQ(ErrorOf("korvo.prefab.spawn('Crate', 5)"), "prefab 'Crate' overrides: expected a table of components");
	EXPECT_EQ(ErrorOf("korvo.prefab.exists()"), "bad argument #1: expected a string, got no value");
	EXPECT_EQ(CountEntities(), 0u);

	// A template that reads well but that the scene refuses when applied.
	ASSERT_TRUE(Engine->DefinePrefab("Ghost", {FTemplateComponent{"Phantom", {}}}));
	// DefinePrefab accepts an unknown component name, and below also a string for a vector field,
	// so the error comes at spawn time.
	EXPECT_EQ(ErrorOf("korvo.prefab.spawn('Ghost')"), "Cannot spawn prefab 'Ghost': Unknown component 'Phantom'");
	ASSERT_TRUE(Engine->DefinePrefab(
	    "Twisted", {FTemplateComponent{"Transform", {{"Position", FFieldValue(std::string("not a vector"))}}}}));
	EXPECT_EQ(ErrorOf("korvo.prefab.spawn('Twisted')"),
	          "Cannot spawn prefab 'Twisted': Field 'Transform.Position' is a Vec3, but the value is a String");
	// Both spawns failed while the template was being applied, so the entity they were filling
	// must be gone again.
	EXPECT_EQ(CountEntities(), 0u);
}

TEST_F(FPrefabTest, ApplyTemplateKeepsTheFieldsTheTemplateDoesNotList)
{
	const FEntity Entity = Registry.CreateEntity();
	Registry.Add<FTransformComponent>(Entity).Scale = {5, 5, 5};
	// The entity already has a Transform. Applying the template writes Position into it and leaves
	// Scale at 5 instead of starting from a fresh component.
	ASSERT_TRUE(
	    Engine->ApplyTemplate(Entity, {FTemplateComponent{"Transform", {{"Position", FFieldValue(glm::vec3(1))}}}}));
	EXPECT_EQ(Registry.Get<FTransformComponent>(Entity).Scale, glm::vec3(5));
	EXPECT_EQ(Registry.Get<FTransformComponent>(Entity).Position, glm::vec3(1));
}

TEST_F(FPrefabTest, ClonesCopyEveryComponentAndGetTheirOwnScriptInstance)
{
	AddModule("Mover", TracingModule);
	const FEntity Hero = Registry.CreateEntity();
	Registry.Add<FNameComponent>(Hero, FNameComponent{"Hero"});
	Registry.Add<FTransformComponent>(Hero).Position = {4, 5, 6};
	Registry.Add<FScriptComponent>(Hero, FScriptComponent{"Mover"});
	// This update starts the hero's script, and taking the trace drops that entry so that the
	// comparison below begins with the clone.
	Engine->Update(0.0f);
	TakeTrace();
	const std::string Clone = Eval("return korvo.entity.clone(" + H(Hero) + ")");
	const FEntity Copy = EntityFromHandle(std::stoull(Clone));
	EXPECT_EQ(Registry.Get<FNameComponent>(Copy).Name, "Hero");
	EXPECT_EQ(Registry.Get<FTransformComponent>(Copy).Position, glm::vec3(4, 5, 6));
	EXPECT_EQ(Registry.Get<FScriptComponent>(Copy).Script, "Mover");
	Engine->Update(0.5f);
	// The clone is started and updated in the same pass, after the hero, and the hero is not
	// started a second time.
	EXPECT_EQ(TakeTrace(), H(Hero) + ".update:0.5 " + Clone + ".start " + Clone + ".update:0.5");

	Registry.DestroyEntity(Hero);
	const std::size_t Before = CountEntities();
	EXPECT_EQ(ErrorOf("korvo.entity.clone(" + H(Hero) + ")"), "Entity " + H(Hero) + " does not exist");
	EXPECT_EQ(CountEntities(), Before);
}

TEST_F(FPrefabTest, ACloneThatCannotTakeAValueIsDestroyedBeforeTheFailure)
{
	// Written past the field's checks, so copying it must fail.
	const FEntity Broken = Registry.CreateEntity();
	Registry.Add<FTransformComponent>(Broken).Position = glm::vec3(std::numeric_limits<float>::quiet_NaN());
	const std::size_t Before = CountEntities();
	EXPECT_EQ(ErrorOf("korvo.entity.clone(" + H(Broken) + ")"),
	          "Cannot clone the entity: The value is not valid for field 'Transform.Position' (it must be finite, and "
	          "rotations must be non-zero)");
	// Before already counts the broken source entity, so an equal count means that the half-made
	// copy was removed.
	EXPECT_EQ(CountEntities(), Before);
}
