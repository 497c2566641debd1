/*
 * Converts a project folder with old file names to the current ones and updates the references in
 * its text files. MigrateLegacyProject first plans without changing anything: PlanRenames lists
 * the moves and PlanRewrites reads the texts and prepares their new versions. Then it does the
 * renames, and after them the writes. If a step fails, the finished ones are undone in reverse
 * from the same plans, so the order of these phases must be kept.
 */
#include "KorvoGame/LegacyProject.h"

#include "KorvoCore/FileRead.h"
#include "KorvoCore/FileWrite.h"
#include "KorvoGame/GameFileNames.h"
#include "KorvoGame/ProjectFolderLinks.h"

#include <fmt/format.h>

#include <array>
#include <iterator>
#include <optional>
#include <set>
#include <vector>

namespace
{
// Larger files are skipped by the rewrite and keep their old text, though they can still be
// renamed. Both old and new texts are held in memory until the end.
constexpr std::uintmax_t MaxRewrittenFileSize = 64ull * 1024 * 1024;

struct FRename
{
	std::filesystem::path From;
	std::filesystem::path To;
};

// One file whose text changes, read before anything is renamed.
struct FRewrite
{
	// The writes happen after the renames, so the old name would no longer exist by then.
	std::filesystem::path File; // its name after the renames
	// Kept so that a failed conversion can put the text back.
	std::string OldText;
	std::string NewText;
};

// Old must not be empty, since an empty text is found at every position and the loop would not
// end.
std::string ReplaceAll(std::string Text, std::string_view Old, std::string_view New)
{
	std::size_t Position = 0;
	while ((Position = Text.find(Old, Position)) != std::string::npos)
	{
		Text.replace(Position, Old.size(), New);
		// Going on behind the inserted text keeps a New that contains Old from being replaced
		// again without end.
		Position += New.size();
	}
	return Text;
}

bool IsHidden(const std::filesystem::path& Path)
{
	const std::string Name = Path.filename().string();
	return !Name.empty() && Name.front() == '.';
}

std::string ToLower(std::string Text)
{
	for (char& Character : Text)
	{
		if (Character >= 'A' && Character <= 'Z')
		{
			Character = static_cast<char>(Character - 'A' + 'a');
		}
	}
	return Text;
}

// Needs at least one character before the suffix, so a file named only with the ending is not
// matched.
bool HasStemAndSuffix(std::string_view Text, std::string_view Suffix)
{
	return Text.size() > Suffix.size() && Text.substr(Text.size() - Suffix.size()) == Suffix;
}

bool IsExistingFile(const std::filesystem::path& Path)
{
	std::error_code Error;
	return std::filesystem::is_regular_file(Path, Error);
}

// Looks at the entry itself and does not follow links, so a link to nothing also counts as
// present. A rename onto it would replace it.
bool Exists(const std::filesystem::path& Path)
{
	std::error_code Error;
	return std::filesystem::symlink_status(Path, Error).type() != std::filesystem::file_type::not_found && !Error;
}

bool WriteAtomically(const std::filesystem::path& File, const std::string& Text)
{
	return static_cast<bool>(WriteFileThroughTemporary(File, Text));
}

// Regular files below Content in walk order, hidden entries skipped and not entered; the
// walk ends at its first error.
template <typename FVisit> void WalkContent(const std::filesystem::path& Folder, FVisit&& Visit)
{
	std::error_code Error;
	std::filesystem::recursive_directory_iterator Walk(Folder / ProjectContentFolderName, Error);
	for (; !Error && Walk != std::filesystem::recursive_directory_iterator(); Walk.increment(Error))
	{
		if (IsHidden(Walk->path()))
		{
			// Keeps the walk out of a hidden folder; continue still runs the loop's increment.
			Walk.disable_recursion_pending();
			continue;
		}
		// A separate error code, because the loop stops when Error is set; an entry whose type
		// cannot be read is passed over instead.
		std::error_code TypeError;
		if (Walk->is_regular_file(TypeError))
		{
			Visit(Walk->path());
		}
	}
}

// The project file comes first, then the scenes and materials below Content. Nothing is touched
// yet.
std::vector<FRename> PlanRenames(const std::filesystem::path& Folder)
{
	std::vector<FRename> Renames = {{Folder / LegacyProjectFileName, Folder / ProjectFileName}};
	static const std::array<std::pair<std::string_view, std::string_view>, 2> Endings = {
	    {{LegacySceneFileExtension, SceneFileExtension}, {LegacyMaterialFileExtension, MaterialFileExtension}}};
	WalkContent(Folder,
	            [&Renames](const std::filesystem::path& File)
	            {
		            const std::string Name = File.filename().string();
		            const std::string Lower = ToLower(Name);
		            for (const auto& [Old, New] : Endings)
		            {
			            if (HasStemAndSuffix(Lower, Old))
			            {
				            // The ending is matched in lower case but the stem is cut from the
				            // real name, so "Arena.Scene.json" keeps its capital A. ToLower does
				            // not change the length, which makes the cut fit both.
				            const std::string Stem = Name.substr(0, Name.size() - Old.size());
				            Renames.push_back({File, File.parent_path() / (Stem + std::string(New))});
				            // Leaves the visitor for this file, so it gets at most one rename.
				            return;
			            }
		            }
	            });
	return Renames;
}

// The file's text, or nothing when it is skipped (not a file, size unknown, too large).
std::optional<std::string> ReadRewriteCandidate(const std::filesystem::path& File)
{
	FFileReadResult Read = ReadFileWithinLimit(File, MaxRewrittenFileSize);
	if (!Read)
	{
		return std::nullopt;
	}
	return std::move(Read.Bytes);
}

// Where a file will be after the renames.
std::filesystem::path GetRenamedPath(const std::filesystem::path& File, const std::vector<FRename>& Renames)
{
	for (const FRename& Rename : Renames)
	{
		if (Rename.From == File)
		{
			return Rename.To;
		}
	}
	return File;
}

// Must run while the files still have their old names, as it reads them there. The result lists
// only files whose text really changes; ones that are missing or cannot be read are passed over.
std::vector<FRewrite> PlanRewrites(const std::filesystem::path& Folder, const std::vector<FRename>& Renames)
{
	// Before any rename the project file still has its old name; read it from there.
	std::vector<std::filesystem::path> Sources = {Folder / LegacyProjectFileName, Folder / GameManifestFileName};
	WalkContent(Folder,
	            [&Sources, &Renames](const std::filesystem::path& File)
	            {
		            // The type is judged by the name the file will have, so renamed scenes and
		            // materials are picked by their new extension.
		            const std::string Extension = ToLower(GetRenamedPath(File, Renames).extension().string());
		            if (Extension == ".kmap" || Extension == ".kmat" || Extension == ".lua" || Extension == ".json")
		            {
			            Sources.push_back(File);
		            }
	            });
	std::vector<FRewrite> Rewrites;
	for (const std::filesystem::path& Source : Sources)
	{
		std::optional<std::string> Text = ReadRewriteCandidate(Source);
		if (!Text)
		{
			continue;
		}
		std::string NewText = RewriteLegacyFileNames(*Text);
		if (NewText != *Text)
		{
			Rewrites.push_back({GetRenamedPath(Source, Renames), std::move(*Text), std::move(NewText)});
		}
	}
	return Rewrites;
}

// Takes back the first Count renames, the last one first: with a Count of 3 it handles indexes 2,
// 1 and 0. Errors are ignored, so one that fails does not keep the others from being tried.
void UndoRenames(const std::vector<FRename>& Renames, std::size_t Count)
{
	for (std::size_t Index = Count; Index-- > 0;)
	{
		std::error_code Error;
		std::filesystem::rename(Renames[Index].To, Renames[Index].From, Error);
	}
}
} // namespace

