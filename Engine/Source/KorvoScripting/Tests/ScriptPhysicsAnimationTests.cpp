/*
 * Runs short Lua snippets through the fixture and checks the korvo.physics and korvo.animation
 * functions by the text they return, the errors they raise and the component state they leave. The
 * physics calls run with no physics world, so they end either in an argument error or in the
 * missing-world error. The animation tests share one entity that has an animation component and
 * one that has none. They also write to the component between calls to set up the next step, so
 * the order of statements inside a test matters. The last test pushes a ray hit from its own C
 * function, which shows the table's layout without a world.
 */
#include "ScriptInterfaceFixture.h"

#include "ScriptFunctions.h"
#include "ScriptPhysicsLink.h"

#include "KorvoCore/Components.h"

#include <gmock/gmock.h>
#include <lua.hpp>

namespace
{
// The start values differ from what the calls would write: a restart sets Time to 0, so 0.75 shows
// whether one happened, and a BlendY of 0.25 shows whether an omitted y was left alone.
class FAnimationFunctionTest : public FScriptInterfaceTest
{
protected:
	FAnimationFunctionTest()
	{
		Animated = Registry.CreateEntity();
		FAnimationComponent& Animation = Registry.Add<FAnimationComponent>(Animated);
		Animation.Clip = "Idle";
		Animation.Time = 0.75f;
		Animation.BlendY = 0.25f;
		Plain = Registry.CreateEntity();
		E = H(Animated);
	}

	// Looks the component up again on each call, so the tests hold no reference while scripts
	// change the registry. It needs Animated to be alive.
	FAnimationComponent& Animation() { return Registry.Get<FAnimationComponent>(Animated); }

	FEntity Animated;
	FEntity Plain;
	// The handle of Animated as text, ready to be spliced into Lua source.
	std::string E;
};

const char* NoWorld = "Physics is not running: the scene has no physics world";
} // namespace

TEST_F(FScriptInterfaceTest, PhysicsFunctionsCheckTheirArgumentsBeforeFindingThereIsNoWorld)
{
	struct FCase
	{
		const char* Call;
		const char* Message;
	};
	// A bad argument is reported even though the world is missing too, which proves that the
	// checks come first. A nil distance counts as omitted and a zero direction passes the checks,
	// so both rows get as far as the missing world. The string '10' is refused although Lua's own
	// arithmetic would convert it, and 0/0 is refused as NaN.
	const FCase Cases[] = {
	    {"korvo.physics.raycast({x = 0, y = 10}, {x = 0, y = -1, z = 0})",
	     "bad argument #1: expected a vec3 table {x=, y=, z=} of finite numbers"},
	    {"korvo.physics.raycast({x = 0, y = 10, z = 0}, 5)",
	     "bad argument #2: expected a vec3 table {x=, y=, z=} of finite numbers"},
	    {"korvo.physics.raycast(korvo.vec3(0, 10, 0), korvo.vec3(0, -1, 0), 0)",
	     "bad argument #3: the distance must be above 0"},
	    {"korvo.physics.raycast(korvo.vec3(0, 10, 0), korvo.vec3(0, -1, 0), -1)",
	     "bad argument #3: the distance must be above 0"},
	    {"korvo.physics.raycast(korvo.vec3(0, 10, 0), korvo.vec3(0, -1, 0), '10')",
	     "bad argument #3: expected a finite number that fits in a float"},
	    {"korvo.physics.raycast(korvo.vec3(0, 10, 0), korvo.vec3(0, -1, 0), 0/0)",
	     "bad argument #3: expected a finite number that fits in a float"},
	    {"korvo.physics.raycast(korvo.vec3(0, 10, 0), korvo.vec3(0, -1, 0), nil)", NoWorld},
	    {"korvo.physics.raycast(korvo.vec3(0, 10, 0), korvo.vec3(0, 0, 0), 5)", NoWorld},
	    {"korvo.physics.apply_impulse(-1, korvo.vec3(0, 1, 0))",
	     "bad argument #1: expected an entity handle (a non-negative integer)"},
	    {"korvo.physics.apply_impulse(0, {})", "bad argument #2: expected a vec3 table {x=, y=, z=} of finite numbers"},
	    {"korvo.physics.apply_impulse(0, korvo.vec3(0, 1, 0))", NoWorld},
	    {"korvo.physics.set_gravity({x = 0, y = math.huge, z = 0})",
	     "bad argument #1: expected a vec3 table {x=, y=, z=} of finite numbers"},
	    {"korvo.physics.set_gravity(korvo.vec3(0, -20, 0))", NoWorld},
	    {"korvo.physics.get_gravity()", NoWorld},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(ErrorOf(Case.Call), Case.Message) << Case.Call;
	}
}

