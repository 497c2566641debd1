#pragma once

// The path rules every content operation shares: how a content path becomes a file-system
// path, how whole text files are read, and the small string helpers over content
// paths. A content path is '/'-separated and relative to the Content folder; the empty path is
// the Content folder itself. Files are written through the engine's shared temporary-file
// write (KorvoCore/FileWrite.h). Resolving checks the path after following symbolic links, so a
// link inside Content that leads elsewhere can never be written, moved, deleted or copied
// through. No state; main thread or any thread alike.

#include "KorvoCore/Result.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace ContentPaths
{
// The file-system path of a content path, refused when it is not a safe relative path or when
// following its links leaves the Content folder. The empty path is allowed only on request.
TResult<std::filesystem::path> Resolve(const std::filesystem::path& ContentFolder, std::string_view ContentPath,
                                       bool bAllowEmpty);

// An existing folder for a content path (empty: Content itself); fails with the link sentence
// or "The folder '<Folder>' does not exist."
TResult<std::filesystem::path> ResolveFolder(const std::filesystem::path& ContentFolder, std::string_view Folder);

// True when the file-system path, with every symbolic link followed as far as it exists,
// lies outside the Content folder (or cannot be resolved at all).
bool LeadsOutside(const std::filesystem::path& ContentFolder, const std::filesystem::path& FilePath);

// True when Path, made canonical, is Folder or lies below it; both must already be canonical.
bool IsWithin(const std::filesystem::path& Path, const std::filesystem::path& Folder);

// The first folder on a content path's way (the path's own name aside) that is a symbolic
// link, as a content path; empty when none is. Folders that do not exist yet end the search.
std::string FindLinkOnTheWay(const std::filesystem::path& ContentFolder, std::string_view ContentPath);
// The same, the path's own name included.
std::string FindLinkAlong(const std::filesystem::path& ContentFolder, std::string_view ContentPath);

// Flushes the folder's entries (names made, renamed or removed in it) to the disk; the error when
// it cannot be opened or the disk did not flush it.
std::error_code SyncFolder(const std::filesystem::path& Folder);

// Every byte of the file; the flag tells whether it could be opened.
std::string ReadText(const std::filesystem::path& File, bool& bOutOpened);

// True when both files can be read and hold the same bytes.
bool SameContent(const std::filesystem::path& A, const std::filesystem::path& B);

std::string Join(std::string_view Folder, std::string_view Name);
std::string ParentOf(std::string_view ContentPath);
std::string NameOf(std::string_view ContentPath);
std::string ToLower(std::string_view Text);
bool EndsWith(std::string_view Text, std::string_view Suffix);
bool StartsWith(std::string_view Text, std::string_view Prefix);

// "'<ContentPath>' leads outside the Content folder through a symbolic link."
std::string DescribeOutsideLink(std::string_view ContentPath);
} // namespace ContentPaths
