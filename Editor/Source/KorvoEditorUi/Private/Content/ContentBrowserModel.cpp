/*
 * Reads folders below one Content root and turns what it finds into sorted entries, while
 * remembering which folder is current as '/'-separated text relative to that root, empty for the
 * root itself. Navigate and GoUp change that text, and List reads the disk afresh from it, either
 * one level deep or recursively when a filter is given. ListFolders takes its own path and leaves
 * the current folder alone. Path text is first checked lexically by IsInside, then on disk by
 * ContentPaths::LeadsOutside, because a link can leave Content without any ".." in its path.
 */
#include "KorvoEditorUi/Content/ContentBrowserModel.h"

#include "Content/ContentPaths.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <system_error>
#include <utility>

namespace
{
// Lexically normalised, '/'-separated, without a lone "." and without trailing '/'.
std::string NormaliseContentText(std::string_view Text)
{
	// "A/./B//" normalises to "A/B/" and the loop below cuts it to "A/B". "A/.." normalises to
	// ".", which becomes the empty text that stands for the root.
	std::string Result = std::filesystem::path(std::string(Text)).lexically_normal().generic_string();
	if (Result == "." || Result == "./")
	{
		Result.clear();
	}
	while (!Result.empty() && Result.back() == '/')
	{
		Result.pop_back();
	}
	return Result;
}

FContentEntry MakeEntry(const std::filesystem::directory_entry& Entry, const std::filesystem::path& Root)
{
	FContentEntry Result;
	Result.Name = Entry.path().filename().string();
	// Lexical on purpose: an item keeps the path it was reached by, and a link never turns into
	// a path that climbs out of Content.
	Result.Path = Entry.path().lexically_relative(Root).generic_string();
	if (Result.Path == ".")
	{
		Result.Path.clear();
	}
	std::error_code Error;
	if (Entry.is_symlink(Error))
	{
		Result.bLeadsOutside = ContentPaths::LeadsOutside(Root, Entry.path());
	}
	// This follows links, so a link to a folder is listed as a folder and returns before any size
	// is read.
	if (Entry.is_directory(Error))
	{
		Result.Kind = EContentKind::Folder;
		return Result;
	}
	Result.Kind = ClassifyContentFile(Result.Name);
	const std::uintmax_t Size = Entry.file_size(Error);
	// The largest value marks a size that could not be read. ListFolderLevel uses the same mark,
	// so both kinds of listing agree.
	Result.Size = Error ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(Size);
	return Result;
}

// One folder level through the system's own calls: a folder of 10,000 files is read with one
// status call per file, relative to the open folder, and no path parsing.
void ListFolderLevel(const std::filesystem::path& Root, const std::filesystem::path& Folder, const std::string& Prefix,
                     std::vector<FContentEntry>& Entries, std::error_code& OutError)
{
	DIR* Directory = ::opendir(Folder.c_str());
	if (Directory == nullptr)
	{
		OutError = std::error_code(errno, std::generic_category());
		return;
	}
	// The descriptor belongs to Directory and is valid only until closedir, so it must not be
	// closed on its own.
	const int Descriptor = ::dirfd(Directory);
	for (;;)
	{
		// readdir returns null both at the end and on failure, and only errno tells them apart. It
		// is cleared each time because the status calls in the loop may have left a value behind.
		errno = 0;
		const dirent* Item = ::readdir(Directory);
		if (Item == nullptr)
		{
			if (errno != 0)
			{
				OutError = std::error_code(errno, std::generic_category());
			}
			break;
		}
		const std::string_view Name = Item->d_name;
		if (Name.empty() || Name.front() == '.')
		{
			continue; // also "." and ".."
		}
		FContentEntry Entry;
		Entry.Name = std::string(Name);
		Entry.Path = Prefix.empty() ? Entry.Name : Prefix + "/" + Entry.Name;
		bool bLink = Item->d_type == DT_LNK;
		// Some file systems do not report a type here, so the entry itself is examined without
		// following it.
		if (Item->d_type == DT_UNKNOWN)
		{
			struct stat LinkStatus = {};
			bLink = ::fstatat(Descriptor, Item->d_name, &LinkStatus, AT_SYMLINK_NOFOLLOW) == 0 &&
			        S_ISLNK(LinkStatus.st_mode);
		}
		if (bLink)
		{
			Entry.bLeadsOutside = ContentPaths::LeadsOutside(Root, Folder / Entry.Name);
		}
		struct stat Status = {};
		// Flags of 0 follow links. A broken link therefore fails here and is listed as a file of
		// unknown size rather than dropped.
		const bool bStatus = ::fstatat(Descriptor, Item->d_name, &Status, 0) == 0;
		if (Item->d_type == DT_DIR || (bStatus && S_ISDIR(Status.st_mode)))
		{
			Entry.Kind = EContentKind::Folder;
		}
		else
		{
			Entry.Kind = ClassifyContentFile(Entry.Name);
			Entry.Size =
			    bStatus ? static_cast<std::uint64_t>(Status.st_size) : std::numeric_limits<std::uint64_t>::max();
		}
		Entries.push_back(std::move(Entry));
	}
	::closedir(Directory);
}

std::string DescribeStop(const std::filesystem::path& Folder, const std::error_code& Error)
{
	return "The listing stopped early: cannot read " + Folder.string() + ": " + Error.message();
}
} // namespace

