/*
 * Covers the 'game' block of a manifest from JSON to FGameSettings and back. ReadGameSettings
 * checks types and coarse ranges first and then the rules of ValidateGameSettings, so a bad block
 * can fail at either stage. WriteGameSettings puts only values that differ from the defaults into
 * an existing object, which the reader fills in again because absent members read as defaults.
 */
#include "KorvoGame/GameSettings.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace
{
TResult<FGameSettings> ReadFrom(const std::string& Text)
{
	// The reader gets the whole manifest object and looks up 'game' itself. Text must be valid
	// JSON, as a parse failure is not handled here.
	return ReadGameSettings(FOrderedJson::parse(Text));
}

TEST(GameSettings, AbsentOrEmptyBlockReadsAsDefaults)
{
	// The last text shows that top-level keys other than 'game' are not this reader's concern.
	for (const char* Text : {R"({})", R"({"game": {}})", R"({"name": "x"})"})
	{
		const TResult<FGameSettings> Settings = ReadFrom(Text);
		ASSERT_TRUE(Settings) << Text << ": " << Settings.Error;
		EXPECT_EQ(Settings.Value, FGameSettings()) << Text;
	}
}

TEST(GameSettings, ReadsEveryField)
{
	const TResult<FGameSettings> Settings = ReadFrom(R"({"game": {"version": "1.2.0-rc.1+build_7", "company": "Acme",
		"description": "Line one\nLine two", "windowTitle": "Hello", "windowWidth": 1920, "windowHeight": 1080,
		"resizable": false, "windowMode": "fullscreen", "allowDisplayToggle": false}})");
	ASSERT_TRUE(Settings) << Settings.Error;
	FGameSettings Expected;
	Expected.Version = "1.2.0-rc.1+build_7";
	Expected.Company = "Acme";
	// In the raw string above, \n is a JSON escape that the parser turns into a line break, so the
	// two texts are equal.
	Expected.Description = "Line one\nLine two";
	Expected.WindowTitle = "Hello";
	Expected.WindowWidth = 1920;
	Expected.WindowHeight = 1080;
	Expected.bResizable = false;
	Expected.WindowMode = EWindowMode::Fullscreen;
	Expected.bAllowDisplayToggle = false;
	EXPECT_EQ(Settings.Value, Expected);
}

TEST(GameSettings, ReaderRejectsWithExactMessages)
{
	struct FCase
	{
		const char* Text;
		const char* Error;
	};
	// The width shows both stages. 100001, -1 and the largest unsigned 64-bit number are stopped
	// by the reader as out of range, but 8000 gets through and fails on the 7680 limit of the
	// validation. 1280.0 is refused because JSON numbers with a fraction part are floating point,
	// even when the fraction is zero. Mode names are case-sensitive, and a wrong type gets the
	// same message as a wrong name.
	const FCase Cases[] = {
	    {R"({"game": []})", "'game' must be an object"},
	    {R"({"game": "x"})", "'game' must be an object"},
	    {R"({"game": {"title": "x"}})", "'game' has an unknown key 'title'"},
	    {R"({"game": {"company": 3}})", "'game.company' must be text"},
	    {R"({"game": {"windowWidth": 1280.0, "windowHeight": 720}})", "'game.windowWidth' must be a whole number"},
	    {R"({"game": {"windowWidth": -1, "windowHeight": 720}})", "'game.windowWidth' is out of range"},
	    {R"({"game": {"windowWidth": 100001, "windowHeight": 720}})", "'game.windowWidth' is out of range"},
	    {R"({"game": {"windowWidth": 18446744073709551615, "windowHeight": 720}})",
	     "'game.windowWidth' is out of range"},
	    // All six are read before any is judged, in the listed order.
	    {R"({"game": {"windowHeight": "x", "version": 1}})", "'game.version' must be text"},
	    {R"({"game": {"resizable": 0}})", "'game.resizable' must be true or false"},
	    {R"({"game": {"windowMode": "Fullscreen"}})", "'game.windowMode' must be \"windowed\" or \"fullscreen\""},
	    {R"({"game": {"windowMode": 1}})", "'game.windowMode' must be \"windowed\" or \"fullscreen\""},
	    {R"({"game": {"windowMode": ""}})", "'game.windowMode' must be \"windowed\" or \"fullscreen\""},
	    {R"({"game": {"allowDisplayToggle": "yes"}})", "'game.allowDisplayToggle' must be true or false"},
	    {R"({"game": {"windowWidth": 8000, "windowHeight": 600}})",
	     "The window size must be from 320 x 200 to 7680 x 4320"},
	    {R"({"game": {"windowWidth": 800}})", "Give both the width and the height of the window, or neither"},
	};
	for (const FCase& Case : Cases)
	{
		const TResult<FGameSettings> Settings = ReadFrom(Case.Text);
		EXPECT_FALSE(Settings) << Case.Text;
		EXPECT_EQ(Settings.Error, Case.Error) << Case.Text;
	}
}

