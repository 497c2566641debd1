/*
 * Drives FUiSystem frame by frame with made-up input and reads what happened from its event queue.
 * A screen must be added and then shown before Update can act on it. Clicks, toggles and
 * navigation depend on what changed since the previous frame, so the tests put release or idle
 * frames between presses. TakeEvents empties the queue, so a check sees just the events raised
 * since the last call. State such as focus, the current press and slider values carries over
 * between frames within a test.
 */
#include "KorvoUI/UiSystem.h"
#include "KorvoTest/TestNumbers.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// With the default anchors and a 1:1 screen, Min and Max are also the pointer coordinates of the
// widget's corners.
FUiWidget MakeWidgetAt(EUiWidgetType Type, const char* Name, glm::vec2 Min, glm::vec2 Max)
{
	FUiWidget Widget = MakeUiWidget(Type, Name);
	Widget.OffsetMin = Min;
	Widget.OffsetMax = Max;
	return Widget;
}

// A 1:1 screen (constant pixel size) with three buttons in a column, a slider and a checkbox.
FUiDocument MakeMenu(const char* Name = "Menu")
{
	FUiDocument Document = MakeUiDocument(Name);
	Document.ScaleMode = EUiScaleMode::ConstantPixelSize;
	FUiWidget Play = MakeWidgetAt(EUiWidgetType::Button, "Play", {0, 0}, {100, 40});
	Play.Action = "start";
	// The order of the children is also the focus order: Play, Options, Quit, Volume, Sound.
	// Inserting a widget changes the navigation tests.
	Document.Root.Children.push_back(Play);
	Document.Root.Children.push_back(MakeWidgetAt(EUiWidgetType::Button, "Options", {0, 50}, {100, 90}));
	Document.Root.Children.push_back(MakeWidgetAt(EUiWidgetType::Button, "Quit", {0, 100}, {100, 140}));
	FUiWidget Volume = MakeWidgetAt(EUiWidgetType::Slider, "Volume", {200, 0}, {300, 20});
	// The slider is 100 units wide for a range of 10, so 10 units of pointer travel change the
	// value by 1.
	Volume.Max = 10.0f;
	Document.Root.Children.push_back(Volume);
	Document.Root.Children.push_back(MakeWidgetAt(EUiWidgetType::Checkbox, "Sound", {200, 50}, {220, 70}));
	return Document;
}

FUiInput PointerAt(glm::vec2 Point, bool bDown)
{
	FUiInput Input;
	Input.HasPointer = true;
	Input.Pointer = Point;
	Input.PointerDown = bDown;
	return Input;
}

constexpr glm::vec2 Surface{800, 600};

class UiSystemTest : public testing::Test
{
protected:
	// The setup lives here and not in a constructor because a failing ASSERT returns from its
	// function, which a constructor does not allow.
	void SetUp() override
	{
		ASSERT_TRUE(System.AddScreen(MakeMenu()));
		ASSERT_TRUE(System.Show("Menu"));
	}

	void Frame(const FUiInput& Input, float Dt = -1.0f) { System.Update(Input, Surface, Dt); }

	// The press and the release need separate frames, since a click is completed by the change
	// from down to up.
	void Click(glm::vec2 Point)
	{
		Frame(PointerAt(Point, true));
		Frame(PointerAt(Point, false));
	}

	// The order is up, down, left, right, confirm, so Keys(false, true, false, false, false) means
	// down.
	FUiInput Keys(bool bUp, bool bDown, bool bLeft, bool bRight, bool bConfirm)
	{
		FUiInput Input;
		Input.Up = bUp;
		Input.Down = bDown;
		Input.Left = bLeft;
		Input.Right = bRight;
		Input.Confirm = bConfirm;
		return Input;
	}

	// The idle frame releases the key. Without it, a second tap of the same key would count as one
	// long hold.
	void Tap(const FUiInput& Input)
	{
		Frame(Input);
		Frame(FUiInput());
	}

	FUiSystem System;
};
} // namespace

