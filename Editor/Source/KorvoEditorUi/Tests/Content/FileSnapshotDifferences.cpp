/*
 * Lists differing paths in two passes; the second tests presence alone, since a file held by both
 * was compared in the first and would be listed twice.
 */
#include "Content/FileSnapshotDifferences.h"

std::vector<std::string> ListDifferences(const FFileSnapshot& Expected, const FFileSnapshot& Found)
{
	std::vector<std::string> Paths;
	for (const auto& [Path, Bytes] : Expected)
	{
		if (const auto Match = Found.find(Path); Match == Found.end() || Match->second != Bytes)
		{
			Paths.push_back(Path);
		}
	}
	for (const auto& [Path, Bytes] : Found)
	{
		if (!Expected.contains(Path))
		{
			Paths.push_back(Path);
		}
	}
	return Paths;
}
