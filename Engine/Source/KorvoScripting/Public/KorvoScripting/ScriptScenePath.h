#pragma once

// The check of a scene path that a script asks for: a relative path of at most 260 bytes
// with forward slashes, no "..", ':' or zero byte, ending in ".kmap". With a content folder
// it must also stay inside that folder once every symbolic link on the way is followed.

#include "KorvoCore/Result.h"

#include <filesystem>
#include <string_view>

inline constexpr std::size_t MaxScriptScenePathBytes = 260;

// The messages name the function scripts call: "korvo.scene.load: '...' is not ...".
FStatus ValidateScriptScenePath(std::string_view Path, const std::filesystem::path& ContentFolder);
