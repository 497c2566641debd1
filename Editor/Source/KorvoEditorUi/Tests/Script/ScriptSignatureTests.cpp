/*
 * Checks the hint that names the function and argument around the caret. FindOpenCall looks for
 * the innermost bracket still open before the caret, GetSignatureHint matches its function to a
 * known entry and counts the commas at that depth, and GetSignatureArguments cuts the entry's
 * signature into byte ranges.
 */
#include "KorvoEditorUi/Script/ScriptSignature.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Turns the byte ranges back into text, so that a failed comparison shows names instead of
// offsets.
std::vector<std::string> ArgumentNames(std::string_view Signature)
{
	std::vector<std::string> Names;
	for (const auto& [Start, End] : GetSignatureArguments(Signature))
	{
		Names.emplace_back(Signature.substr(static_cast<std::size_t>(Start), static_cast<std::size_t>(End - Start)));
	}
	return Names;
}

TEST(ScriptSignatureTests, TheCallAroundTheCaretNamesItsRowAndArgument)
{
	struct FCase
	{
		std::string Text; // the caret is at the end
		const char* Row;  // null: no hint
		std::int32_t ArgumentIndex;
	};
	// Commas inside nested brackets, strings and comments do not count: in the fourth row three of
	// the five commas separate arguments. An open "{" hides the call around it, and a function's
	// own definition gets no hint.
	const std::vector<FCase> Cases = {
	    {"", nullptr, 0},
	    {"korvo.ui.show", nullptr, 0},
	    {"korvo.ui.set_text(a, b, ", "korvo.ui.set_text", 2},
	    {"korvo.get(e, t[1, 2], {a, b}, ", "korvo.get", 3},
	    {"korvo.get(e, \"a,b\", -- x, y\n", "korvo.get", 2},
	    {"korvo.get(e, {", nullptr, 0},
	    {"korvo.get(e, f(x, y), ", "korvo.get", 2},
	    {"function Script:OnUpdate(", nullptr, 0},
	    {"local f = function(", nullptr, 0},
	    {"v:normalized(", "Vec3:normalized", 0},
	    {"self.pos:lerp(a, ", "Vec3:lerp", 1},
	    {"s:upper(", "string.upper", 0},
	    {"obj:unknown(", nullptr, 0},
	    {"MyOwnFunction(", nullptr, 0},
	    {"korvo.log(a, b, c, ", "korvo.log", 3},
	    {"korvo.ui(", nullptr, 0},
	    {"print ( ", "print", 0},
	};
	for (const FCase& Case : Cases)
	{
		FSignatureHint Hint;
		const bool bFound = GetSignatureHint(Case.Text, Case.Text.size(), Hint);
		// Entry is read further down only when a hint was found, so a wrong outcome has to end the
		// test here.
		ASSERT_EQ(bFound, Case.Row != nullptr) << Case.Text;
		if (bFound)
		{
			EXPECT_EQ(Hint.Entry->Name, Case.Row) << Case.Text;
			EXPECT_EQ(Hint.ArgumentIndex, Case.ArgumentIndex) << Case.Text;
			EXPECT_EQ(Hint.Arguments.size(), GetSignatureArguments(Hint.Entry->Signature).size());
		}
	}
	FSignatureHint Hint;
	// 24 is the length of this text, which puts the caret behind the second comma.
	ASSERT_TRUE(GetSignatureHint("korvo.ui.set_text(a, b, ", 24, Hint));
	EXPECT_EQ(Hint.Arguments.size(), 3u);
}

TEST(ScriptSignatureTests, ACloserPopsWhateverBracketIsOpen)
{
	FOpenBracket Open;
	ASSERT_TRUE(FindOpenCall("print(t[1)", 10, Open)) << "')' closed the '[' so print's bracket is still open";
	EXPECT_EQ(Open.Function, "print");
	EXPECT_FALSE(FindOpenCall("print(x)", 0, Open));
}

TEST(ScriptSignatureTests, SignaturesSplitIntoTrimmedArguments)
{
	EXPECT_EQ(ArgumentNames("korvo.get(entity, component, field) -> value"),
	          (std::vector<std::string>{"entity", "component", "field"}));
	EXPECT_EQ(ArgumentNames("print(...)"), (std::vector<std::string>{"..."}));
	EXPECT_TRUE(ArgumentNames("korvo.ui.hide_all()").empty());
	EXPECT_EQ(ArgumentNames("function Script:OnUpdate(dt)"), (std::vector<std::string>{"dt"}));
	// The unclosed signature yields the arguments that a comma ended; the trailing "d" has no end
	// and is left out.
	EXPECT_EQ(ArgumentNames("f( a , {b, c}, d"), (std::vector<std::string>{"a", "{b, c}"}));
	EXPECT_TRUE(ArgumentNames("math.pi").empty());
}
} // namespace
