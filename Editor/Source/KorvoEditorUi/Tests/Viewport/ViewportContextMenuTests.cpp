/*
 * Drives the viewport's entity commands through simulated ImGui input and checks the resulting
 * session. Shortcuts act on the current selection and the clipboard, and are ignored when disabled
 * or while playing. RunReported wraps an edit so that a failure leaves one log line, whoever wrote
 * it. The rename popup needs several frames to open, take focus and accept text, so its test
 * passes the same draw callback to each step.
 */
#include "KorvoEditorUi/Viewport/ViewportContextMenu.h"

#include "KorvoEditorUi/Session/EditorClipboard.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "Support/ImguiFixture.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::size_t CountEntities(const FEditorSession& Session)
{
	return Session.Commands.ListEntities().size();
}

// Keeps the session, clipboard, menu and ImGui context together so that a sequence of key taps
// shares one state, as it would in the editor.
struct FShortcutScene
{
	FEditorSession Session;
	FEditorClipboard Clipboard;
	FViewportContextMenu Menu;
	FImguiFixture Imgui;
	bool bEnabled = true;

	// HandleShortcuts runs inside the simulated frames, where the key press is visible, and reads
	// bEnabled at that moment. Afterwards the modifiers are released and an empty frame is run, so
	// that Ctrl or Cmd does not carry over into the next tap.
	void Tap(int Key, bool bCtrl, bool bSuper = false)
	{
		Imgui.SetModifiers(bCtrl, false, false, bSuper);
		Imgui.TapKey(Key, [this]() { Menu.HandleShortcuts(Session, Clipboard, bEnabled, glm::vec3(5, 0, 5)); });
		Imgui.SetModifiers(false, false);
		Imgui.RunFrame();
	}
};
} // namespace

TEST(ViewportContextMenuTests, ShortcutsDuplicateCopyPasteAndDeleteTheSelection)
{
	FShortcutScene Scene;
	const FEntity A = Scene.Session.CreateCube().Value;
	const FEntity B = Scene.Session.CreateCube().Value;
	Scene.Session.Selection.Entities = {A, B};

	// The steps below build on each other: 2 entities become 4, a paste makes 6, Delete leaves 4
	// and Backspace 3.
	Scene.Tap(GLFW_KEY_D, true);
	EXPECT_EQ(CountEntities(Scene.Session), 4u) << "Ctrl+D duplicates both selected entities";
	EXPECT_EQ(Scene.Session.Selection.GetAll(Scene.Session.Registry).size(), 2u) << "the copies are selected";

	Scene.Tap(GLFW_KEY_C, false, true);
	EXPECT_EQ(Scene.Clipboard.Snapshots.size(), 2u) << "Cmd+C copies the selection";

	// Clearing the selection leaves the clipboard alone, so the paste further down still has its
	// two snapshots.
	Scene.Session.Selection.Clear();
	Scene.Tap(GLFW_KEY_D, true);
	EXPECT_EQ(CountEntities(Scene.Session), 4u) << "Ctrl+D with nothing selected does nothing";
	Scene.Tap(GLFW_KEY_V, true);
	EXPECT_EQ(CountEntities(Scene.Session), 6u) << "Ctrl+V pastes with an empty selection";
	FGizmoTransform Pasted;
	// Paste selects what it created, so the primary is now a pasted entity. The Delete below
	// depends on this to remove the two copies and not the originals.
	ASSERT_TRUE(Scene.Session.GetTransform(Scene.Session.Selection.GetPrimary(Scene.Session.Registry), Pasted));

	Scene.Tap(GLFW_KEY_V, false);
	EXPECT_EQ(CountEntities(Scene.Session), 6u) << "V alone pastes nothing";
	Scene.Tap(GLFW_KEY_DELETE, false);
	EXPECT_EQ(CountEntities(Scene.Session), 4u) << "Delete removes the pasted selection";
	Scene.Session.Selection.Entities = {A};
	Scene.Tap(GLFW_KEY_BACKSPACE, false);
	EXPECT_EQ(CountEntities(Scene.Session), 3u) << "Backspace deletes too";
	EXPECT_TRUE(Scene.Session.Log.Lines.empty());
}

TEST(ViewportContextMenuTests, ShortcutsStayQuietWhenDisabledOrPlaying)
{
	FShortcutScene Scene;
	const FEntity A = Scene.Session.CreateCube().Value;
	Scene.Session.Selection.Entities = {A};
	Scene.bEnabled = false;
	Scene.Tap(GLFW_KEY_DELETE, false);
	Scene.Tap(GLFW_KEY_D, true);
	EXPECT_EQ(CountEntities(Scene.Session), 1u) << "nothing happens while the viewport is not hovered";
	Scene.bEnabled = true;
	ASSERT_TRUE(Scene.Session.StartPlay());
	// Counted after play has started, so the comparison covers the key press alone and not
	// anything StartPlay may change.
	const std::size_t Playing = CountEntities(Scene.Session);
	Scene.Tap(GLFW_KEY_DELETE, false);
	EXPECT_EQ(CountEntities(Scene.Session), Playing) << "nothing is deleted while playing";
	ASSERT_TRUE(Scene.Session.StopPlay());
}

