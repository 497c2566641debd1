/*
 * Tests the disk at the time of the call, so the same name can resolve differently once files come
 * or go.
 */
#include "ScenePaths.h"

std::string ResolveScenePath(const std::string& Scene, const std::filesystem::path& WorkingFolder,
                             const std::filesystem::path& ContentFolder)
{
	const std::filesystem::path Path(Scene);
	if (Path.is_absolute() || Scene.empty())
	{
		// Joined to the working folder, an empty name would give that folder itself, which exists.
		return Scene;
	}
	const std::filesystem::path InWorkingFolder = (WorkingFolder / Path).lexically_normal();
	// With an error code exists does not throw; a path that cannot be checked counts as missing.
	std::error_code Error;
	if (std::filesystem::exists(InWorkingFolder, Error))
	{
		return InWorkingFolder.native();
	}
	const std::filesystem::path InContentFolder = (ContentFolder / Path).lexically_normal();
	if (std::filesystem::exists(InContentFolder, Error))
	{
		return InContentFolder.native();
	}
	return InWorkingFolder.native();
}
