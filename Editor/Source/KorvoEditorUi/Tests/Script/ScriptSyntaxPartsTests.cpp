/*
 * Checks that a script cut into parts for the syntax check gives the same outcome as the script
 * checked whole. SplitScriptForSyntaxCheck picks lines where a part may start and notes the outer
 * locals declared before it. MakeSyntaxCheckSource puts those locals and enough line feeds in
 * front of a part, so names resolve and line numbers stay true. CheckScriptSyntaxInParts is then
 * run with the smallest and the largest part size and its two results are compared.
 */
#include "Script/ScriptSyntaxParts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace
{
// The value is the least number of bytes in a part: 1 allows a cut at every possible place, the
// largest number allows none.
constexpr std::uint64_t EveryCut = 1;
constexpr std::uint64_t NoCut = std::numeric_limits<std::uint64_t>::max();

// Writes Count lines, each with its own number between Prefix and Suffix, so that every declared
// name is different.
std::string RepeatLines(int Count, const std::string& Prefix, const std::string& Suffix)
{
	std::string Text;
	for (int Index = 0; Index < Count; ++Index)
	{
		Text += Prefix + std::to_string(Index) + Suffix + "\n";
	}
	return Text;
}

TEST(ScriptSyntaxPartsTests, PartsStartAtOuterStatementsAndCarryTheOuterLocals)
{
	const std::string Text = "local a, b = 1, 2\n"
	                         "function x() end\n"
	                         "local function f() end\n"
	                         "do local hidden = 1 end\n"
	                         "  local c -- c\n"
	                         "function y() local inner end\n"
	                         "t = {\n"
	                         "function() end }\n"
	                         "print(1) function z() end\n";
	const std::vector<FSyntaxCheckPart> Parts = SplitScriptForSyntaxCheck(Text, EveryCut);
	struct FExpected
	{
		std::uint32_t Line;
		std::string Prologue;
	};
	const std::vector<FExpected> Expected = {
	    {1, ""}, {2, "local a,b"}, {3, "local a,b"}, {5, "local a,b,f"}, {6, "local a,b,f,c"}};
	ASSERT_EQ(Parts.size(), Expected.size());
	std::uint64_t LineStart = 0;
	std::uint32_t Line = 1;
	for (std::size_t Index = 0; Index < Parts.size(); ++Index)
	{
		// Moves LineStart on to the expected line, so the offsets are worked out from the text
		// instead of being written down.
		while (Line < Expected[Index].Line)
		{
			LineStart = Text.find('\n', LineStart) + 1;
			++Line;
		}
		EXPECT_EQ(Parts[Index].Offset, LineStart) << Index;
		EXPECT_EQ(Parts[Index].Line, Expected[Index].Line) << Index;
		EXPECT_EQ(Parts[Index].Prologue, Expected[Index].Prologue) << Index;
	}
	EXPECT_EQ(MakeSyntaxCheckSource(Text, Parts[3], Parts[4].Offset), "local a,b,f\n\n\n\n  local c -- c\n");
	EXPECT_EQ(SplitScriptForSyntaxCheck(Text, Parts[2].Offset).size(), 3u) << "parts are at least PartBytes long";
}

// Each text is checked whole and in as many parts as it can be cut into: the outcome must be the
// same, message and line included. The rows hold what reaches from one part into another.
TEST(ScriptSyntaxPartsTests, CheckingInPartsGivesTheWholeTextsOutcome)
{
	struct FCase
	{
		const char* What;
		std::string Text;
		// Parts when cut as often as possible.
		std::size_t Parts;
		bool bError;
	};
	// These two lines add two parts to each row that begins with them.
	const std::string Functions = "function a() end\nfunction b() end\n";
	// Several rows expect fewer parts than they have outer functions, because cutting stops where
	// a later part could not be judged alone: after a constant, an outer label or a return. Text
	// with carriage returns is not cut at all. The 201 locals pass Lua's limit of 200, and the
	// function after them stays in the last part. In the register row, 190 locals and 81 arguments
	// exceed the 255 registers a Lua function can use.
	const std::vector<FCase> Cases = {
	    {"valid functions", Functions + "local t = {}\nfunction t.c() return a() end\n", 4, false},
	    {"an error in a later part", Functions + "function c()\n  local = 1\nend\nfunction d() end\n", 4, true},
	    {"an error that depends on what follows the part", "function a() end\nx.y\nfunction b() end\n", 2, true},
	    {"such an error with parts after it", "function a() end\nx.y\nfunction b() end\nfunction c() end\n", 3, true},
	    {"an error in a table before the next part", Functions + "t = { a\n b }\nfunction c() end\nfunction d() end\n", 4,
	     true},
	    {"an unclosed function at the end", Functions + "function c()\n", 3, true},
	    {"a break outside a loop names its line", Functions + "local q = 1\nbreak\n", 3, true},
	    {"an outer local used by a later function", "local n = 1\nfunction a() n = n + 1 end\n", 2, false},
	    {"a constant assigned in a later part", Functions + "local k <const> = 1\nfunction c() k = 2 end\n", 3, true},
	    {"an outer label defined twice", Functions + "local x = 1\n::top::\nfunction c() end\n::top::\n", 3, true},
	    {"a goto into a local's scope", Functions + "local y = 1\ngoto skip\nlocal x = 1\n::skip::\nprint(x)\n", 3,
	     true},
	    {"labels inside functions do not stop the cutting",
	     "function a() ::top:: goto top end\nfunction b() ::top:: end\n", 2, false},
	    {"statements after an outer return", Functions + "local r = 1\nreturn r\nfunction c() end\n", 3, true},
	    {"an extra end", "function a() end end\nfunction b() end\n", 1, true},
	    {"until without repeat", "function a() end\nuntil x\nfunction b() end\n", 1, true},
	    {"a long string holding functions", "x = 1\nlocal s = [[\nfunction a() end\n]]\nfunction b() end\n", 3, false},
	    {"a line break escaped in a string", "x = \"a\\\nfunction b() end\"\nfunction c() end\n", 3, false},
	    {"a string skipping blanks", "x = 'a\\z\nfunction b() end'\nfunction c() end\n", 3, false},
	    {"a long comment holding functions", "x = 1\n--[==[\nfunction a() end\n]==]\nfunction b() x = = 1 end\n", 2,
	     true},
	    {"carriage returns", "function a() end\r\nfunction b() end\r\nx = = 1\r\n", 1, true},
	    {"201 outer locals", RepeatLines(201, "local v", " = 0") + "function a() end\n", 201, true},
	    {"outer locals that leave too few registers",
	     RepeatLines(190, "local v", " = 0") + "function a() end\nprint(" + RepeatLines(80, "", ",") + "1)\n", 191,
	     true},
	    {"only comments", "-- one\n-- two\n", 1, false},
	    {"nothing", "", 1, false},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(SplitScriptForSyntaxCheck(Case.Text, EveryCut).size(), Case.Parts) << Case.What;
		const std::optional<FScriptDiagnostic> Whole = CheckScriptSyntaxInParts(Case.Text, "Cut", NoCut);
		const std::optional<FScriptDiagnostic> InParts = CheckScriptSyntaxInParts(Case.Text, "Cut", EveryCut);
		// Checking the whole text against bError keeps a row from passing merely because both ways
		// are wrong alike.
		ASSERT_EQ(Whole.has_value(), Case.bError) << Case.What;
		EXPECT_EQ(InParts.has_value(), Whole.has_value()) << Case.What;
		if (Whole.has_value() && InParts.has_value())
		{
			EXPECT_EQ(InParts->Line, Whole->Line) << Case.What;
			EXPECT_EQ(InParts->Message, Whole->Message) << Case.What;
		}
	}
}

TEST(ScriptSyntaxPartsTests, ALongScriptIsCheckedLikeAShortOne)
{
	std::string Text;
	for (int Function = 0; Function < 4000; ++Function)
	{
		Text += "function Step" + std::to_string(Function) + "(dt)\n\tlocal x = dt * 2\n\treturn x\nend\n";
	}
	EXPECT_FALSE(CheckScriptSyntax(Text, "Long").has_value());

	// The search starts two thirds into the text, so the error lies far from the first function.
	// The replacement has the same eight bytes as the original, and no offset moves.
	const std::size_t Broken = Text.find("return x", Text.size() * 2 / 3);
	Text.replace(Broken, 8, "return =");
	const std::optional<FScriptDiagnostic> Error = CheckScriptSyntax(Text, "Long");
	ASSERT_TRUE(Error.has_value());
	const std::string Before = Text.substr(0, Broken);
	// Lines in a diagnostic count from 1, hence the line feeds before the error plus one.
	EXPECT_EQ(Error->Line, static_cast<std::int32_t>(std::count(Before.begin(), Before.end(), '\n')) + 1);
	EXPECT_EQ(Error->Message, "unexpected symbol near '='");
}
} // namespace