TEST(UiSystemScreensTests, AddShowHideRemove)
{
	FUiSystem System;
	FUiDocument Invalid = MakeMenu();
	Invalid.Match = 2.0f;
	EXPECT_EQ(System.AddScreen(Invalid).Error, "Match must be from 0 to 1");
	for (int Index = 0; Index < 32; ++Index)
	{
		ASSERT_TRUE(System.AddScreen(MakeUiDocument("S" + std::to_string(Index))));
	}
	// The system is already full with 32 screens, yet the answer is about the name: the duplicate
	// check comes before the limit.
	EXPECT_EQ(System.AddScreen(MakeUiDocument("S3")).Error, "There is already a screen named 'S3'");
	EXPECT_EQ(System.AddScreen(MakeUiDocument("Extra")).Error, "There may be at most 32 screens");

	EXPECT_EQ(System.Show("Nope").Error, "There is no screen named 'Nope'");
	ASSERT_TRUE(System.Show("S1"));
	ASSERT_TRUE(System.Show("S2"));
	// Showing a screen that is already shown moves it to the end of the list instead of listing it
	// twice.
	ASSERT_TRUE(System.Show("S1"));
	EXPECT_EQ(System.GetShownScreens(), (std::vector<std::string>{"S2", "S1"}));
	// S5 exists but is not shown, so there is nothing to hide.
	EXPECT_FALSE(System.Hide("S5"));
	EXPECT_TRUE(System.RemoveScreen("S1"));
	EXPECT_EQ(System.GetShownScreens(), (std::vector<std::string>{"S2"}));
	EXPECT_FALSE(System.Show("S1"));
	EXPECT_FALSE(System.RemoveScreen("S1"));
	EXPECT_EQ(System.GetScreenNames().size(), 31u);
}

TEST_F(UiSystemTest, SettersValidateAndKeepOldValuesOnFailure)
{
	// The number is checked before the screen is looked up, so NaN is reported even though
	// 'Nowhere' does not exist.
	EXPECT_EQ(System.SetWidgetValue("Nowhere", "X", NaN).Error, "A value must be a finite number");
	EXPECT_EQ(System.SetWidgetText("Nowhere", "X", "a").Error, "There is no UI screen 'Nowhere'");
	EXPECT_EQ(System.SetWidgetText("Menu", "X", "a").Error, "The UI screen 'Menu' has no widget 'X'");
	EXPECT_EQ(System.SetWidgetChecked("Menu", "Play", true).Error,
	          "'Play' is a Button: only a Checkbox can be checked");
	EXPECT_EQ(System.SetWidgetValue("Menu", "Play", 1).Error,
	          "'Play' is a Button: only a ProgressBar or a Slider has a value");
	// The rules run on a widget named 'Probe', which is the name inside the message. The prefix
	// Menu.Play tells which widget the caller tried to change.
	EXPECT_EQ(System.SetWidgetOpacity("Menu", "Play", 2.0f).Error,
	          "Menu.Play: Widget 'Probe' (Root/Children[0]): Opacity must be from 0 to 1");
	EXPECT_EQ(System.FindWidget("Menu", "Play")->Opacity, 1.0f);
	EXPECT_FALSE(System.SetWidgetText("Menu", "Play", std::string(5000, 'x')));
	EXPECT_EQ(System.FindWidget("Menu", "Play")->Text, "");

	ASSERT_TRUE(System.SetWidgetValue("Menu", "Volume", 50.0f));
	EXPECT_EQ(System.FindWidget("Menu", "Volume")->Value, 10.0f) << "clamped to Max";
	EXPECT_TRUE(System.TakeEvents().empty()) << "setters raise no event";

	ASSERT_TRUE(System.SetWidgetColor("Menu", "Root", {1, 0, 0, 1})) << "the root can be changed";
	EXPECT_EQ(System.FindScreen("Menu")->Root.Children.size(), 5u) << "children stay in place";
}

