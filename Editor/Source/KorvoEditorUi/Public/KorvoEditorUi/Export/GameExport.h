#pragma once

// Exporting a game: the planned Content files, each copy proved against its source's size and
// hash, the player program under the game's name, and "Game.json" listing every file, laid out
// as a plain folder or as a macOS application bundle; the result is then opened and verified
// the way the player does. The new export is written into a hidden folder beside the output
// folder and takes its place in one step once it is whole, so an export cut short (a kill, a
// full disk) leaves the earlier one playable, and the next export removes what it left. An
// existing output folder that is empty apart from system files (".DS_Store", "Thumbs.db",
// ".localized", "desktop.ini" and files whose names begin with "._") is replaced; one that holds
// an earlier export (its manifest and program) is replaced only when it holds nothing but that
// export's own files (the manifest, the program, the files the manifest lists) and system files,
// and any other content stops the export with a sentence naming each such entry (the first 20,
// then how many more). A failed export removes what it created and nothing else. Blocks;
// touches no user-interface state; any thread.

#include "KorvoCore/Result.h"
#include "KorvoGame/GameManifest.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct FExportOptions
{
	std::filesystem::path ContentFolder;  // the project's Content folder
	std::filesystem::path RuntimeProgram; // the player program built for the target
	std::filesystem::path OutputFolder;   // created when missing
	bool bMacBundle = false;
	// When set and true, the export stops before its next file and removes what it made.
	const std::atomic<bool>* CancelRequested = nullptr;
};

struct FExportReport
{
	std::uint32_t FilesCopied = 0;
	std::uint64_t BytesCopied = 0; // the Content files only
	std::filesystem::path ProgramPath;
	std::vector<std::string> Warnings; // the content plan's
};

TResult<FExportReport> ExportGame(const FGameManifest& Manifest, const FExportOptions& Options);
