#pragma once

// The project's Backups folder as the editor keeps copies below it. A received project may bring
// "Backups", or a folder below it, as a link to a folder elsewhere: a copy made through it would
// land outside the project. No state; any thread.

#include "KorvoCore/Result.h"

#include <filesystem>

// Success unless a folder on the way from the project folder to File (File itself aside) is a
// symbolic link; the sentence names the first one. Folders that do not exist yet end the search.
FStatus CheckBackupWay(const std::filesystem::path& ProjectFolder, const std::filesystem::path& File);
