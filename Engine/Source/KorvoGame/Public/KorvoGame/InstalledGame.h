#pragma once

// An installed (exported) game: a folder with "Game.json" and the Content folder beside it.
// Opening checks that the Content folder and every start scene exist; verification checks
// every listed file's size and FNV-1a 64-bit hash. Nothing here logs or throws.

#include "KorvoCore/Result.h"
#include "KorvoGame/GameManifest.h"

#include <filesystem>
#include <string>

struct FInstalledGame
{
	FGameManifest Manifest;
	std::filesystem::path Folder;        // the manifest's parent path, as given
	std::filesystem::path ContentFolder; // Folder / "Content"
};

// Path is the game's folder or its manifest file.
TResult<FInstalledGame> OpenInstalledGame(const std::filesystem::path& Path);

// Size and hash of File, streamed through one 64 KiB buffer, recorded under RelativePath.
TResult<FGameFile> DescribeFile(const std::filesystem::path& File, const std::string& RelativePath);

// Success when every listed file is present and unchanged; a manifest without a file list
// cannot be verified.
FStatus VerifyGameContent(const FInstalledGame& Game);

// The running program's path; empty when it cannot be found.
std::filesystem::path GetExecutablePath();
