#pragma once

// Where the editor finds what it ships with: an installation (a release folder, or a macOS
// bundle) marked by the file "KorvoInstall.json" beside the program, or else the development
// tree it was built from. Pure apart from file-status queries; creates nothing; any thread.

#include <filesystem>
#include <string_view>

struct FInstallPaths
{
	bool bInstalled = false;
	std::filesystem::path ContentDirectory;
	// The user-interface font.
	std::filesystem::path FontFile;
	// The player program for this machine, which exports copy into games.
	std::filesystem::path RuntimeProgram;
	// Player programs built for the other export targets.
	std::filesystem::path RuntimesDirectory;
	// The editor's own state: the panel layout file and screenshots.
	std::filesystem::path EditorStateDirectory;
};

inline constexpr std::string_view InstallMarkerFileName = "KorvoInstall.json";

// The installed layout below the folder holding the marker, or a copy of DevelopmentPaths when
// there is none. The state folder lies below UserSettingsFolder, or below the temporary folder's
// "KORVO" when that is empty. Never fails; an error while asking the file system counts as no marker.
FInstallPaths ResolveInstallPaths(const std::filesystem::path& ProgramFolder,
                                  const std::filesystem::path& UserSettingsFolder, std::string_view RuntimeProgramName,
                                  const FInstallPaths& DevelopmentPaths);
