#pragma once

// The recursive folder copy shared by duplicating and importing. It never merges into an
// existing folder, never copies a folder into itself, and never follows a link back to a
// folder it is already copying; with a boundary it also never reads through a link that
// leads outside that folder. On failure everything it made is removed again, and nothing else.

#include "KorvoCore/Result.h"

#include <atomic>
#include <cstdint>
#include <filesystem>

namespace ContentPaths
{
// Boundary: when not empty, the canonical folder that links may not lead out of. CopiedFiles,
// when given, counts each file as it is copied.
FStatus CopyTree(const std::filesystem::path& Source, const std::filesystem::path& Destination,
                 const std::filesystem::path& Boundary, std::atomic<std::uint64_t>* CopiedFiles = nullptr);
} // namespace ContentPaths
