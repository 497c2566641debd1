/*
 * Runs Lua snippets against the korvo.ui functions and checks both what they return and what they
 * do to the widgets behind them. The fixture builds two screens from one template and hands its
 * screen system to the engine, so a change made from Lua can be compared with the widget read
 * directly in C++. Screens shown or hidden by one snippet stay that way for the next one in the
 * same test, so the order of the checks matters. The last test uses the base fixture instead,
 * which attaches no screen system.
 */
#include "ScriptInterfaceFixture.h"

#include "KorvoTest/DeathTestChild.h"
#include "KorvoUI/UiSystem.h"

#include <gmock/gmock.h>

#include <cstdlib>

namespace
{
// Both screens get the same four widgets, so they differ only by name. The Slider accepts a value
// and the Checkbox a checked state, while the Text and the Button are the widgets that refuse
// them.
FUiDocument MakeScreen(std::string Name)
{
	FUiDocument Document = MakeUiDocument(std::move(Name));
	FUiWidget Title = MakeUiWidget(EUiWidgetType::Text, "Title");
	Title.Text = "Hello";
	FUiWidget Volume = MakeUiWidget(EUiWidgetType::Slider, "Volume");
	FUiWidget Music = MakeUiWidget(EUiWidgetType::Checkbox, "Music");
	FUiWidget Play = MakeUiWidget(EUiWidgetType::Button, "Play");
	// Written straight into the widget because set_checked refuses a Button. get_checked still
	// reads it back as true, which the setter test expects.
	Play.Checked = true;
	Document.Root.Children = {Title, Volume, Music, Play};
	return Document;
}

class FUiFunctionTest : public FScriptInterfaceTest
{
protected:
	// GoogleTest's fatal ASSERT macros cannot be used in a constructor, so these checks are of the
	// EXPECT kind. Menu is added before Hud, and korvo.ui.screens() is expected to list them in
	// that order.
	FUiFunctionTest()
	{
		EXPECT_TRUE(Ui.AddScreen(MakeScreen("Menu")));
		EXPECT_TRUE(Ui.AddScreen(MakeScreen("Hud")));
		Engine->SetUiSystem(&Ui);
	}

	// Looks in Menu only and dereferences the result at once, so the name must be one that
	// MakeScreen created.
	FUiWidget& Widget(const char* Name) { return *Ui.FindWidget("Menu", Name); }

	FUiSystem Ui;
};
} // namespace

TEST_F(FUiFunctionTest, ScreensAreShownHiddenAndListedInStackingOrder)
{
	EXPECT_EQ(Eval("return table.concat(korvo.ui.screens(), ',')"), "Menu,Hud");
	// Showing a screen that is already shown moves it to the end of the list: Menu, then Hud, then
	// Menu again leaves Hud,Menu.
	EXPECT_EQ(Eval("korvo.ui.show('Menu') korvo.ui.show('Hud') korvo.ui.show('Menu') "
	               "return table.concat(korvo.ui.shown(), ',')"),
	          "Hud,Menu");
	EXPECT_EQ(Eval("return tostring(korvo.ui.is_shown('Hud')) .. tostring(korvo.ui.is_shown('Nope'))"), "truefalse");
	EXPECT_EQ(Eval("korvo.ui.hide('Hud') korvo.ui.hide('Hud') return table.concat(korvo.ui.shown(), ',')"), "Menu");
	EXPECT_EQ(Eval("korvo.ui.hide_all() return #korvo.ui.shown()"), "0");
	// Names are case-sensitive, so 'hud' is not found. The has_ queries answer false for an
	// unknown screen, while show and hide raise an error.
	EXPECT_EQ(Eval("return tostring(korvo.ui.has_screen('Hud')) .. tostring(korvo.ui.has_screen('hud')) .. "
	               "tostring(korvo.ui.has_widget('Hud', 'Play')) .. tostring(korvo.ui.has_widget('Nope', 'Play')) .. "
	               "tostring(korvo.ui.pointer_over_ui())"),
	          "truefalsetruefalsefalse");
	EXPECT_EQ(ErrorOf("korvo.ui.show('Nope')"), "There is no screen named 'Nope'");
	EXPECT_EQ(ErrorOf("korvo.ui.hide('Nope')"), "There is no UI screen 'Nope'");
}

