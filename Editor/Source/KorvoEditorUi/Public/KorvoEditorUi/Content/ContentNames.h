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

// The sentence for a name holding a "%". Model, material, texture and font paths are read as
// URIs, so "100%" would not load and "A%20B" would load "A B": no content name may hold one.
inline constexpr const char* ContentNamePercentError =
    "The name cannot have a %: the engine reads a % in a path as the start of a code such as %20.";

// 1 to 128 bytes, a name the engine loads (CheckContentPathName, whose sentence comes back), no
// %, no dot or space at either end, and no name that Windows reserves.
FStatus ValidateContentName(std::string_view Name);

// Splits at the last dot that is not the first byte; the extension keeps its dot.
void SplitContentName(std::string_view Name, std::string& OutStem, std::string& OutExtension);

// Stem + Extension, else "Stem 2" + Extension, "Stem 3" ... up to 99999. A name whose status
// cannot be read counts as taken; when no free name is found the result is empty.
std::string MakeUniqueContentName(const std::filesystem::path& Folder, std::string_view Stem,
                                  std::string_view Extension);

// "Player" for "Scripts/Player.lua"; empty for scripts in subfolders and every other path.
std::string GetScriptName(std::string_view ContentPath);

// The one folder the game loads scripts from (directly, not below it), as a content path.
inline constexpr std::string_view ScriptsFolder = "Scripts";

// The sentence for a script that lies at the content path Script, outside the folder scripts
// load from, and so never runs; empty for a script the game loads.
std::string DescribeScriptThatNeverRuns(std::string_view Script);

// The sentence for a Script component naming Module when the folder scripts load from holds no
// Module + ".lua" (wherever else in ContentFolder one lies); empty for no module or one that loads.
std::string DescribeScriptNotLoaded(const std::filesystem::path& ContentFolder, std::string_view Module);
