#pragma once

// Nimbra, the engine's indirect lighting, switched per frame: the settings record held in
// the render settings, the quality scale shared by the bake and the renderer, and the fixed
// preset table behind each quality. Free functions without state; any quality value other
// than Low, High and Ultra answers as Medium.

#include <cstdint>
#include <string_view>

enum class ENimbraQuality : std::uint8_t
{
	Low = 0,
	Medium = 1,
	High = 2,
	Ultra = 3,
};

struct FNimbraSettings
{
	bool bEnabled = true;
	ENimbraQuality Quality = ENimbraQuality::Medium;
	float Intensity = 1.0f;      // 0..4 after sanitising
	bool bDebug = false;         // show the Nimbra ambient lighting alone
	bool bScreen = true;         // screen-space bounce wanted
	float ScreenStrength = 1.0f; // 0..4 after sanitising
};

struct FNimbraQualityPreset
{
	std::uint32_t Rays = 256; // per probe and bounce
	std::uint32_t Bounces = 2;
	bool bScreen = true; // screen-space bounce allowed
};

// "Low", "Medium", "High" or "Ultra"; static text.
const char* GetNimbraQualityName(ENimbraQuality Quality);

// Case-insensitive match of a display name (no trimming); OutQuality is untouched on failure.
bool ParseNimbraQuality(std::string_view Text, ENimbraQuality& OutQuality);

// "off" (any case) disables Nimbra and keeps the quality; a quality name enables it at that
// quality. Anything else returns false and changes nothing.
bool ParseNimbraChoice(std::string_view Text, FNimbraSettings& Settings);

FNimbraSettings SanitizeNimbraSettings(const FNimbraSettings& Settings);

// The screen-space bounce strength for this frame, 0 when it may not run.
float GetNimbraScreenStrength(const FNimbraSettings& Settings);

FNimbraQualityPreset GetNimbraQualityPreset(ENimbraQuality Quality);

// Face size of baked reflection probes at this quality.
std::uint32_t GetNimbraReflectionSize(ENimbraQuality Quality);