TEST_F(UiSystemTest, ClickNeedsPressAndReleaseOnTheSameButton)
{
	Click({50, 20});
	std::vector<FUiEvent> Events = System.TakeEvents();
	ASSERT_EQ(Events.size(), 1u);
	EXPECT_EQ(Events[0].Type, EUiEventType::Click);
	EXPECT_EQ(Events[0].Screen, "Menu");
	EXPECT_EQ(Events[0].Widget, "Play");
	EXPECT_EQ(Events[0].Action, "start");

	// The press starts on Play, slides to Options while held and ends there, so neither button
	// gets a click.
	Frame(PointerAt({50, 20}, true));
	Frame(PointerAt({50, 70}, true));
	Frame(PointerAt({50, 70}, false));
	EXPECT_TRUE(System.TakeEvents().empty()) << "released over another button";

	Frame(PointerAt({500, 500}, true));
	Frame(PointerAt({50, 20}, false));
	EXPECT_TRUE(System.TakeEvents().empty()) << "pressed elsewhere";

	// Disabling the button between two held frames must cancel the press, so the later release
	// over the same spot raises nothing.
	Frame(PointerAt({50, 20}, true));
	ASSERT_TRUE(System.SetWidgetEnabled("Menu", "Play", false));
	Frame(PointerAt({50, 20}, true));
	Frame(PointerAt({50, 20}, false));
	EXPECT_TRUE(System.TakeEvents().empty()) << "disabled while pressed";
}

// The release lands on Play again, so it would complete the click if the press survived Hide and
// Show.
TEST_F(UiSystemTest, HideClearsThePress)
{
	Frame(PointerAt({50, 20}, true));
	EXPECT_TRUE(System.Hide("Menu"));
	ASSERT_TRUE(System.Show("Menu"));
	Frame(PointerAt({50, 20}, false));
	EXPECT_TRUE(System.TakeEvents().empty());
}

TEST_F(UiSystemTest, SliderFollowsThePointerAndCheckboxToggles)
{
	// The left edge maps to (200 - 200) / 100 * 10 = 0. The slider started at 0.5, so this is a
	// change and raises an event.
	Frame(PointerAt({200, 10}, true));
	EXPECT_EQ(System.FindWidget("Menu", "Volume")->Value, 0.0f) << "a press jumps to the pointer";
	EXPECT_EQ(System.TakeEvents().size(), 1u);
	Frame(PointerAt({200, 15}, true));
	EXPECT_TRUE(System.TakeEvents().empty()) << "only the x axis moves a slider";
	Frame(PointerAt({250, 10}, true));
	// The drag goes on outside the slider: x 900 is far past its right edge at 300, and the value
	// is clamped to 10.
	Frame(PointerAt({900, 10}, true));
	Frame(PointerAt({900, 10}, false));
	EXPECT_EQ(System.FindWidget("Menu", "Volume")->Value, 10.0f);
	std::vector<FUiEvent> Events = System.TakeEvents();
	ASSERT_EQ(Events.size(), 2u) << "two changes, and no click for a slider";
	EXPECT_EQ(Events[0].Type, EUiEventType::Value);
	EXPECT_FLOAT_EQ(Events[0].Value, 5.0f);

	Click({210, 60});
	Events = System.TakeEvents();
	ASSERT_EQ(Events.size(), 1u);
	EXPECT_EQ(Events[0].Type, EUiEventType::Toggle);
	EXPECT_TRUE(Events[0].Checked) << "the event carries the flipped state";
}

// Odd toggles check the box and even ones uncheck it. After 257 clicks the queue holds toggles 2
// to 257, so the oldest one left is unchecked.
TEST_F(UiSystemTest, EventQueueKeepsTheNewest256)
{
	for (int Index = 0; Index < 257; ++Index)
	{
		Click({210, 60});
	}
	const std::vector<FUiEvent> Events = System.TakeEvents();
	ASSERT_EQ(Events.size(), 256u);
	EXPECT_FALSE(Events.front().Checked) << "the first toggle (checked) was dropped; the second unchecked";
	EXPECT_TRUE(System.TakeEvents().empty());
}

