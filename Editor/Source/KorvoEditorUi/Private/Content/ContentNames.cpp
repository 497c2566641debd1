/*
 * Checks and builds names for Content items, and works out whether a script stands where the game
 * would load it. Validation stops at the first broken rule and returns it as a sentence for the
 * user, while the two script descriptions return an empty string when there is nothing to warn
 * about. A name found free is not reserved, so whoever creates the file must still cope with the
 * name being taken by then.
 */
#include "KorvoEditorUi/Content/ContentNames.h"

#include "Content/ContentPaths.h"
#include "KorvoGame/GameManifest.h"

#include <system_error>

namespace
{
// Counted in bytes of the string, so a character that UTF-8 stores in three bytes uses up three of
// them.
constexpr std::size_t MaxNameBytes = 128;
constexpr int LastUniqueNumber = 99999;
} // namespace

FStatus ValidateContentName(std::string_view Name)
{
	if (Name.empty() || Name.size() > MaxNameBytes)
	{
		return FStatus::Failure("The name must be 1 to 128 characters.");
	}
	if (FStatus Loadable = CheckContentPathName(Name); !Loadable)
	{
		return Loadable;
	}
	if (Name.find('%') != std::string_view::npos)
	{
		return FStatus::Failure(ContentNamePercentError);
	}
	if (Name.front() == '.' || Name.front() == ' ' || Name.back() == '.' || Name.back() == ' ')
	{
		return FStatus::Failure("The name cannot start with a dot or a space, or end with a dot or a space.");
	}
	if (IsReservedFileName(Name))
	{
		return FStatus::Failure("'" + std::string(Name) + "' is a name that Windows reserves.");
	}
	return FStatus::Success();
}

// Splits at the last dot, and the two parts joined always give the name back: "Walker.old.gltf"
// becomes "Walker.old" and ".gltf". A name whose only dot is its first character is all stem.
void SplitContentName(std::string_view Name, std::string& OutStem, std::string& OutExtension)
{
	const std::size_t Dot = Name.rfind('.');
	if (Dot == std::string_view::npos || Dot == 0)
	{
		OutStem = std::string(Name);
		OutExtension.clear();
		return;
	}
	OutStem = std::string(Name.substr(0, Dot));
	OutExtension = std::string(Name.substr(Dot));
}

std::string MakeUniqueContentName(const std::filesystem::path& Folder, std::string_view Stem,
                                  std::string_view Extension)
{
	std::string Candidate = std::string(Stem) + std::string(Extension);
	for (int Number = 2;; ++Number)
	{
		std::error_code Error;
		// Not following links: a link that leads nowhere still occupies its name.
		const std::filesystem::file_status Status = std::filesystem::symlink_status(Folder / Candidate, Error);
		// Tested before Error, because the library may also set Error for an entry that is merely
		// missing.
		if (Status.type() == std::filesystem::file_type::not_found)
		{
			return Candidate;
		}
		// Number runs one ahead of the candidate being tested, so "Stem 99999" is the last one
		// tried.
		if (Error || Number > LastUniqueNumber)
		{
			// A status that cannot be read is no proof the name is free, and every further
			// candidate in the same folder would fail the same way.
			return {};
		}
		Candidate = std::string(Stem) + " " + std::to_string(Number) + std::string(Extension);
	}
}

std::string DescribeScriptThatNeverRuns(std::string_view Script)
{
	if (!GetScriptName(Script).empty())
	{
		return {};
	}
	return "The game loads scripts only from Content/" + std::string(ScriptsFolder) + ", so Content/" +
	       std::string(Script) + " never runs: make it in, or move it into, Content/" + std::string(ScriptsFolder) +
	       ".";
}

std::string DescribeScriptNotLoaded(const std::filesystem::path& ContentFolder, std::string_view Module)
{
	const std::string File = std::string(Module) + ".lua";
	std::error_code Error;
	if (Module.empty() || std::filesystem::is_regular_file(ContentFolder / ScriptsFolder / File, Error))
	{
		return {};
	}
	return "The game loads scripts only from Content/" + std::string(ScriptsFolder) + ", which holds no " + File +
	       ", so this script will not run.";
}

std::string GetScriptName(std::string_view ContentPath)
{
	constexpr std::string_view Prefix = "Scripts/";
	constexpr std::string_view Suffix = ".lua";
	if (ContentPath.size() <= 7 || !ContentPaths::StartsWith(ContentPath, Prefix) ||
	    !ContentPaths::EndsWith(ContentPath, Suffix) || ContentPath.size() < Prefix.size() + Suffix.size())
	{
		return {};
	}
	// "Scripts/Door.lua" has 16 bytes, less 8 and 4 leaves the 4 of "Door". A further slash means
	// a subfolder, which gives no script name.
	const std::string_view Name = ContentPath.substr(Prefix.size(), ContentPath.size() - Prefix.size() - Suffix.size());
	if (Name.empty() || Name.find('/') != std::string_view::npos)
	{
		return {};
	}
	return std::string(Name);
}
