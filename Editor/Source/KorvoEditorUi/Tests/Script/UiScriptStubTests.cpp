/*
 * Checks how a UI screen gets its Lua script: the path made from the screen's name, the starting
 * text, and the handler function added for a widget's event. EnsureUiHandler takes the whole
 * script and gives back the whole script with a caret position, so the tests feed one result into
 * the next call. Its two flags are read together: bHasHandler says the returned text holds the
 * handler, bChanged says that this call inserted it.
 */
#include "KorvoEditorUi/Script/UiScriptStub.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Serves both as the exact text expected for a new "Menu" script and as the input of the insertion
// test, so a change of wording in the stub has to be repeated here.
const std::string MenuText = "-- Script of the \"Menu\" screen. A function named <Widget>_OnClick (Button), "
                             "<Widget>_OnValue (Slider) or\n"
                             "-- <Widget>_OnToggle (Checkbox) gets the events of that widget: Event.widget, "
                             "Event.value, Event.checked ...\n"
                             "-- Double-click a widget in the UI Editor to add its function here.\n"
                             "local Screen = {}\n\n\nreturn Screen\n";

TEST(UiScriptStubTests, ScreensMapToTheirScriptPaths)
{
	EXPECT_EQ(GetUiScreenScriptPath("Menu"), "Scripts/Menu.lua");
	EXPECT_EQ(GetUiScreenScriptPath("Main Menu"), "Scripts/Main Menu.lua");
	EXPECT_EQ(GetUiScreenScriptPath(".hidden"), "Scripts/_hidden.lua");
	EXPECT_EQ(GetUiScreenScriptPath("Menu."), "Scripts/Menu_.lua");
	// Dots at the start and the blank at the end each become an underscore, while the blank inside
	// the name stays.
	EXPECT_EQ(GetUiScreenScriptPath("..a b "), "Scripts/__a b_.lua");
	EXPECT_EQ(MakeUiScreenScriptText("Menu"), MenuText);
}

TEST(UiScriptStubTests, AHandlerIsInsertedBeforeTheReturnLineOnceAndFoundAfter)
{
	const FUiHandlerEdit Added = EnsureUiHandler(MenuText, "Play", EUiEventType::Click);
	ASSERT_TRUE(Added.bChanged);
	ASSERT_TRUE(Added.bHasHandler);
	const std::string Block = "function Screen.Play_OnClick(Event)\n\t-- \"Play\" was clicked.\n\t\nend\n\n";
	// The block goes in exactly where the return line began, so this offset is also where the
	// function header starts afterwards. The second call below relies on that.
	const std::size_t Return = MenuText.rfind("return Screen");
	EXPECT_EQ(Added.Text, MenuText.substr(0, Return) + Block + "return Screen\n");
	// The search finds the tab of the empty body line, not the one before the comment, because
	// only that tab is followed by a line feed and "end". It sits at index 60 of the block, so the
	// caret is expected at Return + 61.
	EXPECT_EQ(Added.Cursor, Return + Block.find("\t\nend") + 1) << "the caret stands after the body's tab";

	const FUiHandlerEdit Again = EnsureUiHandler(Added.Text, "Play", EUiEventType::Click);
	EXPECT_FALSE(Again.bChanged);
	EXPECT_TRUE(Again.bHasHandler);
	EXPECT_EQ(Again.Text, Added.Text);
	EXPECT_EQ(Again.Cursor, Return) << "the start of the function header's line";
}

TEST(UiScriptStubTests, TheReturnLineDecidesWhereAndUnderWhichTableTheHandlerGoes)
{
	struct FCase
	{
		const char* Label;
		std::string Text;
		EUiEventType Event;
		bool bHasHandler;
		std::string Expected; // the whole new text when inserted
	};
	// The table name comes from the last return line, so "return x" inside f is passed over and T
	// is used. One blank line is kept above the function: a single line feed gets a second one,
	// the stub's own blank lines are enough as they are, and a return at the very start of the
	// text gets none. A return line that holds more than a bare name, even a trailing comment,
	// gives no table to put the handler in and nothing is inserted.
	const std::vector<FCase> Cases = {
	    {"one separating line feed", "local M = {}\nreturn M\n", EUiEventType::Click, true,
	     "local M = {}\n\nfunction M.Play_OnClick(Event)\n\t-- \"Play\" was clicked.\n\t\nend\n\nreturn M\n"},
	    {"the last of two return lines", "local function f()\n\treturn x\nend\nreturn T", EUiEventType::Value, true,
	     "local function f()\n\treturn x\nend\n\nfunction T.Play_OnValue(Event)\n\t-- \"Play\" was moved "
	     "(Event.value is the new value).\n\t\nend\n\nreturn T"},
	    {"carriage return before the line feed", "return S\r\n", EUiEventType::Toggle, true,
	     "function S.Play_OnToggle(Event)\n\t-- \"Play\" was switched (Event.checked is the new state).\n\t\nend\n\n"
	     "return S\r\n"},
	    {"trailing comment", "return S -- table\n", EUiEventType::Click, false, ""},
	    {"table constructor", "return {}\n", EUiEventType::Click, false, ""},
	    {"a call", "return make()\n", EUiEventType::Click, false, ""},
	    {"empty text", "", EUiEventType::Click, false, ""},
	};
	for (const FCase& Case : Cases)
	{
		const FUiHandlerEdit Edit = EnsureUiHandler(Case.Text, "Play", Case.Event);
		EXPECT_EQ(Edit.bHasHandler, Case.bHasHandler) << Case.Label;
		// A refusal must hand back the input untouched, since a caller that takes Edit.Text
		// without looking at the flag would otherwise lose the script.
		EXPECT_EQ(Edit.Text, Case.bHasHandler ? Case.Expected : Case.Text) << Case.Label;
		if (!Case.bHasHandler)
		{
			EXPECT_EQ(Edit.Cursor, 0u) << Case.Label;
		}
	}
}

