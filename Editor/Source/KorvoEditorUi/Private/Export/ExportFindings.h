#pragma once

// What the export checks share: adding a finding and reading a file whole.

#include "KorvoEditorUi/Export/ExportChecks.h"

#include <filesystem>
#include <string>

void Add(FExportCheckResult& Result, EExportSeverity Severity, const char* Category, std::string Message,
         std::string Detail, std::string Hint);

// The file's bytes; empty when it cannot be read.
std::string ReadText(const std::filesystem::path& File);

// 1 plus the line breaks before Offset, in decimal.
std::string LineOf(std::string_view Text, std::size_t Offset);

bool IsWordCharacter(char Character);
bool IsLuaSpace(char Character);
