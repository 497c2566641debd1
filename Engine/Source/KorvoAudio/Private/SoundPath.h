#pragma once

// Where a sound may come from: only regular files inside the Content folder, after ".." and
// symbolic links are resolved, so content cannot reach files elsewhere on the machine.

#include "KorvoCore/Result.h"

#include <filesystem>

// The canonical path of File (relative to ContentDirectory, or absolute inside it); messages
// name File as the caller gave it.
TResult<std::filesystem::path> ResolveSoundPath(const std::filesystem::path& ContentDirectory,
                                                const std::filesystem::path& File);
