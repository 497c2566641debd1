/*
 * Runs short Lua snippets through TokenizeLua and compares the tokens with what the editor is
 * expected to colour. Describe turns the tokens into one "kind:text" string, cutting the text back
 * out of the source by offset and length, so a wrong position fails a case as surely as a wrong
 * kind. The last test skips Describe and checks the raw offsets, because a drawing loop that walks
 * the text once relies on their order.
 */
#include "KorvoEditorUi/Script/ScriptTokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Tokens written as "Kind:text" so a case reads like the script it describes.
std::string Describe(std::string_view Text)
{
	// Indexed by the numeric value of Token.Kind, so the order here must follow the enumerators,
	// and a new kind needs its entry at the same place.
	static const char* const Kinds[] = {"kw", "const", "str", "comment", "num", "api", "fn"};
	std::string Out;
	for (const FScriptToken& Token : TokenizeLua(Text))
	{
		if (!Out.empty())
		{
			Out += " ";
		}
		Out += std::string(Kinds[static_cast<int>(Token.Kind)]) + ":" +
		       std::string(Text.substr(static_cast<std::size_t>(Token.Offset), static_cast<std::size_t>(Token.Length)));
	}
	return Out;
}

TEST(ScriptTokenizerTests, RunsBecomeTheTokensTheEditorColours)
{
	struct FCase
	{
		std::string Text;
		std::string Tokens;
	};
	// An empty expectation means that plain names, operators and brackets yield no token at all.
	// Members count as api only while the chain is known from its root: "foo.korvo" gives nothing,
	// "korvo . ui" stops at the spaces, and "korvo.nothing.log" stops at the unknown member
	// although a log follows. An unclosed quoted string ends at the line feed, while an unclosed
	// long bracket runs to the end of the text.
	const std::vector<FCase> Cases = {
	    {"", ""},
	    {"a + b * (c)", ""},
	    {"korvo.ui.show(\"Menu\")", "api:korvo api:ui api:show str:\"Menu\""},
	    {"self.entity", "api:self api:entity"},
	    {"math.pi math.huge", "api:math api:pi api:math api:huge"},
	    {"function Script:OnStart()", "kw:function fn:Script fn:OnStart"},
	    {"function a.b.c:d() end", "kw:function fn:a fn:b fn:c fn:d kw:end"},
	    {"local function f", "kw:local kw:function fn:f"},
	    {"function -- why\n  g()", "kw:function comment:-- why fn:g"},
	    {"function\nh", "kw:function fn:h"},
	    {"korvo . ui", "api:korvo"},
	    {"foo.korvo", ""},
	    {"x = t.end", "kw:end"},
	    {"nil true false", "const:nil const:true const:false"},
	    {"a .. print", "api:print"},
	    {"print", "api:print"},
	    {"t[1]", "num:1"},
	    {"1e-5 0x1p+4 3d .5 3..4", "num:1e-5 num:0x1p+4 num:3d num:.5 num:3..4"},
	    {"x-1", "num:1"},
	    {"s = 'it\\'s' x", "str:'it\\'s'"},
	    {"s = \"open\nprint", "str:\"open api:print"},
	    {"s = 'a\\\nprint", "str:'a\\ api:print"},
	    {"--", "comment:--"},
	    {"--[ not long\nx", "comment:--[ not long"},
	    {"--[==[ a ]] ]=] ]==] print", "comment:--[==[ a ]] ]=] ]==] api:print"},
	    {"--[==[ never closed ]]", "comment:--[==[ never closed ]]"},
	    {"[[long]] [=[ x ]=]", "str:[[long]] str:[=[ x ]=]"},
	    {"x = [==[ open", "str:[==[ open"},
	    {"\xC3\xA9print", "api:print"},
	    {"korvo.nothing.log", "api:korvo"},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Describe(Case.Text), Case.Tokens) << "in: " << Case.Text;
	}
}

TEST(ScriptTokenizerTests, MethodsAndCallbacksAreNeverMarked)
{
	EXPECT_EQ(Describe("v:length() OnStart dot"), "");
	EXPECT_EQ(Describe("korvo.vec3(1, 2, 3):dot(v)"), "api:korvo api:vec3 num:1 num:2 num:3");
}

TEST(ScriptTokenizerTests, TokensAreOrderedDisjointAndInsideTheText)
{
	const std::string Text = "local t = {1, 'x', [[y]]} -- c\nfunction M:f(a) return korvo.time() + .5 end\n\"open";
	const std::vector<FScriptToken> Tokens = TokenizeLua(Text);
	// End is where the previous token stopped. A token may start exactly there but not before it,
	// which proves order and disjointness in one comparison.
	std::uint64_t End = 0;
	for (const FScriptToken& Token : Tokens)
	{
		EXPECT_GE(Token.Offset, End);
		EXPECT_GE(Token.Length, 1u);
		End = Token.Offset + Token.Length;
		EXPECT_LE(End, Text.size());
	}
}
} // namespace
