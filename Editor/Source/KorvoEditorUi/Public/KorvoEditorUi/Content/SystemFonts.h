#pragma once

// The fonts of the computer and of the project, for the screen editor's font picker: the
// system's font folders, a bounded scan of them by readable name, the fonts already below
// Content, and installing a chosen font into Content/Fonts under a safe, unique name (an
// identical copy already there is reused). The scan may run on a worker thread while the main
// thread installs; nothing here shares state.

#include "KorvoCore/Result.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct FSystemFont
{
	std::string Name;      // family, plus the style unless it is empty or "regular"
	std::string LowerName; // the sort and search key
	std::filesystem::path Path;
};

// Entries one scan or Content listing visits at most, folders included.
inline constexpr std::size_t MaxFontScanEntries = 40000;

// The existing ones of /usr/share/fonts, /usr/local/share/fonts, ~/.fonts, ~/.local/share/fonts.
std::vector<std::filesystem::path> GetSystemFontFolders();

// ".ttf", ".otf" or ".ttc" in any case, after at least one other character.
bool IsFontFileName(std::string_view Name);

// Usable fonts below the folders, at most MaxFonts, sorted by LowerName then Path.
std::vector<FSystemFont> ScanFontFolders(const std::vector<std::filesystem::path>& Folders, std::size_t MaxFonts);

// Content-relative paths of every font file below Content, sorted by bytes.
std::vector<std::string> ListContentFonts(const std::filesystem::path& ContentFolder);

// "Fonts/<name>" of the installed (or already present identical) copy.
TResult<std::string> InstallFontIntoContent(const std::filesystem::path& ContentFolder,
                                            const std::filesystem::path& FontFile);
