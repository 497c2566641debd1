/*
 * Checks the editor log's bounded list of lines: new lines push out the oldest once MaxLines is
 * reached, while TotalCount goes on counting all that were added. The difference between the two
 * gives each line a number that survives dropping and clearing.
 */
#include "KorvoEditorUi/Shell/EditorLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The zero-based number of the oldest kept line among all ever added: 501 added with 500 kept
// gives 1. With no lines kept it is the number the next line will get.
std::uint64_t GetStableIndexOfOldest(const FEditorLog& Log)
{
	return Log.TotalCount - Log.Lines.size();
}

std::vector<std::string> GetTexts(const FEditorLog& Log)
{
	std::vector<std::string> Texts;
	for (const FEditorLogLine& Line : Log.Lines)
	{
		Texts.push_back(Line.Text);
	}
	return Texts;
}
} // namespace

TEST(EditorLogTests, ZeroCapacityKeepsTheNewestLine)
{
	FEditorLog Log(0);
	// A capacity of 0 is raised to 1, so the newest line has a place.
	EXPECT_EQ(Log.MaxLines, 1u);
	Log.Add(EEditorLogLevel::Info, "a");
	Log.Add(EEditorLogLevel::Warning, "b");
	EXPECT_EQ(GetTexts(Log), std::vector<std::string>{"b"});
	EXPECT_EQ(Log.Lines.front().Level, EEditorLogLevel::Warning);
	EXPECT_EQ(Log.TotalCount, 2u);
	EXPECT_EQ(GetStableIndexOfOldest(Log), 1u) << "b is the second line ever added";
}

TEST(EditorLogTests, FullLogDropsTheOldestLines)
{
	FEditorLog Log(500);
	for (int Index = 0; Index < 501; ++Index)
	{
		Log.Add(EEditorLogLevel::Info, "line " + std::to_string(Index));
	}
	ASSERT_EQ(Log.Lines.size(), 500u);
	EXPECT_EQ(Log.TotalCount, 501u);
	EXPECT_EQ(GetStableIndexOfOldest(Log), 1u);
	EXPECT_EQ(Log.Lines.front().Text, "line 1") << "line 0 was dropped";
	EXPECT_EQ(Log.Lines.back().Text, "line 500");
}

TEST(EditorLogTests, ClearKeepsTheRunningCount)
{
	FEditorLog Log(500);
	for (int Index = 0; Index < 7; ++Index)
	{
		Log.Add(EEditorLogLevel::Error, "x");
	}
	Log.Clear();
	EXPECT_TRUE(Log.Lines.empty());
	EXPECT_EQ(Log.TotalCount, 7u);
	Log.Add(EEditorLogLevel::Info, "after");
	// Eight lines were added in all and one is kept, so its number is 7.
	EXPECT_EQ(GetStableIndexOfOldest(Log), 7u) << "the first line after a clear continues the numbering";
}

TEST(EditorLogTests, TextsAreStoredUnchanged)
{
	const std::vector<std::string> Texts = {"", "  two\nlines  ", "same", "same"};
	FEditorLog Log(10);
	for (const std::string& Text : Texts)
	{
		Log.Add(EEditorLogLevel::Info, Text);
	}
	EXPECT_EQ(GetTexts(Log), Texts) << "no trimming, splitting or merging of repeats";
}
