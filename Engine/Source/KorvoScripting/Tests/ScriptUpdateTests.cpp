/*
 * Drives the script engine one Update at a time and checks which callbacks ran, in what order, and
 * what was logged. Lua modules append to a global Trace table, which TakeTrace turns into one
 * string and empties, so a test often calls it once just to discard the start-up frame. Failures
 * are seen through two channels: GetScriptError for the state of an entity and the captured log
 * for how often it was reported. Collisions are delivered directly through the test access class,
 * while animation and screen events wait for the next Update.
 */
#include "KorvoScripting/ScriptEngine.h"

#include "ScriptEngineFixture.h"

#include "KorvoUI/UiSystem.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

namespace
{
// Gives the entity's handle as decimal text, the form in which it appears in traces and log lines.
std::string H(FEntity Entity)
{
	return std::to_string(EntityToHandle(Entity));
}
} // namespace

TEST_F(FScriptEngineTest, StartRunsOnceThenUpdateEveryFrame)
{
	AddModule("Tracer", TracingModule);
	const FEntity Entity = MakeScripted("Tracer");
	// Steps of 0.5 and 0.25 are exact in binary, so both the printed deltas and their sum of 0.75
	// compare without rounding.
	Engine->Update(0.5f);
	Engine->Update(0.25f);
	EXPECT_EQ(TakeTrace(), fmt::format("{0}.start {0}.update:0.5 {0}.update:0.25", H(Entity)));
	EXPECT_DOUBLE_EQ(Engine->GetTimeSeconds(), 0.75);
}

TEST_F(FScriptEngineTest, FailedStartDisablesTheInstanceAndLogsOnce)
{
	// If OnUpdate ever ran after the failed start, it would replace Trace with 'updated' and the
	// trace comparison below would fail.
	AddModule("Bad", "return { OnStart = function() error('no start') end, OnUpdate = function() "
	                 "rawset(_G, 'Trace', {'updated'}) end }");
	const FEntity Entity = MakeScripted("Bad");
	AddModule("Tracer", TracingModule);
	const FEntity Other = MakeScripted("Tracer");
	Engine->Update(0.0f);
	// The second frame shows that the failed start is neither retried nor logged again, since one
	// log line is expected for both frames.
	Engine->Update(0.0f);
	EXPECT_EQ(TakeTrace(), fmt::format("{0}.start {0}.update:0.0 {0}.update:0.0", H(Other)));
	const std::vector<std::string> Lines = Log.TakeMessages();
	ASSERT_EQ(Lines.size(), 1u);
	EXPECT_THAT(Lines[0], StartsWith(fmt::format("Script 'Bad' on entity {} was disabled: Bad.lua:1: no start\n"
	                                             "stack traceback:\n",
	                                             H(Entity))));
}

TEST_F(FScriptEngineTest, CallbacksThatAreNotFunctionsAreSkipped)
{
	// A table with a __call metamethod can be called in Lua but is not a function, so it must be
	// skipped. Were it called, its error would show up in GetScriptError and in the log.
	AddModule("Odd", "return { OnStart = setmetatable({}, {__call = function() error('called') end}), OnUpdate = 5 }");
	const FEntity Entity = MakeScripted("Odd");
	Engine->Update(0.0f);
	Engine->Update(0.0f);
	EXPECT_EQ(Engine->GetScriptError(Entity), "");
	EXPECT_THAT(Log.TakeMessages(), IsEmpty());
}

TEST_F(FScriptEngineTest, UnknownScriptIsDisabledUntilTheModuleArrives)
{
	// The component names its script before any such module exists. The error stays readable over
	// both frames but is logged once.
	const FEntity Entity = MakeScripted("Later");
	Engine->Update(0.0f);
	Engine->Update(0.0f);
	EXPECT_EQ(Engine->GetScriptError(Entity),
	          "Unknown script 'Later': scripts load only from Content/Scripts, which holds no Later.lua");
	EXPECT_THAT(
	    Log.TakeMessages(),
	    ElementsAre(fmt::format("Script 'Later' on entity {} was disabled: Unknown script 'Later': scripts load only "
	                            "from Content/Scripts, which holds no Later.lua",
	                            H(Entity))));

	// Adding a module under the missing name is enough to recover: the next Update runs the start
	// and the first update, and clears the stored error. The component itself is not touched.
	AddModule("Later", TracingModule);
	Engine->Update(0.0f);
	EXPECT_EQ(TakeTrace(), fmt::format("{0}.start {0}.update:0.0", H(Entity)));
	EXPECT_EQ(Engine->GetScriptError(Entity), "");
}

