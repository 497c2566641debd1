/*
 * Tests the input conversions on made-up data first and then against a real GLFW window. Gamepad
 * states, slot readers and mouse positions are supplied by the tests, so those cases need no
 * device or display. The window tests cover what GLFW itself must answer: the cursor mode, raw
 * motion, a poll without a gamepad, and a tracker following a scripted cursor. Old or impossible
 * values are placed in outputs beforehand, so a result that was never written shows up.
 */
#include "KorvoPlatform/PlatformInput.h"

#include "GamepadMapping.h"
#include "KorvoPlatform/Window.h"
#include "KorvoTest/LogCapture.h"
#include "WindowTestFixture.h"

#include <array>
#include <string>
#include <vector>

namespace
{
// Every field, so a table row states the whole expected reading.
void ExpectReading(const FGamepadReading& Actual, const FGamepadReading& Expected, const std::string& Name)
{
	// Non-fatal checks, so one run lists every field that differs.
	EXPECT_EQ(Actual.bConnected, Expected.bConnected) << Name;
	EXPECT_EQ(Actual.bA, Expected.bA) << Name;
	EXPECT_EQ(Actual.bB, Expected.bB) << Name;
	EXPECT_EQ(Actual.bX, Expected.bX) << Name;
	EXPECT_EQ(Actual.bY, Expected.bY) << Name;
	EXPECT_EQ(Actual.bLeftBumper, Expected.bLeftBumper) << Name;
	EXPECT_EQ(Actual.bRightBumper, Expected.bRightBumper) << Name;
	EXPECT_EQ(Actual.bStart, Expected.bStart) << Name;
	EXPECT_FLOAT_EQ(Actual.LeftStickX, Expected.LeftStickX) << Name;
	EXPECT_FLOAT_EQ(Actual.LeftStickY, Expected.LeftStickY) << Name;
	EXPECT_FLOAT_EQ(Actual.RightStickX, Expected.RightStickX) << Name;
	EXPECT_FLOAT_EQ(Actual.RightStickY, Expected.RightStickY) << Name;
	EXPECT_FLOAT_EQ(Actual.LeftTrigger, Expected.LeftTrigger) << Name;
	EXPECT_FLOAT_EQ(Actual.RightTrigger, Expected.RightTrigger) << Name;
}

// A gamepad at rest: no button, sticks centred, triggers released (GLFW -1).
GLFWgamepadstate MakeRestingState()
{
	GLFWgamepadstate State{};
	// Zero-filling alone is not rest: a trigger axis of 0 converts to 0.5.
	State.axes[GLFW_GAMEPAD_AXIS_LEFT_TRIGGER] = -1.0f;
	State.axes[GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER] = -1.0f;
	return State;
}

// What a gamepad at rest converts to: bConnected is the only field that differs from a default
// reading.
FGamepadReading MakeConnectedReading()
{
	FGamepadReading Reading;
	Reading.bConnected = true;
	return Reading;
}

struct FGamepadCase
{
	std::string Name;
	// Indexes into GLFW's button array; buttons not listed stay released.
	std::vector<int> PressedButtons;
	// In GLFW's axis order: left X, left Y, right X, right Y, left trigger, right trigger.
	std::array<float, 6> Axes;
	FGamepadReading Expected;
};

TEST(GamepadMapping, ConvertsGlfwGamepadStateToAReading)
{
	// Starts from the connected reading and applies the row's change, so a row names only the
	// fields it expects to differ from rest.
	const auto With = [](auto Change)
	{
		FGamepadReading Reading = MakeConnectedReading();
		Change(Reading);
		return Reading;
	};
	const std::array<float, 6> Rest = {0, 0, 0, 0, -1, -1};
	const std::vector<FGamepadCase> Cases = {
	    {"at rest", {}, Rest, MakeConnectedReading()},
	    {"face buttons",
	     {GLFW_GAMEPAD_BUTTON_A, GLFW_GAMEPAD_BUTTON_Y},
	     Rest,
	     With(
	         [](FGamepadReading& R)
	         {
		         R.bA = true;
		         R.bY = true;
	         })},
	    {"b and x",
	     {GLFW_GAMEPAD_BUTTON_B, GLFW_GAMEPAD_BUTTON_X},
	     Rest,
	     With(
	         [](FGamepadReading& R)
	         {
		         R.bB = true;
		         R.bX = true;
	         })},
	    {"bumpers and start",
	     {GLFW_GAMEPAD_BUTTON_LEFT_BUMPER, GLFW_GAMEPAD_BUTTON_RIGHT_BUMPER, GLFW_GAMEPAD_BUTTON_START},
	     Rest,
	     With(
	         [](FGamepadReading& R)
	         {
		         R.bLeftBumper = true;
		         R.bRightBumper = true;
		         R.bStart = true;
	         })},
	    {"back, guide, stick buttons and the pad are not read",
	     {GLFW_GAMEPAD_BUTTON_BACK, GLFW_GAMEPAD_BUTTON_GUIDE, GLFW_GAMEPAD_BUTTON_LEFT_THUMB,
	      GLFW_GAMEPAD_BUTTON_RIGHT_THUMB, GLFW_GAMEPAD_BUTTON_DPAD_UP, GLFW_GAMEPAD_BUTTON_DPAD_RIGHT,
	      GLFW_GAMEPAD_BUTTON_DPAD_DOWN, GLFW_GAMEPAD_BUTTON_DPAD_LEFT},
	     Rest,
	     MakeConnectedReading()},
	    {"left stick fully up reads +1",
	     {},
	     {0, -1, 0, 0, -1, -1},
	     With([](FGamepadReading& R) { R.LeftStickY = 1.0f; })},
	    {"sticks keep X and flip Y",
	     {},
	     {0.25f, 0.5f, -0.75f, -0.125f, -1, -1},
	     With(
	         [](FGamepadReading& R)
	         {
		         // Only the Y values change sign: 0.5 becomes -0.5 and -0.125 becomes 0.125.
		         R.LeftStickX = 0.25f;
		         R.LeftStickY = -0.5f;
		         R.RightStickX = -0.75f;
		         R.RightStickY = 0.125f;
	         })},
	    {"no dead zone",
	     {},
	     {0.01f, -0.01f, 0, 0, -1, -1},
	     With(
	         [](FGamepadReading& R)
	         {
		         R.LeftStickX = 0.01f;
		         R.LeftStickY = 0.01f;
	         })},
	    {"triggers half and fully pressed",
	     {},
	     {0, 0, 0, 0, 0, 1},
	     With(
	         [](FGamepadReading& R)
	         {
		         // (0 + 1) * 0.5 gives 0.5 and (1 + 1) * 0.5 gives 1.
		         R.LeftTrigger = 0.5f;
		         R.RightTrigger = 1.0f;
	         })},
	    {"triggers out of range are clamped",
	     {},
	     {0, 0, 0, 0, -3, 2},
	     With(
	         [](FGamepadReading& R)
	         {
		         // Without the clamp, -3 would give -1 and 2 would give 1.5.
		         R.LeftTrigger = 0.0f;
		         R.RightTrigger = 1.0f;
	         })},
	};
	for (const FGamepadCase& Case : Cases)
	{
		// A fresh state for each row, so buttons pressed by one row cannot leak into the next.
		GLFWgamepadstate State{};
		for (const int Button : Case.PressedButtons)
		{
			State.buttons[Button] = GLFW_PRESS;
		}
		std::copy(Case.Axes.begin(), Case.Axes.end(), State.axes);
		ExpectReading(MakeGamepadReading(State), Case.Expected, Case.Name);
	}
}

TEST(GamepadMapping, ReadsTheFirstSlotThatHoldsAMappedGamepad)
{
	struct FSlotCase
	{
		std::string Name;
		std::vector<int> GamepadSlots;
		int ExpectedSlot; // -1: none
	};
	const std::vector<FSlotCase> Cases = {
	    {"no gamepad", {}, -1},
	    {"slots 2 and 5 read slot 2", {2, 5}, 2},
	    {"last slot", {15}, 15},
	};
	for (const FSlotCase& Case : Cases)
	{
		// Records every slot the scan asks for, which shows where it stopped.
		std::vector<int> Asked;
		// Each gamepad presses A and pushes the left stick X to its slot number / 100.
		const auto ReadSlot = [&](int Slot, GLFWgamepadstate& OutState)
		{
			Asked.push_back(Slot);
			if (std::find(Case.GamepadSlots.begin(), Case.GamepadSlots.end(), Slot) == Case.GamepadSlots.end())
			{
				return false;
			}
			OutState = MakeRestingState();
			OutState.buttons[GLFW_GAMEPAD_BUTTON_A] = GLFW_PRESS;
			OutState.axes[GLFW_GAMEPAD_AXIS_LEFT_X] = static_cast<float>(Slot) / 100.0f;
			return true;
		};
		FGamepadReading Reading;
		// Leftovers from an imagined earlier poll. The fake gamepad sets neither B nor the right
		// trigger, so either value surviving means that the reading was not reset.
		Reading.bB = true;
		Reading.RightTrigger = 0.7f;
		const bool bFound = ReadFirstGamepad(ReadSlot, Reading);
		FGamepadReading Expected;
		if (Case.ExpectedSlot >= 0)
		{
			Expected = MakeConnectedReading();
			Expected.bA = true;
			Expected.LeftStickX = static_cast<float>(Case.ExpectedSlot) / 100.0f;
		}
		EXPECT_EQ(bFound, Case.ExpectedSlot >= 0) << Case.Name;
		ExpectReading(Reading, Expected, Case.Name + " (an old reading never survives)");
		// A find at slot 2 means three questions, 0 to 2, even though slot 5 holds a gamepad too;
		// finding nothing means all sixteen, ending at 15.
		const int LastAsked = Case.ExpectedSlot >= 0 ? Case.ExpectedSlot : 15;
		EXPECT_EQ(Asked.size(), static_cast<std::size_t>(LastAsked + 1)) << Case.Name << ": slots asked in order";
		EXPECT_EQ(Asked.back(), LastAsked) << Case.Name << ": later gamepads are not read";
	}
}

// One tracker update: the cursor position and lock state fed in, and the movement that must come
// out.
struct FMouseStep
{
	double X;
	double Y;
	bool bLocked;
	float DeltaX;
	float DeltaY;
};

TEST(MouseMotionTracker, ReportsMovementOnlyBetweenUpdatesWithTheSameLockState)
{
	// The steps of a row share one tracker. In the locking row the jump from (50, 60) to (640,
	// 360) reports nothing but is remembered, so (650, 350) then reports (10, -10).
	const std::vector<std::pair<std::string, std::vector<FMouseStep>>> Cases = {
	    {"first update reports nothing", {{50, 60, false, 0, 0}}},
	    {"movement between updates, Y downwards",
	     {{50, 60, false, 0, 0}, {60, 56, false, 10, -4}, {60.5, 56, false, 0.5f, 0}}},
	    {"locking swallows the jump", {{50, 60, false, 0, 0}, {640, 360, true, 0, 0}, {650, 350, true, 10, -10}}},
	    {"releasing swallows the jump", {{10, 10, true, 0, 0}, {12, 13, true, 2, 3}, {400, 300, false, 0, 0}}},
	    {"far positions keep double precision until the difference",
	     {{1e9, -1e9, true, 0, 0}, {1e9 + 3, -1e9 - 2, true, 3, -2}}},
	};
	for (const auto& [Name, Steps] : Cases)
	{
		// A new tracker for each row has no last position, which is why every row begins with a
		// step of no movement.
		FMouseMotionTracker Tracker;
		for (std::size_t Index = 0; Index < Steps.size(); ++Index)
		{
			const FMouseStep& Step = Steps[Index];
			// No step expects 99, so an output left unwritten fails even where the expected
			// movement is 0.
			float DeltaX = 99.0f;
			float DeltaY = 99.0f;
			Tracker.UpdateFromCursor(Step.X, Step.Y, Step.bLocked, DeltaX, DeltaY);
			EXPECT_FLOAT_EQ(DeltaX, Step.DeltaX) << Name << ", step " << Index;
			EXPECT_FLOAT_EQ(DeltaY, Step.DeltaY) << Name << ", step " << Index;
		}
	}
}

class FPlatformInputTest : public FWindowTest
{
protected:
	void SetUp() override
	{
		FWindowTest::SetUp();
		// A skip in the base class only returns from the base SetUp, so this one has to stop by
		// itself before it makes a window.
		if (IsSkipped())
		{
			return;
		}
		Window = CreateTestWindow(FWindowDesc{"Input", 320, 240, true});
		ASSERT_NE(Window, nullptr);
	}

