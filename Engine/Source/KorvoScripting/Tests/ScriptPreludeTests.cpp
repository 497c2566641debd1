#include "ScriptInterfaceFixture.h"

#include "KorvoCore/Components.h"
#include "KorvoScripting/ScriptPrelude.h"

#include <gmock/gmock.h>

#include <cstring>

TEST_F(FScriptInterfaceTest, VectorsHaveTheirOperatorsMethodsAndText)
{
	struct FCase
	{
		const char* Expression;
		const char* Expected;
	};
	// False counts as an omitted component and becomes 0. The vector text drops a trailing .0, so
	// dividing by 2 prints whole numbers, while plain results keep Lua's number type:
	// length_squared stays the integer 25 and length gives the float 5.0. Normalising a zero
	// vector returns zero instead of dividing by 0. For lerp, z is 0 + (8 - 0) * 0.25 = 2.
	const FCase Cases[] = {
	    {"korvo.vec3()", "vec3(0, 0, 0)"},
	    {"korvo.vec3(1, false)", "vec3(1, 0, 0)"},
	    {"korvo.vec3(1, 2, 3)", "vec3(1, 2, 3)"},
	    {"korvo.vec3(1, 2, 3) + korvo.vec3(1, 1, 1)", "vec3(2, 3, 4)"},
	    {"korvo.vec3(1, 2, 3) - korvo.vec3(1, 1, 1)", "vec3(0, 1, 2)"},
	    {"-korvo.vec3(1, -2, 3)", "vec3(-1, 2, -3)"},
	    {"2 * korvo.vec3(1, 2, 3)", "vec3(2, 4, 6)"},
	    {"korvo.vec3(1, 2, 3) * 2", "vec3(2, 4, 6)"},
	    {"korvo.vec3(1, 2, 3) * korvo.vec3(2, 3, 4)", "vec3(2, 6, 12)"},
	    {"korvo.vec3(2, 4, 6) / 2", "vec3(1, 2, 3)"},
	    {"korvo.vec3(1, 2, 3) == korvo.vec3(1, 2, 3)", "true"},
	    {"korvo.vec3(1, 2, 3) == korvo.vec3(1, 2, 4)", "false"},
	    {"korvo.vec3(1, 2, 3):dot(korvo.vec3(4, 5, 6))", "32"},
	    {"korvo.vec3(1, 0, 0):cross(korvo.vec3(0, 1, 0))", "vec3(0, 0, 1)"},
	    {"korvo.vec3(3, 4, 0):length_squared()", "25"},
	    {"korvo.vec3(3, 4, 0):length()", "5.0"},
	    {"korvo.vec3(3, 0, 4):normalized()", "vec3(0.6, 0, 0.8)"},
	    {"korvo.vec3():normalized()", "vec3(0, 0, 0)"},
	    {"korvo.vec3(0, 0, 0):lerp(korvo.vec3(2, 4, 8), 0.25)", "vec3(0.5, 1, 2)"},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Eval(std::string("return tostring(") + Case.Expression + ")"), Case.Expected) << Case.Expression;
	}
	// Operators must return a new table even when the sum equals an operand. If w were v itself,
	// writing 9 to w.x would show up in v.x.
	EXPECT_EQ(Eval("local v = korvo.vec3(1, 2, 3) local w = v + korvo.vec3() w.x = 9 return v.x"), "1");
}

TEST_F(FScriptInterfaceTest, QuaternionsComposeRotateAndNormalise)
{
	struct FCase
	{
		const char* Expression;
		const char* Expected;
	};
	// An omitted or false w becomes 1, so the default is the identity. A zero axis and a zero
	// quaternion also fall back to the identity, as neither has a direction to normalise. The two
	// products of x and y units differ in sign, which pins down the order of multiplication.
	const FCase Cases[] = {
	    {"korvo.quat()", "quat(0, 0, 0, 1)"},
	    {"korvo.quat(1, 2, 3, false)", "quat(1, 2, 3, 1)"},
	    {"korvo.quat_identity()", "quat(0, 0, 0, 1)"},
	    {"korvo.quat_axis_angle(korvo.vec3(), 1)", "quat(0, 0, 0, 1)"},
	    {"korvo.quat(0, 0, 0, 0):normalized()", "quat(0, 0, 0, 1)"},
	    {"korvo.quat(0, 0, 0, 2):normalized()", "quat(0, 0, 0, 1)"},
	    {"korvo.quat(1, 2, 3, 4) * korvo.quat_identity()", "quat(1, 2, 3, 4)"},
	    {"korvo.quat(1, 0, 0, 0) * korvo.quat(0, 1, 0, 0)", "quat(0, 0, 1, 0)"},
	    {"korvo.quat(0, 1, 0, 0) * korvo.quat(1, 0, 0, 0)", "quat(0, 0, -1, 0)"},
	    {"korvo.quat(1, 2, 3, 4) == korvo.quat(1, 2, 3, 4)", "true"},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Eval(std::string("return tostring(") + Case.Expression + ")"), Case.Expected) << Case.Expression;
	}
	// The axis is a plain table of length 2, so it must be normalised first. Half of pi then gives
	// sin = 1 on z and cos = 0 for w; without normalising, z would be 2.
	EXPECT_EQ(Eval("local q = korvo.quat_axis_angle({x = 0, y = 0, z = 2}, math.pi) "
	               "return string.format('%.4f %.4f %.4f %.4f', q.x, q.y, q.z, q.w)"),
	          "0.0000 0.0000 1.0000 0.0000");
	// A quarter turn about z takes the x axis to the y axis. The metatable comparison shows that
	// the rotated result is again a prelude vector, with its methods.
	EXPECT_EQ(Eval("local v = korvo.quat_axis_angle(korvo.vec3(0, 0, 1), math.pi / 2):rotate(korvo.vec3(1, 0, 0)) "
	               "return string.format('%.4f %.4f %.4f %s', v.x, v.y, v.z, tostring(getmetatable(v) == "
	               "getmetatable(korvo.vec3())))"),
	          "0.0000 1.0000 0.0000 true");
}

