#include "KorvoEditorUi/Content/ContentOperations.h"

#include "Content/ContentCopy.h"
#include "Content/ContentPaths.h"
#include "KorvoEditorUi/Content/ContentNames.h"

#include <cerrno>
#include <system_error>

namespace
{
using FPathResult = TResult<std::string>;
using namespace ContentPaths;

constexpr int LastCopyNumber = 99999;

bool Exists(const std::filesystem::path& Path)
{
	std::error_code Error;
	return std::filesystem::symlink_status(Path, Error).type() != std::filesystem::file_type::not_found;
}

// The start of every operation: a path inside Content that names an existing item.
TResult<std::filesystem::path> ResolveExisting(const std::filesystem::path& ContentFolder, std::string_view Path)
{
	TResult<std::filesystem::path> Resolved = Resolve(ContentFolder, Path, false);
	if (Resolved && !Exists(Resolved.Value))
	{
		return TResult<std::filesystem::path>::Failure("'" + std::string(Path) + "' does not exist.");
	}
	return Resolved;
}

// "Stem Copy" + Extension, then "Stem Copy N" + Extension; empty when none is free.
std::string FindCopyName(const std::filesystem::path& Folder, const std::string& Stem, const std::string& Extension)
{
	std::string Candidate = Stem + " Copy" + Extension;
	for (int Number = 2;; ++Number)
	{
		std::error_code Error;
		const std::filesystem::file_status Status = std::filesystem::symlink_status(Folder / Candidate, Error);
		if (Status.type() == std::filesystem::file_type::not_found)
		{
			return Candidate;
		}
		if (Error || Number > LastCopyNumber)
		{
			return {};
		}
		Candidate = Stem + " Copy " + std::to_string(Number) + Extension;
	}
}
} // namespace

TResult<std::string> MoveContent(const std::filesystem::path& ContentFolder, std::string_view Path,
                                 std::string_view TargetFolder)
{
	const TResult<std::filesystem::path> Item = ResolveExisting(ContentFolder, Path);
	if (!Item)
	{
		return FPathResult::Failure(Item.Error);
	}
	const TResult<std::filesystem::path> Target = ResolveFolder(ContentFolder, TargetFolder);
	if (!Target)
	{
		return FPathResult::Failure(Target.Error);
	}
	std::error_code Error;
	const std::string Into = "A folder cannot be moved into itself.";
	if (TargetFolder == Path || MapContentPath(TargetFolder, Path, "") != TargetFolder)
	{
		return FPathResult::Failure(Into);
	}
	// The same through links inside Content: a target that is the item or lies below it.
	const std::filesystem::path ItemCanonical = std::filesystem::weakly_canonical(Item.Value, Error);
	const std::filesystem::path TargetCanonical = std::filesystem::weakly_canonical(Target.Value, Error);
	if (!Error && IsWithin(TargetCanonical, ItemCanonical))
	{
		return FPathResult::Failure(Into);
	}
	const std::string Name = NameOf(Path);
	if (ParentOf(Path) == TargetFolder)
	{
		return FPathResult::Failure("'" + Name + "' is already in that folder.");
	}
	const std::string Taken = "'" + Name + "' already exists in the folder '" + std::string(TargetFolder) + "'.";
	const std::filesystem::path Destination = Target.Value / Name;
	if (Exists(Destination))
	{
		return FPathResult::Failure(Taken);
	}
	if (const std::error_code Moved = RenameWithoutReplacing(Item.Value, Destination))
	{
		if (Moved == std::errc::file_exists)
		{
			return FPathResult::Failure(Taken);
		}
		return FPathResult::Failure("Cannot move '" + std::string(Path) + "': " + Moved.message());
	}
	return FPathResult::Success(Join(TargetFolder, Name));
}

TResult<std::string> RenameContent(const std::filesystem::path& ContentFolder, std::string_view Path,
                                   std::string_view NewName)
{
	const TResult<std::filesystem::path> Item = ResolveExisting(ContentFolder, Path);
	if (!Item)
	{
		return FPathResult::Failure(Item.Error);
	}
	if (const FStatus Valid = ValidateContentName(NewName); !Valid)
	{
		return FPathResult::Failure(Valid.Error);
	}
	if (NewName == NameOf(Path))
	{
		return FPathResult::Success(std::string(Path));
	}
	const std::string Taken = "'" + std::string(NewName) + "' already exists in this folder.";
	const std::filesystem::path Destination = Item.Value.parent_path() / std::string(NewName);
	std::error_code Error;
	// On a file system that ignores letter case, a new spelling names the same item.
	const bool bSameItem = Exists(Destination) && std::filesystem::equivalent(Item.Value, Destination, Error);
	if (Exists(Destination) && !bSameItem)
	{
		return FPathResult::Failure(Taken);
	}
	std::error_code Renamed;
	if (bSameItem)
	{
		std::filesystem::rename(Item.Value, Destination, Renamed);
	}
	else
	{
		Renamed = RenameWithoutReplacing(Item.Value, Destination);
	}
	if (Renamed)
	{
		if (Renamed == std::errc::file_exists)
		{
			return FPathResult::Failure(Taken);
		}
		return FPathResult::Failure("Cannot rename '" + std::string(Path) + "': " + Renamed.message());
	}
	return FPathResult::Success(Join(ParentOf(Path), NewName));
}

TResult<std::string> DuplicateContent(const std::filesystem::path& ContentFolder, std::string_view Path)
{
	const TResult<std::filesystem::path> Item = ResolveExisting(ContentFolder, Path);
	if (!Item)
	{
		return FPathResult::Failure(Item.Error);
	}
	std::error_code Error;
	const bool bFolder = std::filesystem::is_directory(Item.Value, Error);
	std::string Stem = NameOf(Path);
	std::string Extension;
	if (!bFolder)
	{
		SplitContentName(NameOf(Path), Stem, Extension);
	}
	const std::string CopyName = FindCopyName(Item.Value.parent_path(), Stem, Extension);
	if (CopyName.empty())
	{
		return FPathResult::Failure("There is no free name for a copy of '" + std::string(Path) + "'.");
	}
	const std::filesystem::path Destination = Item.Value.parent_path() / CopyName;
	if (bFolder)
	{
		const std::filesystem::path Boundary = std::filesystem::weakly_canonical(ContentFolder, Error);
		if (const FStatus Copied = CopyTree(Item.Value, Destination, Boundary); !Copied)
		{
			return FPathResult::Failure(Copied.Error);
		}
	}
	else
	{
		std::filesystem::copy_file(Item.Value, Destination, std::filesystem::copy_options::none, Error);
		if (Error)
		{
			return FPathResult::Failure("Cannot copy '" + std::string(Path) + "': " + Error.message());
		}
	}
	return FPathResult::Success(Join(ParentOf(Path), CopyName));
}

FStatus DeleteContent(const std::filesystem::path& ContentFolder, std::string_view Path)
{
	const TResult<std::filesystem::path> Item = ResolveExisting(ContentFolder, Path);
	if (!Item)
	{
		return FStatus::Failure(Item.Error);
	}
	std::error_code Error;
	std::filesystem::remove_all(Item.Value, Error);
	if (Error)
	{
		return FStatus::Failure("Cannot delete '" + std::string(Path) + "': " + Error.message());
	}
	return FStatus::Success();
}
