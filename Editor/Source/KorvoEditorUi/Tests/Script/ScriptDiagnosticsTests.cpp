/*
 * Checks how Lua error text is split into a line number and a message, and how the syntax check
 * reports errors in that form for scripts it compiles but does not run.
 */
#include "KorvoEditorUi/Script/ScriptDiagnostics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
TEST(ScriptDiagnosticsTests, LuaMessagesGiveTheirLineAndText)
{
	struct FCase
	{
		std::string Message;
		std::int32_t Line;
		std::string Text;
	};
	// Only the first line of the message counts. It needs digits between colons and a space after
	// them; otherwise Line is 0 and that text is kept whole. Huge numbers stop at 100,000,000.
	const std::vector<FCase> Cases = {
	    {"Player.lua:12: unexpected symbol near x", 12, "unexpected symbol near x"},
	    {"a.lua:007: x", 7, "x"},
	    {"a.lua:12:x", 0, "a.lua:12:x"},
	    {"a.lua:999999999999: x", 100'000'000, "x"},
	    {"not enough memory", 0, "not enough memory"},
	    {"C:dir:3: bad", 3, "bad"},
	    {"a.lua:4: first\nb.lua:5: second", 4, "first"},
	    {"no line here\nb.lua:5: second", 0, "no line here"},
	    {"x.lua:", 0, "x.lua:"},
	    {"", 0, ""},
	};
	for (const FCase& Case : Cases)
	{
		const FScriptDiagnostic Diagnostic = ParseLuaErrorMessage(Case.Message);
		EXPECT_EQ(Diagnostic.Line, Case.Line) << Case.Message;
		EXPECT_EQ(Diagnostic.Message, Case.Text) << Case.Message;
	}
}

TEST(ScriptDiagnosticsTests, TheCheckCompilesWithoutRunningAndNamesTheScript)
{
	EXPECT_FALSE(CheckScriptSyntax("", "Empty").has_value());
	EXPECT_FALSE(CheckScriptSyntax("error('ran')\nwhile true do end", "Loop").has_value())
	    << "nothing of the script runs";

	const std::optional<FScriptDiagnostic> Broken = CheckScriptSyntax("local a = 1\n\nlocal = 2\n", "Door");
	ASSERT_TRUE(Broken.has_value());
	EXPECT_EQ(Broken->Line, 3);
	EXPECT_EQ(Broken->Message, "<name> expected near '='");

	const std::optional<FScriptDiagnostic> Unclosed = CheckScriptSyntax("if a then\n", "Door");
	ASSERT_TRUE(Unclosed.has_value());
	EXPECT_EQ(Unclosed->Line, 2);
}

TEST(ScriptDiagnosticsTests, TheChunkIsTheScriptNameWithLuaAppended)
{
	// A name that itself looks like "chunk:line: " shows through the parsed message.
	const std::optional<FScriptDiagnostic> Broken = CheckScriptSyntax("\nx = = 1", "a:9: Door");
	ASSERT_TRUE(Broken.has_value());
	EXPECT_EQ(Broken->Line, 9);
	EXPECT_EQ(Broken->Message, "Door.lua:2: unexpected symbol near '='");
}
} // namespace
