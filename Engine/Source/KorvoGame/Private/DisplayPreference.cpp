#include "KorvoGame/DisplayPreference.h"

#include "KorvoCore/FormatVersion.h"

#include <fstream>
#include <iterator>
#include <string>

std::filesystem::path GetDisplayPreferencePath(const std::filesystem::path& SettingsFolder, std::string_view GameName)
{
	if (SettingsFolder.empty() || GameName.empty() || GameName == "." || GameName == "..")
	{
		return {};
	}
	for (const char Character : GameName)
	{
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
	std::ifstream Stream(File, std::ios::binary);
	if (!Stream)
	{
		return std::nullopt;
	}
	const std::string Text((std::istreambuf_iterator<char>(Stream)), std::istreambuf_iterator<char>());
	const FOrderedJson Document = FOrderedJson::parse(Text, nullptr, false, false);
	if (Document.is_discarded() || !Document.is_object())
	{
		return std::nullopt;
	}
	const auto Found = Document.find("windowMode");
	EWindowMode Mode = EWindowMode::Windowed;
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
	std::error_code Error;
	if (!File.parent_path().empty())
	{
		std::filesystem::create_directories(File.parent_path(), Error);
	}
	if (Error)
	{
		return FStatus::Failure("Cannot create " + File.parent_path().string());
	}
	FOrderedJson Document = FOrderedJson::object();
	Document["windowMode"] = Mode == EWindowMode::Fullscreen ? "fullscreen" : "windowed";
	std::filesystem::path TempFile = File;
	TempFile += ".tmp";
	{
		std::ofstream Stream(TempFile, std::ios::binary | std::ios::trunc);
		Stream << Document.dump(2) << '\n';
		Stream.flush();
		if (!Stream)
		{
			Stream.close();
			std::filesystem::remove(TempFile, Error);
			return FStatus::Failure("Cannot write " + TempFile.string());
		}
	}
	std::filesystem::rename(TempFile, File, Error);
	if (Error)
	{
		std::filesystem::remove(TempFile, Error);
		return FStatus::Failure("Cannot replace " + File.string());
	}
	return FStatus::Success();
}

EWindowMode ChooseStartupWindowMode(EWindowMode GameMode, bool bAllowToggle, std::optional<EWindowMode> Stored)
{
	return bAllowToggle && Stored ? *Stored : GameMode;
}