bool IsHidden(const std::filesystem::path& Path)
{
	const std::string Name = Path.filename().string();
	return !Name.empty() && Name.front() == '.';
}

// Puts folders first, then orders by lower-cased name. Names that differ only in case fall back to
// the raw bytes, so "A.png" comes before "a.png" on every refresh.
void SortEntries(std::vector<FContentEntry>& Entries)
{
	// Lower-case each name once rather than in every comparison.
	std::vector<std::pair<std::string, FContentEntry>> Keyed;
	Keyed.reserve(Entries.size());
	for (FContentEntry& Entry : Entries)
	{
		std::string Key = Lower(Entry.Name);
		Keyed.emplace_back(std::move(Key), std::move(Entry));
	}
	std::sort(Keyed.begin(), Keyed.end(),
	          [](const auto& A, const auto& B)
	          {
		          const bool bFolderA = A.second.Kind == EContentKind::Folder;
		          const bool bFolderB = B.second.Kind == EContentKind::Folder;
		          if (bFolderA != bFolderB)
		          {
			          return bFolderA;
		          }
		          // std::string compares bytes as unsigned char.
		          if (const int Order = A.first.compare(B.first); Order != 0)
		          {
			          return Order < 0;
		          }
		          return A.second.Name < B.second.Name;
	          });
	// The entries were moved out above, and the count has not changed, so each slot is simply
	// filled again in the new order.
	for (std::size_t Index = 0; Index < Keyed.size(); ++Index)
	{
		Entries[Index] = std::move(Keyed[Index].second);
	}
}

FContentBrowserModel::FContentBrowserModel(std::filesystem::path ContentFolder) : Root(std::move(ContentFolder)) {}

// Looks only at the text and never at the disk, so a path that passes may still be missing or run
// through a link.
bool FContentBrowserModel::IsInside(std::string_view Text) const
{
	if (Text.empty())
	{
		return true;
	}
	if (Text.front() == '/' || Text.find_first_of("\\:") != std::string_view::npos)
	{
		return false;
	}
	// Normalising first lets "A/../B" through as "B", while "A/../../B" becomes "../B" and is
	// refused.
	const std::filesystem::path Normal = std::filesystem::path(std::string(Text)).lexically_normal();
	for (const std::filesystem::path& Part : Normal)
	{
		if (Part == "..")
		{
			return false;
		}
	}
	return !Normal.has_root_directory() && !Normal.has_root_name();
}

FStatus FContentBrowserModel::Navigate(std::string_view Text)
{
	const std::string NotInside = "'" + std::string(Text) + "' is not inside the Content folder";
	if (!IsInside(Text))
	{
		return FStatus::Failure(NotInside);
	}
	const std::string Normal = NormaliseContentText(Text);
	const std::filesystem::path Folder = Normal.empty() ? Root : Root / Normal;
	std::error_code Error;
	if (!std::filesystem::is_directory(Folder, Error))
	{
		return FStatus::Failure("There is no folder '" + Normal + "' in the Content folder");
	}
	// The folder exists, but a link on the way to it may point elsewhere, which the text check
	// cannot see.
	if (!Normal.empty() && ContentPaths::LeadsOutside(Root, Folder))
	{
		return FStatus::Failure(NotInside);
	}
	// Assigned only after all checks have passed, so a failed call leaves the current folder as it
	// was.
	Current = Normal;
	return FStatus::Success();
}

