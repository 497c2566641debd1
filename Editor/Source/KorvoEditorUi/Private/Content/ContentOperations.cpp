/*
 * Moves, renames, duplicates and deletes items of the Content folder, keeping a model together
 * with its side files. A move or rename has two stages: a plan function checks the request and
 * lists old and new paths without touching the disk, then ApplyContentMovePlan carries the list
 * out and undoes it if a step fails. The first change of a plan is the item itself, which callers
 * rely on for the result path. Paths are first turned into ones whose folders are real folders,
 * since the renaming step refuses to pass through a link. The disk can change between the stages,
 * so applying checks links and taken names again.
 */
#include "KorvoEditorUi/Content/ContentOperations.h"

#include "Content/ContentCopy.h"
#include "Content/ContentLinks.h"
#include "Content/ContentPaths.h"
#include "Content/HeldFolder.h"
#include "Content/ModelDependencies.h"
#include "KorvoAssets/AnimationSidecar.h"
#include "KorvoCore/FileWrite.h"
#include "KorvoEditorUi/Content/ContentNames.h"
#include "KorvoEditorUi/Shell/ContentKind.h"
#include "KorvoGame/GameManifest.h"
#include "KorvoPhysics/CollisionSet.h"

#include <cerrno>
#include <fcntl.h>
#include <set>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
using FPathResult = TResult<std::string>;
using FPlanResult = TResult<FContentMovePlan>;
using namespace ContentPaths;

constexpr int LastCopyNumber = 99999;

// An entry whose status cannot be read counts as existing, since only a clear not_found says
// otherwise; a destination in doubt is therefore treated as taken. A dangling link exists too.
bool Exists(const std::filesystem::path& Path)
{
	std::error_code Error;
	return std::filesystem::symlink_status(Path, Error).type() != std::filesystem::file_type::not_found;
}

// The same directory entry, links never followed: a link and the file it names are two items.
bool IsSameEntry(const std::filesystem::path& A, const std::filesystem::path& B)
{
	struct stat StatusA = {};
	struct stat StatusB = {};
	return ::lstat(A.c_str(), &StatusA) == 0 && ::lstat(B.c_str(), &StatusB) == 0 && StatusA.st_dev == StatusB.st_dev &&
	       StatusA.st_ino == StatusB.st_ino;
}

// Only the link goes, whatever it leads to (a folder outside Content, which nothing else may
// touch): it is removed from its folder held open, checked to be a link there.
std::error_code RemoveLink(const std::filesystem::path& ContentFolder, std::string_view Path)
{
	FHeldFolder Root;
	FHeldPlace Place;
	if (std::error_code Opened = FHeldFolder::Open(ContentFolder, Root); Opened)
	{
		return Opened;
	}
	if (std::error_code Opened = OpenPlace(Root, Path, false, Place); Opened)
	{
		return Opened;
	}
	// Looked up through the open folder, not by path, so the check and the unlinkat below speak of
	// the same folder even if the path to it changes in between.
	struct stat Status = {};
	if (!GetEntryStatus(Place, Status) || !S_ISLNK(Status.st_mode))
	{
		return std::make_error_code(std::errc::no_such_file_or_directory);
	}
	// With flags of 0 unlinkat refuses a directory, so a folder that took the link's place after
	// the check is not removed.
	if (::unlinkat(Place.Folder.Get(), Place.Name.c_str(), 0) != 0)
	{
		return std::error_code(errno, std::generic_category());
	}
	// The link is gone either way; a folder the disk did not flush may bring it back, harmless.
	static_cast<void>(Place.Folder.Sync());
	return {};
}

// The start of every operation: a path inside Content that names an existing item.
TResult<std::filesystem::path> ResolveExisting(const std::filesystem::path& ContentFolder, std::string_view Path)
{
	// The false refuses an empty path, so no operation that starts here can act on the Content
	// folder itself.
	TResult<std::filesystem::path> Resolved = Resolve(ContentFolder, Path, false);
	if (Resolved && !Exists(Resolved.Value))
	{
		return TResult<std::filesystem::path>::Failure("'" + std::string(Path) + "' does not exist.");
	}
	return Resolved;
}

