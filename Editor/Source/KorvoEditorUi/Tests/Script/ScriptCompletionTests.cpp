/*
 * Checks script completion from the caret to the inserted text. CompleteAt turns a marked string
 * into an FCompleted, which keeps the text, the context at the caret and the candidates together,
 * because building an edit needs all three to belong to the same text. Tests compare the labels,
 * or pass the result to Accept, which applies one candidate. No state is shared between tests.
 */
#include "KorvoEditorUi/Script/ScriptCompletion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Larger than the lists whose sizes are checked below (27, 20 and 6 entries), so the cap does not
// cut them, and small enough that a request for everything fills it.
constexpr std::size_t PanelMax = 40;

// Completes at the "|" of the text, which is removed.
struct FCompleted
{
	std::string Text;
	FCompletionContext Context;
	std::vector<FCompletion> List;
};

// Marked must hold a '|'. Without one, find gives npos, npos + 1 wraps to 0, and Text would be the
// input twice over. "math.fl|(x)" gives Caret 7 and Text "math.fl(x)".
FCompleted CompleteAt(std::string_view Marked, bool bExplicit = false, std::size_t MaxCount = PanelMax)
{
	FCompleted Out;
	const std::size_t Caret = Marked.find('|');
	Out.Text = std::string(Marked.substr(0, Caret)) + std::string(Marked.substr(Caret + 1));
	Out.Context = GetCompletionContext(Out.Text, Caret);
	Out.List = GetCompletions(Out.Text, Out.Context, bExplicit, MaxCount);
	return Out;
}

std::vector<std::string> Labels(const std::vector<FCompletion>& List)
{
	std::vector<std::string> Out;
	for (const FCompletion& Completion : List)
	{
		Out.push_back(Completion.Label);
	}
	return Out;
}

// Gives the whole text after the insertion, and through OutCaret the end of the edit's selection.
// A label that is not offered fails the test and gives an empty string.
std::string Accept(const FCompleted& Completed, std::string_view Label, std::uint64_t* OutCaret = nullptr)
{
	const auto Found = std::find_if(Completed.List.begin(), Completed.List.end(),
	                                [&](const FCompletion& Completion) { return Completion.Label == Label; });
	// GoogleTest's ASSERT macros need a function returning void, so the failure is only recorded
	// here and the return below keeps Found from being dereferenced.
	EXPECT_NE(Found, Completed.List.end()) << Label << " is offered";
	if (Found == Completed.List.end())
	{
		return {};
	}
	const FTextEdit Edit = MakeCompletionEdit(Completed.Text, Completed.Context, *Found);
	if (OutCaret != nullptr)
	{
		*OutCaret = Edit.SelectionEnd;
	}
	return ApplyTextEdit(Completed.Text, Edit);
}

TEST(ScriptCompletionTests, AfterKorvoDotItsTwentyThreeMembersAreOfferedByName)
{
	const FCompleted Completed = CompleteAt("korvo.|");
	EXPECT_TRUE(Completed.Context.bActive);
	EXPECT_EQ(Completed.Context.Separator, '.');
	EXPECT_EQ(Completed.Context.Qualifier, "korvo");
	// Comparing whole vectors pins the order as well as the names: with nothing typed after the
	// dot, members come alphabetically.
	EXPECT_EQ(Labels(Completed.List), (std::vector<std::string>{"animation",     "audio",  "camera",
	                                                            "component",     "entity", "err",
	                                                            "fields",        "game",   "get",
	                                                            "input",         "log",    "physics",
	                                                            "prefab",        "quat",   "quat_axis_angle",
	                                                            "quat_identity", "quit",   "scene",
	                                                            "set",           "time",   "ui",
	                                                            "vec3",          "warn"}));
	// In plain alphabetical order is_shown would come first.
	EXPECT_EQ(Labels(CompleteAt("korvo.ui.sh|").List), (std::vector<std::string>{"show", "shown", "is_shown"}))
	    << "prefix matches before a match inside the label";
	EXPECT_EQ(Labels(CompleteAt("self.|").List), (std::vector<std::string>{"entity"}));
}

TEST(ScriptCompletionTests, InputFunctionsOfferKeyAndAxisNamesInTheirStrings)
{
	const FCompleted Keys = CompleteAt("korvo.input.down(\"|\")");
	ASSERT_TRUE(Keys.Context.bInString);
	EXPECT_EQ(Keys.List.size(), 27u);
	EXPECT_TRUE(std::is_sorted(Keys.List.begin(), Keys.List.end(),
	                           [](const FCompletion& A, const FCompletion& B) { return A.Label < B.Label; }));
	for (const FCompletion& Key : Keys.List)
	{
		EXPECT_EQ(Key.Detail, "key");
		EXPECT_EQ(Key.Kind, ECompletionKind::StringValue);
	}
	const std::vector<std::string> Gamepad = {"GamepadA",     "GamepadB", "GamepadLeftBumper", "GamepadRightBumper",
	                                          "GamepadStart", "GamepadX", "GamepadY"};
	EXPECT_EQ(Labels(CompleteAt("korvo.input.down(\"Gam|\")").List), Gamepad);
	EXPECT_EQ(Labels(CompleteAt("korvo.input.down(\"gam|\")").List), Gamepad);
	// The second argument of axis takes a key name, in single quotes too; a third argument gets
	// nothing.
	EXPECT_EQ(CompleteAt("korvo.input.axis(\"A\", '|')").List.size(), 27u);
	EXPECT_TRUE(CompleteAt("korvo.input.axis(\"A\", \"D\", \"|\")").List.empty());
	const FCompleted Axes = CompleteAt("korvo.input.analog(\"|");
	ASSERT_EQ(Axes.List.size(), 6u);
	EXPECT_EQ(Axes.List.front().Detail, "gamepad axis");

	EXPECT_EQ(Accept(CompleteAt("korvo.input.down(\"Sp|\")"), "Space"), "korvo.input.down(\"Space\")")
	    << "the closing quote stays";
}

