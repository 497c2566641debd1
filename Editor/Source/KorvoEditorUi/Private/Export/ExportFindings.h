#pragma once

// What the export checks and the content plan share: adding a finding and reading a file whole.

#include "KorvoEditorUi/Export/ExportChecks.h"

#include <filesystem>
#include <string>

void Add(FExportCheckResult& Result, EExportSeverity Severity, const char* Category, std::string Message,
         std::string Detail, std::string Hint);

// The file's bytes; empty when it cannot be read.
std::string ReadText(const std::filesystem::path& File);

// Line numbers of offsets asked in rising order: each byte of the text is counted once.
class FLineCounter
{
public:
	explicit FLineCounter(std::string_view InText) : Text(InText) {}
	// 1 plus the line breaks before Offset, in decimal; Offset must not be below the last one asked.
	std::string LineOf(std::size_t Offset);

private:
	std::string_view Text;
	std::size_t CountedUpTo = 0;
	std::size_t Breaks = 0;
};

bool IsWordCharacter(char Character);
bool IsLuaSpace(char Character);
