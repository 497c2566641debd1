#pragma once

// The disk-facing half of the content browser: the project's Content folder, the folder the
// user looks at, moving between folders and listing them in the browser's order. It keeps no
// cache; every listing reads the disk again. A symbolic link inside Content that leads out of
// it is listed (marked) but never entered. Main thread only; nothing throws.

#include "KorvoCore/Result.h"
#include "KorvoEditorUi/Shell/ContentKind.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct FContentEntry
{
	std::string Name;
	std::string Path; // relative to Content, '/'-separated
	EContentKind Kind = EContentKind::File;
	std::uint64_t Size = 0;     // the largest value when it cannot be read; 0 for folders
	bool bLeadsOutside = false; // a symbolic link whose target lies outside Content
};

// Folders first, then by lower-cased name, then by exact name.
void SortEntries(std::vector<FContentEntry>& Entries);

// True when the last component of the path begins with a dot.
bool IsHidden(const std::filesystem::path& Path);

class FContentBrowserModel
{
public:
	// A search returns at most this many entries (the first found, then sorted).
	static constexpr std::size_t MaxSearchResults = 500;

	explicit FContentBrowserModel(std::filesystem::path ContentFolder);

	const std::filesystem::path& GetRoot() const { return Root; }
	const std::string& GetCurrent() const { return Current; }

	// Lexical: no leading '/', no '\' or ':', and no ".." that climbs out.
	bool IsInside(std::string_view Text) const;
	// Fails with the not-inside or the no-folder sentence and leaves the current folder.
	FStatus Navigate(std::string_view Text);
	bool GoUp();
	std::vector<std::string> GetPathParts() const;

	// The current folder's items, or with a filter a recursive name search below it. When the
	// walk stopped at an error, OutProblem (if given) says where; the entries found stay.
	std::vector<FContentEntry> List(std::string_view Filter, std::string* OutProblem = nullptr) const;
	// The visible subfolders of a Content-relative folder.
	std::vector<FContentEntry> ListFolders(std::string_view Text) const;

private:
	std::filesystem::path Root;
	std::string Current;
};
