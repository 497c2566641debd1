/*
 * Checks the JSON text helpers on raw bytes: encoding, decoding and finding the text values in a
 * document. The first two are also run as a round trip, while the visitor is checked by cutting
 * each value out of the source by its Begin and End.
 */
#include "Content/JsonTextValues.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace ContentPaths;

TEST(JsonTextValues, EncodesEveryControlCharacterAndNothingElse)
{
	struct FCase
	{
		std::string Text;
		std::string Written;
	};
	const FCase Cases[] = {
	    {std::string(1, '\0'), "\\u0000"},
	    {"\n\t", "\\u000a\\u0009"},
	    {"\x1e", "\\u001e"},
	    {"\x1f", "\\u001f"},
	    {" ", " "},
	    {"\x7f", "\x7f"},
	    {"Box/\"A\"\\b.png", "Box/\\\"A\\\"\\\\b.png"},
	    {"Box/\xC3\xA9t\xC3\xA9/\xF0\x90\x80\x80.png", "Box/\xC3\xA9t\xC3\xA9/\xF0\x90\x80\x80.png"},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(EncodeJsonText(Case.Text), Case.Written) << "for " << testing::PrintToString(Case.Text);
		EXPECT_EQ(DecodeJsonText(EncodeJsonText(Case.Text)), Case.Text) << "reads back";
	}
}

TEST(JsonTextValues, DecodesEscapesAndSurrogatePairsAtTheirEdges)
{
	struct FCase
	{
		std::string Raw;
		std::string Text;
	};
	const FCase Cases[] = {
	    {R"(Box\/a\"b\\c)", "Box/a\"b\\c"},
	    {R"(\b\f\n\r\t)", "\b\f\n\r\t"},
	    {R"(\u0041\u00e9\u20ac)", "A\xC3\xA9\xE2\x82\xAC"},
	    {R"(\ud800\udc00)", "\xF0\x90\x80\x80"},
	    {R"(\ud800\udfff)", "\xF0\x90\x8F\xBF"},
	    {R"(\udbff\udc00)", "\xF4\x8F\xB0\x80"},
	    {R"(\udbff\udfff)", "\xF4\x8F\xBF\xBF"},
	    // A high half without its low half stays one unit of its own.
	    {R"(\ud800\u0041)", "\xED\xA0\x80\x41"},
	    {R"(\ud800\ue000)", "\xED\xA0\x80\xEE\x80\x80"},
	    {R"(\u12)", "\\u12"},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(DecodeJsonText(Case.Raw), Case.Text) << "for " << Case.Raw;
	}
}

TEST(JsonTextValues, NamesTheMemberAndItsEnclosingMemberOfEachValue)
{
	const std::string Text = R"({"a": "1", "b": {"c": ["2", {"d": "3"}]}, "e": [], "f": 5, "g": "4\"}"})";
	std::vector<std::string> Seen;
	ASSERT_TRUE(VisitJsonTextValues(Text,
	                                [&](const FJsonTextValue& Value)
	                                {
		                                Seen.push_back(std::string(Value.Enclosing) + "." + std::string(Value.Member) +
		                                               "=" + Text.substr(Value.Begin, Value.End - Value.Begin));
	                                }));
	// Array elements go by the member that holds the array, and e and f hold no text to visit. The
	// last value keeps its backslash, since the range covers the undecoded source.
	EXPECT_EQ(Seen, (std::vector<std::string>{".a=1", "b.c=2", "c.d=3", ".g=4\\\"}"}));
	// An unclosed object, an array closed by a brace and an unclosed text.
	for (const char* Broken : {R"({"a": "1")", R"({"a": ["1"})", R"({"a": "1})"})
	{
		EXPECT_FALSE(VisitJsonTextValues(Broken, [](const FJsonTextValue&) {})) << Broken;
	}
}
} // namespace