TEST_F(UiSystemTest, NavigationWrapsAndConfirms)
{
	Tap(Keys(false, true, false, false, false));
	Tap(Keys(false, false, false, false, true));
	std::vector<FUiEvent> Events = System.TakeEvents();
	ASSERT_EQ(Events.size(), 1u);
	EXPECT_EQ(Events[0].Widget, "Play") << "down with nothing focused focuses the first";

	// A new system is needed because the focus in System already rests on Play, and this case
	// starts without a focus.
	FUiSystem Fresh;
	ASSERT_TRUE(Fresh.AddScreen(MakeMenu()));
	ASSERT_TRUE(Fresh.Show("Menu"));
	Fresh.Update(Keys(true, false, false, false, false), Surface, -1);
	Fresh.Update(FUiInput(), Surface, -1);
	Fresh.Update(Keys(false, false, false, false, true), Surface, -1);
	Events = Fresh.TakeEvents();
	ASSERT_EQ(Events.size(), 1u);
	EXPECT_EQ(Events[0].Type, EUiEventType::Toggle) << "up with nothing focused focuses the last (Sound)";

	// Focus is on Sound (last); down wraps to Play; confirm with a direction only moves.
	Fresh.Update(FUiInput(), Surface, -1);
	// When a direction and confirm arrive in the same frame, the direction wins and the confirm is
	// dropped. The next separate confirm shows that the focus did move to Play.
	Fresh.Update(Keys(false, true, false, false, true), Surface, -1);
	EXPECT_TRUE(Fresh.TakeEvents().empty());
	Fresh.Update(FUiInput(), Surface, -1);
	Fresh.Update(Keys(false, false, false, false, true), Surface, -1);
	Events = Fresh.TakeEvents();
	ASSERT_EQ(Events.size(), 1u);
	EXPECT_EQ(Events[0].Widget, "Play");
}

// The loop holds down for ten frames, but just the first one is a new press, so the focus moves
// one step from Play to Options.
TEST_F(UiSystemTest, HoldingADirectionMovesOnce)
{
	Tap(Keys(false, true, false, false, false)); // focus Play
	for (int Index = 0; Index < 10; ++Index)
	{
		Frame(Keys(false, true, false, false, false));
	}
	Tap(Keys(false, false, false, false, true));
	const std::vector<FUiEvent> Events = System.TakeEvents();
	ASSERT_EQ(Events.size(), 1u);
	EXPECT_EQ(Events[0].Widget, "Options");
}

TEST_F(UiSystemTest, RightOnAFocusedSliderSteps)
{
	for (int Index = 0; Index < 4; ++Index)
	{
		Tap(Keys(false, true, false, false, false)); // Play, Options, Quit, Volume
	}
	Tap(Keys(false, false, false, true, false));
	EXPECT_FLOAT_EQ(System.FindWidget("Menu", "Volume")->Value, 1.0f) << "0.5 plus a step of 5% of 10";
	ASSERT_TRUE(System.SetWidgetValue("Menu", "Volume", 10.0f));
	// Throws away the event of the first step, so the empty queue at the end shows that a step at
	// Max raises nothing.
	System.TakeEvents();
	Tap(Keys(false, false, false, true, false));
	EXPECT_EQ(System.FindWidget("Menu", "Volume")->Value, 10.0f);
	EXPECT_TRUE(System.TakeEvents().empty());
}

TEST_F(UiSystemTest, PointerOverAButtonIsOverTheUi)
{
	Frame(PointerAt({50, 20}, false));
	EXPECT_TRUE(System.IsPointerOverUi());
	EXPECT_TRUE(System.WantsPointer());
	Frame(PointerAt({500, 500}, false));
	EXPECT_FALSE(System.IsPointerOverUi());
	// No frame runs after this change, so WantsPointer must look at the current state of the shown
	// screens.
	ASSERT_TRUE(System.SetWidgetVisible("Menu", "Root", false));
	EXPECT_FALSE(System.WantsPointer()) << "an invisible root hides every usable widget";
}

