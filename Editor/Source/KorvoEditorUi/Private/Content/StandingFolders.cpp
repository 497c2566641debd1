/*
 * Finds whether a content path passes through a symbolic link by testing its leading parts from
 * the top down, remembering what stands at each folder but looking afresh at the full path.
 */
#include "Content/StandingFolders.h"

#include <sys/stat.h>

namespace ContentPaths
{
FStandingFolders::FStandingFolders(const std::filesystem::path& ContentFolder) : Prefix(ContentFolder.string() + "/") {}

FStandingFolders::EStanding FStandingFolders::Look(std::string_view ContentPath)
{
	const std::string Path = Prefix + std::string(ContentPath);
	struct stat Status = {};
	// lstat reports on a link itself rather than its target, and a failure of any kind counts as
	// Missing.
	if (::lstat(Path.c_str(), &Status) != 0)
	{
		return EStanding::Missing;
	}
	return S_ISLNK(Status.st_mode) ? EStanding::Link : EStanding::Other;
}

bool FStandingFolders::ReachesLink(std::string_view ContentPath)
{
	// For "a/b/c" the parts are "a", "a/b" and "a/b/c"; the last has End at npos and always
	// returns below.
	for (std::size_t End = ContentPath.find('/');; End = ContentPath.find('/', End + 1))
	{
		const std::string_view Part = ContentPath.substr(0, End);
		if (Part.empty())
		{
			return false;
		}
		EStanding Standing = EStanding::Missing;
		if (End == std::string_view::npos)
		{
			Standing = Look(Part);
		}
		else if (const auto Seen = Folders.find(std::string(Part)); Seen != Folders.end())
		{
			Standing = Seen->second;
		}
		else
		{
			Standing = Folders.emplace(std::string(Part), Look(Part)).first->second;
		}
		if (Standing != EStanding::Other || End == std::string_view::npos)
		{
			return Standing == EStanding::Link;
		}
	}
}
} // namespace ContentPaths
