#pragma once

// Loading a game's screens at the start of play: every ".kui" file below a folder goes into
// a running screen system in path order, so which of two same-named screens wins does not
// depend on the order the folder walk returns. A file or folder that cannot be used is
// skipped and reported to the caller, who words and logs it. Nothing here logs or throws.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class FUiSystem;

enum class EUiScreenFileProblem : std::uint8_t
{
	NotValid = 0, // the text is no valid screen
	NotAdded = 1, // the screen system refused it (a duplicate name, the limit of screens)
	NotRead = 2,  // the file or a folder on the way could not be read
};

struct FUiScreenFileError
{
	std::filesystem::path File;
	EUiScreenFileProblem Problem = EUiScreenFileProblem::NotValid;
	std::string Message;
};

// Regular files whose extension is exactly ".kui" (letter case counts), in ascending path
// order. A missing folder finds nothing and reports nothing. A folder that cannot be listed
// (or only in part) is reported with its path and skipped while its siblings are still read;
// links to folders are not entered.
std::vector<std::filesystem::path> FindUiScreenFiles(const std::filesystem::path& Folder,
                                                     std::vector<FUiScreenFileError>* OutErrors = nullptr);

// Screens name their pictures and fonts rather than hold them: a larger file is refused unread.
// The editor saves screens up to this size too, so every screen it writes plays.
inline constexpr std::uint64_t MaxUiScreenFileBytes = 8ull << 20;

// Adds every screen file below the folder to the system and returns how many were added.
// A file above MaxUiScreenFileBytes is not read; one that vanishes or cannot be read is
// reported, never taken as an empty screen. Errors come in path order after the walk's own.
int LoadUiScreensFromFolder(FUiSystem& Ui, const std::filesystem::path& Folder,
                            std::vector<FUiScreenFileError>& OutErrors);
