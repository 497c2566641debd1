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

// The sentence for a scene inside a project whose ".kmap" ending is not in lower case.
inline constexpr const char* SceneExtensionCaseError =
    "A scene's file name must end in .kmap in lower case, so that crash recovery can keep a copy of it.";

// False for a name holding a backslash or a colon (a separator and a drive on Windows, and
// refused in every content path) or a control character.
bool IsStorableSceneName(std::string_view Name);

// Success, or ContentNameCharactersError when the scene's file name, or a folder's name between
// ProjectFolder and it, breaks the rule, or SceneExtensionCaseError for a scene inside the
// project ending in ".KMAP" or the like. Only the file name counts for a scene elsewhere.
FStatus CheckSceneSaveNames(const std::filesystem::path& Scene, const std::filesystem::path& ProjectFolder);
