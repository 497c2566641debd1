#include "KorvoCore/JsonTextCheck.h"

#include "JsonPaddingFilter.h"
#include "KorvoCore/SceneFile.h"
#include "KorvoTest/CubeLevel.h"
#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

using FJson = nlohmann::ordered_json;

namespace
{
// Count copies of Item, Separator between them.
std::string Repeat(std::size_t Count, std::string_view Item, std::string_view Separator = "")
{
	std::string Text;
	for (std::size_t Index = 0; Index < Count; ++Index)
	{
		Text.append(Index > 0 ? Separator : "").append(Item);
	}
	return Text;
}

// The most characters the lexer holds at once for Text: it keeps all it was handed since it
// began its last text or number.
std::size_t MostHeldByTheLexer(const std::string& Text)
{
	std::stringbuf Source(Text);
	FJsonPaddingFilter Filter(Source);
	std::size_t Most = 0;
	std::size_t Held = 0;
	for (int Next = Filter.sbumpc(); Next != std::char_traits<char>::eof(); Next = Filter.sbumpc())
	{
		const bool bBegins = Next == '"' || Next == '-' || (Next >= '0' && Next <= '9');
		Held = bBegins ? 1 : Held + 1;
		Most = std::max(Most, Held);
	}
	return Most;
}
} // namespace

// The check says what the full parse would say, sentence for sentence, without building.
TEST(JsonTextCheckTests, AgreesWithTheFullParseOnWhetherTextIsJsonAndAnObject)
{
	const std::vector<std::string> Texts = {
	    R"({"a": [1, {"b": null}], "c": "d"})",
	    "\xEF\xBB\xBF{\"a\": 1}",
	    R"([{"a": 1}])",
	    R"("text")",
	    "",
	    R"({"a": [1, 2)",
	    R"({"a": 1} x)",
	    R"({"a": 1e400})",
	    "// note\n{}",
	    std::string(R"({"a":1})") + '\0',
	    std::string(MaxJsonNestingDepth, '[') + std::string(MaxJsonNestingDepth, ']'),
	    std::string(MaxJsonNestingDepth + 1, '['),
	    "{\n\t\"a\": 1,\n\t\"b\": [1; 2]\n}",
	};
	for (const std::string& Text : Texts)
	{
		SCOPED_TRACE(Text.substr(0, 40));
		FJson Parsed;
		const FJsonParseResult Full = ParseOrderedJsonText(Text, Parsed);
		const FJsonCheck Check = CheckJsonText(Text, {});
		EXPECT_EQ(Check.Parse.Failure, Full.Failure);
		EXPECT_EQ(Check.Parse.Detail, Full.Detail);
		EXPECT_EQ(Check.bObject && Check.Parse, Parsed.is_object());
	}
	EXPECT_NE(CheckJsonText("{\n\t\"a\": 1,\n\t\"b\": [1; 2]\n}", {}).Parse.Detail.find("line 3, column 9"),
	          std::string::npos)
	    << "a refusal says where the text went wrong";
}

