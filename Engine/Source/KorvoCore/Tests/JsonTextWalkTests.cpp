/*
 * Runs the light JSON text readers on small literals, with the full parser as the reference for
 * single values. A value the quick reader accepts must match the parsed one in type and in dumped
 * text, and one it declines is reported by a false return. The member and element walkers are
 * checked on raw slices of the text, with brackets, commas and quotes placed inside strings to
 * mislead a naive scan.
 */
#include "JsonTextWalk.h"

#include "KorvoCore/JsonObjectReader.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace
{
using FJson = nlohmann::ordered_json;

// The quick build must give the parser's own value, down to the number type.
TEST(JsonTextWalkTests, SimpleValuesAreBuiltAsTheParserBuildsThem)
{
	// The long integers sit on either side of the 64-bit limits: 18446744073709551615 still fits
	// an unsigned integer and -9223372036854775808 a signed one, while one step further out the
	// parser falls back to a double.
	const char* Values[] = {
	    "0",
	    "-0",
	    "7",
	    "-7",
	    "18446744073709551615",
	    "18446744073709551616",
	    "-9223372036854775808",
	    "-9223372036854775809",
	    "0.1",
	    "-2.5e-3",
	    "1E2",
	    "1.0",
	    "1e-400",
	    "\"text\"",
	    "\"\"",
	    "\"caf\xc3\xa9\"",
	    "true",
	    "false",
	    "null",
	    "[]",
	    "[1, 2.5, -3]",
	    "[0,0,0,1]",
	};
	for (const char* Value : Values)
	{
		FJson Parsed;
		ASSERT_TRUE(ParseOrderedJsonText(Value, Parsed)) << Value;
		FJson Built;
		if (!ReadSimpleJsonTextValue(Value, Built))
		{
			EXPECT_STREQ(Value, "1e-400") << "only a number too small for a double is left to the parser";
			continue;
		}
		EXPECT_EQ(Built.type(), Parsed.type()) << Value;
		EXPECT_EQ(Built.dump(), Parsed.dump()) << Value;
		// An array's own type says nothing of its elements, and a signed and an unsigned 1 dump
		// alike, so element types are compared too.
		for (std::size_t Index = 0; Built.is_array() && Index < Built.size(); ++Index)
		{
			EXPECT_EQ(Built[Index].type(), Parsed[Index].type()) << Value;
		}
	}
	FJson Built;
	// Five elements are refused here, while the four of "[0,0,0,1]" above are built.
	for (const char* Value : {"\"a\\nb\"", "[1,2,3,4,5]", "[\"x\"]", "[[1]]", "{}"})
	{
		EXPECT_FALSE(ReadSimpleJsonTextValue(Value, Built)) << Value << " is left to the parser";
	}
}

TEST(JsonTextWalkTests, MembersKeepTheirFirstPlaceAndLastValueAndTheFirstUnknownName)
{
	// The "b" nested in "x" must not count as a root member, and the second root "b" replaces the
	// value but keeps place 0.
	const std::string Text =
	    R"({ "b" : 1, "x" : [ {"b": 9} ], "a" : "s", "b" : {"c": [1, "]"]}, "y": 0, "x\u0041": 2 })";
	const FJsonTextObject Object =
	    ListJsonTextMembers(Text, [](std::string_view Key) { return Key == "a" || Key == "b" || Key == "xA"; });
	ASSERT_EQ(Object.Members.size(), 3u);
	EXPECT_EQ(Object.Members[0].Key, "b");
	EXPECT_EQ(Object.Members[0].Value, R"({"c": [1, "]"]})");
	EXPECT_EQ(Object.Members[1].Key, "a");
	EXPECT_EQ(Object.Members[1].Value, "\"s\"");
	EXPECT_EQ(Object.Members[2].Key, "xA") << "escapes in names are resolved";
	ASSERT_TRUE(Object.FirstUnknown);
	EXPECT_EQ(*Object.FirstUnknown, "x");
	// Only "b" precedes "x"; the later "a" and the repeated "b" do not raise the count.
	EXPECT_EQ(Object.MembersBeforeUnknown, 1u);
	EXPECT_EQ(Object.Find("a"), &Object.Members[1]);
	EXPECT_EQ(Object.Find("y"), nullptr);

	EXPECT_TRUE(ListJsonTextMembers("{ }", [](std::string_view) { return true; }).Members.empty());
}

TEST(JsonTextWalkTests, ElementsAreWalkedOneByOne)
{
	std::vector<std::string_view> Elements;
	FJsonTextElements Walk(R"([ 1 , "a,]" , [2, [3]] , {"k": "}"}, null ])");
	for (std::string_view Element; Walk.Next(Element);)
	{
		Elements.push_back(Element);
	}
	EXPECT_EQ(Elements, (std::vector<std::string_view>{"1", "\"a,]\"", "[2, [3]]", R"({"k": "}"})", "null"}));
	Elements.clear();
	// In "b\\" the run of two backslashes is even, so the next quote closes the text; in "c\\\"]"
	// the run is three, so it does not.
	FJsonTextElements Escapes(R"(["q\"]", "b\\", "c\\\"]", ["\\"]])");
	for (std::string_view Element; Escapes.Next(Element);)
	{
		Elements.push_back(Element);
	}
	EXPECT_EQ(Elements, (std::vector<std::string_view>{R"("q\"]")", R"("b\\")", R"("c\\\"]")", R"(["\\"])"}))
	    << "a quote after an odd run of backslashes is part of the text";
	EXPECT_EQ(CountJsonTextElements("[]", 4), 0u);
	EXPECT_EQ(CountJsonTextElements("[1,2,3]", 4), 3u);
	// With a limit of 4, a result of 5 means "more than 4", not the true count of 7.
	EXPECT_EQ(CountJsonTextElements("[1,2,3,4,5,6,7]", 4), 5u) << "counting stops past the limit";
}
} // namespace
