#pragma once

// The exporter process: the editor program started with "--exporter --project <folder>
// [--export-target <number>]" calls RunExporter and exits with its result. Main thread.

#include "KorvoEditorUi/Export/ExportTargets.h"

#include <filesystem>

// 0 after the user closed the window (a running export is first stopped or finished), 1 when
// the project cannot be loaded or the window cannot start or be drawn.
int RunExporter(const std::filesystem::path& ProjectFolder, EExportTarget Target);
