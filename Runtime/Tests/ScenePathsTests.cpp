/*
 * Checks which folder ResolveScenePath picks for a relative scene, and that an absolute path comes
 * back unchanged.
 */
#include "ScenePaths.h"

#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>

namespace
{
TEST(ScenePaths, RelativeScenesAreFoundInTheWorkingFolderThenTheContentFolder)
{
	FTempFolder Folder;
	const std::filesystem::path Work = Folder.Get() / "Work";
	const std::filesystem::path Content = Folder.Get() / "Content";
	Folder.Write("Work/Here.kmap", "{}");
	Folder.Write("Work/Scenes/Both.kmap", "{}");
	Folder.Write("Content/Scenes/Both.kmap", "{}");
	Folder.Write("Content/Scenes/Level.kmap", "{}");
	struct FCase
	{
		std::string Scene;
		std::string Expected;
	};
	// Missing.kmap is in neither folder yet resolves under Work, so a returned path does not prove
	// that the file exists. Paths are also normalised: "./Scenes/../Scenes/Level.kmap" ends as
	// "Scenes/Level.kmap" under Content. The comparison is on strings, so a leftover ".." would
	// fail.
	const FCase Cases[] = {
	    {"Here.kmap", (Work / "Here.kmap").native()},
	    {"Scenes/Both.kmap", (Work / "Scenes/Both.kmap").native()},
	    {"Scenes/Level.kmap", (Content / "Scenes/Level.kmap").native()},
	    {"./Scenes/../Scenes/Level.kmap", (Content / "Scenes/Level.kmap").native()},
	    {"Scenes/Missing.kmap", (Work / "Scenes/Missing.kmap").native()},
	    {"/elsewhere/Level.kmap", "/elsewhere/Level.kmap"},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(ResolveScenePath(Case.Scene, Work, Content), Case.Expected) << Case.Scene;
	}
}
} // namespace
