#pragma once

// The game manifest "Game.json" of an exported game: its name, start scenes and screens,
// extra content, settings block and the size and FNV-1a hash of every content file. Also
// the name and content-path rules used across the engine. Parsing validates; writing does
// not. Nothing here logs or throws.

#include "KorvoCore/Result.h"
#include "KorvoGame/GameSettings.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct FGameFile
{
	std::string Path; // below Content, forward slashes
	std::uint64_t Size = 0;
	std::uint64_t Hash = 0; // FNV-1a 64-bit of the bytes
};

struct FGameManifest
{
	std::string Name = "Game";
	std::vector<std::string> Scenes;
	std::vector<std::string> StartScreens;
	std::vector<std::string> Include;
	FGameSettings Settings;
	std::vector<FGameFile> Files;
};

// The manifest read strictly and validated.
TResult<FGameManifest> ParseGameManifest(std::string_view Text);

// A manifest lists scenes and files by name; a few MiB is far beyond any real game.
inline constexpr std::uint64_t MaxGameManifestBytes = 4ull << 20;

// Reads the whole file; failures are prefixed with the path.
TResult<FGameManifest> LoadGameManifest(const std::filesystem::path& File);

// The file text: 2-space indent, UTF-8 kept, one final line feed. Invalid UTF-8 in any text
// is replaced rather than failing, so this never fails.
std::string WriteGameManifest(const FGameManifest& Manifest);

// Success, or the first rule the manifest breaks.
FStatus ValidateGameManifest(const FGameManifest& Manifest);

FStatus ValidateGameName(std::string_view Name);

// A Windows device name (CON, NUL, COM1, LPT9, ...) before the first dot, in any letter case.
bool IsReservedFileName(std::string_view Name);

// One name of a content path, as every path the engine loads must have it: no control
// character and none of / \ : * ? " < > |. The failure is a sentence saying which character
// the name holds and why no path may hold it. Emptiness, "." and ".." are the path's matter.
FStatus CheckContentPathName(std::string_view Name);

// A relative path below the Content folder: not empty, no leading or trailing '/', no
// empty, "." or ".." part, and every part passing CheckContentPathName.
bool IsSafeContentPath(std::string_view Path);
