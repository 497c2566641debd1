#pragma once

// The one rule for the names in a scene's path inside its project, wherever the editor keeps
// such a path: crash recovery records only scenes whose names keep it, and a save refuses a
// name that breaks it, so every scene the editor saves is one that recovery can copy aside.
// Pure; any thread.

#include "KorvoCore/Result.h"

#include <filesystem>
#include <string_view>

// The content browser's sentence for a name holding a character no content name may have.
inline constexpr const char* ContentNameCharactersError = "The name cannot have any of  / \\ : * ? \" < > |";

// False for a name holding a backslash or a colon (a separator and a drive on Windows, and
// refused in every content path) or a control character.
bool IsStorableSceneName(std::string_view Name);

// Success, or ContentNameCharactersError when the scene's file name, or a folder's name between
// ProjectFolder and it, breaks the rule. Only the file name counts for a scene elsewhere.
FStatus CheckSceneSaveNames(const std::filesystem::path& Scene, const std::filesystem::path& ProjectFolder);
