#pragma once

// The export with the moment before it takes the output folder's place in view, for tests:
// BeforePlacing runs once the new export is whole and verified, just before the output folder is
// looked at again and swapped, where a user may have dropped a file in it meanwhile.

#include "KorvoEditorUi/Export/GameExport.h"

#include <functional>

namespace ExportSeam
{
TResult<FExportReport> ExportGame(const FGameManifest& Manifest, const FExportOptions& Options,
                                  const std::function<void()>& BeforePlacing);
} // namespace ExportSeam
