#pragma once

// The editor's list of recently opened projects, newest first, at most 10, one entry per
// project folder (in the normalised form of NormalizeProjectFolder). The caller saves after
// every change; a save replaces the whole file through a rename.

#include "KorvoCore/Result.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* RecentProjectsFileName = "RecentProjects.json";

// Absolute (when possible), lexically normal, forward slashes, no trailing '/' except "/".
std::string NormalizeProjectFolder(const std::filesystem::path& Folder);

struct FRecentProject
{
	std::string Name;
	std::string Path; // normalised folder; the entry's identity
};

// The list holds a handful of paths; a larger file is refused unread.
inline constexpr std::uint64_t MaxRecentProjectsBytes = 1ull << 20;

class FRecentProjects
{
public:
	static constexpr std::size_t MaxProjects = 10;

	std::vector<FRecentProject> Projects;

	// Puts the project first, dropping an older entry for the same folder and any beyond ten.
	void Add(std::string Name, const std::filesystem::path& Folder);

	// True when at least one entry was removed.
	bool Remove(const std::filesystem::path& Folder);

	// Drops entries whose folder holds no project file of either format.
	void RemoveMissing();

	// Never fails: text that is not UTF-8 is replaced.
	std::string ToJson() const;

	static TResult<FRecentProjects> FromJson(std::string_view Text);

	// A missing file is an empty list.
	static TResult<FRecentProjects> Load(const std::filesystem::path& File);

	FStatus Save(const std::filesystem::path& File) const;
};
