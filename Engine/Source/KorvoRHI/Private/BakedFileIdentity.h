#pragma once

// Reading the identity of a baked file (Nimbra grids, reflection probes), so a renderer can tell
// whether a file changed since it was loaded. Private to the renderer.

#include "KorvoRHI/ReflectionProbes.h"

#include <filesystem>
#include <string>

// Identity of a baked file below the Content folder; false when it cannot be read.
bool GetBakedFileIdentity(const std::filesystem::path& ContentRoot, const std::string& File,
                          FBakedFileIdentity& OutIdentity);
