#pragma once

// The player's remembered windowed or full-screen choice, per game and per user, in
// <settings>/Games/<game name>/Display.json. Reading is lenient: anything unusable is no
// stored choice. Main thread only.

#include "KorvoCore/DisplayLayout.h"
#include "KorvoCore/Result.h"

#include <filesystem>
#include <optional>
#include <string_view>

// Empty when the settings folder is empty or the game name is not a plain folder name
// (letters, digits, space, - _ . only; not "." or "..").
std::filesystem::path GetDisplayPreferencePath(const std::filesystem::path& SettingsFolder, std::string_view GameName);

// No value when the file is missing, unreadable or unusable. Never logs.
std::optional<EWindowMode> LoadDisplayPreference(const std::filesystem::path& File);

// Writes the choice through a temporary file, creating the folders.
FStatus SaveDisplayPreference(const std::filesystem::path& File, EWindowMode Mode);

// The stored choice when toggling is allowed and one exists, else the game's own mode.
EWindowMode ChooseStartupWindowMode(EWindowMode GameMode, bool bAllowToggle, std::optional<EWindowMode> Stored);
