#include "KorvoCore/JsonObjectReader.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace
{
using FJson = nlohmann::ordered_json;

std::string MakeManyKeysObject(int Count, bool bRepeatOneKey)
{
	std::string Text = "{";
	for (int Index = 0; Index < Count; ++Index)
	{
		Text += (Index ? ",\"k" : "\"k") + std::to_string(bRepeatOneKey ? 0 : Index) + "\":" + std::to_string(Index);
	}
	return Text + "}";
}

TEST(JsonObjectReaderTests, ParsesAsTheJsonLibraryDoesKeepingWrittenKeyOrder)
{
	const char* Texts[] = {
	    R"({"b":1,"a":[true,null,1.5,-2,18446744073709551615,"x"],"c":{"z":{},"y":[]}})",
	    R"({"a":1,"b":2,"a":3})",
	    R"([{"x":1,"x":{"y":2}},[],"s"])",
	    R"("just text")",
	    R"(  42  )",
	};
	for (const char* Text : Texts)
	{
		FJson Parsed;
		ASSERT_TRUE(ParseOrderedJsonText(Text, Parsed)) << Text;
		EXPECT_EQ(Parsed.dump(), FJson::parse(Text).dump()) << Text;
	}
	// Duplicates past the size where a key table takes over keep the first place and last value.
	const std::string Many = MakeManyKeysObject(40, false) + "";
	std::string WithDuplicates = Many.substr(0, Many.size() - 1) + R"(,"k3":"late","k30":"later"})";
	FJson Parsed;
	ASSERT_TRUE(ParseOrderedJsonText(WithDuplicates, Parsed));
	EXPECT_EQ(Parsed.dump(), FJson::parse(WithDuplicates).dump());
	EXPECT_EQ(Parsed.size(), 40u);
}

TEST(JsonObjectReaderTests, RefusesBrokenAndTooDeepTextWithAReason)
{
	struct FCase
	{
		std::string Text;
		EJsonParseFailure Failure;
		std::string DetailPart;
	};
	const FCase Cases[] = {
	    {R"({"a":})", EJsonParseFailure::Syntax, "syntax error"},
	    {"", EJsonParseFailure::Syntax, "syntax error"},
	    {R"({"a":1} x)", EJsonParseFailure::Syntax, "syntax error"},
	    {"// note\n{}", EJsonParseFailure::Syntax, "syntax error"},
	    {std::string(MaxJsonNestingDepth + 1, '['), EJsonParseFailure::TooDeep,
	     "nested deeper than " + std::to_string(MaxJsonNestingDepth) + " levels"},
	    {std::string(200000, '['), EJsonParseFailure::TooDeep, "nested deeper"},
	};
	for (const FCase& Case : Cases)
	{
		FJson Parsed = FJson::object();
		const FJsonParseResult Result = ParseOrderedJsonText(Case.Text, Parsed);
		EXPECT_EQ(Result.Failure, Case.Failure) << Case.Text.substr(0, 40);
		EXPECT_NE(Result.Detail.find(Case.DetailPart), std::string::npos) << Result.Detail;
		EXPECT_TRUE(Parsed.is_discarded());
	}
	const std::string Deepest = std::string(MaxJsonNestingDepth, '[') + std::string(MaxJsonNestingDepth, ']');
	FJson Parsed;
	EXPECT_TRUE(ParseOrderedJsonText(Deepest, Parsed)) << "the deepest allowed nesting is read";
	EXPECT_TRUE(ParseOrderedJsonText("// note\n{}", Parsed, true)) << "comments are read when allowed";
}

TEST(JsonObjectReaderTests, ManyKeysAndManyDuplicatesInOneObjectAreRead)
{
	FJson Distinct;
	ASSERT_TRUE(ParseOrderedJsonText(MakeManyKeysObject(100000, false), Distinct));
	EXPECT_EQ(Distinct.size(), 100000u);
	EXPECT_EQ(Distinct.begin().key(), "k0");
	EXPECT_EQ(Distinct["k99999"], 99999);

	FJson Repeated;
	ASSERT_TRUE(ParseOrderedJsonText(MakeManyKeysObject(100000, true), Repeated));
	EXPECT_EQ(Repeated.size(), 1u);
	EXPECT_EQ(Repeated["k0"], 99999);
}

TEST(JsonObjectReaderTests, FindsTheFirstUnknownKeyInDocumentOrder)
{
	FJson Object;
	ASSERT_TRUE(ParseOrderedJsonText(R"({"format":1,"zeta":2,"alpha":3})", Object));
	const std::string* Unknown = FindUnknownJsonKey(Object, {"format", "version"});
	ASSERT_NE(Unknown, nullptr);
	EXPECT_EQ(*Unknown, "zeta");
	EXPECT_EQ(FindUnknownJsonKey(Object, {"alpha", "zeta", "format"}), nullptr);
	EXPECT_EQ(FindUnknownJsonKey(FJson::array({1}), {}), nullptr) << "only objects have keys";

	EXPECT_EQ(JoinJsonKeyPath("", "game"), "game");
	EXPECT_EQ(JoinJsonKeyPath("game", "windowWidth"), "game.windowWidth");
	EXPECT_EQ(JoinJsonIndexPath("clips", 3), "clips[3]");
}
} // namespace

namespace
{
TEST(JsonObjectReaderTests, TypedReadsNameTheKeyPathOfAWrongValue)
{
	FJson Object;
	ASSERT_TRUE(ParseOrderedJsonText(R"({"n":1.5,"t":"x","b":true,"a":[1,2],"bad":"1","short":[1]})", Object));
	double Number = 0.0;
	std::string Text;
	bool bFlag = false;
	double Pair[2] = {7.0, 8.0};
	EXPECT_TRUE(ReadJsonNumber(Object, "", "n", Number));
	EXPECT_TRUE(ReadJsonText(Object, "", "t", Text));
	EXPECT_TRUE(ReadJsonBool(Object, "", "b", bFlag));
	EXPECT_TRUE(ReadJsonNumbers(Object, "", "a", Pair, "two numbers"));
	EXPECT_EQ(Number, 1.5);
	EXPECT_EQ(Text, "x");
	EXPECT_TRUE(bFlag);
	EXPECT_EQ(Pair[1], 2.0);

	double Untouched = 4.0;
	EXPECT_TRUE(ReadJsonNumber(Object, "", "missing", Untouched)) << "a missing member is no error";
	EXPECT_EQ(Untouched, 4.0);

	struct FCase
	{
		FStatus Status;
		std::string Message;
	};
	const FCase Cases[] = {
	    {ReadJsonNumber(Object, "", "bad", Number), "'bad' must be a number"},
	    {ReadJsonText(Object, "Axis", "n", Text), "'Axis.n' must be text"},
	    {ReadJsonBool(Object, "", "n", bFlag, "yes or no"), "'n' must be yes or no"},
	    {ReadJsonNumbers(Object, "Root", "short", Pair, "two numbers"), "'Root.short' must be two numbers"},
	    {ReadJsonNumbers(Object, "", "t", Pair, "two numbers"), "'t' must be two numbers"},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_FALSE(Case.Status);
		EXPECT_EQ(Case.Status.Error, Case.Message);
	}
	EXPECT_EQ(Pair[1], 2.0) << "a failed read writes nothing";
}
} // namespace
