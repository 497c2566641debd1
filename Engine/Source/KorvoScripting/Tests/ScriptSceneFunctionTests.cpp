/*
 * Checks the Lua functions that read and write component fields, create, find and destroy
 * entities, and add, remove and list components. Each test prepares entities in the registry or
 * through Lua, runs a snippet and compares the returned text, the error message or the component
 * itself. Many error cases combine two faults, so the expected message also fixes which check
 * comes first. Entities that were created and destroyed supply handles that no longer refer to
 * anything alive.
 */
#include "ScriptInterfaceFixture.h"

#include "KorvoCore/Components.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace
{
class FSceneFunctionTest : public FScriptInterfaceTest
{
protected:
	// Gives the entity a Name and a Transform and nothing else. The error cases rely on this, as
	// one of them expects the Animation component to be missing.
	FEntity MakeHero()
	{
		const FEntity Hero = Registry.CreateEntity();
		Registry.Add<FNameComponent>(Hero, FNameComponent{"Hero"});
		FTransformComponent& Transform = Registry.Add<FTransformComponent>(Hero);
		Transform.Position = {1.0f, 2.0f, 3.0f};
		return Hero;
	}

	struct FErrorCase
	{
		std::string Call;
		std::string Message;
	};

	void ExpectErrors(const std::vector<FErrorCase>& Cases)
	{
		for (const FErrorCase& Case : Cases)
		{
			EXPECT_EQ(ErrorOf(Case.Call), Case.Message) << Case.Call;
		}
	}
};
} // namespace

TEST_F(FSceneFunctionTest, GetReturnsEachFieldTypeAsItsLuaValue)
{
	const FEntity Hero = MakeHero();
	FAnimationComponent& Animation = Registry.Add<FAnimationComponent>(Hero);
	Animation.Speed = 0.1f;
	// The text holds a zero byte, so its length of 4 has to be given: built from the pointer
	// alone, the string would end after "ru". The Lua comparison below then shows that the whole
	// value crosses over.
	Animation.Clip = std::string("ru\0n", 4);
	const std::string E = H(Hero);
	// The float 0.1f widened to a double is not the double 0.1, so the comparison fails and the
	// snippet returns the number's type instead of 'wide'.
	EXPECT_EQ(Eval("local v = korvo.get(" + E + ", 'Animation', 'Speed') return v == 0.1 and 'wide' or math.type(v)"),
	          "float");
	// fmt prints the shortest text that reads back as the same double, so Lua parses exactly the
	// widened value.
	EXPECT_EQ(Eval("return korvo.get(" + E + ", 'Animation', 'Speed') == " + fmt::format("{}", double(0.1f))), "true");
	EXPECT_EQ(Eval("return korvo.get(" + E + ", 'Animation', 'Clip') == 'ru\\0n'"), "true");
	EXPECT_EQ(Eval("return tostring(korvo.get(" + E + ", 'Animation', 'Loop'))"), "true");
	EXPECT_EQ(Eval("local p = korvo.get(" + E + ", 'Transform', 'Position') return p.x .. ' ' .. p.y .. ' ' .. p.z"),
	          "1.0 2.0 3.0");
	EXPECT_EQ(Eval("local q = korvo.get(" + E + ", 'Transform', 'Rotation') return q.x .. ' ' .. q.w"), "0.0 1.0");
}

