// Every template the project browser offers makes a project that the real editor opens: from an
// installed copy of the program, with the content planner the program hands the browser.

#include "KorvoEditorUi/Export/ContentPlan.h"
#include "KorvoEditorUi/Project/ProjectBrowserModel.h"
#include "KorvoEditorUi/Project/ProjectTemplates.h"
#include "KorvoEditorUi/Shell/InstallPaths.h"
#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
const std::filesystem::path SourceContent = std::filesystem::path(KORVO_SOURCE_DIR) / "Content";
const std::filesystem::path SystemFont = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Medium.ttf";

std::vector<std::string> NamesOf(const std::vector<FProjectTemplate>& Templates)
{
	std::vector<std::string> Names;
	for (const FProjectTemplate& Template : Templates)
	{
		Names.push_back(Template.Name);
	}
	return Names;
}

// An unpacked release below Root: the marker, the program, its Content and its font.
std::filesystem::path MakeInstall(const std::filesystem::path& Root)
{
	std::filesystem::create_directories(Root / "Fonts");
	std::ofstream(Root / InstallMarkerFileName);
	std::filesystem::copy(SourceContent, Root / "Content", std::filesystem::copy_options::recursive);
	std::filesystem::copy_file(SystemFont, Root / "Fonts/Roboto-Medium.ttf");
	const std::filesystem::path Program = Root / std::filesystem::path(KORVO_EDITOR_PROGRAM).filename();
	std::error_code Error;
	std::filesystem::create_hard_link(KORVO_EDITOR_PROGRAM, Program, Error);
	if (Error)
	{
		std::filesystem::copy_file(KORVO_EDITOR_PROGRAM, Program);
	}
	return Program;
}

std::string ReadText(const std::filesystem::path& File)
{
	std::ifstream Stream(File);
	std::stringstream Text;
	Text << Stream.rdbuf();
	return Text.str();
}
} // namespace

TEST(TemplateProjectsProgramTest, TheBuildTreeOffersEveryTemplate)
{
	EXPECT_EQ(NamesOf(MakeProjectTemplates(SourceContent)),
	          (std::vector<std::string>{"Blank", "Physics Demo", "Third Person"}));
}

TEST(TemplateProjectsProgramTest, EveryTemplateOfAnInstallOpensInTheEditor)
{
	if (std::getenv("DISPLAY") == nullptr)
	{
		GTEST_SKIP() << "No display to run the editor on.";
	}
	FTempFolder Temp;
	const std::filesystem::path Program = MakeInstall(Temp.Get() / "Install");
	const FInstallPaths Paths = ResolveInstallPaths(Program.parent_path(), Temp.Get() / "Settings", "KorvoRuntime", {});
	ASSERT_TRUE(Paths.bInstalled);
	const std::vector<FProjectTemplate> Templates = MakeProjectTemplates(Paths.ContentDirectory);
	ASSERT_EQ(NamesOf(Templates), (std::vector<std::string>{"Blank", "Physics Demo", "Third Person"}));

	FProjectBrowserModel Model({}, Temp.Get() / "Projects", Templates, "1.0.0", Temp.Get().string());
	Model.PlanTemplateContent = PlanTemplateFiles;
	for (std::uint64_t Index = 0; Index < Templates.size(); ++Index)
	{
		SCOPED_TRACE(Templates[Index].Name);
		Model.SetTemplateIndex(Index);
		Model.SetNewName("Game " + std::to_string(Index));
		Model.SetParentFolder((Temp.Get() / "Projects").string());
		const TResult<FProject> Made = Model.CreateNewProject();
		ASSERT_TRUE(Made) << Made.Error;

		// The editor's state goes below the test's folder, never into the user's.
		const std::filesystem::path Log = Temp.Get() / ("editor-" + std::to_string(Index) + ".log");
		const std::string Command = "HOME='" + Temp.Get().string() + "' XDG_CONFIG_HOME='" +
		                            (Temp.Get() / "Settings").string() + "' '" + Program.string() + "' --project '" +
		                            Made.Value.Directory.string() + "' --smoke-test >'" + Log.string() + "' 2>&1";
		const int Status = std::system(Command.c_str());
		const std::string Output = ReadText(Log);
		EXPECT_EQ(Status, 0) << Output;
		EXPECT_NE(Output.find("Exited after presenting 120 frames"), std::string::npos) << Output;
	}
}
