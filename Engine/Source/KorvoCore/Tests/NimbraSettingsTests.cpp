/*
 * Checks how text choices, sanitizing and quality presets work together. Parsing changes a
 * settings object only when the text is accepted, sanitizing returns a corrected copy, and the
 * screen strength combines the settings with what the quality preset allows. Quality values
 * outside the enum fall back to Medium, both in the sanitized settings and in the preset lookups.
 */
#include "KorvoCore/NimbraSettings.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

TEST(NimbraSettingsTests, ChoiceParsing)
{
	struct FCase
	{
		const char* Text;
		bool bAccepted;
		bool bEnabled;
		ENimbraQuality Quality;
	};
	// Every case starts from High and enabled.
	const FCase Cases[] = {
	    {"off", true, false, ENimbraQuality::High},   {"OFF", true, false, ENimbraQuality::High},
	    {"oFf", true, false, ENimbraQuality::High},   {"low", true, true, ENimbraQuality::Low},
	    {"ULTRA", true, true, ENimbraQuality::Ultra}, {"Medium", true, true, ENimbraQuality::Medium},
	    {" low", false, true, ENimbraQuality::High},  {"low ", false, true, ENimbraQuality::High},
	    {"", false, true, ENimbraQuality::High},      {"on", false, true, ENimbraQuality::High},
	    {"hi", false, true, ENimbraQuality::High},
	};
	for (const FCase& Case : Cases)
	{
		FNimbraSettings Settings;
		Settings.Quality = ENimbraQuality::High;
		Settings.Intensity = 2.5f;
		EXPECT_EQ(ParseNimbraChoice(Case.Text, Settings), Case.bAccepted) << "'" << Case.Text << "'";
		EXPECT_EQ(Settings.bEnabled, Case.bEnabled) << "'" << Case.Text << "'";
		EXPECT_EQ(Settings.Quality, Case.Quality) << "'" << Case.Text << "'";
		EXPECT_EQ(Settings.Intensity, 2.5f);
	}
	FNimbraSettings Disabled;
	Disabled.bEnabled = false;
	EXPECT_TRUE(ParseNimbraChoice("HIGH", Disabled));
	EXPECT_TRUE(Disabled.bEnabled);

	ENimbraQuality Quality = ENimbraQuality::Ultra;
	// "off" is a choice but not a quality, so this parser refuses it and leaves its output as it
	// was.
	EXPECT_FALSE(ParseNimbraQuality("off", Quality));
	EXPECT_EQ(Quality, ENimbraQuality::Ultra);
	EXPECT_TRUE(ParseNimbraQuality("lOw", Quality));
	EXPECT_EQ(Quality, ENimbraQuality::Low);
}

TEST(NimbraSettingsTests, Sanitising)
{
	struct FCase
	{
		float Value;
		float Expected;
	};
	// NaN and infinity become 1 and are not clamped to an end of the range; finite values are
	// clamped to 0 through 4, so -3 gives 0 and 9 gives 4.
	for (const FCase& Case :
	     {FCase{std::numeric_limits<float>::quiet_NaN(), 1.0f}, FCase{std::numeric_limits<float>::infinity(), 1.0f},
	      FCase{-3.0f, 0.0f}, FCase{9.0f, 4.0f}, FCase{2.5f, 2.5f}})
	{
		FNimbraSettings Settings;
		Settings.Intensity = Case.Value;
		Settings.ScreenStrength = Case.Value;
		const FNimbraSettings Sanitized = SanitizeNimbraSettings(Settings);
		EXPECT_EQ(Sanitized.Intensity, Case.Expected) << Case.Value;
		EXPECT_EQ(Sanitized.ScreenStrength, Case.Expected) << Case.Value;
	}
	FNimbraSettings Odd;
	Odd.Quality = static_cast<ENimbraQuality>(7);
	Odd.bDebug = true;
	Odd.bScreen = false;
	// An unknown quality is replaced, while the two flags must pass through unchanged.
	const FNimbraSettings Sanitized = SanitizeNimbraSettings(Odd);
	EXPECT_EQ(Sanitized.Quality, ENimbraQuality::Medium);
	EXPECT_TRUE(Sanitized.bDebug);
	EXPECT_FALSE(Sanitized.bScreen);
}

TEST(NimbraSettingsTests, ScreenStrengthNeedsAQualityThatAllowsIt)
{
	FNimbraSettings Settings;
	Settings.Quality = ENimbraQuality::Low;
	Settings.ScreenStrength = 2.0f;
	// The Low preset has no screen effect, so the requested 2 is ignored.
	EXPECT_EQ(GetNimbraScreenStrength(Settings), 0.0f);
	Settings.Quality = ENimbraQuality::High;
	Settings.ScreenStrength = 9.0f;
	// The raw 9 comes back as 4, so callers need not sanitize the settings first.
	EXPECT_EQ(GetNimbraScreenStrength(Settings), 4.0f);
	// The quality still allows the effect here, so either flag on its own is enough to bring the
	// strength to zero.
	Settings.bEnabled = false;
	EXPECT_EQ(GetNimbraScreenStrength(Settings), 0.0f);
	Settings.bEnabled = true;
	Settings.bScreen = false;
	EXPECT_EQ(GetNimbraScreenStrength(Settings), 0.0f);
}

TEST(NimbraSettingsTests, PresetTable)
{
	struct FRow
	{
		ENimbraQuality Quality;
		const char* Name;
		std::uint32_t Rays;
		std::uint32_t Bounces;
		bool bScreen;
		std::uint32_t ReflectionSize;
	};
	// Each step up multiplies the rays by 4, adds one bounce and doubles the reflection size. The
	// last two rows cast values past Ultra, 4 being the first, and expect the whole Medium row,
	// name included.
	const FRow Rows[] = {
	    {ENimbraQuality::Low, "Low", 64, 1, false, 32},
	    {ENimbraQuality::Medium, "Medium", 256, 2, true, 64},
	    {ENimbraQuality::High, "High", 1024, 3, true, 128},
	    {ENimbraQuality::Ultra, "Ultra", 4096, 4, true, 256},
	    {static_cast<ENimbraQuality>(4), "Medium", 256, 2, true, 64},
	    {static_cast<ENimbraQuality>(255), "Medium", 256, 2, true, 64},
	};
	for (const FRow& Row : Rows)
	{
		const FNimbraQualityPreset Preset = GetNimbraQualityPreset(Row.Quality);
		EXPECT_EQ(std::string(GetNimbraQualityName(Row.Quality)), Row.Name);
		EXPECT_EQ(Preset.Rays, Row.Rays) << Row.Name;
		EXPECT_EQ(Preset.Bounces, Row.Bounces) << Row.Name;
		EXPECT_EQ(Preset.bScreen, Row.bScreen) << Row.Name;
		EXPECT_EQ(GetNimbraReflectionSize(Row.Quality), Row.ReflectionSize) << Row.Name;
	}
}
