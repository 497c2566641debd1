#pragma once

// The one rule for the names in a scene's path inside its project, wherever the editor keeps
// such a path: crash recovery records exactly the scenes whose path inside the project keeps
// the recordable rule, and a save refuses a path that breaks it, so every scene the editor
// saves is one that recovery can copy aside. A scene that already has its file (opened, made
// elsewhere) is saved where it is under any name recovery records, whatever the letter case
// of its ".kmap"; a scene the save would create keeps the stricter rule for new names.
// Pure; any thread.

#include "KorvoCore/Result.h"

#include <cstdint>
#include <filesystem>
#include <string_view>

// The sentence for a new scene inside a project whose ".kmap" ending is not in lower case.
inline constexpr const char* SceneExtensionCaseError =
    "A new scene's file name must end in .kmap in lower case, the only ending a game's scene list takes.";

// True for a scene's path relative to its project folder, elements joined by "/", that crash
// recovery records: not empty, not starting with "/" or with a drive ("C:"), no empty, "." or
// ".." element, no backslash or control character, ending in ".kmap" in any letter case after
// at least one character. A colon inside a name ("Level:1.kmap") is an ordinary character here.
bool IsRecordableScenePath(std::string_view Path);

// Whether the save writes over a file that is already there or makes a new one.
enum class ESceneSaveTarget : std::uint8_t
{
	New,
	Existing,
};

// For a new scene: success, or the sentence of CheckContentPathName (the engine's rule for the
// names in every path it loads) for the scene's file name or a folder's name between
// ProjectFolder and it, or SceneExtensionCaseError for a scene inside the project ending in
// ".KMAP" or the like. Only the file name counts for a scene elsewhere. For an existing scene: success, unless it lies
// inside the project with a ".kmap" ending (any case) under a path IsRecordableScenePath refuses; that sentence names
// the way out.
FStatus CheckSceneSaveNames(const std::filesystem::path& Scene, const std::filesystem::path& ProjectFolder,
                            ESceneSaveTarget Target);
