// One rule for the scenes the editor saves and the scenes crash recovery keeps: a scene the
// session saves under some name gets its recovery copy under that name. A new name takes the
// engine's rule for the names it loads, as the content browser does; a scene made elsewhere is saved where it is under
// any name recovery keeps, and otherwise the save says the way out.

#include "MainWindow/EditorUiFixture.h"

#include "KorvoEditorUi/Project/Recovery.h"
#include "KorvoEditorUi/Shell/SceneNames.h"
#include "KorvoGame/GameManifest.h"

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
		// The file is there before the save, made elsewhere and opened in the editor.
		bool bMadeElsewhere;
		bool bSaved;
		// Unsaved changes are copied aside: every saved scene, and unsaved work under any name
		// recovery can write back.
		bool bKept;
	};
	const FCase Cases[] = {
	    {"a plain name", "Content/Scenes/Boss Final.kmap", false, true, true},
	    {"a plain name with signs", "Content/Scenes/Boss's #1 (Final).kmap", false, true, true},
	    {"a sign Windows refuses in a new name", "Content/Scenes/Boss*Final.kmap", false, false, true},
	    {"a sign Windows refuses in a name made elsewhere", "Content/Scenes/Boss*Final.kmap", true, true, true},
	    {"a colon in a new name", "Content/Scenes/Boss: Final.kmap", false, false, true},
	    {"a backslash in a new name", "Content/Scenes/Boss\\Final.kmap", false, false, false},
	    {"a tab in a new name", "Content/Scenes/Boss\tFinal.kmap", false, false, false},
	    {"a colon in a new folder's name", "Content/Old: Levels/Boss.kmap", false, false, true},
	    {"a new upper-case ending", "Content/Scenes/Boss.KMAP", false, false, true},
	    {"an upper-case ending made elsewhere", "Content/Scenes/Boss.KMAP", true, true, true},
	    {"a mixed-case ending made elsewhere", "Content/Scenes/Boss.Kmap", true, true, true},
	    {"a colon in a name made elsewhere", "Content/Scenes/Level:1.kmap", true, true, true},
	    {"a colon in a folder made elsewhere", "Content/Old: Levels/Boss.kmap", true, true, true},
	    {"a backslash in a name made elsewhere", "Content/Scenes/Boss\\Final.kmap", true, false, false},
	    {"a tab in a name made elsewhere", "Content/Scenes/Boss\tFinal.kmap", true, false, false},
	};
	const std::string Elsewhere = "{\"format\": \"korvo-scene\", \"version\": 1, \"entities\": []}";
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		ClearRecovery(ProjectFolder);
		const std::filesystem::path Scene = ProjectFolder / Case.Scene;
		std::filesystem::remove_all(ProjectFolder / "Content/Old: Levels");
		std::filesystem::remove(Scene);
		if (Case.bMadeElsewhere)
		{
			Temp.Write(std::filesystem::relative(Scene, Temp.Get()), Elsewhere);
		}
		std::filesystem::create_directories(Scene.parent_path());
		Session.SetSavePath(Scene);
		ASSERT_TRUE(Session.CreateCube());

		const FStatus Saved = Session.Save();
		std::string Reason = SceneExtensionCaseError;
		for (const std::filesystem::path& Name : std::filesystem::path(Case.Scene))
		{
			if (const FStatus Loadable = CheckContentPathName(Name.string());
			    !Loadable && Reason == SceneExtensionCaseError)
			{
				Reason = Loadable.Error;
			}
		}
		if (Case.bMadeElsewhere)
		{
			Reason = "Crash recovery cannot keep a copy of a scene at '" + std::string(Case.Scene) +
			         "' (a name in it holds a backslash or a control character, or it starts like a Windows drive): "
			         "rename it in the Content Browser (F2), then save";
		}
		EXPECT_EQ(Saved.Error, Case.bSaved ? std::string() : "Cannot save '" + Scene.string() + "': " + Reason);
		EXPECT_EQ(std::filesystem::exists(Scene), Case.bSaved || Case.bMadeElsewhere);
		if (Case.bMadeElsewhere)
		{
			EXPECT_EQ(FTempFolder::Read(Scene) != Elsewhere, Case.bSaved) << "saved where it is, or left as it was";
		}

		// Unsaved changes under that name are copied aside once the interval has passed, or not at all.
		ASSERT_TRUE(Session.CreateCube());
		Ui.RunFrames(10, Draw);
		const std::optional<FRecoveryInfo> Found = FindRecovery(ProjectFolder);
		EXPECT_EQ(Found.has_value(), Case.bKept);
		EXPECT_TRUE(Found.has_value() || !Case.bSaved) << "a saved scene is a kept scene";
		if (Found)
		{
			EXPECT_EQ(Found->Scene, Case.Scene);
		}
	}
}
