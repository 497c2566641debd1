/*
 * Reads the version number of a JSON document and brings an older document up to the current
 * version, one step per version. UpgradeFormat reads the version, checks that a step exists for
 * each version on the way, and only then lets the steps change the document. The result is the
 * number of steps run.
 */
#include "KorvoCore/FormatVersion.h"

#include "KorvoCore/JsonObjectReader.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace
{
const FFormatUpgradeStep* FindUsableStep(const FFormatInfo& Format, std::int32_t FromVersion)
{
	for (const FFormatUpgradeStep& Step : Format.Steps)
	{
		// A step without a function counts as missing, so callers may call what they are given.
		if (Step.FromVersion == FromVersion && Step.Upgrade != nullptr)
		{
			return &Step;
		}
	}
	return nullptr;
}
} // namespace

TResult<std::int32_t> ReadFormatVersion(const FOrderedJson& Document, const FFormatInfo& Format)
{
	const auto Member = Document.is_object() ? Document.find(Format.VersionKey) : Document.end();
	// A document that is no object is handled like one without the key.
	if (!Document.is_object() || Member == Document.end())
	{
		if (Format.bMissingKeyMeansCurrent)
		{
			return TResult<std::int32_t>::Success(Format.CurrentVersion);
		}
		return TResult<std::int32_t>::Failure(
		    fmt::format("The {} file has no \"{}\" (a whole number)", Format.Name, Format.VersionKey));
	}
	std::int64_t Version = -1;
	// The range is checked in 64 bits, before the cast to 32 bits could cut the number.
	if (!ReadJsonInteger(Document, "", Format.VersionKey, Version) || Version < 0 || Version > MaxFormatVersion)
	{
		return TResult<std::int32_t>::Failure(
		    fmt::format("The \"{}\" of the {} file must be a whole number", Format.VersionKey, Format.Name));
	}
	return TResult<std::int32_t>::Success(static_cast<std::int32_t>(Version));
}

EFormatAge GetFormatAge(std::int32_t Version, const FFormatInfo& Format)
{
	if (Version > Format.CurrentVersion)
	{
		return EFormatAge::Newer;
	}
	return Version < Format.CurrentVersion ? EFormatAge::Older : EFormatAge::Current;
}

FStatus CheckUpgradePath(std::int32_t Version, const FFormatInfo& Format)
{
	if (GetFormatAge(Version, Format) == EFormatAge::Newer)
	{
		return FStatus::Failure(
		    fmt::format("The {} file has version {}, newer than the version {} that this KORVO reads: update KORVO to "
		                "open it",
		                Format.Name, Version, Format.CurrentVersion));
	}
	// Version 3 of a format now at 5 needs the steps from 3 and from 4. A current version needs
	// none and passes.
	for (std::int32_t From = Version; From < Format.CurrentVersion; ++From)
	{
		if (FindUsableStep(Format, From) == nullptr)
		{
			return FStatus::Failure(
			    fmt::format("The {} file has version {} and this KORVO cannot upgrade it (no step from version {})",
			                Format.Name, Version, From));
		}
	}
	return FStatus::Success();
}

TResult<std::int32_t> UpgradeFormat(FOrderedJson& Document, const FFormatInfo& Format)
{
	const TResult<std::int32_t> Version = ReadFormatVersion(Document, Format);
	if (!Version)
	{
		return Version;
	}
	if (FStatus Path = CheckUpgradePath(Version.Value, Format); !Path)
	{
		return TResult<std::int32_t>::Failure(std::move(Path.Error));
	}
	std::int32_t StepsRun = 0;
	for (std::int32_t From = Version.Value; From < Format.CurrentVersion; ++From)
	{
		FStatus Status;
		try
		{
			// CheckUpgradePath has found this step already, so the pointer is not null. Steps
			// change the document in place: after a failure the changes of earlier steps remain in
			// it.
			Status = FindUsableStep(Format, From)->Upgrade(Document);
		}
		catch (const nlohmann::json::exception& Error)
		{
			Status = FStatus::Failure(Error.what());
		}
		if (!Status)
		{
			return TResult<std::int32_t>::Failure(
			    fmt::format("Upgrading the {} file from version {} failed: {}", Format.Name, From, Status.Error));
		}
		++StepsRun;
	}
	// A document that needed no step is left untouched, even when it has no version key.
	if (StepsRun > 0)
	{
		Document[Format.VersionKey] = Format.CurrentVersion;
	}
	return TResult<std::int32_t>::Success(StepsRun);
}

std::string DumpFormatJson(const FOrderedJson& Document, const FFormatInfo& Format)
{
	// Invalid UTF-8 is written as the replacement character; the library's default handler would
	// throw.
	return Document.dump(Format.Indent, Format.IndentChar, false, nlohmann::json::error_handler_t::replace) + "\n";
}