TEST_F(FUiFunctionTest, SettersChangeTheWidgetThroughTheScreenSystem)
{
	// The slider clamps its value, so 5 ends as 1.0. set_color with three components gives an
	// alpha of 1.0; the later call with a fourth component sets it to 0.5.
	Eval("korvo.ui.set_text('Menu', 'Title', 'Paused') korvo.ui.set_value('Menu', 'Volume', 5) "
	     "korvo.ui.set_visible('Menu', 'Play', false) korvo.ui.set_enabled('Menu', 'Play', false) "
	     "korvo.ui.set_checked('Menu', 'Music', true) korvo.ui.set_opacity('Menu', 'Title', 0.5) "
	     "korvo.ui.set_image('Menu', 'Play', 'Images/Play.png') korvo.ui.set_color('Menu', 'Title', 0.1, 0.2, 0.3)");
	EXPECT_EQ(Widget("Title").Text, "Paused");
	EXPECT_EQ(Widget("Volume").Value, 1.0f);
	EXPECT_FALSE(Widget("Play").Visible);
	EXPECT_FALSE(Widget("Play").Enabled);
	EXPECT_TRUE(Widget("Music").Checked);
	EXPECT_EQ(Widget("Title").Opacity, 0.5f);
	EXPECT_EQ(Widget("Play").Image, "Images/Play.png");
	EXPECT_EQ(Widget("Title").Color, glm::vec4(0.1f, 0.2f, 0.3f, 1.0f));
	Eval("korvo.ui.set_color('Menu', 'Title', 0.1, 0.2, 0.3, 0.5)");
	EXPECT_EQ(Widget("Title").Color.a, 0.5f);
	// Reading is more lenient than writing: get_value on a Text gives 0.0 and get_checked on a
	// Button gives its stored flag, though the matching setters refuse both types.
	EXPECT_EQ(Eval("return korvo.ui.get_text('Menu', 'Title') .. ' ' .. korvo.ui.get_value('Menu', 'Volume') .. ' ' "
	               ".. tostring(korvo.ui.get_checked('Menu', 'Music')) .. ' ' .. tostring(korvo.ui.get_checked('Menu', "
	               "'Play')) .. ' ' .. korvo.ui.get_value('Menu', 'Title')"),
	          "Paused 1.0 true true 0.0");
}

