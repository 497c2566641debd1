#pragma once

// The checks a project goes through before it is exported for one platform: readiness of the
// platform, the manifest, the content plan, file names the platform rejects or confuses,
// screens, scripts and scene cameras. Every problem is a finding with a severity, a category,
// one sentence, the file it concerns and a hint; the checks never fail as a whole and never
// change a file. Scripts are loaded in a sandboxed script engine of their own with memory and
// instruction limits. Any thread, one call at a time per result.

#include "KorvoEditorUi/Export/ExportTargets.h"
#include "KorvoGame/GameManifest.h"
#include "KorvoUI/UiDocument.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// Higher is more severe and sorts first.
enum class EExportSeverity : std::uint8_t
{
	Note = 0,
	Warning = 1,
	Error = 2,
};

const char* GetExportSeverityName(EExportSeverity Severity);

struct FExportIssue
{
	EExportSeverity Severity = EExportSeverity::Note;
	std::string Category; // "Project", "Content", "Scenes", "Scripts", "Screens" or "Platform"
	std::string Message;
	std::string Detail; // the Content-relative file it concerns, or empty
	std::string Hint;
};

struct FExportCheckResult
{
	std::vector<FExportIssue> Issues; // errors first, then warnings, then notes
	std::vector<std::string> Files;   // what the export would copy
	std::uint64_t TotalBytes = 0;

	std::size_t CountOf(EExportSeverity Severity) const;
};

struct FExportCheckInput
{
	std::filesystem::path ContentDirectory;
	FGameManifest Manifest;
	EExportTarget Target = EExportTarget::Windows;
	FExportTargetStatus TargetStatus;
};

// One readable screen of the Content folder.
struct FScreenInfo
{
	FUiDocument Document;
	std::string Path; // Content-relative
};

using FScreenMap = std::map<std::string, FScreenInfo>;

FExportCheckResult CheckGameForExport(const FExportCheckInput& Input);

// Reads the screens below Content/UI into Screens and adds their findings.
void CheckScreens(const std::filesystem::path& ContentDirectory, const FGameManifest& Manifest, FScreenMap& Screens,
                  FExportCheckResult& Result);

// Loads the top-level scripts and adds their findings; Screens are the names shows and hides may use.
void CheckScripts(const std::filesystem::path& ContentDirectory, const FScreenMap& Screens, FExportCheckResult& Result);

// The first reason Target cannot store RelativePath, or empty.
std::string DescribeFileNameProblem(std::string_view RelativePath, EExportTarget Target);

// The path as written on disk when RelativePath matches an existing file only if letter case
// is ignored; empty when it matches exactly or not at all.
std::string FindCaseMismatch(const std::filesystem::path& ContentDirectory, std::string_view RelativePath);

// A copy of a Lua source whose comments are spaces, line breaks kept, so offsets and line
// numbers stay those of the source. Long strings and long comments of any level are known.
std::string BlankLuaComments(std::string_view Source);
