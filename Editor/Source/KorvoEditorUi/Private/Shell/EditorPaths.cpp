/*
 * Settles where the editor finds its programs and content, and prepares the folders it writes to.
 * The install paths are resolved once, with paths into the source and build trees handed over as
 * the development set. A folder for writing is split into a base, which is merely created if
 * needed, and the editor's own parts, which are made and checked one at a time. The Open functions
 * turn a refusal into a warning and an empty path, which tells the caller to write nothing there.
 */
#include "KorvoEditorUi/Shell/EditorPaths.h"

#include "KorvoCore/Log.h"
#include "KorvoGame/InstalledGame.h"
#include "KorvoGame/UserFolders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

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
	// Resolved at the first call and kept for the life of the process; C++ makes this
	// initialisation run once even with several threads.
	static const FInstallPaths Paths = ResolveInstallPaths(
	    GetExecutablePath().parent_path(), GetUserSettingsDirectory(), "KorvoRuntime", MakeDevelopmentInstallPaths());
	return Paths;
}

namespace
{
// Refuses what another local user could have planted at a predictable shared path, or what
// would lead the editor's writes out of the folders it keeps.
FStatus CheckOwnFolder(const std::filesystem::path& Folder, std::string_view What, bool bShared)
{
	const std::string Refused = fmt::format("Cannot use the {} '{}': ", What, Folder.string());
	struct stat Status = {};
	// lstat describes the link itself, where stat would follow it and the test below could never
	// see one.
	if (::lstat(Folder.c_str(), &Status) != 0)
	{
		return FStatus::Failure(Refused + std::strerror(errno) + ".");
	}
	if (S_ISLNK(Status.st_mode))
	{
		return FStatus::Failure(Refused + (bShared
		                                       ? "it is a symbolic link, which another user could have placed there."
		                                       : "it is a symbolic link, and the editor writes its files only into "
		                                         "folders of its own."));
	}
	if (!S_ISDIR(Status.st_mode))
	{
		return FStatus::Failure(Refused + "it is not a folder.");
	}
	if (Status.st_uid != ::geteuid())
	{
		return FStatus::Failure(Refused + "it belongs to another user.");
	}
	return FStatus::Success();
}

// Lexically normal, and never ending in a separator: "a/b/" would name what a link at b leads to.
std::filesystem::path WithoutTrailingSeparator(const std::filesystem::path& Path)
{
	const std::filesystem::path Normal = Path.lexically_normal();
	// "/a/b/" stays "/a/b/" when normalised and has an empty filename, so its parent "/a/b" is
	// taken. The root has no relative part and is returned unchanged.
	return Normal.has_filename() || !Normal.has_relative_path() ? Normal : Normal.parent_path();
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
		// Whole components are compared, so "/tmp/ab" is not below "/tmp/a".
		if (PathPart == Path.end() || *PathPart != *BasePart)
		{
			return false;
		}
	}
	OutRest.clear();
	for (; PathPart != Path.end(); ++PathPart)
	{
		if (!PathPart->empty() && *PathPart != ".")
		{
			OutRest /= *PathPart;
		}
	}
	// Equal paths leave nothing over and count as not below.
	return !OutRest.empty();
}
} // namespace

