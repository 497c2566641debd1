#pragma once

// The file side of exporting a screen picture: the default folder and file name, resources
// whose picture and font reads stay inside the project's Content folder, and the checked write
// of the picture through a temporary file. The target is never left half-written. Runs on any
// one thread at a time (the editor runs it on a worker so the window keeps drawing).

#include "KorvoEditorUi/Screen/UiRaster.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

inline constexpr std::uint64_t MaxUiExportPictureFileBytes = 67108864;
inline constexpr std::uint64_t MaxUiExportFontFileBytes = 33554432;

// The project folder (Content's parent) / "Exports" / "UI".
std::filesystem::path GetDefaultUiExportFolder(const std::filesystem::path& ContentDir);
// Bytes outside [A-Za-z0-9._-] become "_", leading dots go, "Screen" when nothing is left.
std::string MakeUiExportFileName(const std::string& ScreenName, EUiImageFormat Format);
std::unique_ptr<FUiCpuResources> MakeContentUiResources(const std::filesystem::path& ContentDir);

// The canonical path of a Content-relative name, refused (in lower-case words, to follow
// "Picture '...': ") when it is absolute, climbs out with "..", or leads out through a link.
TResult<std::filesystem::path> ResolveContentFile(const std::filesystem::path& ContentDir, const std::string& Name);
TResult<std::vector<std::uint8_t>> ReadBytes(const std::filesystem::path& Path, std::uint64_t MaxBytes);

// Warnings about pictures and fonts that could not be used go to OutWarnings when given.
FStatus ExportUiScreenToFile(const FUiDocument& Document, const FUiExportOptions& Options,
                             const std::filesystem::path& ContentDir, const std::filesystem::path& Target,
                             std::vector<std::string>* OutWarnings, const FUiRasterProgress& Progress = {});
