#pragma once

// A game's identity and window block, stored as the "game" object of the game manifest and
// of the project file. Reading validates; writing leaves out every value that equals its
// default, so a default block writes no "game" key at all. Nothing here logs or throws.

#include "KorvoCore/DisplayLayout.h"
#include "KorvoCore/FormatVersion.h"
#include "KorvoCore/Result.h"

#include <cstdint>
#include <string>

struct FGameSettings
{
	std::string Version;
	std::string Company;
	std::string Description;      // the only text that may hold line feeds
	std::string WindowTitle;      // empty: the player picks the title
	std::int32_t WindowWidth = 0; // 0 with WindowHeight 0: not set
	std::int32_t WindowHeight = 0;
	bool bResizable = true;
	EWindowMode WindowMode = EWindowMode::Windowed;
	bool bAllowDisplayToggle = true;

	bool operator==(const FGameSettings& Other) const = default;
};

// The member "game" of Object, read and validated; an absent member gives the defaults.
TResult<FGameSettings> ReadGameSettings(const FOrderedJson& Object);

// Stores the block as Object's "game" member (replaced in place, or appended), or leaves
// Object untouched when the block equals the defaults. Object must be a JSON object.
void WriteGameSettings(FOrderedJson& Object, const FGameSettings& Settings);

// Success, or the first rule the block breaks.
FStatus ValidateGameSettings(const FGameSettings& Settings);
