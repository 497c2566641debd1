#include "Content/ContentLinks.h"

#include "Content/ContentPaths.h"
#include "Content/ContentWalk.h"
#include "KorvoEditorUi/Content/ContentNames.h"

#include <algorithm>
#include <system_error>

#include <sys/stat.h>

namespace ContentPaths
{
namespace
{
// As the system's own path resolution gives up on a chain of links.
constexpr int MaxLinkDepth = 40;

std::string RelativeToContent(const std::filesystem::path& Path, const std::filesystem::path& ContentCanonical)
{
	const std::string Relative = Path.lexically_relative(ContentCanonical).generic_string();
	return Relative == "." ? std::string() : Relative;
}

// Where a content path lies once the changes are made.
std::string MapThroughChanges(const std::string& Path, const std::vector<FContentPathChange>& Changes)
{
	for (const FContentPathChange& Change : Changes)
	{
		std::string Mapped = MapContentPath(Path, Change.OldPath, Change.NewPath);
		if (Mapped != Path)
		{
			return Mapped;
		}
	}
	return Path;
}

// What stands at a content path once the changes are made, as a path of today; none where an
// item moved away and nothing takes its place.
std::optional<std::string> FindBeforeChanges(const std::string& Path, const std::vector<FContentPathChange>& Changes)
{
	for (const FContentPathChange& Change : Changes)
	{
		std::string Before = MapContentPath(Path, Change.NewPath, Change.OldPath);
		if (Before != Path)
		{
			return Before;
		}
	}
	for (const FContentPathChange& Change : Changes)
	{
		if (Path == Change.OldPath || StartsWith(Path, Change.OldPath + "/"))
		{
			return std::nullopt;
		}
	}
	return Path;
}

// The real place an absolute path reaches once the changes are made, following links as the
// system would; none when it would reach nothing. Nothing on disk changes: each place is
// looked up where it stands today.
std::optional<std::filesystem::path> ResolveAfterChanges(const std::filesystem::path& ContentCanonical,
                                                         const std::vector<FContentPathChange>& Changes,
                                                         const std::filesystem::path& Path, int Depth)
{
	std::filesystem::path Current = Path.root_path();
	for (const std::filesystem::path& Part : Path.relative_path())
	{
		if (Part.empty() || Part == ".")
		{
			continue;
		}
		if (Part == "..")
		{
			Current = Current.parent_path();
			continue;
		}
		const std::filesystem::path Next = Current / Part;
		std::filesystem::path Today = Next;
		if (IsWithin(Next, ContentCanonical))
		{
			const std::optional<std::string> Before =
			    FindBeforeChanges(RelativeToContent(Next, ContentCanonical), Changes);
			if (!Before)
			{
				return std::nullopt;
			}
			Today = Before->empty() ? ContentCanonical : ContentCanonical / *Before;
		}
		struct stat Status = {};
		if (::lstat(Today.c_str(), &Status) != 0)
		{
			return std::nullopt;
		}
		if (!S_ISLNK(Status.st_mode))
		{
			Current = Next;
			continue;
		}
		std::error_code Error;
		const std::filesystem::path Text = std::filesystem::read_symlink(Today, Error);
		if (Error || Depth >= MaxLinkDepth)
		{
			return std::nullopt;
		}
		std::optional<std::filesystem::path> Reached =
		    ResolveAfterChanges(ContentCanonical, Changes, Text.is_absolute() ? Text : Current / Text, Depth + 1);
		if (!Reached)
		{
			return std::nullopt;
		}
		Current = std::move(*Reached);
	}
	return Current;
}

// Every path that reaches the entry at Path: Path itself, then the paths through links that
// lead to it or to a folder above it. A link is followed once in each chain, so links that
// lead back into their own folders end; false once the list passes MaxReachingPaths.
bool ListReachingPaths(const std::vector<FContentLink>& Links, const std::string& Path, std::vector<bool>& Used,
                       std::vector<std::string>& OutPaths)
{
	OutPaths.push_back(Path);
	for (std::size_t Index = 0; Index < Links.size(); ++Index)
	{
		const std::optional<std::string>& Target = Links[Index].Target;
		if (Used[Index] || !Target)
		{
			continue;
		}
		std::string Rest;
		if (Target->empty())
		{
			Rest = "/" + Path;
		}
		else if (*Target == Path || StartsWith(Path, *Target + "/"))
		{
			Rest = Path.substr(Target->size());
		}
		else
		{
			continue;
		}
		Used[Index] = true;
		std::vector<std::string> ThroughLink;
		const bool bListed = ListReachingPaths(Links, Links[Index].Path, Used, ThroughLink);
		Used[Index] = false;
		if (!bListed)
		{
			return false;
		}
		for (const std::string& Reaching : ThroughLink)
		{
			std::string Candidate = Reaching + Rest;
			if (std::find(OutPaths.begin(), OutPaths.end(), Candidate) == OutPaths.end())
			{
				OutPaths.push_back(std::move(Candidate));
			}
		}
		if (OutPaths.size() > MaxReachingPaths)
		{
			return false;
		}
	}
	return OutPaths.size() <= MaxReachingPaths;
}

void AddChange(std::string OldPath, const std::string& NewPath, std::vector<FContentPathChange>& OutChanges)
{
	const bool bKnown = std::any_of(OutChanges.begin(), OutChanges.end(),
	                                [&](const FContentPathChange& Known) { return Known.OldPath == OldPath; });
	if (!bKnown)
	{
		OutChanges.push_back({std::move(OldPath), NewPath});
	}
}
} // namespace

std::vector<FContentLink> ListContentLinks(const std::filesystem::path& ContentFolder)
{
	std::vector<FContentLink> Links;
	std::error_code Error;
	const std::filesystem::path ContentCanonical = std::filesystem::weakly_canonical(ContentFolder, Error);
	if (Error)
	{
		return Links;
	}
	VisitVisibleEntries(ContentFolder,
	                    [&](const std::filesystem::directory_entry& Entry)
	                    {
		                    std::error_code EntryError;
		                    if (!Entry.is_symlink(EntryError))
		                    {
			                    return true;
		                    }
		                    FContentLink Link;
		                    Link.Path = Entry.path().lexically_relative(ContentFolder).generic_string();
		                    Link.Text = std::filesystem::read_symlink(Entry.path(), EntryError);
		                    const std::filesystem::path Reached = std::filesystem::canonical(Entry.path(), EntryError);
		                    Link.bDangling = static_cast<bool>(EntryError);
		                    if (!Link.bDangling && IsWithin(Reached, ContentCanonical))
		                    {
			                    Link.Target = RelativeToContent(Reached, ContentCanonical);
		                    }
		                    Links.push_back(std::move(Link));
		                    return true;
	                    });
	std::sort(Links.begin(), Links.end(), [](const FContentLink& A, const FContentLink& B) { return A.Path < B.Path; });
	return Links;
}

bool ListReferenceChanges(const std::vector<FContentLink>& Links, const FContentPathChange& Change,
                          std::vector<FContentPathChange>& OutChanges)
{
	std::vector<bool> Used(Links.size(), false);
	std::vector<std::string> Reaching;
	if (!ListReachingPaths(Links, Change.OldPath, Used, Reaching))
	{
		return false;
	}
	for (std::size_t Index = 0; Index < Reaching.size(); ++Index)
	{
		// A path through a link inside the moved item itself already follows it.
		if (Index == 0 || MapContentPath(Reaching[Index], Change.OldPath, Change.NewPath) == Reaching[Index])
		{
			AddChange(std::move(Reaching[Index]), Change.NewPath, OutChanges);
		}
	}
	// A link that leads inside a moved folder: what is named through it moves too.
	for (const FContentLink& Link : Links)
	{
		if (!Link.Target || !StartsWith(*Link.Target, Change.OldPath + "/"))
		{
			continue;
		}
		const std::string Moved = MapContentPath(*Link.Target, Change.OldPath, Change.NewPath);
		Reaching.clear();
		if (!ListReachingPaths(Links, Link.Path, Used, Reaching))
		{
			return false;
		}
		for (std::string& Path : Reaching)
		{
			// A path through the moved folder itself already follows it.
			if (MapContentPath(Path, Change.OldPath, Change.NewPath) == Path)
			{
				AddChange(std::move(Path), Moved, OutChanges);
			}
		}
		if (OutChanges.size() > MaxReachingPaths)
		{
			return false;
		}
	}
	return true;
}

std::vector<std::string> ListBrokenLinks(const std::filesystem::path& ContentFolder,
                                         const std::vector<FContentLink>& Links,
                                         const std::vector<FContentPathChange>& Changes)
{
	std::vector<std::string> Broken;
	std::error_code Error;
	const std::filesystem::path ContentCanonical = std::filesystem::weakly_canonical(ContentFolder, Error);
	if (Error || Changes.empty())
	{
		return Broken;
	}
	for (const FContentLink& Link : Links)
	{
		if (Link.bDangling)
		{
			continue; // it reaches nothing already
		}
		const std::filesystem::path Reached = std::filesystem::canonical(ContentFolder / Link.Path, Error);
		if (Error)
		{
			continue;
		}
		std::filesystem::path Expected = Reached;
		if (IsWithin(Reached, ContentCanonical))
		{
			const std::string Moved = MapThroughChanges(RelativeToContent(Reached, ContentCanonical), Changes);
			Expected = Moved.empty() ? ContentCanonical : ContentCanonical / Moved;
		}
		const std::filesystem::path Standing = ContentCanonical / MapThroughChanges(Link.Path, Changes);
		const std::optional<std::filesystem::path> After = ResolveAfterChanges(
		    ContentCanonical, Changes, Link.Text.is_absolute() ? Link.Text : Standing.parent_path() / Link.Text, 0);
		if (!After || After->lexically_normal() != Expected.lexically_normal())
		{
			Broken.push_back(Link.Path);
		}
	}
	return Broken;
}
} // namespace ContentPaths