TEST_F(FScriptEngineTest, ChangingTheScriptFieldStartsAFreshInstanceInTheSameUpdate)
{
	AddModule("First", TracingModule);
	// Second writes a new Trace table instead of appending, and it has no OnUpdate, so the
	// expected trace is its start alone.
	AddModule("Second", "return { OnStart = function(self) rawset(_G, 'Trace', {'second:' .. self.entity}) end }");
	const FEntity Entity = MakeScripted("First");
	Engine->Update(0.0f);
	TakeTrace();
	Registry.Get<FScriptComponent>(Entity).Script = "Second";
	Engine->Update(0.0f);
	EXPECT_EQ(TakeTrace(), "second:" + H(Entity));
}

TEST_F(FScriptEngineTest, EmptiedScriptFieldKeepsTheInstanceWithoutUpdates)
{
	AddModule("Tracer", TracingModule);
	const FEntity Entity = MakeScripted("Tracer");
	Engine->Update(0.0f);
	TakeTrace();
	// Clearing the name differs from changing it: updates stop, but the instance and its state
	// stay. Naming the same script again therefore resumes with an update and no second start.
	Registry.Get<FScriptComponent>(Entity).Script.clear();
	Engine->Update(0.0f);
	EXPECT_EQ(TakeTrace(), "");
	Engine->QueueAnimationEvents({FAnimationEvent{Entity, "Step"}});
	Engine->Update(0.0f);
	EXPECT_EQ(TakeTrace(), H(Entity) + ".anim:Step") << "the instance still receives events";
	Registry.Get<FScriptComponent>(Entity).Script = "Tracer";
	Engine->Update(0.0f);
	EXPECT_EQ(TakeTrace(), H(Entity) + ".update:0.0") << "the same name carries on without a new start";
}

TEST_F(FScriptEngineTest, DeadEntitiesLoseTheirInstances)
{
	AddModule("Tracer", TracingModule);
	const FEntity Entity = MakeScripted("Tracer");
	Engine->Update(0.0f);
	AddModule("Broken", "return { OnUpdate = function() error('x') end }");
	Registry.Get<FScriptComponent>(Entity).Script = "Broken";
	Engine->Update(0.0f);
	// Confirms that an error is stored while the entity lives; otherwise the empty result after
	// its destruction would prove nothing.
	EXPECT_NE(Engine->GetScriptError(Entity), "");
	EXPECT_THAT(Log.TakeMessages(),
	            ElementsAre(StartsWith("Script 'Broken' on entity 0 was disabled: Broken.lua:1: x")));
	Registry.DestroyEntity(Entity);
	// The stored error is checked after this Update, which follows the destruction of the entity.
	Engine->Update(0.0f);
	EXPECT_EQ(Engine->GetScriptError(Entity), "");
}

TEST_F(FScriptEngineTest, CollisionsReachBothStartedInstances)
{
	AddModule("Tracer", TracingModule);
	const FEntity A = MakeScripted("Tracer");
	const FEntity B = MakeScripted("Tracer");
	// No Update has run yet, so neither instance has started and the contact is dropped, not kept
	// for later.
	FScriptEngineTestAccess::DeliverCollisions(*Engine, {FScriptCollision{A, B, true}});
	EXPECT_EQ(TakeTrace(), "") << "instances that have not started receive no collisions";

	Engine->Update(0.0f);
	TakeTrace();
	// The first entity of a contact is told first, then the other with the roles swapped. The flag
	// picks the callback: true gives trigger and false gives collision, so {B, A, false} traces
	// B.collision:A before A.collision:B.
	FScriptEngineTestAccess::DeliverCollisions(*Engine, {FScriptCollision{A, B, true}, FScriptCollision{B, A, false}});
	EXPECT_EQ(TakeTrace(),
	          fmt::format("{0}.trigger:{1} {1}.trigger:{0} {1}.collision:{0} {0}.collision:{1}", H(A), H(B)));

	Registry.DestroyEntity(B);
	FScriptEngineTestAccess::DeliverCollisions(*Engine, {FScriptCollision{A, B, false}});
	EXPECT_EQ(TakeTrace(), "") << "a contact with a dead entity is dropped";
}

