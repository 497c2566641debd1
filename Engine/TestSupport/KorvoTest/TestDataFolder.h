#pragma once

// The shared third-party test files live beside the checkout, not in it. Where they are is
// asked at run time, so one build runs against any copy of them (or none).

#include <cstdlib>
#include <filesystem>

// KORVO_TESTDATA_DIR when set, else the folder beside the source tree this build came from.
inline std::filesystem::path GetTestDataFolder()
{
	const char* Folder = std::getenv("KORVO_TESTDATA_DIR");
	if (Folder != nullptr && *Folder != '\0')
	{
		return std::filesystem::path(Folder);
	}
	return std::filesystem::path(KORVO_SOURCE_DIR).parent_path() / "shared" / "testdata";
}
