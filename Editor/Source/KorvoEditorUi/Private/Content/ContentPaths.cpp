/*
 * Holds the path helpers the Content operations are built on: joining and splitting content paths
 * as text, and checking on disk that a path stays inside the Content folder. Resolve is the gate
 * from a content path to a file-system path; it tests the text first and then where links lead.
 * Content paths use '/' and the empty string means the Content folder itself. No state is kept, so
 * an answer about the disk holds only for the moment it was given.
 */
#include "Content/ContentPaths.h"

#include "KorvoCore/FileRead.h"
#include "KorvoGame/GameManifest.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace ContentPaths
{
TResult<std::filesystem::path> Resolve(const std::filesystem::path& ContentFolder, std::string_view ContentPath,
                                       bool bAllowEmpty)
{
	using FResult = TResult<std::filesystem::path>;
	if (ContentPath.empty())
	{
		return bAllowEmpty ? FResult::Success(ContentFolder) : FResult::Failure("That is the Content folder itself.");
	}
	if (!IsSafeContentPath(ContentPath))
	{
		return FResult::Failure("'" + std::string(ContentPath) + "' is not a path inside the Content folder.");
	}
	std::filesystem::path Path = ContentFolder / std::filesystem::path(std::string(ContentPath));
	if (LeadsOutside(ContentFolder, Path))
	{
		return FResult::Failure(DescribeOutsideLink(ContentPath));
	}
	return FResult::Success(std::move(Path));
}

TResult<std::filesystem::path> ResolveFolder(const std::filesystem::path& ContentFolder, std::string_view Folder)
{
	// An empty folder is allowed here, as items may be moved to the root of Content.
	TResult<std::filesystem::path> Resolved = Resolve(ContentFolder, Folder, true);
	// The error is recognized by its text, so Resolve and this test must both take it from
	// DescribeOutsideLink.
	if (!Resolved && Resolved.Error == DescribeOutsideLink(Folder))
	{
		return Resolved;
	}
	std::error_code Error;
	if (!Resolved || !std::filesystem::is_directory(Resolved.Value, Error))
	{
		return TResult<std::filesystem::path>::Failure("The folder '" + std::string(Folder) + "' does not exist.");
	}
	return Resolved;
}

// Compares whole path parts, so "/Game/Content2" is not within "/Game/Content" though the text
// begins alike. A folder is within itself. Nothing is resolved here: callers pass canonical paths,
// or ".." and links would deceive it.
bool IsWithin(const std::filesystem::path& Path, const std::filesystem::path& Folder)
{
	auto PathPart = Path.begin();
	for (auto FolderPart = Folder.begin(); FolderPart != Folder.end(); ++FolderPart, ++PathPart)
	{
		if (FolderPart->empty() && std::next(FolderPart) == Folder.end())
		{
			break; // a trailing separator
		}
		if (PathPart == Path.end() || *PathPart != *FolderPart)
		{
			return false;
		}
	}
	return true;
}

// Any path that cannot be resolved counts as outside, so an error refuses access. The Content
// folder is resolved as well, since it may itself be reached through a link.
bool LeadsOutside(const std::filesystem::path& ContentFolder, const std::filesystem::path& FilePath)
{
	std::error_code Error;
	const std::filesystem::path Root = std::filesystem::weakly_canonical(ContentFolder, Error);
	if (Error)
	{
		return true;
	}
	const std::filesystem::path Resolved = std::filesystem::weakly_canonical(FilePath, Error);
	if (Error)
	{
		return true;
	}
	return !IsWithin(Resolved, Root);
}

// Tests each leading part from the top: for "A/B/C" first "A", then "A/B", then "A/B/C", and
// returns the first that is a link. A missing part ends the search, as nothing below it exists
// yet.
std::string FindLinkAlong(const std::filesystem::path& ContentFolder, std::string_view ContentPath)
{
	for (std::size_t End = ContentPath.empty() ? std::string_view::npos : ContentPath.find('/');;
	     End = ContentPath.find('/', End + 1))
	{
		const std::string Part(ContentPath.substr(0, End));
		struct stat Status = {};
		if (Part.empty() || ::lstat((ContentFolder / Part).c_str(), &Status) != 0)
		{
			return {};
		}
		if (S_ISLNK(Status.st_mode))
		{
			return Part;
		}
		if (End == std::string_view::npos)
		{
			return {};
		}
	}
}

std::string FindLinkOnTheWay(const std::filesystem::path& ContentFolder, std::string_view ContentPath)
{
	// Only the folders above are searched, so an item that is itself a link passes; an item at the
	// root has none.
	return FindLinkAlong(ContentFolder, ParentOf(ContentPath));
}

std::error_code SyncFolder(const std::filesystem::path& Folder)
{
	const int Descriptor = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (Descriptor < 0)
	{
		return std::error_code(errno, std::generic_category());
	}
	// errno is saved before close, which may overwrite it.
	const int Error = ::fsync(Descriptor) == 0 ? 0 : errno;
	::close(Descriptor);
	return std::error_code(Error, std::generic_category());
}

// An empty text can mean an empty file or a failed read; bOutOpened tells them apart.
std::string ReadText(const std::filesystem::path& File, bool& bOutOpened)
{
	FFileReadResult Read = ReadFileWithinLimit(File, UnlimitedFileBytes);
	bOutOpened = static_cast<bool>(Read);
	return std::move(Read.Bytes);
}

// Anything that cannot be opened or measured counts as different. Comparing sizes first spares
// reading files that cannot match.
bool SameContent(const std::filesystem::path& A, const std::filesystem::path& B)
{
	std::error_code Error;
	const std::uintmax_t SizeA = std::filesystem::file_size(A, Error);
	if (Error)
	{
		return false;
	}
	const std::uintmax_t SizeB = std::filesystem::file_size(B, Error);
	if (Error || SizeA != SizeB)
	{
		return false;
	}
	std::ifstream StreamA(A, std::ios::binary);
	std::ifstream StreamB(B, std::ios::binary);
	if (!StreamA.is_open() || !StreamB.is_open())
	{
		return false;
	}
	constexpr std::size_t BlockBytes = 65536;
	std::vector<char> BlockA(BlockBytes);
	std::vector<char> BlockB(BlockBytes);
	for (;;)
	{
		StreamA.read(BlockA.data(), static_cast<std::streamsize>(BlockBytes));
		StreamB.read(BlockB.data(), static_cast<std::streamsize>(BlockBytes));
		const std::streamsize CountA = StreamA.gcount();
		if (CountA != StreamB.gcount() || !std::equal(BlockA.begin(), BlockA.begin() + CountA, BlockB.begin()))
		{
			return false;
		}
		// A block that is not full is the last. Two equal files of 131072 bytes take two full
		// blocks and then a third of 0 bytes, which ends here.
		if (CountA < static_cast<std::streamsize>(BlockBytes))
		{
			return true;
		}
	}
}

std::string Join(std::string_view Folder, std::string_view Name)
{
	// Without this an item at the root would get a leading slash and no longer be a relative path.
	if (Folder.empty())
	{
		return std::string(Name);
	}
	std::string Result(Folder);
	Result += '/';
	Result += Name;
	return Result;
}

std::string ParentOf(std::string_view ContentPath)
{
	const std::size_t Slash = ContentPath.rfind('/');
	return Slash == std::string_view::npos ? std::string() : std::string(ContentPath.substr(0, Slash));
}

std::string NameOf(std::string_view ContentPath)
{
	const std::size_t Slash = ContentPath.rfind('/');
	return std::string(Slash == std::string_view::npos ? ContentPath : ContentPath.substr(Slash + 1));
}

// Changes only A to Z, so the bytes of other UTF-8 characters stay intact and their case still
// counts.
std::string ToLower(std::string_view Text)
{
	std::string Result(Text);
	for (char& Byte : Result)
	{
		if (Byte >= 'A' && Byte <= 'Z')
		{
			Byte = static_cast<char>(Byte - 'A' + 'a');
		}
	}
	return Result;
}

bool EndsWith(std::string_view Text, std::string_view Suffix)
{
	// The size is tested first because the unsigned subtraction would wrap for a text shorter than
	// the suffix.
	return Text.size() >= Suffix.size() && Text.substr(Text.size() - Suffix.size()) == Suffix;
}

bool StartsWith(std::string_view Text, std::string_view Prefix)
{
	return Text.size() >= Prefix.size() && Text.substr(0, Prefix.size()) == Prefix;
}

std::string DescribeOutsideLink(std::string_view ContentPath)
{
	return "'" + std::string(ContentPath) + "' leads outside the Content folder through a symbolic link.";
}
} // namespace ContentPaths