TEST(GameSettings, ValidationRulesAndTheirOrder)
{
	struct FCase
	{
		FGameSettings Settings;
		const char* Error; // empty: valid
	};
	// Starts from the defaults and applies one change, so each case shows only what sets it apart.
	const auto Make = [](auto Change)
	{
		FGameSettings Settings;
		Change(Settings);
		return Settings;
	};
	// The version of 40 letters and a space is both too long and badly formed; it gets the message
	// about characters, so that check comes first. A line break is allowed in the description but
	// not in the company or title, and a carriage return or tab is refused even there. Sizes are
	// tried at both limits and one step outside: 320 x 200 passes, 319 x 200 fails.
	const FCase Cases[] = {
	    {Make([](FGameSettings&) {}), ""},
	    {Make([](FGameSettings& S) { S.Version = "1.2.0-rc.1+build_7"; }), ""},
	    {Make([](FGameSettings& S) { S.Version = "1 2"; }),
	     "The version can only have letters, digits and . - + _ (for example 1.2.0)"},
	    {Make([](FGameSettings& S) { S.Version = std::string(40, 'a') + " "; }),
	     "The version can only have letters, digits and . - + _ (for example 1.2.0)"},
	    {Make([](FGameSettings& S) { S.Version = std::string(33, '1'); }),
	     "The version can have at most 32 characters"},
	    {Make([](FGameSettings& S) { S.Company = std::string(64, 'c'); }), ""},
	    {Make([](FGameSettings& S) { S.Company = std::string(65, 'c'); }),
	     "The company name can have at most 64 characters"},
	    {Make([](FGameSettings& S) { S.Company = "A\nB"; }),
	     "The company name cannot have control characters or line breaks"},
	    {Make([](FGameSettings& S) { S.Company = "\x7f\xc3\xa9"; }), ""},
	    {Make([](FGameSettings& S) { S.Description = "a\nb"; }), ""},
	    {Make([](FGameSettings& S) { S.Description = "a\r\nb"; }),
	     "The description cannot have control characters or line breaks"},
	    {Make([](FGameSettings& S) { S.Description = "a\tb"; }),
	     "The description cannot have control characters or line breaks"},
	    {Make([](FGameSettings& S) { S.Description = std::string(401, 'd'); }),
	     "The description can have at most 400 characters"},
	    {Make([](FGameSettings& S) { S.WindowTitle = "a\nb"; }),
	     "The window title cannot have control characters or line breaks"},
	    {Make(
	         [](FGameSettings& S)
	         {
		         for (int Index = 0; Index < 64; ++Index)
		         {
			         // Each letter takes two bytes, so the title has 128 bytes but 64 letters. It
			         // is refused, which shows that the limit counts bytes.
			         S.WindowTitle += "\xc3\xa9";
		         }
	         }),
	     "The window title can have at most 64 characters"},
	    {Make([](FGameSettings& S) { S.WindowWidth = 800; }),
	     "Give both the width and the height of the window, or neither"},
	    {Make([](FGameSettings& S) { S.WindowHeight = 600; }),
	     "Give both the width and the height of the window, or neither"},
	    {Make([](FGameSettings& S) { S.WindowWidth = 320, S.WindowHeight = 200; }), ""},
	    {Make([](FGameSettings& S) { S.WindowWidth = 7680, S.WindowHeight = 4320; }), ""},
	    {Make([](FGameSettings& S) { S.WindowWidth = 319, S.WindowHeight = 200; }),
	     "The window size must be from 320 x 200 to 7680 x 4320"},
	    {Make([](FGameSettings& S) { S.WindowWidth = 320, S.WindowHeight = 4321; }),
	     "The window size must be from 320 x 200 to 7680 x 4320"},
	    {Make([](FGameSettings& S) { S.WindowWidth = -400, S.WindowHeight = 300; }),
	     "The window size must be from 320 x 200 to 7680 x 4320"},
	};
	// The index goes into the failure text because some cases have no short text to name them by.
	for (std::size_t Index = 0; Index < std::size(Cases); ++Index)
	{
		const FStatus Status = ValidateGameSettings(Cases[Index].Settings);
		EXPECT_EQ(Status.bOk, std::string(Cases[Index].Error).empty()) << "case " << Index;
		EXPECT_EQ(Status.Error, Cases[Index].Error) << "case " << Index;
	}
}

