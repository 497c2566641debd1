#pragma once

// Names of content items: which names a new file or folder may have, how a free name is found
// in a folder and a script's module name; where a path lies after a move or rename comes with
// ContentPathChange.h. Content paths are '/'-separated, relative to the Content folder and
// compared byte by byte. No state; messages are complete sentences for the user.

#include "KorvoCore/Result.h"
#include "KorvoEditorUi/Session/ContentPathChange.h"

#include <filesystem>
#include <string>
#include <string_view>

// 1 to 128 bytes, no control byte or any of / \ : * ? " < > |, no dot or space at either end,
// and no name that Windows reserves.
FStatus ValidateContentName(std::string_view Name);

// Splits at the last dot that is not the first byte; the extension keeps its dot.
void SplitContentName(std::string_view Name, std::string& OutStem, std::string& OutExtension);

// Stem + Extension, else "Stem 2" + Extension, "Stem 3" ... up to 99999. A name whose status
// cannot be read counts as taken; when no free name is found the result is empty.
std::string MakeUniqueContentName(const std::filesystem::path& Folder, std::string_view Stem,
                                  std::string_view Extension);

// "Player" for "Scripts/Player.lua"; empty for scripts in subfolders and every other path.
std::string GetScriptName(std::string_view ContentPath);
