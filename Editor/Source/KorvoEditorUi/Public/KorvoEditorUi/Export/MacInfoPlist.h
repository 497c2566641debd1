#pragma once

// The property list "Info.plist" of a game exported as a macOS application bundle: its name,
// program, identifier, version and maker, built from the game manifest. Pure; never fails.

#include "KorvoGame/GameManifest.h"

#include <string>

// The reverse-DNS start of every exported game's bundle identifier.
inline constexpr const char* MacBundleIdentifierPrefix = "org.korvoengine.game.";

std::string MakeMacInfoPlist(const FGameManifest& Manifest);