TEST(GameSettings, WriterLeavesOutDefaults)
{
	FOrderedJson Object = {{"name", "x"}};
	// With nothing to write, not even an empty 'game' object is added.
	WriteGameSettings(Object, FGameSettings());
	EXPECT_EQ(Object.dump(), R"({"name":"x"})");

	FGameSettings NotResizable;
	NotResizable.bResizable = false;
	// The same object is used again, so the new block lands after the existing 'name'.
	WriteGameSettings(Object, NotResizable);
	EXPECT_EQ(Object.dump(), R"({"name":"x","game":{"resizable":false}})");

	FGameSettings Fullscreen;
	Fullscreen.WindowMode = EWindowMode::Fullscreen;
	Fullscreen.WindowWidth = 800;
	Fullscreen.WindowHeight = 600;
	// An existing block is replaced, not merged: 'old' is gone afterwards, yet 'game' keeps its
	// place before 'after'.
	FOrderedJson Replaced = {{"game", {{"old", 1}}}, {"after", 2}};
	WriteGameSettings(Replaced, Fullscreen);
	EXPECT_EQ(Replaced.dump(),
	          R"({"game":{"windowWidth":800,"windowHeight":600,"windowMode":"fullscreen"},"after":2})");
}

TEST(GameSettings, WrittenBlockReadsBackEqual)
{
	FGameSettings Settings;
	Settings.Version = "2.0";
	Settings.Company = "Stu\xc3\xa9";
	Settings.Description = "x\ny";
	Settings.WindowTitle = "T";
	Settings.WindowWidth = 640;
	Settings.WindowHeight = 480;
	Settings.bResizable = false;
	Settings.WindowMode = EWindowMode::Fullscreen;
	Settings.bAllowDisplayToggle = false;
	FOrderedJson Object = FOrderedJson::object();
	WriteGameSettings(Object, Settings);
	// Going through text and not just the object also checks that the accented letter and the line
	// break survive being written and parsed.
	const TResult<FGameSettings> Read = ReadGameSettings(FOrderedJson::parse(Object.dump()));
	ASSERT_TRUE(Read) << Read.Error;
	EXPECT_EQ(Read.Value, Settings);
}

TEST(GameSettings, InvalidUtf8IsReplacedSoTheObjectDumps)
{
	FGameSettings Settings;
	// Neither byte is valid here: \xff never occurs in UTF-8 and \xc3 lacks its second byte. Each
	// becomes its own U+FFFD, so dump() does not throw.
	Settings.Company = "Bad\xff\xc3";
	FOrderedJson Object = FOrderedJson::object();
	WriteGameSettings(Object, Settings);
	EXPECT_EQ(Object.dump(), "{\"game\":{\"company\":\"Bad\xef\xbf\xbd\xef\xbf\xbd\"}}");
}
} // namespace