FStatus PrepareEditorFolder(const std::filesystem::path& Folder, const std::filesystem::path& UserSettingsDirectory,
                            std::string_view What)
{
	const std::filesystem::path Normal = WithoutTrailingSeparator(Folder);
	std::error_code Error;
	const std::filesystem::path Temporary = WithoutTrailingSeparator(std::filesystem::temp_directory_path(Error));
	const std::filesystem::path Settings = WithoutTrailingSeparator(UserSettingsDirectory);
	// The folder above the editor's own, which is the user's (or, for the temporary folder, everyone's).
	std::filesystem::path Base = Normal.parent_path();
	// Each part of Own is checked later, Base is not. For "/data/x/state" only "state" is checked;
	// for "/tmp/x/state", with "/tmp" as the temporary folder, both "x" and "state" are.
	std::filesystem::path Own = Normal.filename();
	// The error is tested first because a failed lookup leaves Temporary empty, and any non-empty
	// path would count as below an empty one. A settings folder inside the temporary folder also
	// takes this branch.
	const bool bShared = !Error && IsBelow(Normal, Temporary, Own);
	if (bShared)
	{
		Base = Temporary;
	}
	else if (std::filesystem::path Below; !Settings.empty() && (Normal == Settings || IsBelow(Normal, Settings, Below)))
	{
		// The settings folder itself joins the checked parts: settings "/home/u/.config/K" with
		// folder "/home/u/.config/K/state" gives Base "/home/u/.config" and Own "K/state".
		Base = Settings.parent_path();
		Own = Below.empty() ? Settings.filename() : Settings.filename() / Below;
	}
	if (!bShared && !Base.empty())
	{
		std::filesystem::create_directories(Base, Error);
		if (Error)
		{
			return FStatus::Failure(
			    fmt::format("Cannot create the {} '{}': {}.", What, Base.string(), Error.message()));
		}
	}
	std::filesystem::path Made = Base;
	for (const std::filesystem::path& Part : Own)
	{
		Made /= Part;
		// Made level by level so that each folder is checked before anything is created inside it.
		// Under the shared temporary folder 0700 keeps other users out; elsewhere the umask
		// narrows 0777. An existing entry is no error here, as CheckOwnFolder decides whether it
		// will do.
		if (::mkdir(Made.c_str(), bShared ? 0700 : 0777) != 0 && errno != EEXIST)
		{
			return FStatus::Failure(
			    fmt::format("Cannot create the {} '{}': {}.", What, Made.string(), std::strerror(errno)));
		}
		if (FStatus Checked = CheckOwnFolder(Made, What, bShared); !Checked)
		{
			return Checked;
		}
	}
	return FStatus::Success();
}

FStatus PrepareEditorStateDirectory(const std::filesystem::path& StateDirectory,
                                    const std::filesystem::path& UserSettingsDirectory)
{
	if (FStatus Prepared = PrepareEditorFolder(StateDirectory, UserSettingsDirectory, "editor state folder"); !Prepared)
	{
		return Prepared;
	}
	// Comes second because this folder lies inside the state folder; it passes through the same
	// checks.
	return PrepareEditorFolder(StateDirectory / ScreenshotFolderName, UserSettingsDirectory, "editor state folder");
}

std::filesystem::path OpenEditorStateDirectory(const std::filesystem::path& StateDirectory,
                                               const std::filesystem::path& UserSettingsDirectory)
{
	if (const FStatus Prepared = PrepareEditorStateDirectory(StateDirectory, UserSettingsDirectory); !Prepared)
	{
		FLog::Write(ELogVerbosity::Warning, "Editor",
		            Prepared.Error + " The editor writes nothing there: the panel layout lasts for this session "
		                             "only, and screenshots are saved only where a request names a path.");
		return {};
	}
	return StateDirectory;
}

std::filesystem::path OpenUserSettingsDirectory(const std::filesystem::path& UserSettingsDirectory)
{
	// Having no settings folder is accepted without a warning, and the caller gets the same empty
	// path as after a refusal.
	if (UserSettingsDirectory.empty())
	{
		return {};
	}
	// Passing the folder as its own settings directory makes its parent the base and its last
	// component the part that is checked.
	if (const FStatus Prepared = PrepareEditorFolder(UserSettingsDirectory, UserSettingsDirectory, "settings folder");
	    !Prepared)
	{
		FLog::Write(ELogVerbosity::Warning, "Editor",
		            Prepared.Error + " The editor reads and writes nothing there: the recent projects are not kept.");
		return {};
	}
	return UserSettingsDirectory;
}
