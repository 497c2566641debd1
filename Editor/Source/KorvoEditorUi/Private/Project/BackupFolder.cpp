/*
 * Walks down from the project folder towards a file, one folder at a time, and refuses at the
 * first symbolic link.
 */
#include "Project/BackupFolder.h"

#include <system_error>

FStatus CheckBackupWay(const std::filesystem::path& ProjectFolder, const std::filesystem::path& File)
{
	std::filesystem::path Reached = ProjectFolder;
	for (const std::filesystem::path& Element : File.lexically_relative(ProjectFolder).parent_path())
	{
		Reached /= Element;
		std::error_code Error;
		// symlink_status reports the link itself; status would follow it and hide it from the test
		// below.
		const std::filesystem::file_status Status = std::filesystem::symlink_status(Reached, Error);
		if (std::filesystem::is_symlink(Status))
		{
			return FStatus::Failure("'" + Reached.string() + "' is a symbolic link, which may lead out of the project");
		}
		if (!std::filesystem::exists(Status))
		{
			break;
		}
	}
	return FStatus::Success();
}
