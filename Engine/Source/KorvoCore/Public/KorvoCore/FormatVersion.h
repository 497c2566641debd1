#pragma once

// The version framework shared by every versioned JSON file format. A reader parses the
// text, gives a version named twice its first value (KeepFirstRootValues, as the look at an
// unopened file reads it), checks its own format tag, then calls UpgradeFormat before reading
// any other key, and from then on reads the document as the current version. Every function
// is pure: it works on the caller's document and constant format records, logs nothing and
// never throws.

#include "KorvoCore/Result.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <span>
#include <string>

// Key order is kept as read or inserted, so files round-trip in their written order.
using FOrderedJson = nlohmann::ordered_json;

struct FFormatUpgradeStep
{
	std::int32_t FromVersion = 0;
	// Rewrites the document to FromVersion + 1 in place; the version member is set afterwards.
	FStatus (*Upgrade)(FOrderedJson& Document) = nullptr;
};

// One constant record per format, with static storage.
struct FFormatInfo
{
	const char* Name = "";
	const char* Extension = "";
	const char* VersionKey = "version";
	bool bMissingKeyMeansCurrent = false;
	std::int32_t CurrentVersion = 1;
	std::span<const FFormatUpgradeStep> Steps;
	std::int32_t Indent = 1;
	char IndentChar = '\t';
};

enum class EFormatAge : std::uint8_t
{
	Current = 0,
	Older = 1,
	Newer = 2,
};

constexpr std::int32_t MaxFormatVersion = 1000000;

// The root's version: a JSON integer in 0..MaxFormatVersion, or CurrentVersion when the
// key is missing and the format allows it.
TResult<std::int32_t> ReadFormatVersion(const FOrderedJson& Document, const FFormatInfo& Format);

EFormatAge GetFormatAge(std::int32_t Version, const FFormatInfo& Format);

// Fails, with the sentence UpgradeFormat would give, when a file of Version is newer than this
// format or no chain of steps leads from it to CurrentVersion; checks a file by its head alone.
FStatus CheckUpgradePath(std::int32_t Version, const FFormatInfo& Format);

// Brings the document to CurrentVersion in place and returns the number of steps run. The
// whole step path is checked before any step runs; after a failed step the document is
// partly upgraded and the caller discards it.
TResult<std::int32_t> UpgradeFormat(FOrderedJson& Document, const FFormatInfo& Format);

// The file text in the format's indentation, UTF-8 unescaped, ending in one line feed.
std::string DumpFormatJson(const FOrderedJson& Document, const FFormatInfo& Format);
