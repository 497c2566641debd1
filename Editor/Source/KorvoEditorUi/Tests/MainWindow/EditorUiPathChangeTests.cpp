/*
 * Checks that open scripts and screens stay tied to the right files when things are moved, deleted
 * or renamed on disk. The first test renames by hand and queues PathChanges itself; the others
 * call the content browser's RunDelete or RunRename. Frames run before the editors are checked,
 * because the window takes queued changes while it draws. No renderer is given, since the script
 * and screen editors work here without one.
 */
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
	// One entry names a folder and the other a single file: Scripts/Game.lua must become
	// Code/Game.lua by its folder part, while the screen's path is replaced whole.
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
	// A save that still used an old path would bring the old file back, so both old names must
	// stay absent.
	EXPECT_FALSE(std::filesystem::exists(Content.Get() / "Scripts/Game.lua"));
	EXPECT_FALSE(std::filesystem::exists(Content.Get() / "UI/Menu.kui"));
}

namespace
{
// The editor window with no renderer over a Content folder, with a script open in it and a line
// added to it, unsaved.
struct FWindowWithEditedScript
{
	// Fatal gtest assertions cannot be used in a constructor, so the count is an EXPECT, and at
	// throws if no script opened instead of reading past the end.
	FWindowWithEditedScript(const std::filesystem::path& Content, const std::string& Script, const std::string& Line)
	    : Window(Session, Camera, nullptr, Settings, Content)
	{
		Window.ScriptEditor.Open(Script, Session);
		EXPECT_EQ(Window.ScriptEditor.OpenScripts.size(), 1u);
		Window.ScriptEditor.OpenScripts.at(0).Text += Line;
	}

	FScriptEditorPanel::FOpenScript& Tab() { return Window.ScriptEditor.OpenScripts.at(0); }

	// Members are built in the order declared, and Window's constructor is given Session, Camera
	// and Settings, so Window has to come after them.
	FEditorSession Session;
	FEditorCamera Camera;
	FRenderSettings Settings;
	FImguiFixture Ui;
	FEditorUi Window;
	// The lambda holds this, so a copied or moved struct would go on drawing the first one's
	// Window; use it where it was built.
	const FImguiFixture::FDrawFunction Draw = [this] { Window.Draw(nullptr, false, nullptr, false, nullptr, false); };
};
} // namespace

// Deleting a folder in the content browser moves nothing: the open script inside it keeps its
// path, so its save stays in Content, and a screen's picture in it keeps its name.
TEST(EditorUiPathChanges, ADeletedFolderLeavesThePathsOfTheOpenEditorsWhereTheyWere)
{
	FTempFolder Content;
	Content.Write("Scripts/AI/Patrol.lua", "-- walks the fence\n");
	Content.Write("Tex/Base.png", "a picture");
	FUiDocument Menu = MakeUiDocument("Menu");
	FUiWidget Picture = MakeUiWidget(EUiWidgetType::Image, "Picture");
	Picture.Image = "Tex/Base.png";
	Menu.Root.Children = {Picture};
	Content.Write("UI/Menu.kui", SerializeUiDocument(Menu));
	FWindowWithEditedScript Editor(Content.Get(), "Scripts/AI/Patrol.lua", "-- changed\n");
	Editor.Window.UiEditor.Open("UI/Menu.kui", Editor.Session);
	ASSERT_TRUE(Editor.Window.UiEditor.Model.bOpen);

	for (const char* Folder : {"Scripts/AI", "Tex"})
	{
		const FStatus Deleted = Editor.Window.ContentBrowser.RunDelete(Folder);
		ASSERT_TRUE(Deleted) << Deleted.Error;
		Editor.Ui.RunFrames(2, Editor.Draw);
	}
	ASSERT_EQ(Editor.Window.ScriptEditor.OpenScripts.size(), 1u) << "the edited script stays open";
	FScriptEditorPanel::FOpenScript& Script = Editor.Tab();
	EXPECT_EQ(Script.Path, "Scripts/AI/Patrol.lua");
	Editor.Window.ScriptEditor.CheckDisk(Script);
	EXPECT_TRUE(Script.bMissingOnDisk) << "the tab says its file is gone";
	EXPECT_EQ(Editor.Window.ScriptEditor.FullPath(Script), Content.Get() / "Scripts/AI/Patrol.lua")
	    << "a save writes it inside Content";
	const FUiWidget* Shown = Editor.Window.UiEditor.Model.Find("Picture");
	ASSERT_NE(Shown, nullptr);
	EXPECT_EQ(Shown->Image, "Tex/Base.png");
}

// The rename rewrites a script that another program changed since the tab read it: the tab
// follows the rename and still asks about the other program's change.
TEST(EditorUiPathChanges, AScriptChangedByAnotherProgramStillAsksAfterARenameRewritesIt)
{
	FTempFolder Content;
	Content.Write("Scripts/Patrol.lua", "local Tex = \"Tex/Base.png\"\n");
	Content.Write("Tex/Base.png", "a picture");
	// The tab has to read the file before the next write, or the other program's line would be
	// part of what it opened and there would be no change to ask about.
	FWindowWithEditedScript Editor(Content.Get(), "Scripts/Patrol.lua", "-- mine\n");
	Content.Write("Scripts/Patrol.lua", "local Tex = \"Tex/Base.png\"\n-- theirs, a line longer\n");

	const FStatus Renamed = Editor.Window.ContentBrowser.RunRename("Tex/Base.png", "Albedo.png");
	ASSERT_TRUE(Renamed) << Renamed.Error;
	Editor.Ui.RunFrames(2, Editor.Draw);
	FScriptEditorPanel::FOpenScript& Script = Editor.Tab();
	// The rename edits the tab's own text too: Base.png becomes Albedo.png, the unsaved line
	// stays, and the other program's line is not merged in.
	EXPECT_EQ(Script.Text, "local Tex = \"Tex/Albedo.png\"\n-- mine\n");
	// The rename's own write to the file must not make the tab treat the disk content as known, or
	// the other program's line would go unnoticed.
	Editor.Window.ScriptEditor.CheckDisk(Script);
	EXPECT_TRUE(Script.bChangedOnDisk) << "the other program's change is still asked about";
}