bool FContentBrowserModel::GoUp()
{
	if (Current.empty())
	{
		return false;
	}
	// "A/B" becomes "A", and "A", having no slash, becomes the root.
	const std::size_t Slash = Current.rfind('/');
	Current = Slash == std::string::npos ? std::string() : Current.substr(0, Slash);
	return true;
}

std::vector<std::string> FContentBrowserModel::GetPathParts() const
{
	std::vector<std::string> Parts;
	std::size_t Start = 0;
	while (Start < Current.size())
	{
		const std::size_t Slash = Current.find('/', Start);
		const std::size_t End = Slash == std::string::npos ? Current.size() : Slash;
		if (End > Start)
		{
			Parts.push_back(Current.substr(Start, End - Start));
		}
		// Steps over the slash. After the last part Start is one past the size, which ends the
		// loop.
		Start = End + 1;
	}
	return Parts;
}

std::vector<FContentEntry> FContentBrowserModel::List(std::string_view Filter, std::string* OutProblem) const
{
	std::vector<FContentEntry> Entries;
	if (OutProblem != nullptr)
	{
		OutProblem->clear();
	}
	const std::filesystem::path Folder = Current.empty() ? Root : Root / Current;
	// Checked again because the disk may have changed since Navigate. The result is then an empty
	// list with no problem reported.
	if (!Current.empty() && ContentPaths::LeadsOutside(Root, Folder))
	{
		return Entries;
	}
	std::error_code Error;
	if (Filter.empty())
	{
		ListFolderLevel(Root, Folder, Current, Entries, Error);
	}
	else
	{
		const std::string Needle = Lower(Filter);
		// Default options: links to folders are listed but never entered.
		std::filesystem::recursive_directory_iterator Walk(Folder, Error);
		// An error ends the walk, but the entries gathered before it are kept, sorted and returned
		// along with the problem text.
		for (; !Error && Walk != std::filesystem::recursive_directory_iterator(); Walk.increment(Error))
		{
			if (IsHidden(Walk->path()))
			{
				// Without this the walk would skip the hidden folder itself but still list what
				// lies inside it.
				Walk.disable_recursion_pending();
				continue;
			}
			if (Lower(Walk->path().filename().string()).find(Needle) == std::string::npos)
			{
				continue;
			}
			Entries.push_back(MakeEntry(*Walk, Root));
			// The limit applies in walk order, before sorting, so a capped result is not the
			// alphabetically first part of all matches.
			if (Entries.size() >= MaxSearchResults)
			{
				break;
			}
		}
	}
	if (Error && OutProblem != nullptr)
	{
		*OutProblem = DescribeStop(Folder, Error);
	}
	SortEntries(Entries);
	return Entries;
}

// Gives the visible subfolders of any folder in Content. Nothing is reported on failure: the
// caller gets what was read up to then, possibly nothing.
std::vector<FContentEntry> FContentBrowserModel::ListFolders(std::string_view Text) const
{
	std::vector<FContentEntry> Folders;
	if (!IsInside(Text))
	{
		return Folders;
	}
	const std::filesystem::path Folder = Text.empty() ? Root : Root / std::string(Text);
	if (!Text.empty() && ContentPaths::LeadsOutside(Root, Folder))
	{
		return Folders;
	}
	std::error_code Error;
	std::filesystem::directory_iterator Walk(Folder, Error);
	for (; !Error && Walk != std::filesystem::directory_iterator(); Walk.increment(Error))
	{
		// Kept apart from Error so that one entry whose type cannot be read is passed over without
		// ending the walk.
		std::error_code TypeError;
		if (!IsHidden(Walk->path()) && Walk->is_directory(TypeError))
		{
			FContentEntry Entry = MakeEntry(*Walk, Root);
			// Links that lead outside are dropped here, whereas List keeps them and only flags
			// them.
			if (!Entry.bLeadsOutside)
			{
				Folders.push_back(std::move(Entry));
			}
		}
	}
	SortEntries(Folders);
	return Folders;
}