TEST_F(FSceneFunctionTest, SetChecksTypeFieldAndValueInOrderAndRaisesTheServiceMessages)
{
	const FEntity Hero = MakeHero();
	const FEntity Dead = Registry.CreateEntity();
	Registry.DestroyEntity(Dead);
	const std::string E = H(Hero);
	const std::string D = H(Dead);
	// The rows with the dead entity show the order: an unknown field is reported before the entity
	// is found to be gone. A missing fourth argument and an explicit nil are different cases: the
	// first needs a value, the second is a value of the wrong type for the field.
	ExpectErrors({
	    {"korvo.set(-1, 'Transform', 'Position', {})",
	     "bad argument #1: expected an entity handle (a non-negative integer)"},
	    {"korvo.set(" + E + ", 5, 'Position', {})", "bad argument #2: expected a string, got number"},
	    {"korvo.set(" + E + ", 'Transform')", "bad argument #3: expected a string, got no value"},
	    {"korvo.set(" + E + ", 'Transfrom', 'Position', {})", "Unknown component 'Transfrom'"},
	    {"korvo.set(" + D + ", 'Transform', 'Colour', 1)", "Component 'Transform' has no field 'Colour'"},
	    {"korvo.set(" + E + ", 'Transform', 'Position')", "bad argument #4: a value is required"},
	    {"korvo.set(" + E + ", 'Transform', 'Position', nil)",
	     "Transform.Position: expected a vec3 table {x=, y=, z=} of finite numbers"},
	    {"korvo.set(" + E + ", 'Animation', 'Speed', 1)", "Entity " + E + " has no component 'Animation'"},
	    {"korvo.set(" + D + ", 'Transform', 'Position', {x = 1, y = 1, z = 1})", "Entity " + D + " does not exist"},
	    {"korvo.set(" + E + ", 'Transform', 'Rotation', {x = 0, y = 0, z = 0, w = 0})",
	     "The value is not valid for field 'Transform.Rotation' (it must be finite, and rotations must be non-zero)"},
	});
	// glm's constructor takes w first, so this is the identity: the refused zero rotation was not
	// stored.
	EXPECT_EQ(Registry.Get<FTransformComponent>(Hero).Rotation, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));

	Registry.Add<FScriptComponent>(Hero);
	Registry.Add<FCameraComponent>(Hero);
	// The value's type is checked against the field, and the message names the component and the
	// field, both called Name here.
	EXPECT_EQ(ErrorOf("korvo.set(" + E + ", 'Name', 'Name', 5)"), "Name.Name: expected a string, got number");
	EXPECT_EQ(Eval("korvo.set(" + E +
	               ", 'Transform', 'Position', {x = 4, y = 5, z = 6}) "
	               "korvo.set(" +
	               E + ", 'Name', 'Name', 'Villain') return 'set'"),
	          "set");
	EXPECT_EQ(Registry.Get<FTransformComponent>(Hero).Position, glm::vec3(4, 5, 6));
	EXPECT_EQ(Registry.Get<FNameComponent>(Hero).Name, "Villain");
}

TEST_F(FSceneFunctionTest, SetOfAnInt32FieldRefusesAFraction)
{
	const FEntity Entity = Registry.CreateEntity();
	Registry.Add<FBrushComponent>(Entity);
	// The test means something only while Sides is a 32-bit integer field, so that is made sure of
	// first.
	ASSERT_EQ(Types.Find("Brush")->FindField("Sides")->Type, EFieldType::Int32);
	EXPECT_EQ(ErrorOf("korvo.set(" + H(Entity) + ", 'Brush', 'Sides', 1.5)"),
	          "Brush.Sides: expected an integer that fits in 32 bits");
	// A float with a whole value is accepted, and it comes back as the integer 6 rather than 6.0.
	EXPECT_EQ(Eval("korvo.set(" + H(Entity) + ", 'Brush', 'Sides', 6.0) return korvo.get(" + H(Entity) +
	               ", 'Brush', 'Sides')"),
	          "6");
}

TEST_F(FSceneFunctionTest, FieldsListsNameAndTypeInRegistrationOrder)
{
	EXPECT_EQ(Eval("local t = {} for i, f in ipairs(korvo.fields('Transform')) do t[i] = f.name .. ':' .. f.type end "
	               "return table.concat(t, ' ')"),
	          "Position:Vec3 Rotation:Quat Scale:Vec3");
	// Type names are matched with their case, so 'transform' is unknown.
	EXPECT_EQ(ErrorOf("korvo.fields('transform')"), "Unknown component 'transform'");
	EXPECT_EQ(ErrorOf("korvo.fields()"), "bad argument #1: expected a string, got no value");
}

