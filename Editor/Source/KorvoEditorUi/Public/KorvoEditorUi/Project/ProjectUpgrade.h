#pragma once

// Finding a project's files that an older KORVO wrote, describing them in a line, and
// rewriting them in the current format after copying them as they were into the project's
// Backups folder. An upgrade either finishes or leaves every file as it was: a failure while
// writing puts back the files already rewritten. Symbolic links to files are never followed,
// so nothing outside the project is read, backed up or written. The scan reads each file only as
// far as its version, in memory that does not grow with it; a bounded scan reads no more than a
// file's head, and leaves a file whose version does not stand there to be settled later,
// beside whatever waits for the scan, since only a read of all before it says which of two
// versions of a root is the first, the one the open takes. The upgrade reads, rewrites and
// lets go of one file at a time. Each may run on any thread and blocks.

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
	// Files a bounded scan could not judge: their version does not stand in their head. In path
	// order; empty after a scan of whole files.
	std::vector<std::string> Unsettled;
};

enum class EUpgradeScanReach : std::uint8_t
{
	WholeFiles, // each file read as far as its version
	Head,       // a bounded look at each file's head
};

struct FProjectUpgradeReport
{
	std::vector<FUpgradableFile> Files; // in write order
	std::filesystem::path BackupFolder; // empty when nothing needed upgrading
};

// Project, scene, material, animations and screen formats, in that order.
std::span<const FFormatInfo* const> GetProjectFormats();

TResult<FProjectUpgradeScan> ScanProjectForUpgrade(const std::filesystem::path& ProjectFolder,
                                                   std::span<const FFormatInfo* const> Formats,
                                                   EUpgradeScanReach Reach = EUpgradeScanReach::WholeFiles);

// The scan of the files Unsettled names, each read as far as its version; FileCount is their
// number. Stop, set from another thread, ends it early, leaving the rest read as unreadable.
FProjectUpgradeScan SettleUpgradeScan(const std::filesystem::path& ProjectFolder,
                                      std::span<const FFormatInfo* const> Formats,
                                      const std::vector<std::string>& Unsettled, const std::atomic<bool>* Stop);

// Scan completed by Settled, the settling of its unsettled files: the lists stay in path order.
void MergeUpgradeScan(FProjectUpgradeScan& Scan, FProjectUpgradeScan&& Settled);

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
