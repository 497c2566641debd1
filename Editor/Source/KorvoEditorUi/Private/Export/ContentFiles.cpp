/*
 * Finds a game's Lua scripts and UI screens on disk, the first in one folder only and the second
 * through all subfolders.
 */
#include "ContentFiles.h"

#include <algorithm>
#include <system_error>

std::vector<std::filesystem::path> ListTopLevelScripts(const std::filesystem::path& ContentDirectory)
{
	std::vector<std::filesystem::path> Scripts;
	std::error_code Error;
	// A missing folder sets Error, so the loop does not start and the list is empty.
	std::filesystem::directory_iterator Listing(ContentDirectory / "Scripts", Error);
	const std::filesystem::directory_iterator End;
	while (!Error && Listing != End)
	{
		// A separate error code keeps one unreadable entry from ending the whole listing.
		std::error_code TypeError;
		if (Listing->path().extension() == ".lua" && Listing->is_regular_file(TypeError))
		{
			Scripts.push_back(Listing->path());
		}
		Listing.increment(Error);
	}
	std::sort(Scripts.begin(), Scripts.end());
	return Scripts;
}

std::vector<std::filesystem::path> ListScreenFiles(const std::filesystem::path& ContentDirectory)
{
	std::vector<std::filesystem::path> Screens;
	std::error_code Error;
	std::filesystem::recursive_directory_iterator Walk(ContentDirectory / "UI", Error);
	const std::filesystem::recursive_directory_iterator End;
	while (!Error && Walk != End)
	{
		std::error_code TypeError;
		if (Walk->path().extension() == ".kui" && Walk->is_regular_file(TypeError))
		{
			Screens.push_back(Walk->path());
		}
		Walk.increment(Error);
	}
	// Directory order is unspecified; sorting makes the result the same from run to run.
	std::sort(Screens.begin(), Screens.end());
	return Screens;
}
