// One rule for the scenes the editor saves and the scenes crash recovery keeps: a scene the
// session saves under some name gets its recovery copy under that name, and a name recovery
// could not keep is refused by the save, with the content browser's sentence.

#include "MainWindow/EditorUiFixture.h"

#include "KorvoEditorUi/Project/Recovery.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace
{
class EditorUiSaveNames : public EditorUiFixture
{
protected:
	void SetUp() override
	{
		ASSERT_NO_FATAL_FAILURE(OpenDemoProject());
		OpenWindow();
		Window->Autosave.Interval = 0.05;
	}
};
} // namespace

TEST_F(EditorUiSaveNames, EverySceneSavedIsOneRecoveryKeeps)
{
	struct FCase
	{
		const char* Name;
		// Below the project folder.
		const char* Scene;
		bool bSaved;
	};
	const FCase Cases[] = {
	    {"a plain name", "Content/Scenes/Boss Final.kmap", true},
	    {"a name other systems dislike but recovery keeps", "Content/Scenes/Boss*Final.kmap", true},
	    {"a colon in the name", "Content/Scenes/Boss: Final.kmap", false},
	    {"a backslash in the name", "Content/Scenes/Boss\\Final.kmap", false},
	    {"a tab in the name", "Content/Scenes/Boss\tFinal.kmap", false},
	    {"a colon in a folder's name", "Content/Old: Levels/Boss.kmap", false},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		ClearRecovery(ProjectFolder);
		const std::filesystem::path Scene = ProjectFolder / Case.Scene;
		std::filesystem::create_directories(Scene.parent_path());
		Session.SetSavePath(Scene);
		ASSERT_TRUE(Session.CreateCube());

		const FStatus Saved = Session.Save();
		EXPECT_EQ(Saved.Error, Case.bSaved ? std::string()
		                                   : "Cannot save '" + Scene.string() +
		                                         "': The name cannot have any of  / \\ : * ? \" < > |");
		EXPECT_EQ(std::filesystem::exists(Scene), Case.bSaved);

		// Unsaved changes under that name are copied aside within a few frames, or not at all.
		ASSERT_TRUE(Session.CreateCube());
		Ui.RunFrames(10, Draw);
		const std::optional<FRecoveryInfo> Found = FindRecovery(ProjectFolder);
		EXPECT_EQ(Found.has_value(), Case.bSaved) << "a saved scene is a kept scene";
		if (Found)
		{
			EXPECT_EQ(Found->Scene, Case.Scene);
		}
	}
}
