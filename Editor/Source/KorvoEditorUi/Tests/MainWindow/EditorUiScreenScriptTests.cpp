/*
 * Asks one editor window for the script of two screens in turn and reads back which script was
 * opened. The screens and one script are written to a temporary content folder, and the window is
 * drawn by headless ImGui frames, so no project is needed. Both cases share one session, whose log
 * must hold no error at the end.
 */
#include "KorvoEditorUi/MainWindow/EditorUi.h"

#include "KorvoEditorUi/Script/UiScriptStub.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoTest/TempFolder.h"
#include "KorvoUI/UiFile.h"
#include "Support/ImguiFixture.h"

#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <string>

// "Open the screen script" with no widget selected: a screen without a script gets its stub,
// one with a script opens it, and either way the Script Editor takes the focus.
TEST(EditorUiScreenScript, TheScreenScriptOpensWithOrWithoutAFileAndTakesTheFocus)
{
	FTempFolder Content;
	Content.Write("UI/Hud.kui", SerializeUiDocument(MakeUiDocument("Hud")));
	Content.Write("UI/Menu.kui", SerializeUiDocument(MakeUiDocument("Menu")));
	// Only Menu has a script on disk: its text must come back as it is, while Hud gets the
	// generated one.
	Content.Write("Scripts/Menu.lua", "local Menu = {}\nreturn Menu\n");
	FEditorSession Session;
	FEditorCamera Camera;
	FRenderSettings Settings;
	FImguiFixture Ui;
	FEditorUi Window(Session, Camera, nullptr, Settings, Content.Get());
	const auto Draw = [&] { Window.Draw(nullptr, false, nullptr, false, nullptr, false); };

	struct FCase
	{
		const char* Screen;
		std::string Text;
		bool bNewFile;
	};
	const FCase Cases[] = {
	    {"UI/Hud.kui", MakeUiScreenScriptText("Hud"), true},
	    {"UI/Menu.kui", "local Menu = {}\nreturn Menu\n", false},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Screen);
		Window.UiEditor.Open(Case.Screen, Session);
		Ui.RunFrames(2, Draw);
		// Takes the focus from all windows, since the Script Editor may still hold it from the
		// case before.
		ImGui::SetWindowFocus(nullptr);
		Window.UiEditor.RequestWidgetScript("");
		Ui.RunFrames(2, Draw);
		const auto& Scripts = Window.ScriptEditor.OpenScripts;
		ASSERT_FALSE(Scripts.empty());
		EXPECT_EQ(Scripts.back().Path, GetUiScreenScriptPath(Window.UiEditor.Model.Document.Name));
		EXPECT_EQ(Scripts.back().Text, Case.Text);
		EXPECT_EQ(Scripts.back().bNewFile, Case.bNewFile);
		// NavWindow may be a child window inside the panel, so the name is taken from its root.
		const ImGuiWindow* Focused = ImGui::GetCurrentContext()->NavWindow;
		ASSERT_NE(Focused, nullptr);
		EXPECT_STREQ(Focused->RootWindow->Name, "Script Editor");
	}
	for (const FEditorLogLine& Line : Session.Log.Lines)
	{
		EXPECT_NE(Line.Level, EEditorLogLevel::Error) << Line.Text;
	}
}
