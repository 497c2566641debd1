/*
 * Checks finding, replacing, listing functions and pairing brackets in a script's text. All of
 * them work on byte offsets, and lines count from zero. Replacing builds on the same matching
 * rules as finding: matches do not overlap, and letter case is ignored unless the options ask for
 * it. The bracket and function look-ups follow Lua's tokens, so text inside strings and comments
 * does not count.
 */
#include "KorvoEditorUi/Script/ScriptSearch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::uint64_t> Offsets(std::string_view Text, std::string_view Query, FSearchOptions Options = {})
{
	std::vector<std::uint64_t> Out;
	for (const FTextMatch& Match : FindMatches(Text, Query, Options))
	{
		// A match is as long as the query in bytes, also when the letter case differs.
		EXPECT_EQ(Match.Length, Query.size());
		Out.push_back(Match.Offset);
	}
	return Out;
}

using FOffsets = std::vector<std::uint64_t>;

TEST(ScriptSearchTests, MatchesFollowTheCaseAndWholeWordSwitches)
{
	struct FCase
	{
		std::string Text;
		std::string Query;
		FSearchOptions Options;
		FOffsets Expected;
	};
	const FSearchOptions Whole{.MatchCase = false, .WholeWord = true};
	const FSearchOptions Exact{.MatchCase = true, .WholeWord = false};
	// "aaaa" holds "aa" at 0 and 2 but not at 1, as the search goes on behind a match. An
	// underscore counts as part of a word and a dot does not. The last row shows that case folding
	// stops at ASCII: a capital E acute is not found by its small form.
	const std::vector<FCase> Cases = {
	    {"abc", "", {}, {}},
	    {"ab", "abc", {}, {}},
	    {"aaaa", "aa", {}, {0, 2}},
	    {"foo_bar", "foo", Whole, {}},
	    {"barfoo", "foo", Whole, {}},
	    {"foo.bar", "foo", Whole, {0}},
	    {"(foo)", "foo", Whole, {1}},
	    {"a.b", ".", Whole, {1}},
	    {"f(x)", "(x", Whole, {1}},
	    {"print PRINT Print", "Print", {}, {0, 6, 12}},
	    {"print PRINT Print", "Print", Exact, {12}},
	    {"\xC3\xA9 \xC3\x89", "\xC3\xA9", {}, {0}},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Offsets(Case.Text, Case.Query, Case.Options), Case.Expected)
		    << "'" << Case.Query << "' in '" << Case.Text << "'";
	}
}

TEST(ScriptSearchTests, SteppingWrapsRoundTheText)
{
	const std::string_view Text = "x a x b x";
	// The matches are at 0, 4 and 8. A forward step takes the first match at or after From, a
	// backward step the last one strictly before it. That is why 4 backward gives 0, and 0
	// backward wraps to 8.
	const auto Step = [&](std::uint64_t From, bool bBackward)
	{
		return FindNextMatch(Text, "x", {}, From, bBackward).value().Offset;
	};
	EXPECT_EQ(Step(0, false), 0u) << "a forward step from a match's start returns that match";
	EXPECT_EQ(Step(1, false), 4u);
	EXPECT_EQ(Step(9, false), 0u);
	EXPECT_EQ(Step(0, true), 8u);
	EXPECT_EQ(Step(4, true), 0u);
	EXPECT_EQ(FindNextMatch("only x", "x", {}, 99, false)->Offset, 5u);
	EXPECT_EQ(FindNextMatch("only x", "x", {}, 0, true)->Offset, 5u);
	EXPECT_FALSE(FindNextMatch("abc", "z", {}, 0, false).has_value());
}

TEST(ScriptSearchTests, ReplaceAllIsLiteralAndNeverRematches)
{
	struct FCase
	{
		std::string Text;
		std::string Query;
		std::string Replacement;
		std::string Expected;
		std::int32_t Count;
	};
	// The third row would not end if inserted text were searched again, and the last one shows
	// that "$0" and "\1" have no special meaning in the replacement.
	const std::vector<FCase> Cases = {
	    {"aaaa", "aa", "b", "bb", 2},
	    {"abc", "", "x", "abc", 0},
	    {"a a", "a", "aa", "aa aa", 2},
	    {"x = 1", "y", "z", "x = 1", 0},
	    {"p(x) P(x)", "p", "$0\\1", "$0\\1(x) $0\\1(x)", 2},
	};
	for (const FCase& Case : Cases)
	{
		const FReplaceResult Result = ReplaceAllMatches(Case.Text, Case.Query, Case.Replacement, {});
		EXPECT_EQ(Result.Text, Case.Expected);
		EXPECT_EQ(Result.Count, Case.Count);
	}
}

TEST(ScriptSearchTests, TheFunctionListJoinsDottedNamesAndSkipsAnonymousFunctions)
{
	const std::vector<FScriptFunction> Chained = GetScriptFunctions("function a.b:c() end");
	ASSERT_EQ(Chained.size(), 1u);
	EXPECT_EQ(Chained[0].Name, "a.b:c");
	EXPECT_EQ(Chained[0].Line, 0u);
	// The offset is that of the name, behind the nine bytes of "function ".
	EXPECT_EQ(Chained[0].Offset, 9u);

	const std::vector<FScriptFunction> Listed = GetScriptFunctions(
	    "local function f() end\nfunction g() end\nname = function() end\n\nfunction Player:Jump()\nend");
	ASSERT_EQ(Listed.size(), 3u);
	EXPECT_EQ(Listed[0].Name, "f");
	EXPECT_EQ(Listed[0].Line, 0u);
	EXPECT_EQ(Listed[1].Name, "g");
	EXPECT_EQ(Listed[1].Line, 1u);
	EXPECT_EQ(Listed[2].Name, "Player:Jump");
	EXPECT_EQ(Listed[2].Line, 4u);
}

TEST(ScriptSearchTests, BracketsInStringsAndCommentsAreNeverMatched)
{
	const std::string_view Call = "print(\")\")";
	// The brackets that count are at 5 and 9; the one at 7 is inside the string. Caret 10 has the
	// closing bracket at 9 before it, which leads back to 5.
	EXPECT_EQ(GetMatchingBracket(Call, 10), std::optional<std::uint64_t>(5));
	EXPECT_EQ(GetMatchingBracket(Call, 6), std::optional<std::uint64_t>(9)) << "the bracket before the caret wins";
	EXPECT_FALSE(GetMatchingBracket("x = \"(\" )", 6).has_value());
	EXPECT_FALSE(GetMatchingBracket("-- (\n)", 4).has_value());
	// The bracket before the caret, at 0, has no partner. The one at the caret does, at 3, but it
	// is not tried as a fallback.
	EXPECT_FALSE(GetMatchingBracket("((x)", 1).has_value()) << "unbalanced";
	EXPECT_FALSE(GetMatchingBracket("abc", 1).has_value());
	EXPECT_EQ(GetMatchingBracket("a[b[1]]", 1), std::optional<std::uint64_t>(6));
	EXPECT_EQ(GetMatchingBracket("{ ( } )", 0), std::optional<std::uint64_t>(4)) << "only the taken kind counts";
	// A caret past the end is clamped to 4, so the bracket before it is the one at 3.
	EXPECT_EQ(GetMatchingBracket("f(x)", 99), std::optional<std::uint64_t>(1));
}
} // namespace
