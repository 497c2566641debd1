#pragma once

// Screen files (".kui") on disk for the editor: saving validates first and replaces the target
// only by renaming a finished temporary file over it; loading reads at most MaxUiFileBytes and
// validates through the screen parser; a folder load adds every screen below it in path order
// and reports each file (or unreadable folder) it could not use. Messages name files by file
// name only. Main thread; blocking; no state between calls.

#include "KorvoCore/Result.h"
#include "KorvoUI/UiDocument.h"
#include "KorvoUI/UiScreenFolder.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class FUiSystem;

// The player reads screens up to the same size.
inline constexpr std::uintmax_t MaxUiFileBytes = MaxUiScreenFileBytes;

FStatus SaveUiDocumentFile(const std::filesystem::path& Path, const FUiDocument& Document);
TResult<FUiDocument> LoadUiDocumentFile(const std::filesystem::path& Path);

// Appends one message per unusable file or unreadable subfolder to OutErrors when it is not
// null, never clears it, and returns the number of screens added. A missing folder adds nothing.
std::uint32_t LoadUiScreenFolder(FUiSystem& Ui, const std::filesystem::path& Folder,
                                 std::vector<std::string>* OutErrors);
