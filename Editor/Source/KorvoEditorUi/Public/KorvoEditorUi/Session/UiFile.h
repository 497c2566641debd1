#pragma once

// Screen files (".kui") on disk for the editor: a file's text is made only of a valid screen
// (the screen editor writes it as a file it holds); loading reads at most MaxUiFileBytes and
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

// The file's text of the screen, or why it cannot be saved.
TResult<std::string> MakeUiDocumentFileText(const FUiDocument& Document);
TResult<FUiDocument> LoadUiDocumentFile(const std::filesystem::path& Path);

// Appends one message per unusable file or unreadable subfolder to OutErrors when it is not
// null, never clears it, and returns the number of screens added. A missing folder adds nothing.
std::uint32_t LoadUiScreenFolder(FUiSystem& Ui, const std::filesystem::path& Folder,
                                 std::vector<std::string>* OutErrors);
