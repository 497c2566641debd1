/*
 * Checks how the bytes of a script file become editor text and back, and how offsets in that text
 * map to lines. Reading drops one leading byte order mark, turns both CRLF and a lone carriage
 * return into a line feed, and refuses NUL bytes and sizes above MaxScriptBytes.
 * MakeScriptFileBytes supplies the missing final line feed on the way out. Both directions share
 * the size limit, so the saving side has to count the byte it adds.
 */
#include "KorvoEditorUi/Script/ScriptFile.h"

#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
TEST(ScriptFileTests, ReadingNormalisesTheTextOrNamesTheFileItRefuses)
{
	struct FCase
	{
		const char* Label;
		std::string Bytes;
		bool bOk;
		std::string Expected; // the text, or the message
	};
	// The lengths 10 and 4 keep the NUL bytes in the strings; without them the constructor would
	// stop at the first NUL. The byte order mark stands in a literal of its own because a
	// following 'a' would be read as another hex digit of the escape.
	const std::vector<FCase> Cases = {
	    {"bom and mixed line ends",
	     std::string("\xEF\xBB\xBF"
	                 "a\r\nb\rc"),
	     true, "a\nb\nc"},
	    {"carriage return at the end", "x\r", true, "x\n"},
	    {"empty file", "", true, ""},
	    {"only a bom", "\xEF\xBB\xBF", true, ""},
	    {"a second bom stays",
	     std::string("\xEF\xBB\xBF\xEF\xBB\xBF"
	                 "a"),
	     true,
	     "\xEF\xBB\xBF"
	     "a"},
	    {"nul byte", std::string("print(1)\0\n", 10), false, "'x.lua' is not a text file"},
	    {"utf-16 text", std::string("\xFF\xFEp\0", 4), false, "'x.lua' is not a text file"},
	    {"exactly the limit", std::string(MaxScriptBytes, 'a'), true, std::string(MaxScriptBytes, 'a')},
	    {"one byte over", std::string(MaxScriptBytes + 1, 'a'), false,
	     "'x.lua' is larger than 1 MiB, which the script editor does not open"},
	};
	for (const FCase& Case : Cases)
	{
		FTempFolder Folder;
		const TResult<std::string> Read = ReadScriptFile(Folder.Write("x.lua", Case.Bytes));
		// This has to stop the test on a mismatch: the next line picks Value or Error by the
		// expected outcome, not by the actual one.
		ASSERT_EQ(Read.bOk, Case.bOk) << Case.Label << ": " << Read.Error;
		EXPECT_EQ(Case.bOk ? Read.Value : Read.Error, Case.Expected) << Case.Label;
	}
}

TEST(ScriptFileTests, AFolderOrAMissingPathIsNotAFile)
{
	FTempFolder Folder;
	std::filesystem::create_directories(Folder.Get() / "Dir.lua");
	EXPECT_EQ(ReadScriptFile(Folder.Get() / "Dir.lua").Error, "'Dir.lua' is not a file");
	EXPECT_EQ(ReadScriptFile(Folder.Get() / "Gone.lua").Error, "'Gone.lua' is not a file");
}

TEST(ScriptFileTests, TheFileOfATextEndsInOneLineFeedAndAnEmptyTextHasNone)
{
	struct FCase
	{
		std::string Text;
		std::string File;
	};
	// A line feed is added when the last one is missing, but extra ones are not trimmed: "a\n\n"
	// stays as it is.
	const std::vector<FCase> Cases = {{"abcde", "abcde\n"}, {"abcde\n", "abcde\n"}, {"", ""}, {"a\n\n", "a\n\n"}};
	for (const FCase& Case : Cases)
	{
		const TResult<std::string> Bytes = MakeScriptFileBytes(Case.Text);
		ASSERT_TRUE(Bytes.bOk) << Bytes.Error;
		EXPECT_EQ(Bytes.Value, Case.File) << "for the text '" << Case.Text << "'";
	}
}

TEST(ScriptFileTests, EveryTextTheEditorSavesOpensAgain)
{
	FTempFolder Folder;
	// One byte below the limit leaves room for the added line feed, so the file is exactly
	// MaxScriptBytes long.
	const std::string Full(MaxScriptBytes - 1, 'a');
	const TResult<std::string> FullBytes = MakeScriptFileBytes(Full);
	ASSERT_TRUE(FullBytes.bOk);
	EXPECT_TRUE(ReadScriptFile(Folder.Write("x.lua", FullBytes.Value)).bOk)
	    << "a text that fills the limit with its final line feed reads back";

	// Without a line feed this text would become one byte larger than the reader accepts.
	EXPECT_EQ(MakeScriptFileBytes(std::string(MaxScriptBytes, 'b')).Error,
	          "The script is larger than 1 MiB, which is the most the editor saves");

	// This text is as long as the limit too, but it already ends in a line feed, so nothing is
	// added and it still fits.
	std::string Exact(MaxScriptBytes - 1, 'c');
	Exact.push_back('\n');
	const TResult<std::string> ExactBytes = MakeScriptFileBytes(Exact);
	ASSERT_TRUE(ExactBytes.bOk) << "a text of exactly the limit ending in a line feed is saved";
	EXPECT_TRUE(ReadScriptFile(Folder.Write("y.lua", ExactBytes.Value)).bOk);
}

TEST(ScriptFileTests, PositionsCountLineFeedsAndClampToTheText)
{
	EXPECT_EQ(CountScriptLines(""), 1u);
	EXPECT_EQ(CountScriptLines("a"), 1u);
	EXPECT_EQ(CountScriptLines("a\n"), 2u);
	EXPECT_EQ(CountScriptLines("a\r\nb"), 2u);

	struct FCase
	{
		std::uint64_t Offset;
		std::uint32_t Line;
		std::uint32_t Column;
	};
	const std::string_view Text = "ab\ncd";
	for (const FCase& Case :
	     {FCase{0, 0, 0}, FCase{2, 0, 2}, FCase{3, 1, 0}, FCase{4, 1, 1}, FCase{5, 1, 2}, FCase{99, 1, 2}})
	{
		const FTextPosition Position = GetTextPosition(Text, Case.Offset);
		EXPECT_EQ(Position.Line, Case.Line) << "offset " << Case.Offset;
		EXPECT_EQ(Position.Column, Case.Column) << "offset " << Case.Offset;
	}

	EXPECT_EQ(GetLineStartOffset(Text, 0), 0u);
	EXPECT_EQ(GetLineStartOffset(Text, 1), 3u);
	// A line past the last one gives the start of the last line. In "ab\n" that line is empty and
	// starts at 3, the size of the text.
	EXPECT_EQ(GetLineStartOffset(Text, 7), 3u);
	EXPECT_EQ(GetLineStartOffset("ab\n", 1), 3u);
	EXPECT_EQ(GetLineStartOffset("ab\n", 9), 3u);
	EXPECT_EQ(GetLineStartOffset("", 4), 0u);
}
} // namespace