TEST_F(FScriptEngineTest, FailingCollisionCallbackDisablesOnlyThatEntity)
{
	AddModule("Tracer", TracingModule);
	AddModule("Fragile", "return { OnCollision = function() error('hit') end }");
	const FEntity A = MakeScripted("Fragile");
	const FEntity B = MakeScripted("Tracer");
	Engine->Update(0.0f);
	TakeTrace();
	// A comes first in the contact and its callback fails, yet B must still be told. In the next
	// frame only B is updated.
	FScriptEngineTestAccess::DeliverCollisions(*Engine, {FScriptCollision{A, B, false}});
	EXPECT_EQ(TakeTrace(), fmt::format("{}.collision:{}", H(B), H(A)));
	EXPECT_THAT(Engine->GetScriptError(A), StartsWith("Fragile.lua:1: hit"));
	EXPECT_THAT(Log.TakeMessages(), ElementsAre(StartsWith(fmt::format("Script 'Fragile' on entity {} was disabled: "
	                                                                   "Fragile.lua:1: hit\nstack traceback:",
	                                                                   H(A)))));
	Engine->Update(0.0f);
	EXPECT_EQ(TakeTrace(), fmt::format("{}.update:0.0", H(B)));
}

TEST_F(FScriptEngineTest, AnimationEventsQueueUpTo4096)
{
	// rawget and rawset bypass any metatable on _G. Count holds the number of delivered events and
	// Last the name of the final one.
	AddModule("Counter", "return { OnAnimationEvent = function(self, name) "
	                     "rawset(_G, 'Count', (rawget(_G, 'Count') or 0) + 1) rawset(_G, 'Last', name) end }");
	const FEntity Entity = MakeScripted("Counter");
	Engine->Update(0.0f);
	std::vector<FAnimationEvent> Events;
	for (int Index = 0; Index < 5000; ++Index)
	{
		Events.push_back(FAnimationEvent{Entity, "n" + std::to_string(Index)});
	}
	// The queue keeps the oldest events: of n0 to n4999 it holds n0 to n4095, which is 4096
	// entries. The remainder and the later 'late' event are discarded, so Last is n4095.
	Engine->QueueAnimationEvents(Events);
	Engine->QueueAnimationEvents({FAnimationEvent{Entity, "late"}});
	Engine->Update(0.0f);
	EXPECT_EQ(Engine->Execute("return Count .. ' ' .. Last").Value, "4096 n4095");
}

