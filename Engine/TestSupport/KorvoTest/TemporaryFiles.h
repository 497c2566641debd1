#pragma once

// Whether a write left its temporary file behind: the shared writer names it after the target
// with a random suffix (KorvoCore/FileWrite.h), so tests look for any such name beside it.

#include "KorvoCore/FileWrite.h"

#include <filesystem>
#include <string>
#include <system_error>

inline bool HasTemporaryFileBeside(const std::filesystem::path& File)
{
	const std::string Prefix = "." + File.filename().string() + ".";
	std::error_code Error;
	for (std::filesystem::directory_iterator Walk(File.parent_path(), Error), End; !Error && Walk != End;
	     Walk.increment(Error))
	{
		const std::string Name = Walk->path().filename().string();
		if (IsTemporaryFileName(Name) && Name.starts_with(Prefix))
		{
			return true;
		}
	}
	return false;
}
