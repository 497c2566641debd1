/*
 * Checks which settings and projects folders follow from a platform and a set of environment
 * values passed in as plain data, so the rules for all three systems can be tested on any one of
 * them.
 */
#include "KorvoGame/UserFolders.h"

#include <gtest/gtest.h>

namespace
{
TEST(UserFolders, SettingsFolderPerPlatform)
{
	struct FCase
	{
		EUserPlatform Platform;
		FUserSettingsEnvironment Environment;
		std::filesystem::path Expected;
	};
	// On Linux the third value wins over the home folder; macOS ignores it. A platform whose own
	// values are empty gets an empty path, not another platform's folder, and so does the number
	// 7, which matches no case.
	const FCase Cases[] = {
	    {EUserPlatform::Linux, {"/home/a", "", "/x/cfg"}, "/x/cfg/korvo"},
	    {EUserPlatform::Linux, {"/home/a", "", ""}, "/home/a/.config/korvo"},
	    {EUserPlatform::Linux, {"", "C:/AppData", ""}, ""},
	    {EUserPlatform::MacOS, {"/Users/a", "", "/x/cfg"}, "/Users/a/Library/Application Support/KORVO"},
	    {EUserPlatform::MacOS, {"", "", "/x/cfg"}, ""},
	    {EUserPlatform::Windows, {"/home/a", "", ""}, ""},
	    {EUserPlatform::Windows, {"", "/roaming", ""}, std::filesystem::path("/roaming") / "KORVO"},
	    {static_cast<EUserPlatform>(7), {"/home/a", "/roaming", "/x"}, ""},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(MakeUserSettingsDirectory(Case.Platform, Case.Environment), Case.Expected)
		    << static_cast<int>(Case.Platform) << " " << Case.Environment.Home;
	}
}

TEST(UserFolders, DefaultProjectsFolder)
{
	EXPECT_EQ(MakeDefaultProjectsDirectory({}), std::filesystem::path());
	EXPECT_EQ(MakeDefaultProjectsDirectory({"/home/b", "", ""}), std::filesystem::path("/home/b/KorvoProjects"));
}
} // namespace
