#pragma once

// Per-user locations: the settings folder (display choices, recent projects) and the folder
// the project browser proposes for new projects. The rules are pure functions of a platform
// and a captured environment so every platform's rule can be tested anywhere. Nothing here
// creates a folder. An empty path means the location cannot be known.

#include <cstdint>
#include <filesystem>
#include <string>

enum class EUserPlatform : std::uint8_t
{
	Windows = 0,
	MacOS = 1,
	Linux = 2,
};

// Empty text when the variable is unset or empty.
struct FUserSettingsEnvironment
{
	std::string Home;          // HOME
	std::string AppData;       // APPDATA
	std::string XdgConfigHome; // XDG_CONFIG_HOME
};

std::filesystem::path MakeUserSettingsDirectory(EUserPlatform Platform, const FUserSettingsEnvironment& Environment);

// The rule of the platform this program was built for, over the real environment.
std::filesystem::path GetUserSettingsDirectory();

std::filesystem::path MakeDefaultProjectsDirectory(const FUserSettingsEnvironment& Environment);

std::filesystem::path GetDefaultProjectsDirectory();

// HOME, empty when unset.
std::string GetUserHomeDirectory();