TEST(ViewportContextMenuTests, AFailedEditLeavesExactlyOneLine)
{
	FEditorSession Session;
	const FEntity A = Session.CreateCube().Value;
	Session.Log.Clear();
	const std::uint64_t Before = Session.Log.TotalCount;
	// A cube already has a Transform, so adding another fails and the session logs the error
	// itself. RunReported must notice that line and not add its own.
	const FStatus Added = RunReported(Session, "add Transform", [&]() { return Session.AddComponent(A, "Transform"); });
	ASSERT_FALSE(Added);
	EXPECT_EQ(Session.Log.TotalCount, Before + 1) << "the session's own line is not followed by a second";
	EXPECT_EQ(Session.Log.Lines.back().Text, "Cannot add Transform: " + Added.Error);
	EXPECT_EQ(Session.Log.Lines.back().Level, EEditorLogLevel::Error);

	// This callback fails without logging anything, so here RunReported has to write the line,
	// built from the action name and the error.
	const FStatus Quiet = RunReported(Session, "copy", []() { return FStatus::Failure("Nothing is selected"); });
	ASSERT_FALSE(Quiet);
	EXPECT_EQ(Session.Log.TotalCount, Before + 2);
	EXPECT_EQ(Session.Log.Lines.back().Text, "Cannot copy: Nothing is selected");
	EXPECT_TRUE(RunReported(Session, "copy", []() { return FStatus::Success(); }));
	EXPECT_EQ(Session.Log.TotalCount, Before + 2) << "a success adds nothing";
}

TEST(ViewportContextMenuTests, RenameTextIsCutAtACodePointBoundary)
{
	struct FCase
	{
		std::string Text;
		std::size_t Max;
		std::string Expected;
	};
	// The first case is plain ASCII and is cut at exactly 127 bytes. In the third, 126 + 2 = 128
	// bytes is one too many, so the whole character goes; in the last, 124 + 3 = 127 just fits.
	const std::string Long(200, 'a');
	// "é" is two bytes and "€" three: a cut inside either steps back before its first byte.
	const FCase Cases[] = {
	    {Long, 127, std::string(127, 'a')},
	    {"short", 127, "short"},
	    {std::string(126, 'a') + "\xC3\xA9", 127, std::string(126, 'a')},
	    {std::string(125, 'a') + "\xE2\x82\xAC", 127, std::string(125, 'a')},
	    {std::string(124, 'a') + "\xE2\x82\xAC", 127, std::string(124, 'a') + "\xE2\x82\xAC"},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(CutAtCodePoint(Case.Text, Case.Max), Case.Expected) << Case.Text.size();
	}
}

TEST(ViewportContextMenuTests, RenamePopupWritesTheNameOnEnter)
{
	FEditorSession Session;
	FEditorClipboard Clipboard;
	FViewportContextMenu Menu;
	FImguiFixture Imgui;
	const FEntity A = Session.CreateCube().Value;
	const std::string Label = std::string(126, 'a') + "\xC3\xA9";
	ASSERT_TRUE(Session.SetField(A, "Name", "Name", FFieldValue(Label), false));
	const auto Draw = [&]()
	{
		ImGui::Begin("Viewport");
		(void)Menu.Draw(Session, Clipboard);
		ImGui::End();
	};
	Imgui.RunFrame(
	    [&]()
	    {
		    ImGui::Begin("Viewport");
		    // Opened inside the same "Viewport" window that Draw uses, because ImGui derives popup
		    // ids from the current window's id stack.
		    Menu.Open(A, glm::vec3(0.0f));
		    ImGui::End();
	    });
	Imgui.RunFrames(2, Draw);
	// Choose "Rename..." as the menu does, then confirm the cut text unchanged.
	const std::string Cut = CutAtCodePoint(Label, 127);
	std::copy(Cut.begin(), Cut.end(), Menu.RenameBuffer.begin());
	// std::copy writes no terminator. The two-byte character does not fit in 127 bytes, so the cut
	// text is 126 long and the NUL goes to index 126.
	Menu.RenameBuffer[Cut.size()] = '\0';
	Menu.bRenameRequested = true;
	// Gives the popup a few frames to appear and focus its text field before typing starts.
	Imgui.RunFrames(3, Draw);
	// Typing replaces the prefilled name because the field starts with its text selected;
	// otherwise the "b" would be added to the long name.
	Imgui.TypeText("b", Draw);
	Imgui.TapKey(GLFW_KEY_ENTER, Draw);
	Imgui.RunFrames(2, Draw);
	EXPECT_EQ(Session.GetEntityLabel(A), "b") << "the selected text is replaced by what was typed";
}
