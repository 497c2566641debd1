/*
 * Checks the JSON parsing and typed reading helpers, using the JSON library's own parser as the
 * reference wherever both accept a text. Parsing comes first in the tests: ParseOrderedJsonText
 * fills a document or refuses with a bounded reason, and the typed reads then take members from
 * that document and report errors by key path. KeepFirstRootValues and ScanUnknownRootJsonKey go
 * back to the raw text, and are checked against what the parser made of the same text. Large
 * generated objects cover inputs where a slow key lookup would show.
 */
#include "KorvoCore/JsonObjectReader.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace
{
using FJson = nlohmann::ordered_json;

// The value is the index, so the last write can be recognised. A count of 2 gives {"k0":0,"k1":1},
// or {"k0":0,"k0":1} when one key is repeated.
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
	// Comparing dumps makes member order count as well as values. The long integer is the largest
	// unsigned 64-bit value and must not become a float.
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
	// The closing brace is cut off to make room for two more members whose names are already in
	// use, so the size stays 40.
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
	// Unclosed brackets are also a syntax error, yet the depth reason must win, so depth has to be
	// checked while reading. The NUL cases append the byte to a std::string, since a C string
	// would end there and hide whatever follows.
	const FCase Cases[] = {
	    {R"({"a":})", EJsonParseFailure::Syntax, "syntax error"},
	    {"", EJsonParseFailure::Syntax, "syntax error"},
	    {R"({"a":1} x)", EJsonParseFailure::Syntax, "syntax error"},
	    {"// note\n{}", EJsonParseFailure::Syntax, "syntax error"},
	    {std::string(MaxJsonNestingDepth + 1, '['), EJsonParseFailure::TooDeep,
	     "nested deeper than " + std::to_string(MaxJsonNestingDepth) + " levels"},
	    {std::string(200000, '['), EJsonParseFailure::TooDeep, "nested deeper"},
	    {std::string(R"({"a":1})") + '\0' + "garbage", EJsonParseFailure::Syntax, "NUL byte"},
	    {std::string(R"({"a":1})") + '\0', EJsonParseFailure::Syntax, "NUL byte"},
	    {std::string(R"({"a":")") + '\0' + R"("})", EJsonParseFailure::Syntax, "NUL byte"},
	};
	for (const FCase& Case : Cases)
	{
		// Starting from an object proves that a refusal replaces the caller's old content with a
		// discarded value.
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

// However long the token at fault, the sentence quotes its first characters only, whole
// UTF-8 characters, and still says where the text went wrong.
TEST(JsonObjectReaderTests, ARefusalQuotesABoundedPieceOfTheTokenAtFault)
{
	const std::string Digits = "1" + std::string(400'000, '0');
	std::string Accents;
	std::string Trues;
	for (int Index = 0; Index < 50'000; ++Index)
	{
		Accents += "\xC3\xA9";
		Trues += "true, ";
	}
	struct FCase
	{
		std::string Text;
		std::string Quoted;
	};
	// The quote is cut at 64 bytes. With x's that is the opening quotation mark and 63 letters;
	// with two-byte accents it is the mark and 62 bytes, because a 64th byte would split a
	// character. The last case shows that "last read" can reach back over earlier literals to the
	// opening bracket, so it needs the same cut.
	const FCase Cases[] = {
	    {"{\"a\": " + Digits + "}", "number overflow parsing '" + Digits.substr(0, 64) + "…'"},
	    {"{\"a\":\n \"" + std::string(100'000, 'x') + "\x01\"}", "last read: '\"" + std::string(63, 'x') + "…'"},
	    {"{\"a\": \"" + Accents + "\x01\"}", "last read: '\"" + Accents.substr(0, 62) + "…'"},
	    {"[" + Trues + "tru]", "last read: '[true, true, "},
	};
	for (const FCase& Case : Cases)
	{
		FJson Parsed;
		const FJsonParseResult Result = ParseOrderedJsonText(Case.Text, Parsed);
		ASSERT_FALSE(Result);
		EXPECT_LT(Result.Detail.size(), 300u) << Result.Detail.substr(0, 300);
		EXPECT_NE(Result.Detail.find(Case.Quoted), std::string::npos) << Result.Detail.substr(0, 300);
		// find returns the first match, so this also rules out a second ellipsis or any text after
		// the closing quote.
		EXPECT_EQ(Result.Detail.find("…"), Result.Detail.size() - std::string_view("…'").size())
		    << "the cut piece ends the sentence";
	}
	FJson Parsed;
	EXPECT_NE(ParseOrderedJsonText(Cases[1].Text, Parsed).Detail.find("line 2, column "), std::string::npos)
	    << "the place of the fault is kept";
}

TEST(JsonObjectReaderTests, ManyKeysAndManyDuplicatesInOneObjectAreRead)
{
	FJson Distinct;
	// Ordered JSON finds a key by walking its members. Doing so for each of 100000 new keys would
	// take about 5 billion comparisons, which is why the reader needs a faster lookup for large
	// objects.
	ASSERT_TRUE(ParseOrderedJsonText(MakeManyKeysObject(100000, false), Distinct));
	EXPECT_EQ(Distinct.size(), 100000u);
	EXPECT_EQ(Distinct.begin().key(), "k0");
	EXPECT_EQ(Distinct["k99999"], 99999);

	FJson Repeated;
	ASSERT_TRUE(ParseOrderedJsonText(MakeManyKeysObject(100000, true), Repeated));
	EXPECT_EQ(Repeated.size(), 1u);
	EXPECT_EQ(Repeated["k0"], 99999);
}

// Each case: the text, and the document once the root's "version" and "format" keep their
// first values; every other member, and any name given once, reads as the parser gave it.
TEST(JsonObjectReaderTests, KeepingFirstRootValuesChangesOnlyNamesGivenTwice)
{
	struct FCase
	{
		std::string Text;
		std::string Kept;
	};
	const std::vector<FCase> Cases = {
	    {R"({"version": 2, "a": 1, "version": 1})", R"({"version":2,"a":1})"},
	    {R"({"version": 1, "a": 1, "version": 2, "version": 3})", R"({"version":1,"a":1})"},
	    {R"({"a": 1, "a": 2, "version": 7})", R"({"a":2,"version":7})"},
	    {R"({"z": 0, "a": [1], "vers\u0069on": {"x": [2]}, "a": 3, "version": 1, "format": "s"})",
	     R"({"z":0,"a":3,"version":{"x":[2]},"format":"s"})"},
	    {R"({"format": "x", "version": 1, "format": "y", "version": "2"})", R"({"format":"x","version":1})"},
	    {"\xEF\xBB\xBF \r\n\t{\"version\": \"a\\\"}\", \"version\": 2}", R"({"version":"a\"}"})"},
	    {R"({"deep": {"version": 1, "version": 2}, "version": [], "version": 0})",
	     R"({"deep":{"version":2},"version":[]})"},
	    {"{}", "{}"},
	    {"[1, 1]", "[1,1]"},
	};
	for (const FCase& Case : Cases)
	{
		FJson Document;
		ASSERT_TRUE(ParseOrderedJsonText(Case.Text, Document)) << Case.Text;
		// The text is needed next to the document because parsing has already replaced the first
		// values with later ones.
		EXPECT_TRUE(KeepFirstRootValues(Case.Text, {"version", "format"}, Document)) << Case.Text;
		EXPECT_EQ(Document.dump(), Case.Kept) << Case.Text;
	}

	// In a root of a hundred thousand names the first, given again last, keeps its place and value.
	FJson Many;
	// Inserting at 1 puts the member just behind the opening brace, so k99999 is both first and
	// last in the text while the root still has 100000 distinct names.
	const std::string Text = MakeManyKeysObject(100000, false).insert(1, "\"k99999\": \"first\", ");
	ASSERT_TRUE(ParseOrderedJsonText(Text, Many));
	EXPECT_TRUE(KeepFirstRootValues(Text, {"k99999"}, Many));
	EXPECT_EQ(Many.begin().key(), "k99999");
	EXPECT_EQ(Many["k99999"], "first");
	EXPECT_EQ(Many.size(), 100000u);
}

TEST(JsonObjectReaderTests, FindsTheFirstUnknownKeyInDocumentOrder)
{
	FJson Object;
	ASSERT_TRUE(ParseOrderedJsonText(R"({"format":1,"zeta":2,"alpha":3})", Object));
	// Both "zeta" and "alpha" are unknown; the one written first is reported, not the first by
	// alphabet.
	const std::string* Unknown = FindUnknownJsonKey(Object, {"format", "version"});
	ASSERT_NE(Unknown, nullptr);
	EXPECT_EQ(*Unknown, "zeta");
	EXPECT_EQ(FindUnknownJsonKey(Object, {"alpha", "zeta", "format"}), nullptr);
	EXPECT_EQ(FindUnknownJsonKey(FJson::array({1}), {}), nullptr) << "only objects have keys";

	// An empty parent path means the root and adds no leading dot.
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

	// A caller can put its default in the variable before the read, since a missing member
	// succeeds and leaves it alone.
	double Untouched = 4.0;
	EXPECT_TRUE(ReadJsonNumber(Object, "", "missing", Untouched)) << "a missing member is no error";
	EXPECT_EQ(Untouched, 4.0);

	struct FCase
	{
		FStatus Status;
		std::string Message;
	};
	// The reads run while this table is being initialised, so the loop below only compares their
	// stored results. The optional last argument replaces the words after "must be".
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

namespace
{
TEST(JsonObjectReaderTests, IntegerListAndTextListReadsCheckEveryElement)
{
	FJson Object;
	ASSERT_TRUE(ParseOrderedJsonText(
	    R"({"i":-3,"huge":18446744073709551615,"f":1.5,"l":[1],"o":{},"t":["a","b"],"mixed":["a",1]})", Object));
	std::int64_t Whole = 0;
	const FJson* List = nullptr;
	const FJson* Inner = nullptr;
	std::vector<std::string> Texts{"kept"};
	EXPECT_TRUE(ReadJsonInteger(Object, "", "i", Whole));
	EXPECT_EQ(Whole, -3);
	EXPECT_TRUE(ReadJsonInteger(Object, "", "huge", Whole));
	// A plain cast would have given -1 here.
	EXPECT_EQ(Whole, INT64_MAX) << "an unsigned value past the signed range saturates";
	EXPECT_TRUE(ReadJsonArray(Object, "", "l", List));
	// The read hands out a pointer into the parsed object, not a copy, so it is usable only while
	// that object lives and the member stays in place.
	EXPECT_EQ(List, &Object["l"]);
	EXPECT_TRUE(ReadJsonObject(Object, "", "o", Inner));
	EXPECT_EQ(Inner, &Object["o"]);
	const FJson* Missing = nullptr;
	EXPECT_TRUE(ReadJsonArray(Object, "", "none", Missing));
	// Success alone does not mean there is a list: for a missing member the pointer stays null and
	// must be checked before use.
	EXPECT_EQ(Missing, nullptr);

	struct FCase
	{
		FStatus Status;
		std::string Message;
	};
	// In "mixed" the first element is good and the second is not, so the kept list below shows
	// that nothing is stored until all elements have passed.
	const FCase Cases[] = {
	    {ReadJsonInteger(Object, "game", "f", Whole), "'game.f' must be a whole number"},
	    {ReadJsonArray(Object, "", "o", List), "'o' must be a list"},
	    {ReadJsonObject(Object, "", "l", Inner, "an object of axes"), "'l' must be an object of axes"},
	    {ReadJsonTextList(Object, "", "mixed", Texts), "'mixed' must be a list of text"},
	    {ReadJsonTextList(Object, "", "i", Texts, "a list of paths"), "'i' must be a list of paths"},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_FALSE(Case.Status);
		EXPECT_EQ(Case.Status.Error, Case.Message);
	}
	EXPECT_EQ(Texts, std::vector<std::string>{"kept"}) << "a failed list read writes nothing";
	EXPECT_TRUE(ReadJsonTextList(Object, "", "t", Texts));
	// A successful read replaces the list; "kept" is gone rather than followed by the new entries.
	EXPECT_EQ(Texts, (std::vector<std::string>{"a", "b"}));
}

TEST(JsonObjectReaderTests, FloatReadsRoundToTheNearestFiniteFloat)
{
	struct FCase
	{
		const char* Number;
		bool bRead;
		float Value;
	};
	const float Largest = std::numeric_limits<float>::max();
	// Above the largest float, about 3.40282347e38, rounding still goes down until the halfway
	// point near 3.40282357e38. So 3.4028235e38 is read as the largest float, while 3.4028236e38
	// would round to infinity and is refused. At the small end 1e-50 simply becomes 0. A null
	// member is a wrong value, not a missing one.
	const FCase Cases[] = {
	    {"1.5", true, 1.5f},
	    {"-2", true, -2.0f},
	    {"0.1", true, 0.1f},
	    {"1e-50", true, 0.0f},
	    {"3.4028235e38", true, Largest}, // past the largest float, yet nearer to it than to infinity
	    {"-3.4028235e38", true, -Largest},
	    {"3.4028236e38", false, 0.0f},
	    {"-1e300", false, 0.0f},
	    {"\"1\"", false, 0.0f},
	    {"null", false, 0.0f},
	};
	for (const FCase& Case : Cases)
	{
		FJson Object;
		ASSERT_TRUE(ParseOrderedJsonText(std::string("{\"f\":") + Case.Number + "}", Object));
		// 7 occurs in no case, so finding it afterwards means the failed read wrote nothing.
		float Value = 7.0f;
		const FStatus Read = ReadJsonFloat(Object, "Axis", "f", Value);
		EXPECT_EQ(Read.bOk, Case.bRead) << Case.Number;
		EXPECT_EQ(Value, Case.bRead ? Case.Value : 7.0f) << Case.Number;
		if (!Case.bRead)
		{
			EXPECT_EQ(Read.Error, "'Axis.f' must be a number") << Case.Number;
		}
		float Element = 0.0f;
		// The variant without a key path must accept and refuse exactly the same values.
		EXPECT_EQ(ReadJsonFloatValue(Object["f"], Element), Case.bRead) << Case.Number;
	}
}

// The scan names a key only where the full parse accepts the text and finds the same key.
TEST(JsonObjectReaderTests, RootKeyScanAgreesWithTheParser)
{
	struct FCase
	{
		std::string Text;
		std::optional<std::string> Unknown;
	};
	// One level fewer than the limit, because the surrounding object uses one itself. The first
	// refused text adds another pair of brackets around it, which makes 1 + 1 + (limit - 1), one
	// too many.
	const std::string Deepest = std::string(MaxJsonNestingDepth - 1, '[') + std::string(MaxJsonNestingDepth - 1, ']');
	// An empty result has two meanings: the root has no unknown key, or the scan leaves the text
	// to the parser, as with the byte order mark, where "x" is unknown and still not named.
	// Callers must therefore not take it as proof that all keys are known.
	const FCase Accepted[] = {
	    {R"({"format":1,"zeta":{"inner":[1,2,{"x":null}]},"alpha":3})", "zeta"},
	    {R"({"format":1,"version":2})", std::nullopt},
	    {R"( { "a" : [ true , false , null , -0.5e-3 , 1E+2 , "s\"\\\/\b\f\n\r\t" ] } )", "a"},
	    {R"({"k\u0061y\ud83d\ude00\u00e9":0})", "kay\xf0\x9f\x98\x80\xc3\xa9"},
	    {R"({"form\u0061t":0,"version":1})", std::nullopt},
	    {"{\"caf\xc3\xa9\":\"\xe2\x82\xac\xf0\x9f\x98\x80\"}", "caf\xc3\xa9"},
	    {R"({"a":1,"b":2,"a":3})", "a"},
	    {R"({"x":12345678901234567890123,"y":-9223372036854775809})", "x"},
	    {"{\"d\":" + Deepest + "}", "d"},
	    {R"({"tiny":1e-400,"tinier":-2.5e-999})", "tiny"}, // too small for a double: the parser keeps zero
	    // A byte order mark is left to the parser.
	    {"\xef\xbb\xbf{\"x\":1}", std::nullopt},
	};
	for (const FCase& Case : Accepted)
	{
		FJson Parsed;
		ASSERT_TRUE(ParseOrderedJsonText(Case.Text, Parsed)) << Case.Text;
		EXPECT_EQ(ScanUnknownRootJsonKey(Case.Text, {"format", "version"}), Case.Unknown) << Case.Text;
		if (Case.Unknown)
		{
			// The scan must name the same key as the search in the parsed document, including
			// decoded escapes and the first of two equal names.
			const std::string* Found = FindUnknownJsonKey(Parsed, {"format", "version"});
			ASSERT_NE(Found, nullptr) << Case.Text;
			EXPECT_EQ(*Found, *Case.Unknown) << Case.Text;
		}
	}

	// In texts such as {"x":1} {} the unknown key comes well before the fault, so the scan has to
	// check everything to the end before it may name a key. The byte cases cover an overlong form,
	// an encoded surrogate, a code point past U+10FFFF, a cut-off sequence and a byte that UTF-8
	// never uses. The explicit length 10 keeps the NUL and the two bytes behind it.
	const std::string Refused[] = {
	    "{\"d\":[" + Deepest + "]}",
	    R"({"x":1,})",
	    R"({"x":[1,]})",
	    R"({"x":01})",
	    R"({"x":1.})",
	    R"({"x":.5})",
	    R"({"x":+1})",
	    R"({"x":1e})",
	    R"({"x":1e400})",
	    R"({"x":-1e400})",
	    R"({"x":123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890})",
	    R"({"x":tru})",
	    R"({"x":truex})",
	    R"({"x":"\ud83d"})",
	    R"({"x":"\ude00"})",
	    R"({"x":"\ud83d\u0041"})",
	    R"({"x":"\x"})",
	    R"({"x":"\u12g4"})",
	    "{\"x\":\"a\tb\"}",
	    "{\"x\":\"\xc0\xaf\"}",
	    "{\"x\":\"\xed\xa0\x80\"}",
	    "{\"x\":\"\xf4\x90\x80\x80\"}",
	    "{\"x\":\"\xe2\x82\"}",
	    "{\"x\":\"\xff\"}",
	    std::string("{\"x\":1}\0 x", 10),
	    R"({"x":1} {})",
	    R"({"x":1}])",
	    R"({"x":1)",
	    R"({"x" 1})",
	    R"({x:1})",
	    R"({"x":[1}})",
	    "{\"x\":1} // note",
	    "",
	};
	for (const std::string& Text : Refused)
	{
		FJson Parsed;
		EXPECT_FALSE(ParseOrderedJsonText(Text, Parsed)) << Text;
		EXPECT_EQ(ScanUnknownRootJsonKey(Text, {"format", "version"}), std::nullopt) << Text;
	}
	// The list of known keys is empty here, so nothing but the root's type can explain the empty
	// result.
	EXPECT_EQ(ScanUnknownRootJsonKey(R"(["x"])", {}), std::nullopt) << "only an object has root keys";
}
} // namespace