TEST_F(FAnimationFunctionTest, PlayRestartsOnlyAnotherClipAndAlwaysSetsTheLoopFlag)
{
	// Idle is already the clip, so Time stays at 0.75 and just the loop flag changes.
	Eval("korvo.animation.play(" + E + ", 'Idle', false)");
	EXPECT_EQ(Animation().Time, 0.75f);
	EXPECT_FALSE(Animation().bLoop);
	struct FLoopCase
	{
		const char* Third;
		bool bLoop;
	};
	// Looping is the default: an omitted or nil third argument gives true, and so do 0 and ''
	// because Lua treats both as true. Only an explicit false turns it off. The flag is false when
	// the loop starts, so the first row proves that the default is really written.
	for (const FLoopCase& Case : {FLoopCase{"", true}, FLoopCase{", nil", true}, FLoopCase{", 0", true},
	                              FLoopCase{", ''", true}, FLoopCase{", false", false}})
	{
		Eval("korvo.animation.play(" + E + ", 'Idle'" + Case.Third + ")");
		EXPECT_EQ(Animation().bLoop, Case.bLoop) << Case.Third;
	}
	EXPECT_EQ(Animation().Time, 0.75f);

	Eval("korvo.animation.play(" + E + ", 'Run')");
	EXPECT_EQ(Animation().Clip, "Run");
	EXPECT_EQ(Animation().Time, 0.0f);
	EXPECT_TRUE(Animation().bPlaying);

	// A stopped clip starts again even under the same name: Time goes from 0.5 to 0 and bPlaying
	// returns to true.
	Animation().Time = 0.5f;
	Animation().bPlaying = false;
	Eval("korvo.animation.play(" + E + ", 'Run')");
	EXPECT_EQ(Animation().Time, 0.0f);
	EXPECT_TRUE(Animation().bPlaying);

	Animation().Time = 0.5f;
	// play_blend leaves Clip at 'Run', so play is asked for the name that Clip already holds. It
	// must still clear BlendSpace, or the blend space would stay selected.
	Eval("korvo.animation.play_blend(" + E + ", 'Locomotion') korvo.animation.play(" + E + ", 'Run')");
	EXPECT_EQ(Animation().BlendSpace, "");
	EXPECT_EQ(Animation().Time, 0.0f);
	EXPECT_EQ(Eval("return korvo.animation.current(" + E + ")"), "Run");
}

TEST_F(FAnimationFunctionTest, BlendSpacesPlayMoveAndReportTheirPoint)
{
	// Without a blend space the name is an empty string, not nil, and the point is still reported.
	// The brackets make the empty name visible in the result.
	EXPECT_EQ(Eval("local n, x, y = korvo.animation.current_blend(" + E + ") return '[' .. n .. '] ' .. x .. ' ' .. y"),
	          "[] 0.0 0.25");
	Eval("korvo.animation.play_blend(" + E + ", 'Locomotion', false)");
	EXPECT_EQ(Animation().BlendSpace, "Locomotion");
	EXPECT_EQ(Animation().Clip, "Idle");
	EXPECT_EQ(Animation().Time, 0.0f);
	EXPECT_FALSE(Animation().bLoop);
	Animation().Time = 0.3f;
	// Naming the current blend space again keeps Time at 0.3, while the omitted loop argument sets
	// the flag back to true.
	Eval("korvo.animation.play_blend(" + E + ", 'Locomotion')");
	EXPECT_EQ(Animation().Time, 0.3f);
	EXPECT_TRUE(Animation().bLoop);

	// Leaving out y keeps BlendY at 0.25; the next call passes both values and replaces both.
	Eval("korvo.animation.set_blend(" + E + ", 0.5)");
	EXPECT_EQ(Animation().BlendX, 0.5f);
	EXPECT_EQ(Animation().BlendY, 0.25f);
	Eval("korvo.animation.set_blend(" + E + ", -1, 2)");
	EXPECT_EQ(Eval("local n, x, y = korvo.animation.current_blend(" + E + ") return n .. ' ' .. x .. ' ' .. y"),
	          "Locomotion -1.0 2.0");
	// current still answers with Clip while a blend space is set.
	EXPECT_EQ(Eval("return korvo.animation.current(" + E + ")"), "Idle");
}