TEST_F(FUiFunctionTest, RefusedChangesRaiseTheScreenSystemsMessagesAndChangeNothing)
{
	struct FCase
	{
		const char* Call;
		const char* Message;
	};
	const glm::vec4 ColorBefore = Widget("Title").Color;
	// Argument numbers count from the screen name, so set_color with two components stops at #5:
	// screen 1, widget 2, red 3, green 4, blue missing. Lua truthiness is not applied to booleans,
	// so 1 and nil are both refused. In Lua 1/0 is infinity, which fails the finite check.
	const FCase Cases[] = {
	    {"korvo.ui.set_text('Nope', 'Title', 'x')", "There is no UI screen 'Nope'"},
	    {"korvo.ui.set_text('Menu', 'Nope', 'x')", "The UI screen 'Menu' has no widget 'Nope'"},
	    {"korvo.ui.set_checked('Menu', 'Play', true)", "'Play' is a Button: only a Checkbox can be checked"},
	    {"korvo.ui.set_value('Menu', 'Title', 1)", "'Title' is a Text: only a ProgressBar or a Slider has a value"},
	    {"korvo.ui.set_visible('Menu', 'Play', 1)", "bad argument #3: expected a boolean, got number"},
	    {"korvo.ui.set_enabled('Menu', 'Play', nil)", "bad argument #3: expected a boolean, got nil"},
	    {"korvo.ui.set_color('Menu', 'Title', 0.1, 0.2)",
	     "bad argument #5: expected a finite number that fits in a float"},
	    {"korvo.ui.set_opacity('Menu', 'Title', 1/0)",
	     "bad argument #3: expected a finite number that fits in a float"},
	    {"korvo.ui.set_image('Menu', 'Play')", "bad argument #3: expected a string, got no value"},
	    {"korvo.ui.get_text('Nope', 'Title')", "There is no UI screen 'Nope'"},
	    {"korvo.ui.get_value('Menu', 'Nope')", "The UI screen 'Menu' has no widget 'Nope'"},
	    {"korvo.ui.get_checked('Menu')", "bad argument #2: expected a string, got no value"},
	    {"korvo.ui.has_widget(1, 'x')", "bad argument #1: expected a string, got number"},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(ErrorOf(Case.Call), Case.Message) << Case.Call;
	}
	// The number 2 is finite and gets past the argument check, so this refusal carries the screen
	// and widget prefix instead of an argument number.
	EXPECT_THAT(ErrorOf("korvo.ui.set_color('Menu', 'Title', 2, 0, 0)"), ::testing::StartsWith("Menu.Title: "));
	EXPECT_EQ(Widget("Title").Color, ColorBefore);
	EXPECT_EQ(Widget("Title").Text, "Hello");
	EXPECT_TRUE(Widget("Play").Checked);
}

TEST_F(FScriptInterfaceTest, WithoutAUserInterfaceEveryUiFunctionAnswersEmptyAndWarnsOncePerProcess)
{
	// The block runs in a child process, so the once-per-process warning it uses up there does not
	// affect the parent. The outcome travels back as the exit code: 0 when all three comparisons
	// hold, 1 otherwise. A second engine also calls hide_all, yet the log must hold a single
	// message, so the warning is not counted per engine. Argument types are still checked without
	// a screen system.
	EXPECT_EXIT(
	    {
		    const std::string Answers = Eval(R"lua(
			    korvo.ui.show('Menu') korvo.ui.hide('Menu') korvo.ui.hide_all()
			    korvo.ui.set_text('Menu', 'Title', 'x') korvo.ui.set_value('Menu', 'Volume', 1)
			    korvo.ui.set_visible('Menu', 'Title', true) korvo.ui.set_enabled('Menu', 'Title', true)
			    korvo.ui.set_checked('Menu', 'Music', true) korvo.ui.set_color('Menu', 'Title', 1, 1, 1)
			    korvo.ui.set_opacity('Menu', 'Title', 1) korvo.ui.set_image('Menu', 'Title', 'a.png')
			    return table.concat({tostring(korvo.ui.is_shown('Menu')), tostring(korvo.ui.has_screen('Menu')),
			        tostring(korvo.ui.has_widget('Menu', 'Title')), #korvo.ui.screens(), #korvo.ui.shown(),
			        tostring(korvo.ui.pointer_over_ui()), tostring(korvo.ui.get_text('Menu', 'Title')),
			        tostring(korvo.ui.get_value('Menu', 'Title')), tostring(korvo.ui.get_checked('Menu', 'Title'))}, ' ')
		    )lua");
		    FScriptEngine Second(Registry, Types, Limits);
		    static_cast<void>(Second.Execute("korvo.ui.hide_all()"));
		    const bool bOk =
		        Answers == "false false false 0 0 false nil nil nil" &&
		        Log.TakeMessages() ==
		            std::vector<std::string>{"The user interface is not available: korvo.ui does nothing"} &&
		        ErrorOf("korvo.ui.set_visible('Menu', 'Title', 1)") ==
		            "bad argument #3: expected a boolean, got number";
		    EndDeathTestChild(bOk ? 0 : 1);
	    },
	    ::testing::ExitedWithCode(0), "");
}
