#pragma once

// Finding a project's files that an older KORVO wrote, describing them in a line, and
// rewriting them in the current format after copying them as they were into the project's
// Backups folder. An upgrade either finishes or leaves every file as it was: a failure while
// writing puts back the files already rewritten. Symbolic links to files are never followed,
// so nothing outside the project is read, backed up or written. The scan reads only the head
// of each file, in memory that does not grow with it; the upgrade reads, rewrites and lets go
// of one file at a time. Either may run on any thread; both block.

#include "KorvoCore/FormatVersion.h"
#include "KorvoCore/Result.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

struct FUpgradableFile
{
	std::string Path; // relative to the project folder, '/'-separated
	std::string Format;
	std::int32_t FromVersion = 0;
	std::int32_t ToVersion = 0;
};

struct FProjectUpgradeScan
{
	std::vector<FUpgradableFile> Files; // older files, in path order
	std::vector<std::string> Unusable;  // one message per file this KORVO cannot use
	std::int32_t FileCount = 0;         // every recognised file
};

struct FProjectUpgradeReport
{
	std::vector<FUpgradableFile> Files; // in write order
	std::filesystem::path BackupFolder; // empty when nothing needed upgrading
};

// Project, scene, material, animations and screen formats, in that order.
std::span<const FFormatInfo* const> GetProjectFormats();

TResult<FProjectUpgradeScan> ScanProjectForUpgrade(const std::filesystem::path& ProjectFolder,
                                                   std::span<const FFormatInfo* const> Formats);

// One or two sentences, or empty text when nothing needs saying.
std::string DescribeProjectUpgrade(const FProjectUpgradeScan& Scan);

// The local time now as "YYYYMMDD-HHMMSS".
std::string MakeUpgradeStamp();

// How far a running upgrade has come, for a window that another thread draws.
struct FUpgradeProgress
{
	std::atomic<std::int32_t> FilesDone = 0;
	std::atomic<std::int32_t> FileCount = 0;
};

TResult<FProjectUpgradeReport> UpgradeProjectFiles(const std::filesystem::path& ProjectFolder, const std::string& Stamp,
                                                   std::span<const FFormatInfo* const> Formats,
                                                   FUpgradeProgress* Progress = nullptr);
