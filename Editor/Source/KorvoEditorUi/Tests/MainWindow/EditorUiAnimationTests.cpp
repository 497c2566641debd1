/*
 * Exercises the animation editor inside the main window: opening it, unsaved work, moved content,
 * undo and window order. Most tests open it with Legs selected, and three of them add an unsaved
 * clip named "Idle" whose fate they follow. Requests are left as menu actions, flags or path
 * changes, and frames are run to let the window act on them.
 */
#include "KorvoEditorUi/MainWindow/EditorUi.h"

#include "KorvoAssets/AnimationSidecar.h"
#include "KorvoCore/Components.h"
#include "MainWindow/EditorUiFixture.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <string>
#include <vector>

namespace
{
using FList = std::vector<std::string>;

class EditorUiAnimation : public EditorUiLegsFixture
{
protected:
	// Opens the window from the Window menu on the selected Legs and makes one clip.
	void OpenAndMakeAClip()
	{
		Window->HandleMenuAction({EMenuCommand::ToggleAnimationEditor, 0});
		// The model is loaded by drawing, so the clip can only be made after these frames.
		Ui.RunFrames(2, Draw);
		ASSERT_TRUE(Window->AnimationEditor.bModelReady);
		ASSERT_TRUE(Window->AnimationEditor.EditModel.CreateClip("Idle", 1.0f).bOk);
	}
};
} // namespace

TEST_F(EditorUiAnimation, TheWindowMenuAndTheAnimationToolOpenTheWindow)
{
	EXPECT_FALSE(Window->MakeMenuState().bShowAnimationEditor);
	Window->HandleMenuAction({EMenuCommand::ToggleAnimationEditor, 0});
	Ui.RunFrames(2, Draw);
	EXPECT_TRUE(Window->AnimationEditor.bOpen);
	EXPECT_TRUE(Window->MakeMenuState().bShowAnimationEditor);
	EXPECT_EQ(Window->AnimationEditor.Target, Legs) << "the selected model is taken at once";
	EXPECT_NE(Ui.FindWindow("Animation Editor"), nullptr);

	Window->HandleMenuAction({EMenuCommand::ToggleAnimationEditor, 0});
	EXPECT_FALSE(Window->AnimationEditor.bOpen);
	// The panel only raises a flag; the window opens the editor and clears the flag while drawing,
	// so one request opens it once.
	Window->ModePanel.bOpenAnimationEditor = true;
	Ui.RunFrames(2, Draw);
	EXPECT_TRUE(Window->AnimationEditor.bOpen);
	EXPECT_FALSE(Window->ModePanel.bOpenAnimationEditor) << "the request is taken";
}

TEST_F(EditorUiAnimation, UnsavedAnimationsAskBeforeLeavingAndAreSavedWithEverything)
{
	OpenAndMakeAClip();
	ASSERT_NO_FATAL_FAILURE(ExpectQuitToAskFirst({"Models/Legs.gltf.kanim"}));
	EXPECT_TRUE(Window->SaveEverything());
	EXPECT_FALSE(Window->HasUnsavedWork());
	EXPECT_TRUE(Window->GetUnsavedDocuments().empty());
	// Reads the clips back from disk, against the rig being edited, to show that the save reached
	// the file and did not merely clear the unsaved state.
	const TResult<FParsedAnimations> Loaded =
	    LoadAnimationSidecar("Models/Legs.gltf", Content, Window->AnimationEditor.EditModel.Rig);
	ASSERT_TRUE(Loaded.bOk) << Loaded.Error;
	ASSERT_EQ(Loaded.Value.Clips.size(), 1u);
	EXPECT_EQ(Loaded.Value.Clips[0].Name, "Idle");
}

TEST_F(EditorUiAnimation, TheOpenModelFollowsAMoveInTheContentBrowser)
{
	OpenAndMakeAClip();
	// Stands in for a folder move reported by the content browser. Only the prefix changes:
	// Models/Legs.gltf becomes Characters/Legs.gltf, and the unsaved document's name follows it.
	Window->ContentBrowser.PathChanges.push_back({"Models", "Characters"});
	Ui.RunFrame(Draw);
	EXPECT_EQ(Window->AnimationEditor.EditModel.ModelPath, "Characters/Legs.gltf");
	EXPECT_EQ(Window->GetUnsavedDocuments(), (FList{"Characters/Legs.gltf.kanim"}));
}

TEST_F(EditorUiAnimation, TheFocusedWindowKeepsCtrlZForItsOwnEdits)
{
	OpenAndMakeAClip();
	// The shortcut goes by focus, so without it the key press would prove nothing about this
	// window.
	ASSERT_TRUE(Window->AnimationEditor.bWindowFocused);
	Ui.SetModifiers(true, false);
	Ui.TapKey(GLFW_KEY_Z, Draw);
	Ui.SetModifiers(false, false);
	// An index of -1 means that no clip has the name.
	EXPECT_EQ(Window->AnimationEditor.EditModel.FindClip("Idle"), -1) << "the window undid its clip";
	EXPECT_TRUE(Session.Registry.IsAlive(Legs)) << "the scene's creation was not undone";
}

// The viewport and the content browser sit over their layout slots; keeping them there must not
// lift them over a floating window such as this one, which would hide its preview.
TEST_F(EditorUiAnimation, TheWindowStaysInFrontOfThePanelsItCovers)
{
	Window->HandleMenuAction({EMenuCommand::ToggleAnimationEditor, 0});
	Ui.RunFrames(3, Draw);
	ImGuiWindow* Editor = Ui.FindWindow("Animation Editor");
	ASSERT_NE(Editor, nullptr);
	for (const char* Panel : {"Viewport", "Content Browser"})
	{
		ImGuiWindow* Covered = Ui.FindWindow(Panel);
		ASSERT_NE(Covered, nullptr) << Panel;
		// ImGui keeps its windows in back-to-front order, so the higher index is the one in front.
		EXPECT_GT(ImGui::FindWindowDisplayIndex(Editor), ImGui::FindWindowDisplayIndex(Covered)) << Panel;
	}
}
