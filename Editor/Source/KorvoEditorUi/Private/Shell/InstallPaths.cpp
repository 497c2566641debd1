/*
 * Picks between an installed layout and the caller's development paths by looking for a marker
 * file, first in the program's folder, then in the Resources folder of a macOS bundle. Nothing is
 * created on disk here; the result is only a set of paths.
 */
#include "KorvoEditorUi/Shell/InstallPaths.h"

#include <system_error>

namespace
{
bool HasMarker(const std::filesystem::path& Folder)
{
	// The error_code overload does not throw, so a folder that cannot be read counts as one
	// without a marker.
	std::error_code Error;
	return std::filesystem::is_regular_file(Folder / InstallMarkerFileName, Error);
}
} // namespace

FInstallPaths ResolveInstallPaths(const std::filesystem::path& ProgramFolder,
                                  const std::filesystem::path& UserSettingsFolder, std::string_view RuntimeProgramName,
                                  const FInstallPaths& DevelopmentPaths)
{
	if (ProgramFolder.empty())
	{
		return DevelopmentPaths;
	}
	std::filesystem::path Root;
	if (HasMarker(ProgramFolder))
	{
		Root = ProgramFolder;
	}
	else if (ProgramFolder.filename() == "MacOS" && HasMarker(ProgramFolder.parent_path() / "Resources"))
	{
		Root = ProgramFolder.parent_path() / "Resources";
	}
	else
	{
		return DevelopmentPaths;
	}

	std::filesystem::path StateBase = UserSettingsFolder;
	if (StateBase.empty())
	{
		std::error_code Error;
		const std::filesystem::path Temporary = std::filesystem::temp_directory_path(Error);
		// With no settings folder and no temporary folder the base is the relative path "KORVO",
		// which resolves against the current directory.
		StateBase = (Error ? std::filesystem::path() : Temporary) / "KORVO";
	}

	FInstallPaths Paths;
	Paths.bInstalled = true;
	Paths.ContentDirectory = Root / "Content";
	Paths.FontFile = Root / "Fonts" / "Roboto-Medium.ttf";
	// The runtime program is looked for beside the editor program, also in a bundle: there it is
	// in MacOS while Content, Fonts and Runtimes are under Resources.
	Paths.RuntimeProgram = ProgramFolder / RuntimeProgramName;
	Paths.RuntimesDirectory = Root / "Runtimes";
	Paths.EditorStateDirectory = StateBase / "EditorState";
	return Paths;
}
