/*
 * Maps quality levels to their presets and names, and parses and sanitizes the user's settings.
 * One table holds the values for each level, and lookups by level go through GetRow, which falls
 * back to Medium for an unknown value.
 */
#include "KorvoCore/NimbraSettings.h"

#include "KorvoCore/SanitizeValues.h"

#include <string>

namespace
{
struct FQualityRow
{
	ENimbraQuality Quality;
	const char* Name;
	FNimbraQualityPreset Preset;
	std::uint32_t ReflectionSize;
};

// GetRow picks rows by position, so their order must match the indices there.
constexpr FQualityRow QualityRows[] = {
    {ENimbraQuality::Low, "Low", {64, 1, false}, 32},
    {ENimbraQuality::Medium, "Medium", {256, 2, true}, 64},
    {ENimbraQuality::High, "High", {1024, 3, true}, 128},
    {ENimbraQuality::Ultra, "Ultra", {4096, 4, true}, 256},
};

const FQualityRow& GetRow(ENimbraQuality Quality)
{
	switch (Quality)
	{
	case ENimbraQuality::Low:
		return QualityRows[0];
	case ENimbraQuality::High:
		return QualityRows[2];
	case ENimbraQuality::Ultra:
		return QualityRows[3];
	default:
		return QualityRows[1];
	}
}

// Changes only A to Z, independent of the locale.
std::string ToLowerAscii(std::string_view Text)
{
	std::string Lower(Text);
	for (char& Byte : Lower)
	{
		if (Byte >= 'A' && Byte <= 'Z')
		{
			Byte = static_cast<char>(Byte - 'A' + 'a');
		}
	}
	return Lower;
}
} // namespace

const char* GetNimbraQualityName(ENimbraQuality Quality)
{
	return GetRow(Quality).Name;
}

// Ignores letter case, so "HIGH" matches High. OutQuality is left untouched when nothing matches.
bool ParseNimbraQuality(std::string_view Text, ENimbraQuality& OutQuality)
{
	const std::string Lower = ToLowerAscii(Text);
	for (const FQualityRow& Row : QualityRows)
	{
		if (Lower == ToLowerAscii(Row.Name))
		{
			OutQuality = Row.Quality;
			return true;
		}
	}
	return false;
}

bool ParseNimbraChoice(std::string_view Text, FNimbraSettings& Settings)
{
	// Switching off keeps the chosen quality in Settings.
	if (ToLowerAscii(Text) == "off")
	{
		Settings.bEnabled = false;
		return true;
	}
	// Parsed into a local first, so that unknown text changes nothing in Settings.
	ENimbraQuality Quality = Settings.Quality;
	if (!ParseNimbraQuality(Text, Quality))
	{
		return false;
	}
	Settings.bEnabled = true;
	Settings.Quality = Quality;
	return true;
}

FNimbraSettings SanitizeNimbraSettings(const FNimbraSettings& Settings)
{
	FNimbraSettings Result = Settings;
	// Catches numbers cast to the enum from outside its range.
	if (static_cast<std::uint8_t>(Settings.Quality) >= 4)
	{
		Result.Quality = ENimbraQuality::Medium;
	}
	// NaN becomes 1, while 9 becomes 4 and -2 becomes 0.
	Result.Intensity = std::clamp(FiniteOr(Settings.Intensity, 1.0f), 0.0f, 4.0f);
	Result.ScreenStrength = std::clamp(FiniteOr(Settings.ScreenStrength, 1.0f), 0.0f, 4.0f);
	return Result;
}

float GetNimbraScreenStrength(const FNimbraSettings& Settings)
{
	const FNimbraSettings Sanitized = SanitizeNimbraSettings(Settings);
	// The effect needs both switches in the settings and a preset that allows it; otherwise the
	// strength is 0.
	if (Sanitized.bEnabled && Sanitized.bScreen && GetRow(Sanitized.Quality).Preset.bScreen)
	{
		return Sanitized.ScreenStrength;
	}
	return 0.0f;
}

FNimbraQualityPreset GetNimbraQualityPreset(ENimbraQuality Quality)
{
	return GetRow(Quality).Preset;
}

std::uint32_t GetNimbraReflectionSize(ENimbraQuality Quality)
{
	return GetRow(Quality).ReflectionSize;
}