// A folder with both project files does not count as old, so a conversion never starts where the
// new project file already exists.
bool IsLegacyProjectFolder(const std::filesystem::path& Folder)
{
	return IsExistingFile(Folder / LegacyProjectFileName) && !IsExistingFile(Folder / ProjectFileName);
}

bool HasProjectFile(const std::filesystem::path& Folder)
{
	return IsExistingFile(Folder / ProjectFileName) || IsExistingFile(Folder / LegacyProjectFileName);
}

// Works on plain text and does not parse it: the old names are replaced wherever they occur, in
// Lua comments as well as in JSON values.
std::string RewriteLegacyFileNames(std::string_view Text)
{
	std::string Result = ReplaceAll(std::string(Text), LegacyProjectFileName, ProjectFileName);
	Result = ReplaceAll(std::move(Result), LegacySceneFileExtension, SceneFileExtension);
	return ReplaceAll(std::move(Result), LegacyMaterialFileExtension, MaterialFileExtension);
}

// A folder that needs no conversion is a success with an untouched report, so callers need not
// test for it first.
TResult<FLegacyMigrationReport> MigrateLegacyProject(const std::filesystem::path& Folder)
{
	FLegacyMigrationReport Report;
	if (!IsLegacyProjectFolder(Folder))
	{
		return TResult<FLegacyMigrationReport>::Success(Report);
	}
	// The conversion renames and rewrites files of its own accord; a Content elsewhere is not
	// the project's to change, and converting all but it would leave names that match nothing.
	if (const std::optional<std::filesystem::path> Outside = FindLinkLeadingOut(Folder, ProjectContentFolderName))
	{
		return TResult<FLegacyMigrationReport>::Failure(DescribeUnfollowedLink(
		    Folder / ProjectContentFolderName, *Outside, "convert the project to the current file formats"));
	}
	const std::vector<FRename> Renames = PlanRenames(Folder);
	// Two old files whose endings differ only in letter case ("a.scene.json", "a.Scene.json")
	// plan the same new name; the second rename would silently replace the first file.
	std::set<std::filesystem::path> Targets;
	for (const FRename& Rename : Renames)
	{
		// Exists finds targets already on disk, and the set finds two renames of this plan with
		// the same target. Both must be ruled out before the first rename, because
		// std::filesystem::rename replaces an existing file.
		if (Exists(Rename.To) || !Targets.insert(Rename.To).second)
		{
			return TResult<FLegacyMigrationReport>::Failure(fmt::format(
			    "Cannot convert the project: '{}' already exists next to '{}'. Remove or rename one of them.",
			    Rename.To.filename().string(), Rename.From.filename().string()));
		}
	}
	const std::vector<FRewrite> Rewrites = PlanRewrites(Folder, Renames);
	for (std::size_t Index = 0; Index < Renames.size(); ++Index)
	{
		std::error_code Error;
		std::filesystem::rename(Renames[Index].From, Renames[Index].To, Error);
		if (Error)
		{
			// Index is the number of renames that succeeded, so the one that failed is left out.
			UndoRenames(Renames, Index);
			return TResult<FLegacyMigrationReport>::Failure(
			    fmt::format("Cannot rename '{}': {}", Renames[Index].From.filename().string(), Error.message()));
		}
		++Report.RenamedFiles;
	}
	for (std::size_t Index = 0; Index < Rewrites.size(); ++Index)
	{
		if (!WriteAtomically(Rewrites[Index].File, Rewrites[Index].NewText))
		{
			// The texts go back before the names, because Rewrites holds the new paths and these
			// vanish once UndoRenames has run. The write that failed is not among those restored.
			for (std::size_t Done = Index; Done-- > 0;)
			{
				WriteAtomically(Rewrites[Done].File, Rewrites[Done].OldText);
			}
			UndoRenames(Renames, Renames.size());
			return TResult<FLegacyMigrationReport>::Failure(
			    fmt::format("'{}' could not be updated, so the project was put back as it was",
			                Rewrites[Index].File.filename().string()));
		}
		++Report.RewrittenFiles;
	}
	return TResult<FLegacyMigrationReport>::Success(Report);
}
