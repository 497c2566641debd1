#pragma once

// The editor program's one set of install paths, resolved on first use and kept for the life of
// the process, and the creation of its state folder. GetEditorPaths may be called from any
// thread (the first caller resolves, others wait).

#include "KorvoCore/Result.h"
#include "KorvoEditorUi/Shell/InstallPaths.h"

#include <filesystem>

// The layout of the source and build trees this program was built from.
FInstallPaths MakeDevelopmentInstallPaths();

// Resolved from the running program's folder, the user settings folder and the development
// layout. Never fails; callers report missing folders themselves.
const FInstallPaths& GetEditorPaths();

// Makes StateDirectory (and missing parents) ready for writing. Below the shared temporary
// folder every folder this makes is private (mode 0700), and every folder there, made now or
// found, must be a real folder owned by this user: otherwise another user could point the
// editor's writes elsewhere. The error names the folder and why it was refused.
FStatus PrepareEditorStateDirectory(const std::filesystem::path& StateDirectory);

// The state folder this run may read and write: StateDirectory once prepared, or an empty path
// when it was refused, after a warning that names why and says the editor writes nothing there.
std::filesystem::path OpenEditorStateDirectory(const std::filesystem::path& StateDirectory);