// Bytes other than ASCII letters, digits and underscores become underscores, one per byte: an
// accented letter of two UTF-8 bytes gives two. A leading digit gets an underscore in front, and
// an empty name becomes a single underscore before the suffix. Unknown event types fall back to
// click.
TEST(UiHandlerNameTests, NamesForScripts)
{
	EXPECT_EQ(MakeUiHandlerName("Play Button", EUiEventType::Click), "Play_Button_OnClick");
	EXPECT_EQ(MakeUiHandlerName("Volume", EUiEventType::Value), "Volume_OnValue");
	EXPECT_EQ(MakeUiHandlerName("Sound", EUiEventType::Toggle), "Sound_OnToggle");
	EXPECT_EQ(MakeUiHandlerName("1st", EUiEventType::Value), "_1st_OnValue");
	EXPECT_EQ(MakeUiHandlerName("", EUiEventType::Click), "__OnClick");
	EXPECT_EQ(MakeUiHandlerName("\xC3\xA9t\xC3\xA9", EUiEventType::Click), "__t___OnClick");
	EXPECT_EQ(MakeUiHandlerName("x", static_cast<EUiEventType>(9)), "x_OnClick");
	EXPECT_STREQ(GetUiEventTypeName(EUiEventType::Toggle), "toggle");
	EXPECT_STREQ(GetUiEventTypeName(static_cast<EUiEventType>(7)), "click");

	// Dots at the start and dots or spaces at the end are replaced, while a dot in the middle
	// stays.
	EXPECT_EQ(GetUiScreenScriptName("..menu."), "__menu_");
	EXPECT_EQ(GetUiScreenScriptName("Hud "), "Hud_");
	EXPECT_EQ(GetUiScreenScriptName("Hud"), "Hud");
	EXPECT_EQ(GetUiScreenScriptName("a.b"), "a.b");
}

// The stick must go past 0.6, so exactly 0.6 does nothing and 0.61 counts. Positive Y is up. Both
// axes can set a flag in the same frame, and a disconnected pad adds nothing even with its stick
// pushed and its button down.
TEST(UiGamepadTests, StickPastThresholdNavigates)
{
	struct FCase
	{
		float X;
		float Y;
		bool bA;
		bool bConnected;
		FUiInput Expected;
	};
	const auto Flags = [](bool bUp, bool bDown, bool bLeft, bool bRight, bool bConfirm)
	{
		FUiInput Input;
		Input.Up = bUp;
		Input.Down = bDown;
		Input.Left = bLeft;
		Input.Right = bRight;
		Input.Confirm = bConfirm;
		return Input;
	};
	const FCase Cases[] = {
	    {0.0f, 0.6f, false, true, Flags(false, false, false, false, false)},
	    {0.0f, 0.61f, false, true, Flags(true, false, false, false, false)},
	    {-0.7f, -0.9f, true, true, Flags(false, true, true, false, true)},
	    {0.9f, 0.0f, false, true, Flags(false, false, false, true, false)},
	    {0.9f, 0.9f, true, false, Flags(false, false, false, false, false)},
	};
	for (const FCase& Case : Cases)
	{
		FGamepadReading Pad;
		Pad.bConnected = Case.bConnected;
		Pad.LeftStickX = Case.X;
		Pad.LeftStickY = Case.Y;
		Pad.bA = Case.bA;
		FUiInput Input;
		AddUiGamepad(Input, Pad);
		EXPECT_EQ(Input.Up, Case.Expected.Up) << Case.X << "," << Case.Y;
		EXPECT_EQ(Input.Down, Case.Expected.Down) << Case.X << "," << Case.Y;
		EXPECT_EQ(Input.Left, Case.Expected.Left) << Case.X << "," << Case.Y;
		EXPECT_EQ(Input.Right, Case.Expected.Right) << Case.X << "," << Case.Y;
		EXPECT_EQ(Input.Confirm, Case.Expected.Confirm) << Case.X << "," << Case.Y;
	}
	// The gamepad adds to input gathered earlier, so an idle pad must not clear a key that is
	// held.
	FUiInput Held;
	Held.Up = true;
	AddUiGamepad(Held, FGamepadReading{});
	EXPECT_TRUE(Held.Up) << "a flag already set stays set";
}