TEST_F(FAnimationFunctionTest, EntitiesWithoutTheComponentAndBadArgumentsRaiseBeforeAnyChange)
{
	const std::string P = H(Plain);
	const char* NoAnimation = "The entity has no Animation component";
	struct FCase
	{
		std::string Call;
		std::string Message;
	};
	// Two rows for the plain entity also carry a second fault, the empty blend space name and the
	// 'high' argument. Both report the missing component, so that check comes before those two.
	// The same faults on the animated entity then show their own messages.
	const FCase Cases[] = {
	    {"korvo.animation.play(" + P + ", 'Run')", NoAnimation},
	    {"korvo.animation.current(" + P + ")", NoAnimation},
	    {"korvo.animation.play_blend(" + P + ", '')", NoAnimation},
	    {"korvo.animation.set_blend(" + P + ", 1, 'high')", NoAnimation},
	    {"korvo.animation.current_blend(" + P + ")", NoAnimation},
	    {"korvo.animation.curve(" + P + ", 'Foot')", NoAnimation},
	    {"korvo.animation.curves(" + P + ")", NoAnimation},
	    {"korvo.animation.play(" + E + ", 5)", "bad argument #2: expected a string, got number"},
	    {"korvo.animation.play('x', 'Run')", "bad argument #1: expected an entity handle (a non-negative integer)"},
	    {"korvo.animation.play_blend(" + E + ", '')",
	     "The name of the blend space is empty (use korvo.animation.play to play a clip)"},
	    {"korvo.animation.set_blend(" + E + ")", "bad argument #2: expected a finite number that fits in a float"},
	    {"korvo.animation.set_blend(" + E + ", 1, 'high')",
	     "bad argument #3: expected a finite number that fits in a float"},
	    {"korvo.animation.curve(" + E + ")", "bad argument #2: expected a string, got no value"},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(ErrorOf(Case.Call), Case.Message) << Case.Call;
	}
	// The failed set_blend call had a valid x of 1, yet BlendX is still 0: all arguments are read
	// before the first write.
	EXPECT_EQ(Animation().BlendX, 0.0f);
	EXPECT_EQ(Animation().Clip, "Idle");
	// A destroyed entity gives the same message as a living one without the component.
	Registry.DestroyEntity(Animated);
	EXPECT_EQ(ErrorOf("korvo.animation.current(" + E + ")"), NoAnimation);
}

TEST_F(FAnimationFunctionTest, CurvesAreReadFromTheSampledValues)
{
	EXPECT_EQ(Eval("return next(korvo.animation.curves(" + E + ")) == nil"), "true");
	// Foot appears twice on purpose. curve returns the first match, 0.5, while the table from
	// curves keeps the later value, 1.0, and so has two keys for three entries.
	Animation().CurveValues = {{"Foot", 0.5f}, {"Hand", 0.25f}, {"Foot", 1.0f}};
	EXPECT_EQ(Eval("return korvo.animation.curve(" + E + ", 'Foot')"), "0.5");
	EXPECT_EQ(Eval("return tostring(korvo.animation.curve(" + E + ", 'Tail'))"), "nil");
	EXPECT_EQ(Eval("return tostring(korvo.animation.curve(" + E + ", 'Tail', nil))"), "nil");
	// The default comes back as the same object: Lua compares tables by identity, so a copy would
	// make this false.
	EXPECT_EQ(Eval("local d = {} return korvo.animation.curve(" + E + ", 'Tail', d) == d"), "true");
	EXPECT_EQ(Eval("return korvo.animation.curve(" + E + ", 'Tail', 'none')"), "none");
	EXPECT_EQ(Eval("local c = korvo.animation.curves(" + E +
	               ") local n = 0 for _ in pairs(c) do n = n + 1 end "
	               "return n .. ' ' .. c.Foot .. ' ' .. c.Hand"),
	          "2 1.0 0.25");
}

namespace
{
// Follows the Lua C function convention: the returned 1 tells Lua to take one value from the top
// of the stack as the result.
int PushSampleHit(lua_State* L)
{
	PushRaycastHit(L, FScriptRayHit{FEntity{3, 1}, 10.0f, glm::vec3(0.0f, 0.5f, 0.0f), glm::vec3(0.0f, 1.0f, 0.0f)});
	return 1;
}
} // namespace

TEST_F(FScriptInterfaceTest, ARayHitIsAPlainTableOfEntityDistancePointAndNormal)
{
	FLuaState& Lua = FScriptEngineTestAccess::GetLua(*Engine);
	ASSERT_TRUE(Lua.RunHostStep(
	    [](lua_State* L)
	    {
		    lua_pushcfunction(L, PushSampleHit);
		    lua_setglobal(L, "sample_hit");
	    }));
	// Counting the keys proves that the hit has no field beyond the four named ones. The metatable
	// check shows that the hit and its point are bare tables at this level, without vector
	// methods.
	EXPECT_EQ(Eval(R"lua(
		local hit = sample_hit()
		local keys = 0 for _ in pairs(hit) do keys = keys + 1 end
		return table.concat({keys, hit.entity, hit.distance, hit.point.y, hit.normal.y,
			tostring(getmetatable(hit) == nil and getmetatable(hit.point) == nil)}, ' ')
	)lua"),
	          "4 " + std::to_string(EntityToHandle(FEntity{3, 1})) + " 10.0 0.5 1.0 true");
}