// The content path of a file-system path that is already canonical; empty when outside.
bool MakeContentPath(const std::filesystem::path& ContentFolder, const std::filesystem::path& Canonical,
                     std::string& OutPath)
{
	std::error_code Error;
	const std::filesystem::path Root = std::filesystem::weakly_canonical(ContentFolder, Error);
	if (Error || !IsWithin(Canonical, Root))
	{
		return false;
	}
	const std::string Relative = Canonical.lexically_relative(Root).generic_string();
	OutPath = Relative == "." ? std::string() : Relative;
	return true;
}

// "Stem Copy" + Extension, then "Stem Copy N" + Extension, with every side file's name free too;
// empty when none is free.
std::string FindCopyName(const std::filesystem::path& Folder, const std::string& Stem, const std::string& Extension,
                         const std::vector<std::string>& SideEndings)
{
	// For "Walker" and ".gltf" the names tried are "Walker Copy.gltf", "Walker Copy 2.gltf" and so
	// on.
	std::string Candidate = Stem + " Copy" + Extension;
	for (int Number = 2;; ++Number)
	{
		std::error_code Error;
		const std::filesystem::file_status Status = std::filesystem::symlink_status(Folder / Candidate, Error);
		bool bFree = Status.type() == std::filesystem::file_type::not_found;
		for (const std::string& Ending : SideEndings)
		{
			// The ending goes after the whole candidate, extension included, because
			// GetSideEndings cut it off after the model's whole name.
			bFree = bFree && !Exists(Folder / (Candidate + Ending));
		}
		if (bFree)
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

// What a side file's name adds to its model's name.
std::vector<std::string> GetSideEndings(const std::filesystem::path& ContentFolder, std::string_view Path)
{
	std::vector<std::string> Endings;
	for (const std::string& Side : ListSideFiles(ContentFolder, Path))
	{
		Endings.push_back(Side.substr(Path.size()));
	}
	return Endings;
}

std::string QuoteList(const std::vector<std::string>& Items)
{
	std::string Text;
	for (const std::string& Item : Items)
	{
		Text += (Text.empty() ? "'" : ", '") + Item + "'";
	}
	return Text;
}

// Fills the plan's links that its changes would break; unless the user agreed, a plan that
// breaks any is refused with them named.
FStatus FindBrokenLinks(const std::filesystem::path& ContentFolder, std::string_view Doing, std::string_view Path,
                        bool bAcceptBreaks, FContentMovePlan& Plan)
{
	// Stored in the plan even when the breaks are accepted, so the caller can still tell the user
	// which links will break. Plan.Changes must be complete by now, since a link is judged against
	// all of them.
	Plan.BrokenLinks = ListBrokenLinks(ContentFolder, ListContentLinks(ContentFolder), Plan.Changes);
	if (Plan.BrokenLinks.empty() || bAcceptBreaks)
	{
		return FStatus::Success();
	}
	return FStatus::Failure(std::string(Doing) + " '" + std::string(Path) +
	                        "' would break these links inside Content: " + QuoteList(Plan.BrokenLinks) + ".");
}

// Made from the Content folder held open, one name at a time and never through a link, so a
// folder swapped for a link after the plan was checked cannot carry the entry outside. Both
// folders are flushed once the entry moved, so a power cut cannot take the move back while files
// that name its new path stay; the missing folders of the new path are made, each flushed too.
std::error_code RenameEntry(const std::filesystem::path& ContentFolder, std::string_view From, std::string_view To)
{
	FHeldFolder Content;
	FHeldPlace Source;
	FHeldPlace Destination;
	if (std::error_code Opened = FHeldFolder::Open(ContentFolder, Content))
	{
		return Opened;
	}
	// The source is opened before the destination, whose missing folders get made on the way: if
	// the source is gone, no empty folders are left behind.
	if (std::error_code Opened = OpenPlace(Content, From, false, Source))
	{
		return Opened;
	}
	if (std::error_code Opened = OpenPlace(Content, To, true, Destination))
	{
		return Opened;
	}
	// A new spelling of the same entry (letter case on a file system that ignores it) is the
	// only rename allowed onto a name that answers.
	struct stat SourceStatus = {};
	struct stat DestinationStatus = {};
	// Stays false when either entry has no status, which is the usual case of a destination name
	// that is still free.
	const bool bSameEntry = GetEntryStatus(Source, SourceStatus) && GetEntryStatus(Destination, DestinationStatus) &&
	                        SourceStatus.st_dev == DestinationStatus.st_dev &&
	                        SourceStatus.st_ino == DestinationStatus.st_ino;
	return RenamePlace(Source, Destination, bSameEntry);
}

// Why a change may not be made: a folder on the way of either path is a link, which could lead
// anywhere; empty when it may.
std::string FindLinkOnEitherWay(const std::filesystem::path& ContentFolder, const FContentPathChange& Change)
{
	// The old path is looked at first, so its link is the one named when both ways have one.
	std::string Link = FindLinkOnTheWay(ContentFolder, Change.OldPath);
	return Link.empty() ? FindLinkOnTheWay(ContentFolder, Change.NewPath) : Link;
}
} // namespace

// With "LinkDir" leading to Models, "LinkDir/Old" becomes "Models/Old". A folder that cannot be
// resolved, or that lies outside Content, comes back as it was spelled, so the result is not proof
// that the folder is inside.
std::string GetRealFolderPath(const std::filesystem::path& ContentFolder, std::string_view Folder)
{
	std::error_code Error;
	const std::filesystem::path Canonical =
	    std::filesystem::weakly_canonical(ContentFolder / std::string(Folder), Error);
	std::string Real;
	if (Error || !MakeContentPath(ContentFolder, Canonical, Real))
	{
		return std::string(Folder);
	}
	return Real;
}

// Only the parent is resolved and the last name is kept as written. An item that is itself a link
// therefore still means the link, not what it leads to: "LinkDir/Walker.gltf" becomes
// "Models/Walker.gltf" even if Walker.gltf is a link.
std::string GetRealContentPath(const std::filesystem::path& ContentFolder, std::string_view Path)
{
	const std::string Parent = ParentOf(Path);
	const std::string RealParent = GetRealFolderPath(ContentFolder, Parent);
	return Join(RealParent, NameOf(Path));
}

// Returns only the side files that stand on disk now. The model must still be there as well: a
// path without a readable status yields an empty list, so ask before moving or deleting the model.
std::vector<std::string> ListSideFiles(const std::filesystem::path& ContentFolder, std::string_view Path)
{
	std::vector<std::string> Sides;
	std::error_code Error;
	// Links are not followed, so a link to a folder is not taken for a directory here; its name
	// alone decides whether it counts as a model.
	const std::filesystem::file_status Status =
	    std::filesystem::symlink_status(ContentFolder / std::string(Path), Error);
	if (Error || std::filesystem::is_directory(Status) || ClassifyContentFile(Path) != EContentKind::Model)
	{
		return Sides;
	}
	for (std::string Side : {GetCollisionAssetName(Path), GetAnimationSidecarName(Path)})
	{
		if (!Side.empty() && IsSafeContentPath(Side) && Exists(ContentFolder / Side))
		{
			Sides.push_back(std::move(Side));
		}
	}
	return Sides;
}

// Checks run from cheap to costly, and the link check comes last because it needs the finished
// list of changes. Side files and the files the model names are added as changes of their own,
// each of which must find its new path free.
TResult<FContentMovePlan> PlanMoveContent(const std::filesystem::path& ContentFolder, std::string_view Path,
                                          std::string_view TargetFolder, bool bAcceptBreaks)
{
	const TResult<std::filesystem::path> Item = ResolveExisting(ContentFolder, Path);
	if (!Item)
	{
		return FPlanResult::Failure(Item.Error);
	}
	const TResult<std::filesystem::path> Target = ResolveFolder(ContentFolder, TargetFolder);
	if (!Target)
	{
		return FPlanResult::Failure(Target.Error);
	}
	std::error_code Error;
	const std::string Into = "A folder cannot be moved into itself.";
	// The second test asks whether mapping the item's path away alters the target, which it does
	// when the target lies below the item, as "Props/Old" does below "Props".
	if (TargetFolder == Path || MapContentPath(TargetFolder, Path, "") != TargetFolder)
	{
		return FPlanResult::Failure(Into);
	}
	// The same through links inside Content: a target that is the item or lies below it.
	const std::filesystem::path ItemCanonical = std::filesystem::weakly_canonical(Item.Value, Error);
	const std::filesystem::path TargetCanonical = std::filesystem::weakly_canonical(Target.Value, Error);
	// Both paths are fully resolved, the item included, so a link cannot be moved into the folder
	// it leads to either.
	if (!Error && IsWithin(TargetCanonical, ItemCanonical))
	{
		return FPlanResult::Failure(Into);
	}
	const std::string Real = GetRealContentPath(ContentFolder, Path);
	const std::string RealTarget = GetRealFolderPath(ContentFolder, TargetFolder);
	const std::string Name = NameOf(Path);
	// The spelled paths and the real ones are both compared: moving "LinkDir/Walker.gltf" to
	// "Models" changes nothing when LinkDir leads to Models.
	if (ParentOf(Path) == TargetFolder || ParentOf(Real) == RealTarget)
	{
		return FPlanResult::Failure("'" + Name + "' is already in that folder.");
	}
	FContentMovePlan Plan;
	// Must stay the first entry: MoveContent returns the new path of the front change as the
	// item's new place.
	Plan.Changes.push_back({Real, Join(RealTarget, Name)});
	for (const std::string& Side : ListSideFiles(ContentFolder, Real))
	{
		Plan.Changes.push_back({Side, Join(RealTarget, NameOf(Side))});
	}
	// The files a glTF or OBJ model names beside it go along to the same relative places, so
	// the model still finds them; a file another model needs too cannot, and the move is
	// refused naming what would break.
	const std::vector<std::string> Dependencies = ListModelDependencies(ContentFolder, Real);
	if (!Dependencies.empty())
	{
		// Looked up only when the model names files at all, as it has to consider the other
		// models.
		const std::set<std::string> Shared = ListFilesOtherModelsUse(ContentFolder, Real);
		for (const std::string& Dependency : Dependencies)
		{
			if (Shared.contains(Dependency))
			{
				// Left where it is and recorded. Without bAcceptBreaks this refuses the move
				// below; with it, the caller learns from the plan what the moved model leaves
				// behind.
				Plan.SharedFilesLeft.push_back(Dependency);
				continue;
			}
			// Cuts off the model's folder and its slash, so dependencies must lie in or below that
			// folder. For "Models/Walker.gltf" and "Models/Textures/Skin.png" 7 bytes go, and a
			// move to "Props" gives "Props/Textures/Skin.png". A model at the root has no folder
			// to cut.
			const std::string Relative = Dependency.substr(ParentOf(Real).empty() ? 0 : ParentOf(Real).size() + 1);
			Plan.Changes.push_back({Dependency, Join(RealTarget, Relative)});
		}
		if (!Plan.SharedFilesLeft.empty() && !bAcceptBreaks)
		{
			return FPlanResult::Failure("Moving '" + std::string(Path) +
			                            "' alone would break the files it uses that "
			                            "other models use too (" +
			                            QuoteList(Plan.SharedFilesLeft) + "); move the folder instead.");
		}
	}
	// One taken name refuses the whole move, before anything has been renamed.
	for (const FContentPathChange& Change : Plan.Changes)
	{
		if (Exists(ContentFolder / Change.NewPath))
		{
			return FPlanResult::Failure("'" + NameOf(Change.NewPath) + "' already exists in the folder '" +
			                            std::string(TargetFolder) + "'.");
		}
	}
	if (const FStatus Links = FindBrokenLinks(ContentFolder, "Moving", Path, bAcceptBreaks, Plan); !Links)
	{
		return FPlanResult::Failure(Links.Error);
	}
	return FPlanResult::Success(std::move(Plan));
}

// The files a model names are not part of this plan: the model stays in its folder, so its
// relative references to them still hold.
TResult<FContentMovePlan> PlanRenameContent(const std::filesystem::path& ContentFolder, std::string_view Path,
                                            std::string_view NewName, bool bAcceptBreaks)
{
	const TResult<std::filesystem::path> Item = ResolveExisting(ContentFolder, Path);
	if (!Item)
	{
		return FPlanResult::Failure(Item.Error);
	}
	if (const FStatus Valid = ValidateContentName(NewName); !Valid)
	{
		return FPlanResult::Failure(Valid.Error);
	}
	FContentMovePlan Plan;
	// An unchanged name is a success with an empty plan, so callers must look at Changes before
	// taking its front. The name is validated first, so an invalid one is refused even if the item
	// already bears it.
	if (NewName == NameOf(Path))
	{
		return FPlanResult::Success(std::move(Plan));
	}
	const std::string Real = GetRealContentPath(ContentFolder, Path);
	const std::string Parent = ParentOf(Real);
	Plan.Changes.push_back({Real, Join(Parent, NewName)});
	for (const std::string& Side : ListSideFiles(ContentFolder, Real))
	{
		// Everything after the model's old full path is kept and put behind the new name, so the
		// side file still matches its model.
		Plan.Changes.push_back({Side, Join(Parent, std::string(NewName) + Side.substr(Real.size()))});
	}
	for (const FContentPathChange& Change : Plan.Changes)
	{
		const std::filesystem::path From = ContentFolder / Change.OldPath;
		const std::filesystem::path To = ContentFolder / Change.NewPath;
		// On a file system that ignores letter case a new spelling answers as the item itself;
		// a link and its target are never the same item.
		const bool bNewSpelling =
		    IsSameEntry(From, To) && ToLower(NameOf(Change.OldPath)) == ToLower(NameOf(Change.NewPath));
		// Changing "walker.gltf" to "Walker.gltf" passes where case is ignored. Being the same
		// entry is not enough without the equal names: two hard links to one file share their
		// inode too, yet each occupies a name of its own.
		if (Exists(To) && !bNewSpelling)
		{
			return FPlanResult::Failure("'" + NameOf(Change.NewPath) + "' already exists in this folder.");
		}
	}
	if (const FStatus Links = FindBrokenLinks(ContentFolder, "Renaming", Path, bAcceptBreaks, Plan); !Links)
	{
		return FPlanResult::Failure(Links.Error);
	}
	return FPlanResult::Success(std::move(Plan));
}

// Makes the changes in plan order and stops at the first that fails, after putting the earlier
// ones back. The error returned is that of the failed change. An empty plan succeeds without
// touching the disk.
FStatus ApplyContentMovePlan(const std::filesystem::path& ContentFolder, const FContentMovePlan& Plan,
                             std::string_view Verb)
{
	for (std::size_t Index = 0; Index < Plan.Changes.size(); ++Index)
	{
		const FContentPathChange& Change = Plan.Changes[Index];
		// Checked for each change just before it is made, since a folder may have been replaced by
		// a link after planning or after the previous change.
		const std::string Link = FindLinkOnEitherWay(ContentFolder, Change);
		std::error_code Renamed;
		if (Link.empty())
		{
			Renamed = RenameEntry(ContentFolder, Change.OldPath, Change.NewPath);
			if (!Renamed)
			{
				continue;
			}
		}
		// Starts below Index, as the failed change was not made, and goes backwards: a failure at
		// index 2 puts back 1, then 0.
		for (std::size_t Done = Index; Done-- > 0;)
		{
			RenameEntry(ContentFolder, Plan.Changes[Done].NewPath, Plan.Changes[Done].OldPath);
		}
		if (!Link.empty())
		{
			return FStatus::Failure("Cannot " + std::string(Verb) + " '" + Change.OldPath + "' to '" + Change.NewPath +
			                        "': '" + Link +
			                        "' on the way is a symbolic link, which the editor never moves "
			                        "anything through.");
		}
		// Planning found the name free, so something took it since; that gets a clearer message
		// than the system's text.
		if (Renamed == std::errc::file_exists)
		{
			return FStatus::Failure("'" + NameOf(Change.NewPath) + "' already exists there.");
		}
		return FStatus::Failure("Cannot " + std::string(Verb) + " '" + Change.OldPath + "': " + Renamed.message());
	}
	return FStatus::Success();
}

// Undoes a plan that was applied in full, last change first. Unlike applying, it does not stop at
// a failure: it puts back as much as it can.
FStatus RevertContentMovePlan(const std::filesystem::path& ContentFolder, const FContentMovePlan& Plan)
{
	FStatus Result = FStatus::Success();
	for (std::size_t Index = Plan.Changes.size(); Index-- > 0;)
	{
		const FContentPathChange& Change = Plan.Changes[Index];
		std::string Problem = FindLinkOnEitherWay(ContentFolder, Change);
		if (!Problem.empty())
		{
			Problem = "'" + Problem + "' on the way is a symbolic link";
		}
		else if (const std::error_code Renamed = RenameEntry(ContentFolder, Change.NewPath, Change.OldPath))
		{
			Problem = Renamed.message();
		}
		// Only the first problem is kept, since Result turns false with it; later ones are not
		// reported.
		if (!Problem.empty() && Result)
		{
			Result =
			    FStatus::Failure("Cannot put '" + Change.NewPath + "' back to '" + Change.OldPath + "': " + Problem);
		}
	}
	return Result;
}

TResult<std::string> MoveContent(const std::filesystem::path& ContentFolder, std::string_view Path,
                                 std::string_view TargetFolder)
{
	const TResult<FContentMovePlan> Plan = PlanMoveContent(ContentFolder, Path, TargetFolder);
	if (!Plan)
	{
		return FPathResult::Failure(Plan.Error);
	}
	if (const FStatus Moved = ApplyContentMovePlan(ContentFolder, Plan.Value, "move"); !Moved)
	{
		return FPathResult::Failure(Moved.Error);
	}
	// The front exists: a move plan that succeeded holds at least the change of the item.
	return FPathResult::Success(Plan.Value.Changes.front().NewPath);
}

TResult<std::string> RenameContent(const std::filesystem::path& ContentFolder, std::string_view Path,
                                   std::string_view NewName)
{
	const TResult<FContentMovePlan> Plan = PlanRenameContent(ContentFolder, Path, NewName);
	if (!Plan)
	{
		return FPathResult::Failure(Plan.Error);
	}
	// The name was the same, so nothing is renamed and the path is returned as the caller spelled
	// it, not resolved.
	if (Plan.Value.Changes.empty())
	{
		return FPathResult::Success(std::string(Path));
	}
	if (const FStatus Renamed = ApplyContentMovePlan(ContentFolder, Plan.Value, "rename"); !Renamed)
	{
		return FPathResult::Failure(Renamed.Error);
	}
	return FPathResult::Success(Plan.Value.Changes.front().NewPath);
}

// The copy is made beside the real item and the real path is returned, so duplicating through a
// link folder answers with the folder it leads to. Side files are copied too, under the copy's
// name.
TResult<std::string> DuplicateContent(const std::filesystem::path& ContentFolder, std::string_view Path)
{
	const TResult<std::filesystem::path> Item = ResolveExisting(ContentFolder, Path);
	if (!Item)
	{
		return FPathResult::Failure(Item.Error);
	}
	const std::string Real = GetRealContentPath(ContentFolder, Path);
	const std::filesystem::path Source = ContentFolder / Real;
	std::error_code Error;
	const bool bFolder = std::filesystem::is_directory(Source, Error);
	std::string Stem = NameOf(Real);
	std::string Extension;
	// A folder's name has no extension to keep at the end: a folder "Props.v2" becomes "Props.v2
	// Copy", while a file "Walker.gltf" becomes "Walker Copy.gltf".
	if (!bFolder)
	{
		SplitContentName(NameOf(Real), Stem, Extension);
	}
	const std::vector<std::string> SideEndings = GetSideEndings(ContentFolder, Real);
	const std::string CopyName = FindCopyName(Source.parent_path(), Stem, Extension, SideEndings);
	if (CopyName.empty())
	{
		return FPathResult::Failure("There is no free name for a copy of '" + std::string(Path) + "'.");
	}
	const std::filesystem::path Destination = Source.parent_path() / CopyName;
	if (bFolder)
	{
		const std::filesystem::path Boundary = std::filesystem::weakly_canonical(ContentFolder, Error);
		if (const FStatus Copied = CopyTree(Source, Destination, Boundary); !Copied)
		{
			return FPathResult::Failure(Copied.Error);
		}
		return FPathResult::Success(Join(ParentOf(Real), CopyName));
	}
	// Destinations written so far, shared by all calls of CopyOne. A failed call removes them, so
	// a model is not left duplicated without its side files.
	std::vector<std::filesystem::path> Made;
	const auto CopyOne =
	    [&](const std::filesystem::path& From, const std::filesystem::path& To, const std::string& Shown)
	{
		// Keep matters to the cleanup below: a file that took the name after FindCopyName looked
		// must not be replaced, nor land in Made and be deleted as ours.
		const FFileWriteResult Copied = CopyFileThroughTemporary(From, To, {.Existing = EExistingFile::Keep});
		if (Copied)
		{
			Made.push_back(To);
			return FStatus::Success();
		}
		// The copies made so far did not exist before: they are this duplicate's own.
		for (const std::filesystem::path& Own : Made)
		{
			std::error_code Ignored;
			std::filesystem::remove(Own, Ignored);
		}
		return FStatus::Failure("Cannot copy '" + Shown + "': " + Copied.Error.message());
	};
	if (const FStatus Copied = CopyOne(Source, Destination, std::string(Path)); !Copied)
	{
		return FPathResult::Failure(Copied.Error);
	}
	for (const std::string& Ending : SideEndings)
	{
		std::filesystem::path SideSource = Source;
		// += adds to the file name itself, where / would look for the ending inside a folder of
		// the model's name.
		SideSource += Ending;
		std::filesystem::path SideCopy = Destination;
		SideCopy += Ending;
		if (const FStatus Copied = CopyOne(SideSource, SideCopy, Real + Ending); !Copied)
		{
			return FPathResult::Failure(Copied.Error);
		}
	}
	return FPathResult::Success(Join(ParentOf(Real), CopyName));
}

// True only when the item itself is a link and every folder above it is real. A dangling link
// counts, as lstat does not follow it; an item reached through a link folder does not.
bool IsContentLink(const std::filesystem::path& ContentFolder, std::string_view Path)
{
	struct stat Status = {};
	return IsSafeContentPath(Path) && FindLinkOnTheWay(ContentFolder, Path).empty() &&
	       ::lstat((ContentFolder / std::string(Path)).c_str(), &Status) == 0 && S_ISLNK(Status.st_mode);
}

std::string DescribeDeleteWarning(const std::filesystem::path& ContentFolder, const std::vector<std::string>& Targets)
{
	bool bAnyFolder = false;
	bool bAnyLink = false;
	for (const std::string& Path : Targets)
	{
		std::error_code Error;
		const bool bLink = IsContentLink(ContentFolder, Path);
		bAnyLink = bAnyLink || bLink;
		// is_directory follows links, so without the test of bLink a link to a folder would be
		// announced as the loss of everything in it.
		bAnyFolder = bAnyFolder || (!bLink && std::filesystem::is_directory(ContentFolder / Path, Error));
	}
	const bool bOne = Targets.size() == 1;
	std::string Warning;
	if (bAnyFolder)
	{
		Warning = bOne ? "The folder and everything in it will be deleted."
		               : "Folders and everything in them will be "
		                 "deleted.";
	}
	// Both sentences can appear only with several targets, since one target is either a link or a
	// folder; the space joins them. Plain files alone give an empty warning.
	if (bAnyLink)
	{
		Warning += std::string(Warning.empty() ? "" : " ") +
		           (bOne ? "It is a link: only the link will be deleted, never what it leads to."
		                 : "A link among them is deleted alone, never what it leads to.");
	}
	return Warning;
}

FStatus DeleteContent(const std::filesystem::path& ContentFolder, std::string_view Path)
{
	// Links skip ResolveExisting, which refuses a path that leads outside Content: such a link
	// could otherwise never be deleted here.
	const bool bLink = IsContentLink(ContentFolder, Path);
	if (!bLink)
	{
		if (const TResult<std::filesystem::path> Item = ResolveExisting(ContentFolder, Path); !Item)
		{
			return FStatus::Failure(Item.Error);
		}
	}
	const std::string Real = GetRealContentPath(ContentFolder, Path);
	// Listed before the link is removed below, because ListSideFiles finds nothing for an item
	// that is gone.
	std::vector<std::string> Removed = ListSideFiles(ContentFolder, Real);
	if (!bLink)
	{
		// The item goes first, so if it cannot be deleted its side files are still there. A link
		// is not put in the list, as RemoveLink takes it away.
		Removed.insert(Removed.begin(), Real);
	}
	else if (const std::error_code Unlinked = RemoveLink(ContentFolder, Path))
	{
		return FStatus::Failure("Cannot delete the link '" + std::string(Path) + "': " + Unlinked.message());
	}
	for (const std::string& Each : Removed)
	{
		std::error_code Error;
		// remove_all deletes links it meets without following them, and an entry already gone is
		// no error.
		std::filesystem::remove_all(ContentFolder / Each, Error);
		if (Error)
		{
			// The item is named as the user spelled it, side files by their real path.
			return FStatus::Failure("Cannot delete '" + (Each == Real ? std::string(Path) : Each) +
			                        "': " + Error.message());
		}
	}
	return FStatus::Success();
}
