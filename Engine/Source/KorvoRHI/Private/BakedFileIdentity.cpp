/*
 * Resolves a file name below the content root and reads its write time and size, reporting
 * failures as false.
 */
#include "BakedFileIdentity.h"

#include "KorvoAssets/Uri.h"

#include <system_error>

bool GetBakedFileIdentity(const std::filesystem::path& ContentRoot, const std::string& File,
                          FBakedFileIdentity& OutIdentity)
{
	// Reset first, so a failed read leaves nothing from an earlier call.
	OutIdentity = FBakedFileIdentity{};
	OutIdentity.Name = File;
	const TResult<std::filesystem::path> Path = ResolveRelativeUri(ContentRoot, File);
	if (!Path)
	{
		return false;
	}
	std::error_code Error;
	OutIdentity.WriteTime = std::filesystem::last_write_time(Path.Value, Error);
	if (Error)
	{
		return false;
	}
	OutIdentity.FileSize = std::filesystem::file_size(Path.Value, Error);
	return !Error;
}