TEST_F(FScriptEngineTest, PauseStopsTimeAnimationAndUpdatesExceptRunWhilePaused)
{
	AddModule("Tracer", TracingModule);
	// RunWhilePaused is a field of the module table, and it keeps this script updating while the
	// other one stands still.
	AddModule("Menu", R"lua(
		local M = { RunWhilePaused = true }
		function M:OnUpdate() local t = rawget(_G, 'Trace') or {} t[#t + 1] = 'menu' rawset(_G, 'Trace', t) end
		return M)lua");
	const FEntity Game = MakeScripted("Tracer");
	MakeScripted("Menu");
	Engine->Update(1.0f);
	TakeTrace();

	Engine->SetPaused(true);
	// An event queued during a pause is held back, not lost: it arrives before the update of the
	// first unpaused frame. Time stays at 1.0 through the paused frame and then reaches 2.0.
	Engine->QueueAnimationEvents({FAnimationEvent{Game, "Wait"}});
	Engine->Update(1.0f);
	EXPECT_EQ(TakeTrace(), "menu");
	EXPECT_DOUBLE_EQ(Engine->GetTimeSeconds(), 1.0);

	Engine->SetPaused(false);
	Engine->Update(1.0f);
	EXPECT_EQ(TakeTrace(), fmt::format("{0}.anim:Wait {0}.update:1.0 menu", H(Game)));
	EXPECT_DOUBLE_EQ(Engine->GetTimeSeconds(), 2.0);
}

TEST_F(FScriptEngineTest, InstanceStartedWhilePausedWaitsForTheFirstRun)
{
	AddModule("Tracer", TracingModule);
	Engine->SetPaused(true);
	const FEntity Entity = MakeScripted("Tracer");
	// A paused Update does not run OnStart either. Start and first update then happen together in
	// the first unpaused frame.
	Engine->Update(0.0f);
	EXPECT_EQ(TakeTrace(), "");
	Engine->SetPaused(false);
	Engine->Update(0.0f);
	EXPECT_EQ(TakeTrace(), fmt::format("{0}.start {0}.update:0.0", H(Entity)));
}

TEST_F(FScriptEngineTest, SceneQuitAndPauseRequestsWaitForTheHost)
{
	EXPECT_FALSE(Engine->HasSceneLoadRequest());
	Engine->RequestSceneLoad("Scenes/One.kmap");
	// There is one pending request, not a queue: the later path replaces the earlier one, and
	// taking it leaves nothing behind.
	Engine->RequestSceneLoad("Scenes/Two.kmap");
	EXPECT_EQ(Engine->TakeSceneLoadRequest(), "Scenes/Two.kmap");
	EXPECT_FALSE(Engine->HasSceneLoadRequest());
	EXPECT_EQ(Engine->TakeSceneLoadRequest(), std::nullopt);
	// An empty path is a real request, distinct from std::nullopt, so a caller must test for a
	// value and not for an empty string.
	Engine->RequestSceneLoad("");
	EXPECT_EQ(Engine->TakeSceneLoadRequest(), "") << "an empty path asks for a reload";
	Engine->SetCurrentScene("Scenes/One.kmap");
	EXPECT_EQ(Engine->GetCurrentScene(), "Scenes/One.kmap");
	EXPECT_FALSE(Engine->IsQuitRequested());
	Engine->RequestQuit();
	EXPECT_TRUE(Engine->IsQuitRequested());
}

namespace
{
// With constant pixel size the button keeps its 100 by 40 pixel extent, so the pointer position
// used by ClickPlay, 50 by 20, falls in its middle.
FUiDocument MakeMenuScreen()
{
	FUiDocument Document = MakeUiDocument("Menu");
	Document.ScaleMode = EUiScaleMode::ConstantPixelSize;
	FUiWidget Play = MakeUiWidget(EUiWidgetType::Button, "Play");
	Play.OffsetMin = {0, 0};
	Play.OffsetMax = {100, 40};
	Play.Action = "start";
	Document.Root.Children.push_back(Play);
	return Document;
}

// A click takes two updates of the screen system, one with the pointer down and one with it
// released at the same place. The scripts hear of it in the next Engine->Update.
void ClickPlay(FUiSystem& Ui)
{
	FUiInput Input;
	Input.HasPointer = true;
	Input.Pointer = {50, 20};
	Input.PointerDown = true;
	Ui.Update(Input, {800, 600}, -1.0f);
	Input.PointerDown = false;
	Ui.Update(Input, {800, 600}, -1.0f);
}
} // namespace

TEST_F(FScriptEngineTest, ScreenEventsReachTheScreenHandlerThenEveryInstanceEvenWhilePaused)
{
	FUiSystem Ui;
	ASSERT_TRUE(Ui.AddScreen(MakeMenuScreen()));
	ASSERT_TRUE(Ui.Show("Menu"));
	Engine->SetUiSystem(&Ui);
	ASSERT_EQ(GetUiScreenScriptName("Menu"), "Menu");
	// The handler is found by name: the module is named after the screen, and the function joins
	// the widget name and the event as Play_OnClick. It is declared with a dot, so its first
	// parameter is the event and not the module. Tracing extra as nil shows that no second
	// argument is passed.
	AddModule("Menu", R"lua(
		local M = {}
		function M.Play_OnClick(e, extra)
			local t = rawget(_G, 'Trace') or {}
			t[#t + 1] = 'handler:' .. e.type .. '/' .. e.widget .. '/' .. tostring(e.checked) .. '/' .. e.value .. '/' .. tostring(extra)
			rawset(_G, 'Trace', t)
		end
		return M)lua");
	AddModule("Tracer", TracingModule);
	const FEntity Entity = MakeScripted("Tracer");
	Engine->Update(0.0f);
	TakeTrace();

	Engine->SetPaused(true);
	ClickPlay(Ui);
	Engine->Update(0.0f);
	EXPECT_EQ(TakeTrace(), fmt::format("handler:click/Play/false/0.0/nil {}.ui:click/Menu/Play/start", H(Entity)));
}

TEST_F(FScriptEngineTest, FailingScreenHandlerIsLoggedAndCalledAgainNextTime)
{
	FUiSystem Ui;
	ASSERT_TRUE(Ui.AddScreen(MakeMenuScreen()));
	ASSERT_TRUE(Ui.Show("Menu"));
	Engine->SetUiSystem(&Ui);
	// Level 0 makes Lua's error leave out the file and line, so the logged message starts with the
	// bare text.
	AddModule("Menu", "return { Play_OnClick = function() error('menu broke', 0) end }");
	// Unlike an entity script, a failing screen handler is not disabled. TakeMessages empties the
	// log in each pass, so one line per click proves that the second click reached the handler
	// again.
	for (int Click = 0; Click < 2; ++Click)
	{
		ClickPlay(Ui);
		Engine->Update(0.0f);
		const std::vector<std::string> Lines = Log.TakeMessages();
		ASSERT_EQ(Lines.size(), 1u);
		EXPECT_THAT(Lines[0], StartsWith("Menu.Play_OnClick failed: menu broke\nstack traceback:\n"));
	}
}
