#include "KorvoEditorUi/Content/ProjectRelocationRecovery.h"

#include "KorvoCore/FileWrite.h"
#include "KorvoCore/Log.h"
#include "KorvoEditorUi/Content/RelocationRecord.h"
#include "KorvoEditorUi/Project/ProjectFile.h"
#include "KorvoGame/ProjectFolderLinks.h"

#include <optional>

#include <string>
#include <system_error>

namespace
{
bool IsRegularFile(const std::filesystem::path& Path)
{
	std::error_code Unknown;
	return std::filesystem::is_regular_file(std::filesystem::symlink_status(Path, Unknown));
}

// The folders a program of the editor writes in: Content, its own ".korvo" folder, and the
// project file's folder, for the project file alone. In ".korvo" a cut-short first copy has no
// file beside it yet, and no one else's file stands there to be taken for one. The sweep would take the new texts a
// standing record still needs (a recovery copy's among them): while it stays, nothing is swept.
std::size_t RemoveLeftovers(const std::filesystem::path& Folder, bool bRecordStands, bool bContentLeadsOut)
{
	if (bRecordStands)
	{
		return 0;
	}
	const std::filesystem::path OwnFolder = Folder / ".korvo";
	std::error_code Unknown;
	const bool bOwnFolder = std::filesystem::is_directory(std::filesystem::symlink_status(OwnFolder, Unknown));
	return (bContentLeadsOut ? 0 : RemoveLeftoverTemporaryFiles(Folder / ProjectContentFolderName)) +
	       (bOwnFolder ? RemoveLeftoverTemporaryFiles(OwnFolder, ELeftoverSweep::OwnTree) : 0) +
	       RemoveLeftoverTemporaryFiles(Folder, ELeftoverSweep::FolderOnly);
}
} // namespace

bool RecoverProjectRelocation(const std::filesystem::path& ProjectPath)
{
	std::error_code Unknown;
	if (!std::filesystem::exists(ProjectPath, Unknown))
	{
		return false;
	}
	const std::filesystem::path Folder = FindProjectFolder(ProjectPath);
	const std::filesystem::path Content = Folder / ProjectContentFolderName;
	const bool bHasProjectFile =
	    IsRegularFile(Folder / ProjectFileName) || IsRegularFile(Folder / LegacyProjectFileName);
	// A Content elsewhere is the user's to work in through the editor, not for opening to mend.
	const std::optional<std::filesystem::path> Outside = FindLinkLeadingOut(Folder, ProjectContentFolderName);
	if (Outside && bHasProjectFile)
	{
		FLog::Write(
		    ELogVerbosity::Info, "Editor",
		    DescribeUnfollowedLink(Content, *Outside, "finish an interrupted move or remove leftover temporary files"));
	}
	if (!Outside)
	{
		const TResult<std::string> Relocated = RecoverRelocation(
		    Content, [](const std::string& Waiting) { FLog::Write(ELogVerbosity::Warning, "Editor", Waiting); });
		if (!Relocated)
		{
			FLog::Write(ELogVerbosity::Warning, "Editor", Relocated.Error);
		}
		else if (!Relocated.Value.empty())
		{
			FLog::Write(ELogVerbosity::Info, "Editor", Relocated.Value);
		}
	}
	const bool bRecordStands =
	    !Outside && std::filesystem::exists(std::filesystem::symlink_status(GetRelocationRecordPath(Content), Unknown));
	if (!bHasProjectFile)
	{
		return bRecordStands;
	}
	if (const std::size_t Removed = RemoveLeftovers(Folder, bRecordStands, Outside.has_value()); Removed > 0)
	{
		FLog::Write(ELogVerbosity::Info, "Editor",
		            "Removed " + std::to_string(Removed) + " unfinished temporary " +
		                (Removed == 1 ? "file" : "files") + " that an interrupted save left in the project");
	}
	return bRecordStands;
}
