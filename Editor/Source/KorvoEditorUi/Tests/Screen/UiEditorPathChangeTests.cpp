/*
 * Checks that an open, edited screen keeps its unsaved changes while its file or a folder above it
 * is renamed, and that a later save writes to the new place only.
 */
#include "KorvoEditorUi/Screen/UiEditorPanel.h"

#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Session/UiFile.h"
#include "KorvoTest/TempFolder.h"
#include "KorvoUI/UiFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

TEST(UiEditorPathChange, TheOpenScreenFollowsMovesAndSavesItsChangesToTheNewPath)
{
	FTempFolder Project;
	Project.Write("Content/UI/Menu.kui", SerializeUiDocument(MakeUiDocument("Menu")));
	const std::filesystem::path Content = Project.Get() / "Content";
	FEditorSession Session;
	FUiEditorPanel Panel{Content};
	Panel.Open("UI/Menu.kui", Session);
	ASSERT_TRUE(Panel.Model.bOpen);
	ASSERT_TRUE(Panel.Model.AddWidget(EUiWidgetType::Button, "Root", -1, nullptr, {}));

	struct FMove
	{
		const char* OldPath;
		const char* NewPath;
		const char* Expected;
	};
	// Each move starts from where the one before left the file. "UI/Men" is only the beginning of
	// a file name, so it must not match "UI/Menu.kui"; "UI" is a whole folder and does match. An
	// empty new path leaves the screen's path alone.
	for (const FMove& Move :
	     {FMove{"UI/Men", "UI/Other", "UI/Menu.kui"}, FMove{"UI/Menu.kui", "UI/Title.kui", "UI/Title.kui"},
	      FMove{"UI", "Screens", "Screens/Title.kui"}, FMove{"Screens/Title.kui", "", "Screens/Title.kui"}})
	{
		// The first rename fails because "UI/Men" does not exist, which is expected.
		std::error_code Ignored;
		if (*Move.NewPath != '\0')
		{
			std::filesystem::rename(Content / Move.OldPath, Content / Move.NewPath, Ignored);
		}
		Panel.FollowPathChange(Move.OldPath, Move.NewPath);
		EXPECT_EQ(Panel.Model.Path, Move.Expected) << Move.OldPath << " to " << Move.NewPath;
	}
	EXPECT_EQ(Panel.GetUnsavedPaths(), std::vector<std::string>{"Screens/Title.kui"});
	ASSERT_TRUE(Panel.Save(Session));
	EXPECT_NE(FTempFolder::Read(Content / "Screens/Title.kui").find("\"Button\""), std::string::npos);
	EXPECT_FALSE(std::filesystem::exists(Content / "UI/Menu.kui")) << "the old name is not written again";
}
