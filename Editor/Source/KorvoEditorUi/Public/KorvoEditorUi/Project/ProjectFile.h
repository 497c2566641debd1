#pragma once

// The project file "Project.vandproj": the record, its strict reader and fixed-order writer,
// validation, saving through a temporary file, and loading from a folder or a file. Reading
// never changes a project on disk: an old-style folder is converted only when the caller asks
// for it (the editor's own open). Every failure is one English sentence; nothing throws.

#include "KorvoCore/FormatVersion.h"
#include "KorvoCore/Result.h"
#include "KorvoGame/GameFileNames.h"
#include "KorvoGame/GameManifest.h"
#include "KorvoGame/GameSettings.h"
#include "KorvoGame/LegacyProject.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The project file holds what the game's manifest holds, and becomes that manifest on export:
// a larger one is refused unread, like a manifest.
inline constexpr std::uint64_t MaxProjectFileBytes = MaxGameManifestBytes;

struct FProject
{
	std::string Name = "Project";
	std::string EngineVersion;
	std::string DefaultScene; // relative to Content, ends in ".kmap"; empty = none
	std::vector<std::string> StartScreens;
	std::vector<std::string> Include;
	FGameSettings Game;
	// Not stored: set by loading and creating.
	std::filesystem::path Directory;
	FLegacyMigrationReport Migration;

	std::filesystem::path GetContentDirectory() const { return Directory / ProjectContentFolderName; }
};

enum class ELegacyProject : std::uint8_t
{
	Refuse,  // an old-style folder fails to load and is left as it is
	Convert, // an old-style folder is converted in place first
};

const FFormatInfo& GetProjectFormatInfo();

// The record from the file's text; Directory stays empty.
TResult<FProject> ParseProject(std::string_view Text);

// The file's text; does not validate.
std::string WriteProject(const FProject& Project);

FStatus ValidateProject(const FProject& Project);

// Validates and replaces Directory's project file through a temporary file.
FStatus SaveProject(const FProject& Project);

// The folder of the project Path names, read from the path alone: Path is the project folder,
// its project file, its old-style project file or any project file. The folder is absolute and
// canonical (the links in its path resolved), however Path spells it.
std::filesystem::path FindProjectFolder(const std::filesystem::path& Path);

// Path is as FindProjectFolder takes it; Directory is then FindProjectFolder's folder. A link at
// the project file itself is read through, not resolved.
TResult<FProject> LoadProject(const std::filesystem::path& Path, ELegacyProject Legacy = ELegacyProject::Refuse);

FGameManifest MakeGameManifest(const FProject& Project);

// Replaces File with Text through a temporary file; false when any step, the close included, failed,
// and then the old file stays and no temporary file is left.
bool WriteTextFile(const std::filesystem::path& File, std::string_view Text);
