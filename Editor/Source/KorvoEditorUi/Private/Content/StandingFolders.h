#pragma once

// What stands at the folders of a Content folder, each looked at once while one judgement is
// made (a relocation record names the same folders on line after line, a million lines at most):
// a folder is taken to stay as it was first seen until the object goes, and the last name of a
// path is looked at every time. A judgement only: what is moved or written is still reached
// name by name from folders held open. One thread.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ContentPaths
{
class FStandingFolders
{
public:
	explicit FStandingFolders(const std::filesystem::path& ContentFolder);

	// True when a name of the content path, as it stands, is a symbolic link; a name that does
	// not stand ends the search, as nothing below it stands either.
	bool ReachesLink(std::string_view ContentPath);

private:
	enum class EStanding : std::uint8_t
	{
		Missing,
		Link,
		Other,
	};
	EStanding Look(std::string_view ContentPath);

	std::string Prefix; // the Content folder and a separator
	std::unordered_map<std::string, EStanding> Folders;
};
} // namespace ContentPaths
