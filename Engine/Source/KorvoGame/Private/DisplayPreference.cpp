/*
 * Keeps a player's choice between windowed and fullscreen in a small JSON file for each game. The
 * path function builds the file's place, loading and saving work on that path, and the startup
 * function weighs the stored choice against the game's own mode. Loading treats every problem as
 * no stored choice, while saving reports what failed.
 */
#include "KorvoGame/DisplayPreference.h"

#include "KorvoCore/FileRead.h"
#include "KorvoCore/FileWrite.h"
#include "KorvoCore/FormatVersion.h"
#include "KorvoCore/JsonObjectReader.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>
#include <string>

std::filesystem::path GetDisplayPreferencePath(const std::filesystem::path& SettingsFolder, std::string_view GameName)
{
	// "." and ".." consist of allowed characters but would point outside the game's own folder, so
	// they are refused by name.
	if (SettingsFolder.empty() || GameName.empty() || GameName == "." || GameName == "..")
	{
		return {};
	}
	for (const char Character : GameName)
	{
		// Separators, colons and non-ASCII bytes are not in the list, so the name stays a single
		// folder below Games.
		const bool bAllowed = (Character >= '0' && Character <= '9') || (Character >= 'a' && Character <= 'z') ||
		                      (Character >= 'A' && Character <= 'Z') || Character == ' ' || Character == '-' ||
		                      Character == '_' || Character == '.';
		if (!bAllowed)
		{
			return {};
		}
	}
	return SettingsFolder / "Games" / std::string(GameName) / "Display.json";
}

std::optional<EWindowMode> LoadDisplayPreference(const std::filesystem::path& File)
{
	// The preference is one small object: anything larger is no stored choice.
	constexpr std::uint64_t MaxDisplayPreferenceBytes = 65536;
	const FFileReadResult Read = ReadFileWithinLimit(File, MaxDisplayPreferenceBytes);
	if (!Read)
	{
		return std::nullopt;
	}
	FOrderedJson Document;
	ParseOrderedJsonText(Read.Bytes, Document);
	if (Document.is_discarded() || !Document.is_object())
	{
		return std::nullopt;
	}
	const auto Found = Document.find("windowMode");
	EWindowMode Mode = EWindowMode::Windowed;
	// The order matters: get_ref throws on a value that is not a string, so the type is checked
	// first.
	if (Found == Document.end() || !Found->is_string() || !ParseWindowMode(Found->get_ref<const std::string&>(), Mode))
	{
		return std::nullopt;
	}
	return Mode;
}

FStatus SaveDisplayPreference(const std::filesystem::path& File, EWindowMode Mode)
{
	if (File.empty())
	{
		return FStatus::Failure("There is no place to keep the display choice");
	}
	FOrderedJson Document = FOrderedJson::object();
	Document["windowMode"] = Mode == EWindowMode::Fullscreen ? "fullscreen" : "windowed";
	const FFileWriteResult Written =
	    WriteFileThroughTemporary(File, Document.dump(2) + '\n', {.ParentFolder = EParentFolder::Create});
	// These two steps get their own message; any other failed step falls through to the general
	// one below.
	if (Written.FailedStep == EFileWriteStep::MakeFolder)
	{
		return FStatus::Failure("Cannot create " + File.parent_path().string());
	}
	if (Written.FailedStep == EFileWriteStep::Replace)
	{
		return FStatus::Failure("Cannot replace " + File.string());
	}
	if (!Written)
	{
		return FStatus::Failure("Cannot write " + File.string());
	}
	return FStatus::Success();
}

EWindowMode ChooseStartupWindowMode(EWindowMode GameMode, bool bAllowToggle, std::optional<EWindowMode> Stored)
{
	// A stored choice counts only while the game allows switching: with stored fullscreen, a
	// windowed game without the toggle starts windowed.
	return bAllowToggle && Stored ? *Stored : GameMode;
}