TEST_F(FSceneFunctionTest, EntitiesAreCreatedNamedOrNotFoundByExactNameAndDestroyedOnce)
{
	EXPECT_EQ(Eval("return #korvo.entity.list()"), "0");
	// An omitted name, nil and '' all create an entity without components, while a real name adds
	// just a Name component. With two entities called Hero, find returns the one created first;
	// 'hero' differs in case and gives nil. The list then holds all five.
	const std::string Listed = Eval(R"lua(
		local a = korvo.entity.create()
		local b = korvo.entity.create(nil)
		local c = korvo.entity.create('')
		local hero = korvo.entity.create('Hero')
		local twin = korvo.entity.create('Hero')
		local t = {}
		for _, e in ipairs({a, b, c}) do t[#t + 1] = #korvo.component.list(e) end
		t[#t + 1] = table.concat(korvo.component.list(hero), ',')
		t[#t + 1] = tostring(korvo.entity.find('Hero') == hero)
		t[#t + 1] = tostring(korvo.entity.find('hero'))
		t[#t + 1] = #korvo.entity.list()
		t[#t + 1] = math.type(hero)
		return table.concat(t, ' ')
	)lua");
	EXPECT_EQ(Listed, "0 0 0 Name true nil 5 integer");
	EXPECT_EQ(ErrorOf("korvo.entity.create(5)"), "bad argument #1: expected a string, got number");
	// Unlike create, find does not take nil as an omitted name.
	EXPECT_EQ(ErrorOf("korvo.entity.find(nil)"), "bad argument #1: expected a string, got nil");

	const FEntity Hero = Registry.CreateEntity();
	const std::string E = H(Hero);
	EXPECT_EQ(Eval("korvo.entity.destroy(" + E + ") return tostring(korvo.entity.alive(" + E + "))"), "false");
	EXPECT_EQ(ErrorOf("korvo.entity.destroy(" + E + ")"), "Entity " + E + " does not exist");
	EXPECT_EQ(ErrorOf("korvo.entity.alive(1.5)"),
	          "bad argument #1: expected an entity handle (a non-negative integer)");
	// Handle 0 belongs to the first entity created above, so zero is an ordinary handle and must
	// not be treated as "no entity".
	EXPECT_EQ(Eval("return tostring(korvo.entity.alive(0))"), "true");
}

TEST_F(FSceneFunctionTest, ComponentsAreAddedRemovedAndQueriedByTypeName)
{
	const FEntity Entity = Registry.CreateEntity();
	const FEntity Dead = Registry.CreateEntity();
	Registry.DestroyEntity(Dead);
	const std::string E = H(Entity);
	const std::string D = H(Dead);
	// Transform is added before Name, yet the list reads Name,Transform, so it follows
	// registration order and not the order of adding. For a dead entity has answers false instead
	// of raising an error.
	EXPECT_EQ(Eval("korvo.component.add(" + E + ", 'Transform') korvo.component.add(" + E +
	               ", 'Name') local before = table.concat(korvo.component.list(" + E +
	               "), ',') "
	               "korvo.component.remove(" +
	               E +
	               ", 'Name') "
	               "return before .. ' ' .. tostring(korvo.component.has(" +
	               E +
	               ", 'Transform')) .. ' ' .. "
	               "tostring(korvo.component.has(" +
	               E + ", 'Name')) .. ' ' .. tostring(korvo.component.has(" + D + ", 'Transform'))"),
	          "Name,Transform true false false");
	// For a dead entity has still refuses an unknown type name, so the name is checked before the
	// entity. Unlike has, list raises an error for a dead entity.
	ExpectErrors({
	    {"korvo.component.add(" + E + ", 'Transform')", "Entity " + E + " already has component 'Transform'"},
	    {"korvo.component.remove(" + E + ", 'Name')", "Entity " + E + " has no component 'Name'"},
	    {"korvo.component.add(" + E + ", 'Nothing')", "Unknown component 'Nothing'"},
	    {"korvo.component.add(" + D + ", 'Name')", "Entity " + D + " does not exist"},
	    {"korvo.component.has(" + D + ", 'Nothing')", "Unknown component 'Nothing'"},
	    {"korvo.component.has(" + E + ")", "bad argument #2: expected a string, got no value"},
	    {"korvo.component.list(" + D + ")", "Entity " + D + " does not exist"},
	    {"korvo.component.list('x')", "bad argument #1: expected an entity handle (a non-negative integer)"},
	});
	// The expected text is built from the engine's own list, so a newly registered type does not
	// break the comparison. What stays fixed is that Script comes last.
	const std::vector<std::string> Names = Engine->GetCommands().ListComponentTypes();
	std::string Joined;
	for (const std::string& Name : Names)
	{
		Joined += (Joined.empty() ? "" : ",") + Name;
	}
	EXPECT_EQ(Eval("return table.concat(korvo.component.types(), ',')"), Joined);
	EXPECT_THAT(Joined, ::testing::EndsWith("Script"));
}
