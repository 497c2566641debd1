#include "KorvoEditorUi/Shell/EditorPaths.h"

#include "KorvoCore/Log.h"
#include "KorvoGame/InstalledGame.h"
#include "KorvoGame/UserFolders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

FInstallPaths MakeDevelopmentInstallPaths()
{
	const std::filesystem::path SourceRoot = KORVO_EDITOR_SOURCE_ROOT;
	const std::filesystem::path BuildRoot = KORVO_EDITOR_BUILD_ROOT;
	FInstallPaths Paths;
	Paths.bInstalled = false;
	Paths.ContentDirectory = SourceRoot / "Content";
	// Debian's Dear ImGui carries no font files; the system's Roboto is the same face.
	Paths.FontFile = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Medium.ttf";
	Paths.RuntimeProgram = BuildRoot / "Runtime" / "KorvoRuntime";
	Paths.RuntimesDirectory = SourceRoot / "Runtimes";
	Paths.EditorStateDirectory = BuildRoot / "EditorState";
	return Paths;
}

const FInstallPaths& GetEditorPaths()
{
	static const FInstallPaths Paths = ResolveInstallPaths(
	    GetExecutablePath().parent_path(), GetUserSettingsDirectory(), "KorvoRuntime", MakeDevelopmentInstallPaths());
	return Paths;
}

namespace
{
// Refuses what another local user could have planted at a predictable shared path.
FStatus CheckPrivateFolder(const std::filesystem::path& Folder)
{
	struct stat Status = {};
	if (::lstat(Folder.c_str(), &Status) != 0)
	{
		return FStatus::Failure("Cannot use the editor state folder '" + Folder.string() +
		                        "': " + std::strerror(errno) + ".");
	}
	if (S_ISLNK(Status.st_mode))
	{
		return FStatus::Failure("Cannot use the editor state folder '" + Folder.string() +
		                        "': it is a symbolic link, which another user could have placed there.");
	}
	if (!S_ISDIR(Status.st_mode))
	{
		return FStatus::Failure("Cannot use the editor state folder '" + Folder.string() + "': it is not a folder.");
	}
	if (Status.st_uid != ::geteuid())
	{
		return FStatus::Failure("Cannot use the editor state folder '" + Folder.string() +
		                        "': it belongs to another user.");
	}
	return FStatus::Success();
}

// True when Path lies below Base, comparing whole components; OutRest receives the part below.
bool IsBelow(const std::filesystem::path& Path, const std::filesystem::path& Base, std::filesystem::path& OutRest)
{
	auto PathPart = Path.begin();
	for (auto BasePart = Base.begin(); BasePart != Base.end(); ++BasePart, ++PathPart)
	{
		if (BasePart->empty())
		{
			continue;
		}
		if (PathPart == Path.end() || *PathPart != *BasePart)
		{
			return false;
		}
	}
	OutRest.clear();
	for (; PathPart != Path.end(); ++PathPart)
	{
		OutRest /= *PathPart;
	}
	return !OutRest.empty();
}
} // namespace

FStatus PrepareEditorStateDirectory(const std::filesystem::path& StateDirectory)
{
	std::error_code Error;
	const std::filesystem::path Temporary = std::filesystem::temp_directory_path(Error);
	std::filesystem::path Below;
	if (Error || !IsBelow(StateDirectory.lexically_normal(), Temporary.lexically_normal(), Below))
	{
		std::filesystem::create_directories(StateDirectory, Error);
		if (Error)
		{
			return FStatus::Failure("Cannot create the editor state folder '" + StateDirectory.string() +
			                        "': " + Error.message() + ".");
		}
		return FStatus::Success();
	}

	std::filesystem::path Folder = Temporary.lexically_normal();
	for (const std::filesystem::path& Part : Below)
	{
		if (Part.empty() || Part == ".")
		{
			continue;
		}
		Folder /= Part;
		if (::mkdir(Folder.c_str(), 0700) != 0 && errno != EEXIST)
		{
			return FStatus::Failure("Cannot create the editor state folder '" + Folder.string() +
			                        "': " + std::strerror(errno) + ".");
		}
		if (FStatus Checked = CheckPrivateFolder(Folder); !Checked)
		{
			return Checked;
		}
	}
	return FStatus::Success();
}

std::filesystem::path OpenEditorStateDirectory(const std::filesystem::path& StateDirectory)
{
	if (const FStatus Prepared = PrepareEditorStateDirectory(StateDirectory); !Prepared)
	{
		FLog::Write(ELogVerbosity::Warning, "Editor",
		            Prepared.Error + " The editor writes nothing there: the panel layout lasts for this session "
		                             "only, and screenshots are saved only where a request names a path.");
		return {};
	}
	return StateDirectory;
}