// Padding the lexer never keeps (long runs of blanks, long strings, long numbers) changes no
// answer: the check still says what the full parse says, line and column included, for faults
// before, inside and after the padding, and keeps the same version; only the characters the
// library quotes (as "last read", or a number too large) are fewer.
TEST(JsonTextCheckTests, AgreesWithTheFullParseOnPaddedText)
{
	const std::string Blanks(100'000, ' ');
	const std::string Long(100'000, 'x');
	const std::string InString = "{\"a\": \"" + Long;
	const std::string Zeros(100'000, '0');
	const std::string Nines(100'000, '9');
	// Exactly halfway between two doubles, so only digits far past it say which way it rounds.
	const std::string Halfway = "1.00000000000000011102230246251565404236316680908203125";
	const std::vector<std::string> Texts = {
	    "{\"a\": 1," + Blanks + "\n\n  \"b\": [1; 2]}",
	    Blanks + "\n" + Blanks + "{}" + Blanks,
	    Blanks + "{1\n}",
	    "{\"a\": 1" + Blanks + "\n" + Blanks,
	    InString + "\", \"b\": tru}",
	    InString + "\\q\"}",
	    InString + "\x01\"}",
	    InString + "\xC3\x28\"}",
	    InString + "\xED\xA0\x80\"}",
	    InString + "\\uD800x\"}",
	    InString + "\\uDC00\"}",
	    InString + "\\u12G4\"}",
	    InString + "\xC3\xA9\\u00e9\\uD83D\\uDE00\xF0\x9F\x98\x80\\n\"}",
	    InString,
	    "{\"" + Long + "\": 1}",
	    std::string(MaxJsonNestingDepth, '[') + Blanks + std::string(MaxJsonNestingDepth, ']'),
	    Blanks + std::string(MaxJsonNestingDepth + 1, '['),
	    "{\"x\": 1" + Zeros + ", \"version\": 3}",
	    "{\"x\": -0." + Zeros + ", \"version\": 3}",
	    "{\"version\": 2." + Zeros + "}",
	    "{\"version\": 0." + Nines + "}",
	    "{\"version\": " + Halfway + Zeros + "1}",
	    "{\"version\": " + Halfway + Zeros + "}",
	    "{\"version\": 1e+" + Zeros + "12}",
	    "{\"version\": 1e" + Zeros + Zeros + "}",
	    "{\"version\": -1" + Nines + "}",
	    "{\"x\": 1" + Nines + ".}",
	    "{\"x\": 1" + Nines + " 2}",
	    "{\"x\": 0" + Zeros + "}",
	    "{\"x\": true" + Zeros + "}",
	    "{\"x\": true00e9}",
	    "{\"x\": 1 1" + Nines + "}",
	    "{\"x\": 1 1e+" + Zeros + "}",
	    "{\"x\": [" + Repeat(30'000, "[]", ",") + "], \"version\": 3}",
	    "{\"x\": [" + Repeat(30'000, "[[], {}]", " , ") + "], \"version\": 3}",
	    "{\"x\": [" + Repeat(30'000, "[]", ",\n") + ", 1 2]}",
	    "{\"x\": [" + Repeat(30'000, "[]", ",") + "], [], \"version\": 3}",
	    "{\"x\": [" + Repeat(30'000, "[]", ",") + ",]}",
	    "{\"x\": [" + Repeat(30'000, "{}", ", ") + ", {\"a\": 1}, {}]}",
	    "[" + Repeat(30'000, "[]", ","),
	    "{\"x\": [" + Repeat(30'000, "[]", ",") + ", tru]}",
	    std::string(MaxJsonNestingDepth - 1, '[') + "[], [], [[]]" + std::string(MaxJsonNestingDepth - 1, ']'),
	    Repeat(MaxJsonNestingDepth, "{\"a\": ") + "1" + std::string(MaxJsonNestingDepth, '}'),
	    Repeat(MaxJsonNestingDepth + 1, "{\"a\": "),
	    "{\"x\": [" + Repeat(30'000, "null", ",") + "], \"version\": 3}",
	    "{\"x\": [" + Repeat(30'000, "true", ", ") + ", nul]}",
	    "{\"x\": [" + Repeat(30'000, "false", ",\n") + " 1]}",
	    "{\"x\": [" + Repeat(30'000, "[null]", ",") + "], \"version\": 3}",
	    "{\"x\": [" + Repeat(30'000, "null, [], true, {}", ", ") + ", nullx]}",
	    "{\"x\": [" + Repeat(30'000, "[], {}", ", ") + ", ]}",
	    "{\"x\": [" + Repeat(30'000, "{}", ",") + "], \"version\": 3}",
	    "{\"x\": [" + Repeat(30'000, "0", ",") + "], \"version\": 3}",
	    "{" + Repeat(30'000, "\"a\": null", ",") + ", \"version\": true}",
	    "{\"version\": null, \"x\": [null]}",
	    "[" + Repeat(30'000, "null", ",") + ", 1 2]",
	    "{\"x\": [true" + Repeat(30'000, "null", ",") + "]}",
	    "{\"x\": [1, null" + Blanks + ":]}",
	    "{\"x\": [null",
	    "{\"x\": [null.5]}",
	    "{\"x\": [1 null]}",
	    "{\"a\": 1, null}",
	    "{\"a\": [" + Repeat(30'000, "[]", ",") + ", {} , null]}",
	    std::string(400, '[') + Repeat(30'000, "null, [], 0, \"\"", ", ") + std::string(400, ']'),
	    std::string(MaxJsonNestingDepth - 1, '[') + Repeat(30'000, "null, [], {}", ", ") + ", [[]]" +
	        std::string(MaxJsonNestingDepth - 1, ']'),
	};
	const auto BeforeLastRead = [](const std::string& Detail)
	{
		return Detail.substr(0, std::min(Detail.find("; last read"), Detail.find(" parsing '")));
	};
	for (const std::string& Text : Texts)
	{
		SCOPED_TRACE(Text.substr(Text.size() - std::min<std::size_t>(Text.size(), 40)));
		FJson Parsed;
		const FJsonParseResult Full = ParseOrderedJsonText(Text, Parsed);
		const FJsonCheck Check = CheckJsonText(Text, {});
		EXPECT_EQ(Check.Parse.Failure, Full.Failure);
		EXPECT_EQ(BeforeLastRead(Check.Parse.Detail), BeforeLastRead(Full.Detail));
		EXPECT_LT(Check.Parse.Detail.size(), 400u) << "what the lexer quotes, and so keeps, is cut short";
		EXPECT_LT(Full.Detail.size(), 400u) << "a sentence quotes a bounded piece of the text";
		EXPECT_LT(MostHeldByTheLexer(Text), 8'000u) << "the lexer is never handed a long run to keep";
		EXPECT_EQ(Check.bObject && Check.Parse, Parsed.is_object());
		if (Parsed.is_object() && Parsed.contains("version"))
		{
			const FJson Kept = CheckJsonText(Text, {.Kept = {"version"}}).Head["version"];
			EXPECT_EQ(Kept.type(), Parsed["version"].type());
			EXPECT_EQ(Kept, Parsed["version"]) << "the version kept is the one the parser builds";
		}
	}
	// An exponent may undo a cut of the digits before it, which moves the double kept, but never
	// makes a whole number of it.
	const std::string Undone = "{\"version\": 1" + Zeros + "e-" + std::to_string(Zeros.size()) + "}";
	FJson Parsed;
	ASSERT_TRUE(ParseOrderedJsonText(Undone, Parsed));
	EXPECT_EQ(Parsed["version"], 1.0);
	EXPECT_TRUE(CheckJsonText(Undone, {.Kept = {"version"}}).Head["version"].is_number_float());
	const std::string Padded = "{" + Blanks + "\"format\": \"" + Long + "\"," + Blanks + "\"version\": 3}";
	const FJsonCheck Head = CheckJsonText(Padded, {.Kept = {"version"}});
	ASSERT_TRUE(Head.Parse) << Head.Parse.Detail;
	EXPECT_EQ(Head.Head["version"], 3) << "a value after the padding is kept";
}

TEST(JsonTextCheckTests, KeepsTheNamedRootMembersAndNamesTheFirstUnknownRootKey)
{
	const std::string Text =
	    R"({"format": "korvo-scene", "entities": [{"version": 5}], "version": 1, "extra": {"version": 2}, "more": 0})";
	const FJsonCheck Check =
	    CheckJsonText(Text, {.Kept = {"format", "version"}, .Known = {"format", "version", "entities"}});
	ASSERT_TRUE(Check.Parse) << Check.Parse.Detail;
	EXPECT_TRUE(Check.bObject);
	EXPECT_EQ(Check.Head.dump(), R"({"format":"korvo-scene","version":1})") << "only root members are kept";
	EXPECT_EQ(Check.FirstUnknown, "extra");

	EXPECT_EQ(CheckJsonText(R"({"version": [1, 2]})", {.Kept = {"version"}}).Head.dump(), R"({"version":{}})")
	    << "a list stands in as an empty object";
	const std::string Twice = R"({"version": 0, "version": 1})";
	EXPECT_EQ(CheckJsonText(Twice, {.Kept = {"version"}}).Head["version"], 1) << "the last value, as the parser";
	EXPECT_EQ(CheckJsonText(Twice, {.Kept = {"version"}, .bStopAfterKept = true}).Head["version"], 0);
}

// A file is read in pieces; asked only for its head, the reader stops there, so what follows
// (here a list cut short) is never read.
TEST(JsonTextCheckTests, AFileIsReadInPiecesAndNoFurtherThanItsHeadWhenThatIsAllThatIsAsked)
{
	const FTempFolder Folder;
	const std::string Level = WriteCubeLevelText(2000);
	ASSERT_GT(Level.size(), 256u * 1024u) << "the level spans several pieces";
	const std::filesystem::path Whole = Folder.Write("Whole.kmap", Level);
	const std::filesystem::path Cut = Folder.Write("Cut.kmap", Level.substr(0, Level.size() / 2));

	const FJsonCheck Read = CheckJsonFile(Whole, MaxSceneFileBytes, {.Kept = {"version"}});
	ASSERT_TRUE(Read.Parse) << Read.Parse.Detail;
	EXPECT_TRUE(Read.bObject);
	EXPECT_EQ(Read.Head["version"], SceneFormatVersion);

	const FJsonCheck CutWhole = CheckJsonFile(Cut, MaxSceneFileBytes, {});
	EXPECT_EQ(CutWhole.Parse.Failure, EJsonParseFailure::Syntax);
	EXPECT_NE(CutWhole.Parse.Detail.find("unexpected end of input"), std::string::npos) << CutWhole.Parse.Detail;
	const FJsonCheck CutHead = CheckJsonFile(Cut, MaxSceneFileBytes, {.Kept = {"version"}, .bStopAfterKept = true});
	EXPECT_TRUE(CutHead.Parse) << CutHead.Parse.Detail;
	EXPECT_EQ(CutHead.Head["version"], SceneFormatVersion);

	EXPECT_EQ(CheckJsonFile(Whole, Level.size() - 1, {}).FailedRead, EFileReadStep::TooLarge);
	EXPECT_EQ(CheckJsonFile(Whole, Level.size(), {}).FailedRead, EFileReadStep::None);
	EXPECT_EQ(CheckJsonFile(Folder.Get() / "Missing.kmap", MaxSceneFileBytes, {}).FailedRead, EFileReadStep::Missing);
	EXPECT_EQ(CheckJsonFile(Folder.Get(), MaxSceneFileBytes, {}).FailedRead, EFileReadStep::NotRegular);
}

// Read to a head bound, a text that goes on past it is judged as far as the bound: a syntax
// error before it is still one, and no kept value is taken from it, since the bound may cut one
// short (here the version 10 cut to 1). A file within the bound is read whole, so its end is
// its text's.
TEST(JsonTextCheckTests, AHeadBoundJudgesTheTextAsFarAsItGoes)
{
	const FTempFolder Folder;
	const std::string Level = WriteCubeLevelText(2000);
	const std::string Sorted = "{\"entities\": [" + std::string(100'000, ' ') + "], \"version\": 10}";
	const std::string Cut = std::string(R"({"a": ")") + std::string(200, 'x') + R"(", "version": 10})";
	struct FCase
	{
		const char* Name;
		std::string Text;
		std::uint64_t HeadBytes;
		bool bParsed;
		bool bPartial;
		FJson Head;
	};
	const std::vector<FCase> Cases = {
	    {"a version at the head", Level, 4096, true, false, FJson({{"version", SceneFormatVersion}})},
	    {"a version past the bound", Sorted, 4096, true, true, FJson::object()},
	    {"a syntax error before the bound", "{\"a\": [1; 2]" + Sorted, 4096, false, false, FJson::object()},
	    {"a version the bound cuts short", Cut, Cut.find("10") + 1, true, true, FJson::object()},
	    {"a file within the bound", Sorted, Sorted.size(), true, false, FJson({{"version", 10}})},
	    {"a file within the bound cut short", Sorted.substr(0, 1000), 1000, false, false, FJson::object()},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		const std::filesystem::path File = Folder.Write("Scene.kmap", Case.Text);
		const FJsonCheck Check = CheckJsonFile(
		    File, MaxSceneFileBytes, {.Kept = {"version"}, .bStopAfterKept = true, .HeadBytes = Case.HeadBytes});
		EXPECT_EQ(static_cast<bool>(Check.Parse), Case.bParsed) << Check.Parse.Detail;
		EXPECT_TRUE(Check.bObject);
		EXPECT_EQ(Check.bPartial, Case.bPartial);
		EXPECT_EQ(Check.Head, Case.Head);
	}
}

// A scene is built whole only within a multiple of its text: the engine's own components,
// written by the editor or compactly, stay far below it; lists of empty lists pass it.
TEST(JsonTextCheckTests, ADocumentIsBuiltWithinTheMultipleOfItsTextThatTheSceneReaderAllows)
{
	const std::string Level = WriteCubeLevelText(2000);
	std::string Compact;
	{
		FJson Parsed;
		ASSERT_TRUE(ParseOrderedJsonText(Level, Parsed));
		Compact = Parsed.dump();
	}
	std::string EmptyLists = "[[]";
	for (int Index = 1; Index < 10000; ++Index)
	{
		EmptyLists += ",[]";
	}
	EmptyLists += "]";
	struct FCase
	{
		const char* Name;
		const std::string& Text;
		std::size_t BytesPerTextByte;
		bool bBuilt;
	};
	const FCase Cases[] = {
	    {"the level as the editor writes it", Level, MaxSceneDocumentBytesPerTextByte / 3, true},
	    {"the level written compactly", Compact, MaxSceneDocumentBytesPerTextByte / 2, true},
	    {"lists of empty lists", EmptyLists, MaxSceneDocumentBytesPerTextByte, false},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		FJson Document;
		const FJsonParseResult Parsed =
		    ParseOrderedJsonText(Case.Text, Document, {.MaxBytes = Case.Text.size() * Case.BytesPerTextByte});
		EXPECT_EQ(static_cast<bool>(Parsed), Case.bBuilt) << Parsed.Detail;
		if (!Case.bBuilt)
		{
			EXPECT_EQ(Parsed.Failure, EJsonParseFailure::OverBudget);
			EXPECT_TRUE(Document.is_discarded());
		}
	}
}