TEST_F(FScriptInterfaceTest, FieldsReadWithGetCarryTheirMethodsAndNumbersStayNumbers)
{
	const FEntity Entity = Registry.CreateEntity();
	Registry.Add<FTransformComponent>(Entity).Position = {3, 4, 0};
	Registry.Add<FAnimationComponent>(Entity);
	const std::string E = H(Entity);
	// The method call works only if get attaches the vector metatable to the table it returns.
	EXPECT_EQ(Eval("return korvo.get(" + E + ", 'Transform', 'Position'):length()"), "5.0");
	EXPECT_EQ(Eval("return tostring(korvo.get(" + E + ", 'Transform', 'Rotation'):normalized())"), "quat(0, 0, 0, 1)");
	EXPECT_EQ(Eval("return type(korvo.get(" + E + ", 'Animation', 'Speed'))"), "number");
	EXPECT_EQ(ErrorOf("korvo.get(" + E + ", 'Transform', 'Nope')"), "Component 'Transform' has no field 'Nope'");
	// Both the handle and the field are wrong here, and the handle is reported.
	EXPECT_EQ(ErrorOf("korvo.get(-1, 'Transform', 'Nope')"),
	          "bad argument #1: expected an entity handle (a non-negative integer)");
	EXPECT_EQ(ErrorOf("korvo.get(" + E + ", 'Model', 'Asset')"), "Entity " + E + " has no component 'Model'");
	// A prelude vector is accepted wherever a vec3 argument is read: its fields are its own.
	EXPECT_EQ(Eval("korvo.set(" + E + ", 'Transform', 'Scale', korvo.vec3(2, 2, 2)) return 'set'"), "set");
	EXPECT_EQ(Registry.Get<FTransformComponent>(Entity).Scale, glm::vec3(2));
}

TEST_F(FScriptInterfaceTest, ThePreludeKeepsItsOwnLibraryFunctions)
{
	// The script replaces math.sqrt and removes setmetatable, yet the vector still builds and its
	// length is 5.0, not -1. The prelude must therefore hold its own references to library
	// functions instead of looking them up at each call.
	EXPECT_EQ(Eval("math.sqrt = function() return -1 end rawset(_G, 'setmetatable', nil) "
	               "return korvo.vec3(3, 4, 0):length()"),
	          "5.0");
}

// A bare state with a stand-in interface whose ray cast hits, so the wrapper can be seen.
TEST(FScriptPreludeTest, RayHitsGetVectorPointsAndNormalsAndMissesStayNil)
{
	const std::unique_ptr<FLuaState> Lua = FLuaState::Create(FLuaLimits{});
	ASSERT_NE(Lua, nullptr);
	ASSERT_TRUE(Lua->DoString(R"lua(
		korvo = {physics = {}}
		korvo.get = function() return 1 end
		korvo.physics.raycast = function(o, d, m)
			if d.y >= 0 then return nil end
			return {entity = 7, distance = m or 1000, point = {x = 0, y = 0, z = 0}, normal = {x = 0, y = 1, z = 0}}
		end
		korvo.physics.get_gravity = function() return {x = 0, y = -9.81, z = 0} end
	)lua",
	                          "=stand-in")
	                .bOk);
	ASSERT_TRUE(Lua->DoString(GetKorvoPrelude(), "=korvo-prelude").bOk);
	// A failed Lua assert raises an error, which reaches the test as a false bOk. The wrapper must
	// pass nil through for a miss, since adding metatables to a missing hit would fail.
	ASSERT_TRUE(Lua->DoString(R"lua(
		local hit = korvo.physics.raycast(korvo.vec3(0, 10, 0), korvo.vec3(0, -1, 0))
		assert(hit.entity == 7 and hit.distance == 1000)
		assert(tostring(hit.normal) == 'vec3(0, 1, 0)' and hit.point:length() == 0)
		assert(korvo.physics.raycast(korvo.vec3(), korvo.vec3(0, 1, 0)) == nil)
		assert(korvo.physics.raycast(korvo.vec3(), korvo.vec3(0, -1, 0), 5).distance == 5)
		assert(tostring(korvo.physics.get_gravity()) == 'vec3(0, -9.81, 0)')
	)lua",
	                          "=check")
	                .bOk);
	EXPECT_GT(std::strlen(GetKorvoPrelude()), 2000u);
}
