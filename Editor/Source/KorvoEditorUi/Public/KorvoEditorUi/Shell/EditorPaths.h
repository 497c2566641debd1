#pragma once

// The editor program's one set of install paths, resolved on first use and kept for the life of
// the process, and the creation of its state folder. GetEditorPaths may be called from any
// thread (the first caller resolves, others wait).

#include "KorvoCore/Result.h"
#include "KorvoEditorUi/Shell/InstallPaths.h"

#include <filesystem>
#include <string_view>

// The layout of the source and build trees this program was built from.
FInstallPaths MakeDevelopmentInstallPaths();

// Resolved from the running program's folder, the user settings folder and the development
// layout. Never fails; callers report missing folders themselves.
const FInstallPaths& GetEditorPaths();

// The folder of the editor's screenshots inside its state folder.
inline constexpr const char* ScreenshotFolderName = "Screenshots";

// Makes Folder (and missing folders above it) ready for the editor's own files, the same check
// wherever it lies: every folder of the editor's, made now or found, must be a real folder (no
// symbolic link) owned by this user, so no write of the editor's is led elsewhere. The editor's
// folders are those below the shared temporary folder for a folder there (made private, mode
// 0700, since other users share that place), else those from the user settings folder down for
// a folder in it, else Folder itself. What names the folder in the error ("editor state folder"),
// which says which folder was refused and why.
FStatus PrepareEditorFolder(const std::filesystem::path& Folder, const std::filesystem::path& UserSettingsDirectory,
                            std::string_view What);

// The state folder and its screenshot folder, through PrepareEditorFolder.
FStatus PrepareEditorStateDirectory(const std::filesystem::path& StateDirectory,
                                    const std::filesystem::path& UserSettingsDirectory);

// The state folder this run may read and write: StateDirectory once prepared, or an empty path
// when it was refused, after a warning that names why and says the editor writes nothing there.
std::filesystem::path OpenEditorStateDirectory(const std::filesystem::path& StateDirectory,
                                               const std::filesystem::path& UserSettingsDirectory);

// The user settings folder (the recent projects) the editor and the project browser may read
// and write: the folder once prepared, or an empty path (nothing there is read or written)
// after a warning. Empty stays empty.
std::filesystem::path OpenUserSettingsDirectory(const std::filesystem::path& UserSettingsDirectory);