TEST(UiScriptStubTests, OnlyTheWidgetsOwnHandlerCounts)
{
	// The event name and the widget name must both match whole: OnClickX runs on past the end,
	// MyPlay begins too early. Neither counts, so a handler is still added.
	for (const char* Defined :
	     {"function S.Play_OnClickX(Event) end\nreturn S\n", "function S.MyPlay_OnClick(Event) end\nreturn S\n"})
	{
		EXPECT_TRUE(EnsureUiHandler(Defined, "Play", EUiEventType::Click).bChanged) << Defined;
	}
	// The colon form, blanks around the parameter list and a line feed after the equals sign are
	// all valid Lua for the same definition, and adding a second one would replace the function
	// already written.
	for (const char* Defined :
	     {"function S:Play_OnClick ( )\nend\nreturn S\n", "S.Play_OnClick =\n function() end\nreturn S\n"})
	{
		EXPECT_FALSE(EnsureUiHandler(Defined, "Play", EUiEventType::Click).bChanged) << Defined;
	}
}
TEST(UiScriptStubTests, OnlyARealDefinitionCountsAsTheHandler)
{
	struct FCase
	{
		const char* Label;
		std::string Text;
		bool bFound;
	};
	// bFound says whether the script already defines the handler. Comments and strings have to be
	// skipped before names are compared, and "==" must not be taken for the "=" of an assignment.
	// For a nested table the last name in the header decides, so Screen.Menu.Play_OnClick counts
	// as found.
	const std::vector<FCase> Cases = {
	    {"a line comment", "-- function Screen.Play_OnClick(Event)\nreturn Screen\n", false},
	    {"a block comment", "--[[ Screen.Play_OnClick = nil ]]\nreturn Screen\n", false},
	    {"a string", "local s = \"Screen.Play_OnClick = 1\"\nreturn Screen\n", false},
	    {"a call", "Screen.Play_OnClick(Event)\nreturn Screen\n", false},
	    {"a comparison", "if Screen.Play_OnClick == nil then end\nreturn Screen\n", false},
	    {"a nested table's header", "function Screen.Menu.Play_OnClick(Event) end\nreturn Screen\n", true},
	    {"a local function table",
	     "local function x() end\nfunction  Screen:Play_OnClick\n(Event) end\nreturn Screen\n", true},
	    {"an assignment after a comment", "-- Screen.Play_OnClick(\nScreen.Play_OnClick = f\nreturn Screen\n", true},
	};
	for (const FCase& Case : Cases)
	{
		const FUiHandlerEdit Edit = EnsureUiHandler(Case.Text, "Play", EUiEventType::Click);
		EXPECT_TRUE(Edit.bHasHandler) << Case.Label;
		// bHasHandler is true for a handler found and for one just inserted, so only bChanged
		// tells the two apart.
		EXPECT_EQ(Edit.bChanged, !Case.bFound) << Case.Label;
	}
}

TEST(UiScriptStubTests, LongBlankRunsAreScannedWithoutRecursion)
{
	const std::string Blanks(4 * 1024 * 1024, ' ');
	// Four runs of 4 MiB stand at the places where blanks may be skipped: after the handler's
	// name, before the return, after it and after the table name. A matcher that used a stack
	// frame per character would run out of stack here. The "x" after the first run makes the name
	// no definition, so the whole run is scanned and the handler is still inserted.
	const std::string Text = "S.Play_OnClick" + Blanks + "x\n\t" + Blanks + "return" + Blanks + "S" + Blanks + "\n";
	const FUiHandlerEdit Edit = EnsureUiHandler(Text, "Play", EUiEventType::Click);
	EXPECT_TRUE(Edit.bChanged);
	EXPECT_NE(Edit.Text.find("function S.Play_OnClick(Event)"), std::string::npos);
}
} // namespace