	// Declared before Window and therefore destroyed after it, so the capture is still in place
	// while the window closes.
	FLogCapture Log;
	std::unique_ptr<FWindow> Window;
};

TEST_F(FPlatformInputTest, WithoutAGamepadThePollResetsTheReading)
{
	FGamepadReading Reading;
	// Old values that a poll finding nothing has to clear.
	Reading.bConnected = true;
	Reading.bStart = true;
	Reading.LeftStickY = 0.5f;
	EXPECT_FALSE(PollGamepad(Reading)) << "the test machine has no gamepad";
	ExpectReading(Reading, FGamepadReading{}, "after a poll that found nothing");
}

TEST_F(FPlatformInputTest, LockingCapturesTheCursorWithRawMotionWhereOffered)
{
	GLFWwindow* Handle = Window->GetNativeHandle();
	EXPECT_FALSE(IsCursorLocked(*Window));
	// Raw motion is optional, so the expected mode follows what the system offers.
	const int RawWhenLocked = glfwRawMouseMotionSupported() == GLFW_TRUE ? GLFW_TRUE : GLFW_FALSE;
	// The second pass requests the state already in force, which must leave both input modes as
	// they are.
	for (int Repeat = 0; Repeat < 2; ++Repeat)
	{
		SetCursorLocked(*Window, true);
		EXPECT_TRUE(IsCursorLocked(*Window)) << "lock " << Repeat;
		EXPECT_EQ(glfwGetInputMode(Handle, GLFW_CURSOR), GLFW_CURSOR_DISABLED);
		EXPECT_EQ(glfwGetInputMode(Handle, GLFW_RAW_MOUSE_MOTION), RawWhenLocked);
	}
	for (int Repeat = 0; Repeat < 2; ++Repeat)
	{
		SetCursorLocked(*Window, false);
		EXPECT_FALSE(IsCursorLocked(*Window)) << "release " << Repeat;
		EXPECT_EQ(glfwGetInputMode(Handle, GLFW_CURSOR), GLFW_CURSOR_NORMAL);
		EXPECT_EQ(glfwGetInputMode(Handle, GLFW_RAW_MOUSE_MOTION), GLFW_FALSE);
	}
}

// The movement from each tracker update in order, together with whether the run can be judged at
// all.
struct FTrackedDeltas
{
	bool bFocusHeld = true;
	std::vector<std::pair<float, float>> Deltas;
};

// Locked, GLFW keeps its own cursor position, so other windows on the display cannot move
// it; but GLFW only moves the cursor of a focused window, and tests running side by side
// on the same display take the focus from each other.
FTrackedDeltas TrackScriptedCursor(FWindow& Window)
{
	GLFWwindow* Handle = Window.GetNativeHandle();
	FTrackedDeltas Result;
	FMouseMotionTracker Tracker;
	// Runs one update and stores its result, again starting from values the script never expects.
	const auto Step = [&]
	{
		float DeltaX = 99.0f;
		float DeltaY = 99.0f;
		Tracker.Update(Window, DeltaX, DeltaY);
		Result.Deltas.emplace_back(DeltaX, DeltaY);
	};
	const auto MoveTo = [&](double X, double Y)
	{
		glfwSetCursorPos(Handle, X, Y);
		// Once focus is found missing after a move the flag stays false, so a single loss discards
		// the whole run.
		Result.bFocusHeld = Result.bFocusHeld && glfwGetWindowAttrib(Handle, GLFW_FOCUSED) == GLFW_TRUE;
	};
	// An earlier attempt may have left any focus state behind, so each run releases the cursor and
	// asks for focus again.
	SetCursorLocked(Window, false);
	glfwFocusWindow(Handle);
	Step();
	SetCursorLocked(Window, true);
	MoveTo(100.0, 100.0);
	// The first update since locking: it reports nothing but stores (100, 100) as the new starting
	// point.
	Step();
	// Measured from (100, 100) this is 110 - 100 = 10 and 96 - 100 = -4.
	MoveTo(110.0, 96.0);
	Step();
	SetCursorLocked(Window, false);
	Step();
	return Result;
}

TEST_F(FPlatformInputTest, TrackerFollowsTheCursorOfTheWindow)
{
	const std::vector<std::pair<float, float>> Expected = {{0.0f, 0.0f}, {0.0f, 0.0f}, {10.0f, -4.0f}, {0.0f, 0.0f}};
	// Only losing the focus leads to another attempt. The first run that keeps it decides the
	// test, so wrong movement is not hidden by trying again.
	for (int Attempt = 0; Attempt < 10; ++Attempt)
	{
		const FTrackedDeltas Tracked = TrackScriptedCursor(*Window);
		if (Tracked.bFocusHeld)
		{
			EXPECT_EQ(Tracked.Deltas, Expected)
			    << "first update, update after locking, a move of (+10, -4), update after releasing";
			return;
		}
	}
	// Ten runs without steady focus say nothing about the tracker, so the test is skipped instead
	// of failed.
	GTEST_SKIP() << "Other windows on the display kept taking the focus.";
}
} // namespace
