#pragma once

// Changing existing items of the Content folder: move into another folder, rename, duplicate
// beside itself and delete, each on one file or one whole folder tree addressed by its content
// path. A model takes its side files (the files the engine finds by the model's name, such as
// "<model>.collision" and "<model>.kanim") along in the same step, all of them or none. Only the
// disk changes here; ContentRelocation.h adds the reference rewrite. Nothing is ever
// overwritten: a move or rename onto a taken name fails in the same system call that would
// have replaced it, and a link is never mistaken for the file it names. An item reached through
// a link inside Content is acted on where it really lies. No path that follows a symbolic link
// out of Content is acted on. Main thread; no state.

#include "KorvoCore/Result.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// One item that moved (NewPath set) or was deleted (NewPath empty); a folder stands for
// everything below it. Content paths where the items really lie.
struct FContentPathChange
{
	std::string OldPath;
	std::string NewPath;
};

// What a move or rename changes: the item first, then each side file that stands beside it.
struct FContentMovePlan
{
	std::vector<FContentPathChange> Changes;
	// What it leaves broken, once the user agreed: files other models use too, which stay
	// behind, and links inside Content that would no longer reach what they reach now.
	std::vector<std::string> SharedFilesLeft;
	std::vector<std::string> BrokenLinks;
};

// The content path with the links of its folders followed, so that it names the item where it
// really lies inside Content; the item's own entry is never followed. The path itself when its
// folders cannot be resolved inside Content.
std::string GetRealContentPath(const std::filesystem::path& ContentFolder, std::string_view Path);
// A folder's content path with every link followed, its own entry too.
std::string GetRealFolderPath(const std::filesystem::path& ContentFolder, std::string_view Folder);

// The content paths of the side files that stand beside a model; none for other items.
std::vector<std::string> ListSideFiles(const std::filesystem::path& ContentFolder, std::string_view Path);

// Checks a move or rename with every rule below, changing nothing. Unless the user agreed
// (bAcceptBreaks), a move refuses to leave a model's files behind that other models use too, and
// neither a move nor a rename breaks a link inside Content: the refusal names what would break.
TResult<FContentMovePlan> PlanMoveContent(const std::filesystem::path& ContentFolder, std::string_view Path,
                                          std::string_view TargetFolder, bool bAcceptBreaks = false);
TResult<FContentMovePlan> PlanRenameContent(const std::filesystem::path& ContentFolder, std::string_view Path,
                                            std::string_view NewName, bool bAcceptBreaks = false);
// Renames every item of the plan, each flushed to the disk, folders and all; when one fails the
// others are put back and the plan's first change names the error ("Cannot move '<path>': ...",
// with the verb given). No change is made through a symbolic link among a path's folders.
FStatus ApplyContentMovePlan(const std::filesystem::path& ContentFolder, const FContentMovePlan& Plan,
                             std::string_view Verb);
// Puts every item of an applied plan back where it was, flushed the same way.
FStatus RevertContentMovePlan(const std::filesystem::path& ContentFolder, const FContentMovePlan& Plan);

// Gives the item's new content path. An empty target folder is the Content folder itself.
TResult<std::string> MoveContent(const std::filesystem::path& ContentFolder, std::string_view Path,
                                 std::string_view TargetFolder);
// The new name is taken whole, extension included; the same name changes nothing.
TResult<std::string> RenameContent(const std::filesystem::path& ContentFolder, std::string_view Path,
                                   std::string_view NewName);
// "Oak Copy.glb", then "Oak Copy 2.glb" ...; a failed folder copy leaves nothing behind, and a
// model's side files are copied under the copy's name.
TResult<std::string> DuplicateContent(const std::filesystem::path& ContentFolder, std::string_view Path);
// Removes the item and everything below it, a model's side files too; links inside are
// removed, never followed. An item that is itself a link is removed as a link, wherever it
// leads: what it leads to stays as it is.
FStatus DeleteContent(const std::filesystem::path& ContentFolder, std::string_view Path);

// True when the item is itself a symbolic link, reached through real folders of Content.
bool IsContentLink(const std::filesystem::path& ContentFolder, std::string_view Path);

// What the question before a delete warns of, for its targets: that a folder goes with everything
// in it, and that a link goes alone, never what it leads to. Empty when neither applies.
std::string DescribeDeleteWarning(const std::filesystem::path& ContentFolder, const std::vector<std::string>& Targets);
