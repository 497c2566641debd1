#include "KorvoGame/ProjectFolderLinks.h"

#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>

namespace
{
// Only a link whose way, every link on it followed, ends outside the project is left alone; a
// folder, or a link to another folder of the project, is the project's own.
TEST(ProjectFolderLinks, OnlyALinkLeadingOutOfTheProjectIsFound)
{
	const FTempFolder Project;
	const FTempFolder Elsewhere;
	Project.Write("Assets/Content/a.kmap", "a");
	Elsewhere.Write("Content/a.kmap", "a");
	std::filesystem::create_directory_symlink(Elsewhere.Get() / "Content", Project.Get() / "ToElsewhere");
	struct FCase
	{
		const char* Name;
		std::filesystem::path Target; // empty: a real folder
		bool bLeadsOut;
	};
	const FCase Cases[] = {
	    {"a folder", {}, false},
	    {"a link to a folder of the project", Project.Get() / "Assets/Content", false},
	    {"a relative link to a folder of the project", "Assets/Content", false},
	    {"a link to a folder elsewhere", Elsewhere.Get() / "Content", true},
	    {"a link to a link of the project leading elsewhere", Project.Get() / "ToElsewhere", true},
	    {"a link out through '..'", "../" + Elsewhere.Get().filename().string() + "/Content", true},
	    {"a link to nothing", Elsewhere.Get() / "Missing", true},
	};
	for (const FCase& Case : Cases)
	{
		const std::filesystem::path Content = Project.Get() / "Content";
		std::filesystem::remove_all(Content);
		if (Case.Target.empty())
		{
			std::filesystem::create_directory(Content);
		}
		else
		{
			std::filesystem::create_directory_symlink(Case.Target, Content);
		}
		const std::optional<std::filesystem::path> Outside = FindLinkLeadingOut(Project.Get(), "Content");
		EXPECT_EQ(Outside.has_value(), Case.bLeadsOut) << Case.Name;
	}
}
} // namespace