TEST(ScriptCompletionTests, NothingIsOfferedWhereTheCaretCannotComplete)
{
	// These are a comment, the end and the middle of a number, the place after a closing quote, a
	// long-bracket string, a word that starts with a digit, a finished keyword, a string outside
	// the input functions, and a caret with no word before it.
	for (const char* Marked : {"-- pri|", "x = 12|", "x = 1|2", "s = \"abc\"|", "s = [[pri|]]", "x = 3ab|", "goto|",
	                           "print(\"hello |\")", "a + |"})
	{
		const FCompleted Completed = CompleteAt(Marked);
		EXPECT_TRUE(Completed.List.empty()) << Marked << " offers " << Completed.List.size();
	}
	// The same caret offers 23 members under PanelMax, so the empty list comes from the cap of 0.
	EXPECT_TRUE(CompleteAt("korvo.|", false, 0).List.empty());
}

TEST(ScriptCompletionTests, CandidatesAreScoredByHowThePrefixMatches)
{
	EXPECT_EQ(CompleteAt("pri|").List.front().Label, "print");
	EXPECT_EQ(CompleteAt("PRI|").List.front().Label, "print");
	const std::vector<std::string> Inside = Labels(CompleteAt("nt|").List);
	EXPECT_NE(std::find(Inside.begin(), Inside.end(), "print"), Inside.end());
	EXPECT_EQ(Labels(CompleteAt("korvo|").List), (std::vector<std::string>{"korvo"}))
	    << "a module that equals the prefix still inserts its dot";
	EXPECT_EQ(Accept(CompleteAt("korvo|"), "korvo"), "korvo.");
}

TEST(ScriptCompletionTests, InsertingAFunctionPlacesItsBracketsAndCaret)
{
	std::uint64_t Caret = 0;
	// A bracket already follows the caret, so no second pair is inserted. Offset 10 is the end of
	// math.floor, just before that bracket.
	EXPECT_EQ(Accept(CompleteAt("math.fl|(x)"), "floor", &Caret), "math.floor(x)");
	EXPECT_EQ(Caret, 10u);
	EXPECT_EQ(Accept(CompleteAt("korvo.ui.hide_a|"), "hide_all", &Caret), "korvo.ui.hide_all()");
	EXPECT_EQ(Caret, 19u) << "no arguments: the caret goes after the brackets";
	// korvo.ui.show is 13 bytes long, so 14 lies just after the opening bracket.
	EXPECT_EQ(Accept(CompleteAt("korvo.ui.sho|"), "show", &Caret), "korvo.ui.show()");
	EXPECT_EQ(Caret, 14u) << "the caret goes between the brackets";
}

TEST(ScriptCompletionTests, SnippetsTakeTheIndentationOfTheirLine)
{
	std::uint64_t Caret = 0;
	const std::string Expanded = Accept(CompleteAt("\tifth|"), "ifthen", &Caret);
	// Later lines of the snippet repeat the tab of the line it is typed on, and the body gets one
	// more. Caret 4 lies after the tab, "if" and one space, where the condition goes.
	EXPECT_EQ(Expanded, "\tif  then\n\t\t\n\tend");
	EXPECT_EQ(Caret, 4u);
	EXPECT_EQ(Accept(CompleteAt("repeatu|"), "repeatuntil", &Caret), "repeat\n\t\nuntil ");
	// Six bytes of repeat, the line feed and the body's tab put the caret at 8.
	EXPECT_EQ(Caret, 8u);
}

TEST(ScriptCompletionTests, MethodsAfterAColonAreOfferedOnce)
{
	const std::vector<std::string> Offered = Labels(CompleteAt("v:|").List);
	EXPECT_EQ(std::count(Offered.begin(), Offered.end(), "normalized"), 1);
	// The 20 entries stay under PanelMax, so a name offered twice would show in the size.
	EXPECT_EQ(Offered.size(), 7u + 13u);
	for (const char* Name : {"dot", "rotate", "upper", "gsub"})
	{
		EXPECT_NE(std::find(Offered.begin(), Offered.end(), Name), Offered.end()) << Name;
	}
}

TEST(ScriptCompletionTests, NamesOfTheScriptAreOfferedWhenNotAlreadyKnown)
{
	const FCompleted Completed = CompleteAt("local speed = 1\nlocal sp = 2\nlocal ifthen = 3\nt.spawn = 1\nend\nsp|");
	std::vector<std::string> Words;
	for (const FCompletion& Completion : Completed.List)
	{
		if (Completion.Kind == ECompletionKind::ScriptWord)
		{
			Words.push_back(Completion.Label);
			EXPECT_EQ(Completion.Detail, "in this script");
		}
	}
	EXPECT_EQ(Words, (std::vector<std::string>{"speed"}))
	    << "short names, member names, snippet triggers and the typed word itself are left out";
}

TEST(ScriptCompletionTests, AnExplicitRequestWithNothingTypedOffersEverything)
{
	FCompletionContext Context = GetCompletionContext("x = ", 4);
	EXPECT_FALSE(Context.bActive);
	EXPECT_TRUE(GetCompletions("x = ", Context, false, PanelMax).empty());
	// The empty range at the caret leaves no prefix to filter by, so the list grows until the cap
	// stops it.
	Context.ReplaceStart = Context.ReplaceEnd = 4;
	EXPECT_EQ(GetCompletions("x = ", Context, true, PanelMax).size(), PanelMax);
}
} // namespace
