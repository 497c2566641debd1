#include "KorvoEditorUi/MainWindow/EditorUi.h"

#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Session/UiFile.h"
#include "KorvoTest/TempFolder.h"
#include "KorvoUI/UiFile.h"
#include "Support/ImguiFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

TEST(EditorUiPathChanges, OpenScriptsAndScreensFollowWhatTheContentBrowserMoved)
{
	FTempFolder Content;
	Content.Write("Scripts/Game.lua", "-- the game\n");
	Content.Write("UI/Menu.kui", SerializeUiDocument(MakeUiDocument("Menu")));
	FEditorSession Session;
	FEditorCamera Camera;
	FRenderSettings Settings;
	FImguiFixture Ui;
	FEditorUi Window(Session, Camera, nullptr, Settings, Content.Get());
	Window.ScriptEditor.Open("Scripts/Game.lua", Session);
	ASSERT_EQ(Window.ScriptEditor.OpenScripts.size(), 1u);
	Window.ScriptEditor.OpenScripts[0].Text += "-- changed\n";
	Window.UiEditor.Open("UI/Menu.kui", Session);
	ASSERT_TRUE(Window.UiEditor.Model.AddWidget(EUiWidgetType::Button, "Root", -1, nullptr, {}));

	std::filesystem::rename(Content.Get() / "Scripts", Content.Get() / "Code");
	std::filesystem::rename(Content.Get() / "UI/Menu.kui", Content.Get() / "UI/Title.kui");
	Window.ContentBrowser.PathChanges.push_back({"Scripts", "Code"});
	Window.ContentBrowser.PathChanges.push_back({"UI/Menu.kui", "UI/Title.kui"});
	Ui.RunFrames(2, [&] { Window.Draw(nullptr, false, nullptr, false, nullptr, false); });

	EXPECT_EQ(Window.ScriptEditor.OpenScripts.at(0).Path, "Code/Game.lua");
	EXPECT_EQ(Window.UiEditor.Model.Path, "UI/Title.kui");
	const std::vector<std::string> Unsaved = Window.GetUnsavedDocuments();
	EXPECT_NE(std::find(Unsaved.begin(), Unsaved.end(), "Code/Game.lua"), Unsaved.end());
	EXPECT_NE(std::find(Unsaved.begin(), Unsaved.end(), "UI/Title.kui"), Unsaved.end());
	EXPECT_TRUE(Window.SaveDocuments());
	EXPECT_EQ(FTempFolder::Read(Content.Get() / "Code/Game.lua"), "-- the game\n-- changed\n");
	EXPECT_FALSE(std::filesystem::exists(Content.Get() / "Scripts/Game.lua"));
	EXPECT_FALSE(std::filesystem::exists(Content.Get() / "UI/Menu.kui"));
}
