/*
 * Checks the text edits behind indenting, comment toggling and the Enter key. The Make functions
 * describe a change as an FTextEdit, and ApplyTextEdit turns it into new text that is compared
 * with the expected one. The edit's selection is checked as well, since it decides where the caret
 * lands.
 */
#include "KorvoEditorUi/Script/ScriptEditCommands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct FLineCase
{
	const char* Label;
	std::string Text;
	std::uint64_t SelectionStart;
	std::uint64_t SelectionEnd;
	std::string Expected;
};

// Shared by the edits that replace whole lines. The selection has to span exactly the replacement,
// so that a repeated command works on the same lines.
void ExpectBlockEdit(const FLineCase& Case, const FTextEdit& Edit)
{
	const std::string After = ApplyTextEdit(Case.Text, Edit);
	EXPECT_EQ(After, Case.Expected) << Case.Label;
	EXPECT_LE(Edit.SelectionEnd, After.size()) << Case.Label;
	EXPECT_EQ(Edit.SelectionEnd - Edit.SelectionStart, Edit.Text.size()) << Case.Label << ": the new block is selected";
}

TEST(ScriptEditCommandTests, ApplyingAnEditClampsItsRange)
{
	// Offsets 9 and 12 are cut to the length 3, so X is appended. In the next case the end lies
	// before the start and counts as an empty range at 2.
	EXPECT_EQ(ApplyTextEdit("abc", FTextEdit{9, 12, "X", 0, 0}), "abcX");
	EXPECT_EQ(ApplyTextEdit("abc", FTextEdit{2, 1, "X", 0, 0}), "abXc");
	EXPECT_EQ(ApplyTextEdit("abc", FTextEdit{1, 2, "XY", 0, 0}), "aXYc");
}

TEST(ScriptEditCommandTests, IndentAndOutdentWorkOnWholeSelectedLines)
{
	const std::vector<FLineCase> Indents = {
	    {"caret indents its line", "a\nb\nc", 2, 2, "a\n\tb\nc"},
	    {"selection ending at a line start leaves that line", "a\nb\nc", 0, 2, "\ta\nb\nc"},
	    {"empty lines stay empty", "a\n\nb", 0, 4, "\ta\n\n\tb"},
	    {"a line of spaces gets a tab", "  ", 0, 0, "\t  "},
	};
	for (const FLineCase& Case : Indents)
	{
		ExpectBlockEdit(Case, MakeIndentEdit(Case.Text, Case.SelectionStart, Case.SelectionEnd, false));
	}
	// One step removes a single tab or up to four spaces, so six spaces leave two.
	const std::vector<FLineCase> Outdents = {
	    {"two spaces", "  ", 0, 0, ""},
	    {"a tab before spaces loses only the tab", "\t  x", 0, 0, "  x"},
	    {"six spaces leave two", "      x", 0, 0, "  x"},
	    {"no indentation", "x", 0, 0, "x"},
	    {"several lines", "\ta\n    b\n c", 0, 11, "a\nb\nc"},
	};
	for (const FLineCase& Case : Outdents)
	{
		ExpectBlockEdit(Case, MakeIndentEdit(Case.Text, Case.SelectionStart, Case.SelectionEnd, true));
	}
}

TEST(ScriptEditCommandTests, CommentToggleLinesUpMarkersAndRoundTrips)
{
	// The marker goes at the indentation shared by the lines that are not blank: "\ta" and "\t\tb"
	// get it after the first tab, and b keeps its second tab behind the marker. One line without a
	// marker is enough for the whole block to be commented.
	const std::vector<FLineCase> Cases = {
	    {"common column after the first tab", "\ta\n\t\tb", 0, 6, "\t-- a\n\t-- \tb"},
	    {"partly commented block is commented", "-- a\nb", 0, 6, "-- -- a\n-- b"},
	    {"blank lines are untouched", "a\n  \nb", 0, 6, "-- a\n  \n-- b"},
	    {"only blank lines change nothing", " \n\t", 0, 3, " \n\t"},
	    {"marker without space loses two dashes", "--x", 0, 0, "x"},
	    {"marker with space loses three bytes", "  -- x", 0, 0, "  x"},
	};
	for (const FLineCase& Case : Cases)
	{
		ExpectBlockEdit(Case, MakeToggleCommentEdit(Case.Text, Case.SelectionStart, Case.SelectionEnd));
	}
	const std::string Original = "\tif a then\n\t\tb()\n\tend";
	const std::string Commented = ApplyTextEdit(Original, MakeToggleCommentEdit(Original, 0, Original.size()));
	EXPECT_EQ(ApplyTextEdit(Commented, MakeToggleCommentEdit(Commented, 0, Commented.size())), Original);
}

TEST(ScriptEditCommandTests, EnterCarriesTheIndentationAndOpensBlocks)
{
	struct FCase
	{
		std::string Line; // the caret goes at the end unless Caret says otherwise
		std::string Inserted;
		// Offset 0 is a real caret position, so the largest value stands for the end of the line.
		std::uint64_t Caret = ~0ull;
	};
	// "redo" ends in "do" but is another word, so no block opens. With the caret at 9 only "if a
	// then" lies before it, and the x() behind it does not count.
	const std::vector<FCase> Cases = {
	    {"\tif a then", "\n\t\t"},
	    {"while a do", "\n\t"},
	    {"else", "\n\t"},
	    {"repeat", "\n\t"},
	    {"function f(a)", "\n\t"},
	    {"local f = function()", "\n\t"},
	    {"t = {", "\n\t"},
	    {"  x = 1", "\n  "},
	    {"if a then -- why", "\n\t"},
	    {"\tend", "\n\t"},
	    {"redo", "\n"},
	    {"print(x)", "\n"},
	    {"s = '--' then", "\n"},
	    {"if a then x()", "\n\t", 9},
	    {"\t\t  code", "\n\t\t  ", 1},
	};
	for (const FCase& Case : Cases)
	{
		const std::uint64_t Caret = Case.Caret == ~0ull ? Case.Line.size() : Case.Caret;
		const FTextEdit Edit = MakeNewLineEdit(Case.Line, Caret, Caret);
		EXPECT_EQ(Edit.Text, Case.Inserted) << "after '" << Case.Line << "'";
		EXPECT_EQ(Edit.SelectionStart, Caret + Case.Inserted.size());
		EXPECT_EQ(Edit.SelectionEnd, Edit.SelectionStart);
	}
	const FTextEdit Replacing = MakeNewLineEdit("\tabc def", 4, 8);
	EXPECT_EQ(ApplyTextEdit("\tabc def", Replacing), "\tabc\n\t");
}

TEST(ScriptEditCommandTests, WordEndsNeedANonNameByteBefore)
{
	EXPECT_TRUE(EndsWithWord("end", "end"));
	EXPECT_FALSE(EndsWithWord("myend", "end"));
	EXPECT_TRUE(EndsWithWord("a.end", "end"));
	EXPECT_FALSE(EndsWithWord("nd", "end"));
	EXPECT_TRUE(EqualsIgnoreCase('A', 'a'));
	// These bytes differ by 0x20, as ASCII case pairs do, but they lie outside ASCII and must not
	// be folded.
	EXPECT_FALSE(EqualsIgnoreCase('\xC3', '\xE3'));
}
} // namespace
