/*
 * Drives the script editor panel frame by frame and checks the text, caret, undo steps, completion
 * list, prompts and saved files that come out. The fixture holds a temporary Content folder, a
 * session and the panel; OpenWith writes a script, opens it and gives its text box the keyboard.
 * Keys then arrive in one of three ways: through Type and Tap, as queued events at five frames a
 * second, or on an FTimedInput timeline at a chosen rate. Tests that loop over cases drop the open
 * tab and draw two frames before the next case.
 */
#include "KorvoEditorUi/Script/ScriptEditorPanel.h"

#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Shell/ImguiInputQueue.h"
#include "KorvoTest/TempFolder.h"
#include "Shell/LayoutKeys.h"
#include "Shell/TimedInput.h"
#include "Support/ImguiFixture.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// The panel drawn every frame over a script in a temporary Content folder, with the text
// input given the keyboard at a chosen offset.
class ScriptTextViewTests : public ::testing::Test
{
protected:
	// Members are initialised in the order of their declaration: Content reads Folder and Panel
	// reads Content, so the three must keep that order.
	ScriptTextViewTests() : Content(Folder.Get() / "Content"), Panel(Content)
	{
		// As in the editor, whose keyboard also moves ImGui's navigation.
		Ui.GetIo().ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
		std::filesystem::create_directories(Content / "Scripts");
	}

	// Needs a panel without tabs, as Script() is the first tab and the size is checked to be 1.
	// Two frames draw the new text box before the jump, and three more let the jump move the caret
	// and activate the box.
	FScriptEditorPanel::FOpenScript& OpenWith(std::string_view Text, std::uint64_t Caret)
	{
		File = Folder.Write("Content/Scripts/View.lua", Text);
		Panel.Open("Scripts/View.lua", Session);
		EXPECT_EQ(Panel.OpenScripts.size(), 1u);
		Ui.RunFrames(2, Draw);
		Panel.JumpTo(Script(), Caret);
		Ui.RunFrames(3, Draw);
		EXPECT_TRUE(IsTextActive()) << "the jump gave the text input the keyboard";
		EXPECT_EQ(Script().Caret, Caret);
		return Script();
	}

	// The first tab, which must exist. Tests with several tabs index OpenScripts themselves.
	FScriptEditorPanel::FOpenScript& Script() { return Panel.OpenScripts.front(); }

	bool IsTextActive() const
	{
		// The panel stores the text box's ImGui id, so the box has the keyboard when that id is
		// ImGui's active one.
		return !Panel.OpenScripts.empty() && ImGui::GetActiveID() == Panel.OpenScripts.front().TextInputId;
	}

	// The modifiers are released again afterwards, so they do not reach the next key.
	void Tap(int Key, bool bCtrl = false, bool bShift = false)
	{
		Ui.SetModifiers(bCtrl, bShift);
		Ui.TapKey(Key, Draw);
		Ui.SetModifiers(false, false);
	}

	// The text input's own window: its top left is where the first line's text box begins.
	ImGuiWindow* FindTextWindow() const
	{
		for (ImGuiWindow* Window : ImGui::GetCurrentContext()->Windows)
		{
			// ImGui puts the parent's name before a child window's name, hence the search for a
			// part of it. WasActive passes over windows that ImGui still lists although they are
			// no longer drawn.
			if (std::string_view(Window->Name).find("/##text_") != std::string_view::npos && Window->WasActive)
			{
				return Window;
			}
		}
		return nullptr;
	}

	float GetTextScrollX() const
	{
		const ImGuiInputTextState* State = ImGui::GetInputTextState(Panel.OpenScripts.front().TextInputId);
		// The state is null while another field is being edited, and the scroll then counts as
		// zero.
		return State != nullptr ? State->ScrollX : 0.0f;
	}

	// The middle of the line just right of where the caret at Offset is drawn.
	ImVec2 PointAt(std::uint64_t Offset)
	{
		ImGuiWindow* Window = FindTextWindow();
		EXPECT_NE(Window, nullptr);
		// An ASSERT cannot be used in a function that returns a value, so the failure is recorded
		// above and a harmless point is returned.
		if (Window == nullptr)
		{
			return ImVec2(0, 0);
		}
		const ImVec2 At = Panel.GetCaretScreenPosition(Script(), Offset, Window->Pos, GetTextScrollX());
		return ImVec2(At.x + 1.0f, At.y + ImGui::GetTextLineHeight() * 0.5f);
	}

	// Input as a typist gives it at a few frames a second: everything arrives between frames.
	void FeedSlowly(std::initializer_list<FImguiInputEvent> Events, int Frames = 0)
	{
		for (const FImguiInputEvent& Event : Events)
		{
			QueueImguiInput(Queue, Event);
		}
		// Runs until the queue is empty and for at least Frames frames, because one frame need not
		// take all queued events.
		for (int Frame = 0; Frame < Frames || !Queue.Pending.empty(); ++Frame)
		{
			Ui.GetIo().DeltaTime = 0.2f;
			ApplyQueuedImguiInput(Queue, Ui.GetIo(), 0.0);
			Ui.RunFrame(Draw);
		}
		// The other helpers count on short frames, so the slow step must not outlast this call.
		Ui.GetIo().DeltaTime = 1.0f / 60.0f;
	}

	static FImguiInputEvent KeyEvent(int Key, bool bDown)
	{
		return FImguiInputEvent{EImguiInputKind::Key, static_cast<unsigned int>(Key), bDown, 0.0, ImVec2(0, 0)};
	}

	// A line feed goes in as the Enter key, which is what triggers the indentation; other bytes go
	// in as characters. The text must be ASCII, as each byte becomes one character.
	void TypeSlowly(std::string_view Text)
	{
		for (const char Byte : Text)
		{
			if (Byte == '\n')
			{
				FeedSlowly({KeyEvent(GLFW_KEY_ENTER, true), KeyEvent(GLFW_KEY_ENTER, false)});
			}
			else
			{
				FeedSlowly({FImguiInputEvent{EImguiInputKind::Character, static_cast<unsigned char>(Byte), true, 0.0,
				                             ImVec2(0, 0)}});
			}
		}
	}

	void ClickSlowly(ImVec2 At)
	{
		// Clicks lie a second apart, well over ImGui's default double-click time of 0.3 s, so two
		// in a row do not select a word.
		ClickTime += 1.0;
		FeedSlowly({FImguiInputEvent{EImguiInputKind::MouseButton, 0, true, ClickTime, At},
		            FImguiInputEvent{EImguiInputKind::MouseButton, 0, false, ClickTime + 0.05, At}},
		           2);
	}

	// Hands over one byte at a time, so the text must be ASCII.
	void Type(std::string_view Text)
	{
		for (const char Byte : Text)
		{
			Ui.TypeText(std::string(1, Byte), Draw);
		}
	}

	FImguiFixture Ui;
	FImguiInputQueue Queue;
	double ClickTime = 0.0;
	FTempFolder Folder;
	std::filesystem::path Content;
	std::filesystem::path File;
	FEditorSession Session;
	FScriptEditorPanel Panel;
	// Kept as a variable, so that a test can put in a function that draws other windows beside the
	// panel.
	FImguiFixture::FDrawFunction Draw = [this]
	{
		Panel.Draw(Session);
	};
};

TEST_F(ScriptTextViewTests, TypingEditsTheTextAndMarksTheTabUnsaved)
{
	// Offset 11 is the end of the first line, before its line feed. The four typed characters take
	// the caret to 15.
	OpenWith("local x = 1\n", 11);
	Type(" + 2");
	EXPECT_EQ(Script().Text, "local x = 1 + 2\n");
	EXPECT_EQ(Script().Caret, 15u);
	EXPECT_TRUE(Panel.HasUnsavedChanges());
	ASSERT_NE(Ui.FindWindow("Script Editor"), nullptr);

	Type(" ");
	// With the list closed, Escape goes to the text box itself. ImGui's own text input answers
	// Escape by restoring the text it was activated with, which must not happen here.
	ASSERT_FALSE(Script().bCompletionOpen);
	Tap(GLFW_KEY_ESCAPE);
	Type("3");
	EXPECT_EQ(Script().Text, "local x = 1 + 2 3\n") << "Escape never puts back the text from before the edits";
}

TEST_F(ScriptTextViewTests, EnterIndentsLikeTheLineAndOpensBlocks)
{
	// Enter repeats the line's one tab and adds a second because the line ends in "then". The
	// caret goes from 10 to 13: one line feed and two tabs.
	OpenWith("\tif a then\n", 10);
	Tap(GLFW_KEY_ENTER);
	EXPECT_EQ(Script().Text, "\tif a then\n\t\t\n");
	EXPECT_EQ(Script().Caret, 13u);
	Type("b()");
	Tap(GLFW_KEY_ENTER);
	EXPECT_EQ(Script().Text, "\tif a then\n\t\tb()\n\t\t\n") << "one line break per press, carrying the indentation";
}

TEST_F(ScriptTextViewTests, AFunctionTypedLineByLineAtAFewFramesASecondKeepsEveryKey)
{
	const std::string Start = "function Door:OnStart()\n";
	OpenWith(Start + "\n", 0);
	// The click lands at the end of the first line, from where the first Enter opens the
	// function's body.
	ClickSlowly(PointAt(Start.size() - 1));
	ASSERT_TRUE(IsTextActive());
	ASSERT_EQ(Script().Caret, Start.size() - 1);
	TypeSlowly("\nlocal a = 1\nif a then\nprint(a)\nend");
	EXPECT_TRUE(IsTextActive()) << "the text keeps the keyboard after every Enter";
	EXPECT_EQ(Script().Text, "function Door:OnStart()\n\tlocal a = 1\n\tif a then\n\t\tprint(a)\n\t\tend\n\n");
	// Backspace leaves "en" and Left puts the caret between the two letters, so the "x" makes
	// "exn". If either key had moved ImGui's navigation instead, the word would look different.
	FeedSlowly({KeyEvent(GLFW_KEY_BACKSPACE, true), KeyEvent(GLFW_KEY_BACKSPACE, false)});
	FeedSlowly({KeyEvent(GLFW_KEY_LEFT, true), KeyEvent(GLFW_KEY_LEFT, false)});
	TypeSlowly("x");
	EXPECT_NE(Script().Text.find("\t\texn\n"), std::string::npos)
	    << "Backspace and the arrows reach the text, not the window's navigation: " << Script().Text;
}

TEST_F(ScriptTextViewTests, OnALongTabIndentedLineTheColouredTextTheCaretAndClicksLineUp)
{
	// A scaled font, as on most screens: its advances are not whole pixels.
	Ui.GetIo().FontGlobalScale = 1.15f;
	const std::string Head = "function Door:OnUpdate()\n";
	const std::string Line =
	    "\t\tlocal moved = korvo.entity.get_position(self.entity) + self.speed * korvo.time.delta(\"s\")";
	OpenWith(Head + Line + "\nend\n", 0);
	// The first and the last "self" are tried because a rounding error for each character adds up
	// along the line and would show most at the later one.
	for (const std::uint64_t Self : {Head.size() + Line.find("self"), Head.size() + Line.rfind("self")})
	{
		ClickSlowly(PointAt(Self));
		EXPECT_EQ(Script().Caret, Self) << "the click before 'self' at column " << Self - Head.size();
	}

	// The string is the only text in its colour; its opening quote is drawn where the text box,
	// which hit-tests the clicks, puts its own caret before that quote.
	const std::uint64_t Quote = Head.size() + Line.find('"');
	Panel.JumpTo(Script(), Quote);
	Ui.RunFrames(3, Draw);
	ASSERT_EQ(Script().Caret, Quote);
	// ImGui reports the input method's position one pixel to the left of the text box's caret,
	// which is added back here.
	const float BoxCaretX = ImGui::GetCurrentContext()->PlatformImePos.x + 1.0f;
	const ImFontGlyph* QuoteGlyph = ImGui::GetFont()->FindGlyph('"');
	ASSERT_NE(QuoteGlyph, nullptr);
	// A glyph's quad starts X0 to the right of the pen position. X0 is in the font's own size and
	// has to be scaled to the drawn size before it is subtracted.
	const float GlyphLeft = QuoteGlyph->X0 * ImGui::GetFontSize() / ImGui::GetFont()->FontSize;
	// Takes the leftmost vertex in the string's colour. If none is found the huge start value
	// stays, and the comparison below fails.
	float DrawnX = 1.0e9f;
	for (ImGuiWindow* Window : ImGui::GetCurrentContext()->Windows)
	{
		if (std::string_view(Window->Name).find("/##code_") == std::string_view::npos)
		{
			continue;
		}
		for (const ImDrawVert& Vertex : Window->DrawList->VtxBuffer)
		{
			if (Vertex.col == IM_COL32(214, 157, 133, 255))
			{
				DrawnX = std::min(DrawnX, Vertex.pos.x - GlyphLeft);
			}
		}
	}
	EXPECT_NEAR(DrawnX, BoxCaretX, 1.5f) << "the coloured text sits where the text box has its characters";
	EXPECT_NEAR(PointAt(Quote).x - 1.0f, BoxCaretX, 1.0f) << "the drawn caret is the text box's caret";
}

TEST_F(ScriptTextViewTests, TabIndentsASelectionOfLinesAndShiftTabOutdents)
{
	OpenWith("a\nb\n", 0);
	Tap(GLFW_KEY_A, true);
	// Four bytes are the whole text, so the selection ends on the empty last line, which gets no
	// tab.
	ASSERT_EQ(Script().SelectionEnd, 4u);
	Tap(GLFW_KEY_TAB);
	EXPECT_EQ(Script().Text, "\ta\n\tb\n");
	Tap(GLFW_KEY_TAB, false, true);
	EXPECT_EQ(Script().Text, "a\nb\n");

	Tap(GLFW_KEY_END);
	Tap(GLFW_KEY_TAB);
	// Compared with the caret instead of a fixed offset, so it holds for whichever line the caret
	// is on.
	EXPECT_EQ(Script().Text.find('\t'), Script().Caret - 1) << "a plain Tab types a tab";
}

TEST_F(ScriptTextViewTests, CompletionKeysMoveThroughTheListAndAccept)
{
	OpenWith("\n", 0);
	Type("korvo.");
	ASSERT_TRUE(Script().bCompletionOpen);
	ASSERT_EQ(Script().Completions.size(), 23u);
	EXPECT_EQ(Script().Completions.front().Label, "animation");
	// The highlight starts at 0. Up wraps to 22, the first Down wraps back to 0 and the second
	// reaches 1, the entry that Enter accepts as "audio".
	Tap(GLFW_KEY_UP);
	EXPECT_EQ(Script().CompletionIndex, 22) << "Up wraps to the last entry";
	Tap(GLFW_KEY_DOWN);
	Tap(GLFW_KEY_DOWN);
	EXPECT_EQ(Script().CompletionIndex, 1);
	Tap(GLFW_KEY_ENTER);
	EXPECT_EQ(Script().Text, "korvo.audio.\n") << "Enter accepts instead of breaking the line";
	EXPECT_TRUE(Script().bCompletionOpen) << "accepting a module shows its members at once";
	EXPECT_EQ(Script().Completions.front().Label, "get_master_volume");

	Tap(GLFW_KEY_ESCAPE);
	EXPECT_FALSE(Script().bCompletionOpen);
	EXPECT_EQ(Script().Text, "korvo.audio.\n") << "Escape closes the list and keeps every edit";
	EXPECT_TRUE(IsTextActive());

	// The list was closed with Escape and no text has changed since, so it takes an explicit
	// request to open it again.
	Tap(GLFW_KEY_SPACE, true);
	EXPECT_TRUE(Script().bCompletionOpen) << "Ctrl+Space asks for the list";
	Tap(GLFW_KEY_TAB);
	EXPECT_EQ(Script().Text, "korvo.audio.get_master_volume()\n");
	// The caret stands behind the brackets: 12 bytes of "korvo.audio.", 17 of the name and 2 for
	// "()".
	EXPECT_EQ(Script().Caret, 31u);
}

TEST_F(ScriptTextViewTests, FindAndReplaceWorkThroughTheFindBar)
{
	OpenWith("a a\nb a\n", 0);
	Tap(GLFW_KEY_F, true);
	ASSERT_TRUE(Script().bFindOpen);
	Ui.RunFrames(2, Draw);
	Type("a");
	// The matches are at 0, 2 and 6. FindCurrent holds the byte offset of the current match, not
	// its place in the results, which is why Enter takes it from 0 to 2.
	EXPECT_EQ(Script().FindResults.size(), 3u);
	EXPECT_EQ(Script().FindCurrent, 0u) << "typing jumps to the first match at or after the caret";
	Tap(GLFW_KEY_ENTER);
	EXPECT_EQ(Script().FindCurrent, 2u);
	Ui.RunFrames(2, Draw);
	Tap(GLFW_KEY_ENTER, false, true);
	EXPECT_EQ(Script().FindCurrent, 0u) << "Shift+Enter steps back";

	// Fills the field's buffer directly; the replace functions read it from there.
	std::snprintf(Script().ReplaceText.data(), Script().ReplaceText.size(), "aa");
	Panel.ReplaceCurrentMatch(Script(), ImGui::GetTime());
	Ui.RunFrame(Draw);
	EXPECT_EQ(Script().Text, "aa a\nb a\n");
	// The "aa" put in at 0 is passed over although it matches again, and the next match after it
	// is at 3.
	EXPECT_EQ(Script().FindCurrent, 3u) << "the next match after the inserted text";

	Panel.ReplaceAllFound(Script(), ImGui::GetTime());
	Ui.RunFrame(Draw);
	// The replaced text counts now: "aa a" and "b a" hold four matches, at 0, 1, 3 and 7.
	EXPECT_EQ(Script().ReplaceStatus, "4 replacements");
	EXPECT_EQ(Script().Text, "aaaa aa\nb aa\n");

	Tap(GLFW_KEY_ESCAPE);
	EXPECT_FALSE(Script().bFindOpen) << "Escape closes the find bar";
}

TEST_F(ScriptTextViewTests, AReloadFromDiskWhileTheTextIsActiveKeepsTheDiskText)
{
	OpenWith("old = 1\n", 0);
	Type("o");
	// Saving makes the tab clean. The reload below is expected because there are no unsaved
	// changes it could lose.
	Tap(GLFW_KEY_S, true);
	ASSERT_EQ(FTempFolder::Read(File), "oold = 1\n");
	{
		// The inner block closes the stream, so the content is on disk before the write time is
		// changed.
		std::ofstream Stream(File, std::ios::binary | std::ios::trunc);
		Stream << "new = 2\n";
	}
	// Two writes in quick succession can get the same time from the file system. Five seconds more
	// make the change visible to a comparison of times.
	std::filesystem::last_write_time(File, std::filesystem::last_write_time(File) + std::chrono::seconds(5));
	Ui.RunFrames(40, Draw);
	ASSERT_EQ(Script().Text, "new = 2\n") << "the clean tab reloaded";
	Ui.RunFrames(2, Draw);
	ASSERT_TRUE(IsTextActive()) << "the view takes the keyboard back after the reload";
	Type("x");
	// The caret was at 1 behind the typed "o" and stays there through the reload, so the "x" goes
	// between "n" and "e".
	EXPECT_EQ(Script().Text, "nxew = 2\n") << "the typed key lands in the disk text at the caret, not in the old copy";
	// One key was typed since the reload, so the second and third undo must find nothing to take
	// back.
	for (int Press = 0; Press < 3; ++Press)
	{
		Tap(GLFW_KEY_Z, true);
	}
	EXPECT_EQ(Script().Text, "new = 2\n") << "undo takes back the typing and replays nothing from before the reload";
}

// A rename the Content Browser makes rewrites a path the open script names above the caret: the
// next key typed lands where the caret was, after the same characters, not as far off as the
// path grew.
TEST_F(ScriptTextViewTests, TypingGoesOnWhereTheCaretWasAfterARenameRewroteAPathAboveIt)
{
	Folder.Write("Content/Tex/Base.png", "a picture");
	const std::string Before = "local Tex = \"Tex/Base.png\"\nx = 1\n";
	// The caret starts at the end of "x = 1", behind the path on the line above.
	OpenWith(Before, Before.size() - 1);
	Type(" + 2");
	std::filesystem::rename(Content / "Tex/Base.png", Content / "Tex/Albedo.png");
	// The new name is two bytes longer, so the caret has to move on by two to stay behind the same
	// "2".
	Panel.FollowPathChange("Tex/Base.png", "Tex/Albedo.png");
	Ui.RunFrames(3, Draw);
	ASSERT_EQ(Script().Text, "local Tex = \"Tex/Albedo.png\"\nx = 1 + 2\n");
	ASSERT_TRUE(IsTextActive()) << "the view takes the keyboard back after the rename";
	Type("3");
	EXPECT_EQ(Script().Text, "local Tex = \"Tex/Albedo.png\"\nx = 1 + 23\n");
}

TEST_F(ScriptTextViewTests, SavingWithCtrlSWhileTypingKeepsTheAddedLineFeed)
{
	OpenWith("", 0);
	Type("a = 1");
	Tap(GLFW_KEY_S, true);
	EXPECT_EQ(Script().Text, "a = 1\n");
	EXPECT_FALSE(Script().HasUnsavedChanges());
	Ui.RunFrames(2, Draw);
	Type("b");
	EXPECT_EQ(Script().Text.back(), '\n') << "ImGui's copy without the line feed never comes back";
	// Five bytes typed before the save, the "b" and the one line feed make seven. A second line
	// feed or a lost one would change the count.
	EXPECT_EQ(Script().Text.size(), 7u);
}

// The line feed Ctrl+S adds reaches the text box in a later frame, as no edit of the user's: the
// completion list stays as the user left it, its highlighted row or closed with Escape.
TEST_F(ScriptTextViewTests, SavingWithCtrlSLeavesTheCompletionListAsItWas)
{
	struct FCase
	{
		const char* Name;
		std::vector<int> Keys;
		bool bOpen;
		std::int32_t Index;
	};
	const FCase Cases[] = {
	    {"the third row highlighted", {GLFW_KEY_DOWN, GLFW_KEY_DOWN}, true, 2},
	    {"the list closed with Escape", {GLFW_KEY_ESCAPE}, false, 0},
	};
	for (const FCase& Case : Cases)
	{
		OpenWith("", 0);
		Type("korvo.");
		ASSERT_TRUE(Script().bCompletionOpen) << Case.Name;
		for (const int Key : Case.Keys)
		{
			Tap(Key);
		}
		Tap(GLFW_KEY_S, true);
		Ui.RunFrames(3, Draw);
		ASSERT_EQ(Script().Text, "korvo.\n") << Case.Name;
		ASSERT_FALSE(Script().HasUnsavedChanges()) << Case.Name;
		EXPECT_EQ(Script().bCompletionOpen, Case.bOpen) << Case.Name;
		if (Case.bOpen)
		{
			EXPECT_EQ(Script().CompletionIndex, Case.Index) << Case.Name << ": the highlight stayed on its row";
		}
		// OpenWith needs a panel without tabs. Clearing the list goes past the close prompt, and
		// two frames are drawn without the tab.
		Panel.OpenScripts.clear();
		Ui.RunFrames(2, Draw);
	}
}

// Ctrl+S and at once Ctrl+V over a selection as long as the clipboard's text: the paste reaches
// the box in the frame the saved line feed does, and is checked as any edit is.
TEST_F(ScriptTextViewTests, APasteRightAfterCtrlSIsChecked)
{
	for (const double Rate : {2.0, 60.0})
	{
		SCOPED_TRACE(testing::Message() << Rate << " frames a second");
		OpenWith("ab = ", 5);
		// The clipboard's text and the "ab = 1" it replaces are both six bytes long, so a
		// comparison of lengths alone would miss the edit.
		ImGui::SetClipboardText("x = =1");
		FTimedInput Input(Ui, 1.0 / Rate);
		const double Time = Input.Type("1", Input.Now() + 0.01, 0.05) + 0.5;
		Input.Chord({GLFW_KEY_LEFT_CONTROL}, GLFW_KEY_A, Time);
		Input.Chord({GLFW_KEY_LEFT_CONTROL}, GLFW_KEY_S, Time + 0.5);
		// The paste comes 0.02 s after the save. At two frames a second both fall between the same
		// two frames or nearly so; at sixty they are about one frame apart.
		Input.Chord({GLFW_KEY_LEFT_CONTROL}, GLFW_KEY_V, Time + 0.52);
		Input.RunUntilDone(Draw);
		ASSERT_EQ(FTempFolder::Read(File), "ab = 1\n");
		ASSERT_EQ(Script().Text, "x = =1\n");
		const double Pasted = Input.Now();
		// Another second of frames gives the check, which waits for a pause after the last edit,
		// time to run.
		while (Input.Now() < Pasted + 1.0)
		{
			Input.RunFrame(Draw);
		}
		ASSERT_TRUE(Script().Diagnostic.has_value()) << "the pasted text was checked";
		EXPECT_EQ(Script().Diagnostic->Line, 1);
		Panel.OpenScripts.clear();
		Ui.RunFrames(2, Draw);
	}
}

TEST_F(ScriptTextViewTests, UndoWalksBackThroughTypingAndEditorMadeEditsAndRedoReturns)
{
	OpenWith("t = {\n", 5);
	Type("1");
	Tap(GLFW_KEY_BACKSPACE);
	Tap(GLFW_KEY_ENTER);
	Type("2");
	ASSERT_EQ(Script().Text, "t = {\n\t2\n");
	// Four steps come back in reverse: the "2", the Enter together with its tab, the Backspace and
	// the "1". Deleting does not join the typing before it, although the text ends where it began.
	for (const char* Expected : {"t = {\n\t\n", "t = {\n", "t = {1\n", "t = {\n"})
	{
		Tap(GLFW_KEY_Z, true);
		EXPECT_EQ(Script().Text, Expected) << "each undo takes back one step, the auto-indent included";
	}
	Tap(GLFW_KEY_Z, true);
	EXPECT_EQ(Script().Text, "t = {\n") << "nothing older than the loaded text";
	for (const char* Expected : {"t = {1\n", "t = {\n", "t = {\n\t\n", "t = {\n\t2\n"})
	{
		Tap(GLFW_KEY_Y, true);
		EXPECT_EQ(Script().Text, Expected) << "redo";
	}
	EXPECT_TRUE(IsTextActive());
	// The text before the line feed is five bytes; the line feed, the tab and the "2" bring the
	// caret to 8.
	EXPECT_EQ(Script().Caret, 8u) << "the caret comes back with the text";
}

TEST_F(ScriptTextViewTests, UndoTakesBackTypingAWordAtATime)
{
	OpenWith("\n", 0);
	Type("local abc = 1");
	// A word is one step and so is a sign with the blanks around it: " = " goes in one press,
	// while the single blank after "local" is a step of its own.
	for (const char* Expected : {"local abc = \n", "local abc\n", "local \n", "local\n", "\n"})
	{
		Tap(GLFW_KEY_Z, true);
		EXPECT_EQ(Script().Text, Expected);
	}
	// One redo brings back "local". Typing "ly" starts a new branch, so the next redo has nothing
	// to return.
	Tap(GLFW_KEY_Y, true);
	Type("ly");
	Tap(GLFW_KEY_Y, true);
	EXPECT_EQ(Script().Text, "locally\n") << "typing after an undo drops what could be redone";
	Tap(GLFW_KEY_BACKSPACE);
	Tap(GLFW_KEY_BACKSPACE);
	Tap(GLFW_KEY_BACKSPACE);
	ASSERT_EQ(Script().Text, "loca\n");
	Tap(GLFW_KEY_Z, true);
	EXPECT_EQ(Script().Text, "locally\n") << "Backspaces in a row are one step too";
}

TEST_F(ScriptTextViewTests, ReplaceAllIndentAndCommentAreOneUndoStepEach)
{
	const std::string Loaded = "a = b\nb = a\n";
	OpenWith(Loaded, 0);
	// The selection made here lasts through the Tab, so Ctrl+/ works on both lines as well.
	Tap(GLFW_KEY_A, true);
	Tap(GLFW_KEY_TAB);
	ASSERT_EQ(Script().Text, "\ta = b\n\tb = a\n");
	Tap(GLFW_KEY_SLASH, true);
	ASSERT_EQ(Script().Text, "\t-- a = b\n\t-- b = a\n");
	Tap(GLFW_KEY_F, true);
	Ui.RunFrames(2, Draw);
	// This goes into the find field, not the script, and so adds no undo step.
	Type("a");
	std::snprintf(Script().ReplaceText.data(), Script().ReplaceText.size(), "x");
	Panel.ReplaceAllFound(Script(), ImGui::GetTime());
	Ui.RunFrames(2, Draw);
	ASSERT_EQ(Script().Text, "\t-- x = b\n\t-- b = x\n");

	// The find field has the keyboard: undo is the script's once the text has it again.
	Panel.JumpTo(Script(), 0);
	Ui.RunFrames(3, Draw);
	ASSERT_TRUE(IsTextActive());
	// Three presses are enough to get back to the loaded text, although each of the edits changed
	// two lines.
	for (const std::string& Expected :
	     {std::string("\t-- a = b\n\t-- b = a\n"), std::string("\ta = b\n\tb = a\n"), Loaded})
	{
		Tap(GLFW_KEY_Z, true);
		EXPECT_EQ(Script().Text, Expected);
	}
	Tap(GLFW_KEY_Y, true);
	Tap(GLFW_KEY_Y, true);
	Tap(GLFW_KEY_Y, true);
	EXPECT_EQ(Script().Text, "\t-- x = b\n\t-- b = x\n") << "Replace all comes back in one redo";
}

TEST_F(ScriptTextViewTests, UndoHistoryOutlivesTheTextLosingTheKeyboard)
{
	OpenWith("x = 1\n", 5);
	Type(" + y");
	// A click outside the editor takes the keyboard from the text box. ImGui's own undo belongs to
	// the active field, so the steps below have to come from the script's history.
	Ui.Click(ImVec2(1000, 600), Draw);
	ASSERT_FALSE(IsTextActive());
	Panel.JumpTo(Script(), 0);
	Ui.RunFrames(3, Draw);
	ASSERT_TRUE(IsTextActive());
	Tap(GLFW_KEY_Z, true);
	EXPECT_EQ(Script().Text, "x = 1 + \n");
	Tap(GLFW_KEY_Z, true);
	EXPECT_EQ(Script().Text, "x = 1\n");
}

// A rename in the content browser rewrites an open script's path, and its undo and redo steps
// with it: Ctrl+Z after the rename must not bring back text naming the old path, nor a save
// write it.
TEST_F(ScriptTextViewTests, UndoAndRedoAfterARenameNameTheNewPath)
{
	Folder.Write("Content/Models/Box.glb", "box");
	OpenWith("m = 'Models/Box.glb'\n", 20);
	Type(" .. x");
	ASSERT_EQ(Script().Text, "m = 'Models/Box.glb' .. x\n");
	// As the content browser's rename does: the folder moves and the saved script is rewritten.
	std::filesystem::rename(Content / "Models", Content / "Props");
	Folder.Write("Content/Scripts/View.lua", "m = 'Props/Box.glb'\n");
	// The panel is given the folder's old and new path, and paths below that folder are rewritten
	// in the unsaved text as well as in its history.
	Panel.FollowPathChange("Models", "Props");
	Ui.RunFrames(3, Draw);
	EXPECT_EQ(Script().Text, "m = 'Props/Box.glb' .. x\n");
	Panel.JumpTo(Script(), 0);
	Ui.RunFrames(3, Draw);
	ASSERT_TRUE(IsTextActive());
	// Two steps were typed. The third press finds nothing older and leaves the text, still with
	// the new path.
	for (const char* Expected : {"m = 'Props/Box.glb' .. \n", "m = 'Props/Box.glb'\n", "m = 'Props/Box.glb'\n"})
	{
		Tap(GLFW_KEY_Z, true);
		EXPECT_EQ(Script().Text, Expected) << "undo";
	}
	// Saved in the undone state, so the file must hold the new path. The redo steps have to
	// survive the save.
	ASSERT_TRUE(Panel.Save(Script(), Session));
	EXPECT_EQ(FTempFolder::Read(File), "m = 'Props/Box.glb'\n");
	for (const char* Expected : {"m = 'Props/Box.glb' .. \n", "m = 'Props/Box.glb' .. x\n"})
	{
		Tap(GLFW_KEY_Y, true);
		EXPECT_EQ(Script().Text, Expected) << "redo";
	}
}

TEST_F(ScriptTextViewTests, AReadOnlyScriptCannotBeTypedInto)
{
	// A lone 0xE9 byte is not valid UTF-8, and such a script opens read-only. OpenWith still
	// passes, so the text box can be active without accepting input.
	OpenWith("-- caf\xE9\n", 0);
	ASSERT_FALSE(Script().ReadOnlyReason.empty());
	Type("x");
	Tap(GLFW_KEY_ENTER);
	EXPECT_EQ(Script().Text, "-- caf\xE9\n");
	EXPECT_FALSE(Panel.HasUnsavedChanges());
}

TEST_F(ScriptTextViewTests, TheDeferredCheckMarksTheErrorLineInTheStatus)
{
	OpenWith("x = 1\n", 5);
	Type(" +");
	// The check is put off until typing pauses, so frames have to pass before the result is there.
	Ui.RunFrames(30, Draw);
	ASSERT_TRUE(Script().Diagnostic.has_value()) << "the check ran 0.4 s after the last edit";
	EXPECT_EQ(Script().Diagnostic->Line, 2);
}

TEST_F(ScriptTextViewTests, TheClosePromptActsOnTheTabItAsksAboutWhenOtherTabsGo)
{
	const std::filesystem::path Gone = Folder.Write("Content/Scripts/A.lua", "a = 1\n");
	for (const char* Name : {"A", "B", "C", "D"})
	{
		Folder.Write(std::string("Content/Scripts/") + Name + ".lua", "x = 1\n");
		Panel.Open(std::string("Scripts/") + Name + ".lua", Session);
	}
	// Setting Text directly makes B, C and D differ from their files. A stays clean, so it can be
	// closed without a question.
	for (std::size_t Index = 1; Index < 4; ++Index)
	{
		Panel.OpenScripts[Index].Text = "edited = " + std::to_string(Index) + "\n";
	}
	Ui.RunFrames(2, Draw);
	// Asks for C to be closed, as index 2. Once A is gone C is at index 1, and a stored index that
	// did not follow would make the prompt act on D.
	Panel.OpenScripts[2].bCloseRequest = true;
	Ui.RunFrames(2, Draw);
	ASSERT_EQ(Panel.PendingCloseIndex, 2);

	// The clean tab's file goes: the disk check removes that tab while the prompt is open.
	std::filesystem::remove(Gone);
	Ui.RunFrames(40, Draw);
	ASSERT_EQ(Panel.OpenScripts.size(), 3u);
	EXPECT_EQ(Panel.PendingCloseIndex, 1) << "the prompt follows its tab";

	ImGuiWindow* Prompt = Ui.FindWindow("Unsaved script");
	ASSERT_NE(Prompt, nullptr);
	// The prompt's buttons have no stored positions, so the place of Discard is worked out from
	// ImGui's sizes: past the padding, the Save button and the gap, then four pixels into the
	// button.
	const ImGuiStyle& Style = ImGui::GetStyle();
	const float SaveWidth = ImGui::CalcTextSize("Save").x + 2.0f * Style.FramePadding.x;
	const float DiscardX = Prompt->Pos.x + Style.WindowPadding.x + SaveWidth + Style.ItemSpacing.x + 4.0f;
	const float ButtonY = Prompt->Pos.y + Prompt->Size.y - Style.WindowPadding.y - ImGui::GetFrameHeight() * 0.5f;
	Ui.Click(ImVec2(DiscardX, ButtonY), Draw);
	Ui.RunFrame(Draw);

	ASSERT_EQ(Panel.OpenScripts.size(), 2u);
	EXPECT_EQ(Panel.OpenScripts[0].Path, "Scripts/B.lua");
	EXPECT_EQ(Panel.OpenScripts[1].Path, "Scripts/D.lua");
	EXPECT_EQ(Panel.OpenScripts[1].Text, "edited = 3\n") << "the other tab's edits are untouched";
	EXPECT_EQ(FTempFolder::Read(Content / "Scripts/C.lua"), "x = 1\n") << "Discard writes nothing";
	// -1 means that no prompt is open.
	EXPECT_EQ(Panel.PendingCloseIndex, -1);
}

TEST_F(ScriptTextViewTests, CtrlFTakesAShortOneLineSelectionAsTheFindText)
{
	OpenWith("local speed = 1\nspeed = 2\n", 6);
	// Five steps from offset 6 select exactly "speed".
	for (int Press = 0; Press < 5; ++Press)
	{
		Tap(GLFW_KEY_RIGHT, false, true);
	}
	ASSERT_EQ(Script().SelectionEnd - Script().SelectionStart, 5u);
	Tap(GLFW_KEY_F, true);
	EXPECT_TRUE(Script().bFindOpen);
	EXPECT_STREQ(Script().FindText.data(), "speed");
	Ui.RunFrames(2, Draw);
	EXPECT_EQ(Script().FindResults.size(), 2u);

	// A selection over a line break leaves the find text as it was.
	Panel.JumpTo(Script(), 10);
	Ui.RunFrames(3, Draw);
	// The selection runs from 10 to 18 and crosses the line feed at 15, so it cannot serve as a
	// one-line search text.
	for (int Press = 0; Press < 8; ++Press)
	{
		Tap(GLFW_KEY_RIGHT, false, true);
	}
	Tap(GLFW_KEY_F, true);
	EXPECT_STREQ(Script().FindText.data(), "speed");
}

TEST_F(ScriptTextViewTests, TheCompletionPopupShowsTenRowsAroundTheHighlight)
{
	OpenWith("\n", 0);
	Tap(GLFW_KEY_SPACE, true);
	ASSERT_TRUE(Script().bCompletionOpen);
	ASSERT_EQ(Script().Completions.size(), MaxScriptCompletions);
	EXPECT_EQ(Script().CompletionRowRects.size(), 10u);
	EXPECT_NE(Ui.FindWindow("##script_suggestions"), nullptr);
	// Thirty-nine presses take the highlight from 0 to 39 without wrapping. Ten rows are shown, so
	// the first of them is row 30.
	for (int Press = 0; Press < 39; ++Press)
	{
		Tap(GLFW_KEY_DOWN);
	}
	EXPECT_EQ(Script().CompletionIndex, 39);
	EXPECT_EQ(Script().CompletionFirstRow, 30) << "the last ten rows are shown";

	// A click on a row accepts that row.
	const FScriptEditorPanel::FRowRect Row = Script().CompletionRowRects[9];
	// Row rectangle 9 belongs to entry 39, as the first shown row is 30. The label is copied
	// because accepting the entry changes the list.
	const std::string Label = Script().Completions[39].Label;
	Ui.Click(ImVec2((Row.Min.x + Row.Max.x) * 0.5f, (Row.Min.y + Row.Max.y) * 0.5f), Draw);
	EXPECT_EQ(Script().Text.substr(0, Label.size()), Label);
	EXPECT_TRUE(IsTextActive()) << "the click went to the list, not into the text";
}

TEST_F(ScriptTextViewTests, InsideACallTheSignatureHintIsShown)
{
	// Offset 21 is behind the comma and the blank, inside a call that is not closed.
	OpenWith("korvo.ui.set_text(a, \n", 21);
	Ui.RunFrames(2, Draw);
	ImGuiWindow* Hint = Ui.FindWindow("##script_hint");
	ASSERT_NE(Hint, nullptr);
	// ImGui can still find a window that was drawn earlier, so its existence alone would not show
	// that the hint is visible now.
	EXPECT_TRUE(Hint->Active);
}

// Whether any vertex of the frame carries the colour: text and fills are drawn in the view's colours.
bool DrawsColour(const ImDrawData* DrawData, ImU32 Colour)
{
	for (int List = 0; List < DrawData->CmdListsCount; ++List)
	{
		for (const ImDrawVert& Vertex : DrawData->CmdLists[List]->VtxBuffer)
		{
			if (Vertex.col == Colour)
			{
				return true;
			}
		}
	}
	return false;
}

TEST_F(ScriptTextViewTests, TokensAreColouredAndTheErrorLineIsMarked)
{
	Folder.Write("Content/Scripts/Err.lua", "local x = 1\nx = = 2\n");
	Panel.Open("Scripts/Err.lua", Session);
	// Opening a script checks it at once: the diagnostic is there before any frame is drawn,
	// unlike after an edit.
	ASSERT_TRUE(Script().Diagnostic.has_value());
	EXPECT_EQ(Script().Diagnostic->Line, 2);
	Ui.RunFrames(2, Draw);
	const ImDrawData* DrawData = Ui.RunFrame(Draw);
	EXPECT_TRUE(DrawsColour(DrawData, IM_COL32(86, 156, 214, 255))) << "the keyword local";
	EXPECT_TRUE(DrawsColour(DrawData, IM_COL32(181, 206, 168, 255))) << "the numbers";
	EXPECT_TRUE(DrawsColour(DrawData, IM_COL32(240, 60, 60, 38))) << "the error line's band";
	EXPECT_TRUE(DrawsColour(DrawData, IM_COL32(240, 90, 90, 255))) << "the error line's number";
	// The counter-check: a colour the script gives no cause for must be absent, so the search is
	// not finding everything.
	EXPECT_FALSE(DrawsColour(DrawData, IM_COL32(106, 153, 85, 255))) << "no comment in this script";
}

TEST_F(ScriptTextViewTests, AHandlerRequestPutsTheKeyboardInTheNewFunctionsBody)
{
	// Opens the screen's script and adds the handler without saving it, which is why its path is
	// among the unsaved ones below.
	Panel.OpenUiHandler("Menu", "Play", EUiEventType::Click, Session);
	Ui.RunFrames(4, Draw);
	ASSERT_TRUE(IsTextActive());
	EXPECT_TRUE(Panel.bFocused);
	// The text lands behind the tab on the line under the generated comment, which shows that the
	// caret was put into the body.
	Type("korvo.ui.hide_all()");
	const std::string& Text = Script().Text;
	EXPECT_NE(Text.find("function Screen.Play_OnClick(Event)\n\t-- \"Play\" was clicked.\n\tkorvo.ui.hide_all()\nend"),
	          std::string::npos)
	    << Text;
	EXPECT_EQ(Panel.GetUnsavedPaths(), std::vector<std::string>{"Scripts/Menu.lua"});
}

TEST_F(ScriptTextViewTests, NoTabMeansNoWindowAndNoFocus)
{
	Ui.RunFrames(2, Draw);
	EXPECT_EQ(Ui.FindWindow("Script Editor"), nullptr);
	EXPECT_FALSE(Panel.bFocused);
}

TEST_F(ScriptTextViewTests, GoToLineClampsIntoTheText)
{
	Folder.Write("Content/Scripts/Lines.lua", "a\nb\nc\n");
	Panel.Open("Scripts/Lines.lua", Session);
	struct FCase
	{
		const char* Typed;
		std::uint64_t Offset;
		const char* Rewritten;
	};
	// Typed lines count from 1. The text has four lines, the last one empty at offset 6, so 999
	// becomes 4. Empty, zero and negative input become 1, and the field is rewritten to the line
	// that was used.
	for (const FCase& Case :
	     {FCase{"", 0, "1"}, FCase{"0", 0, "1"}, FCase{"2", 2, "2"}, FCase{"999", 6, "4"}, FCase{"-5", 0, "1"}})
	{
		std::snprintf(Script().GoToLineText.data(), Script().GoToLineText.size(), "%s", Case.Typed);
		Panel.GoToLine(Script());
		// GoToLine only notes the offset and asks for the keyboard; a later frame applies them. No
		// frame is drawn here, so the noted values can be read.
		EXPECT_EQ(Script().PendingCaret, Case.Offset) << "'" << Case.Typed << "'";
		EXPECT_STREQ(Script().GoToLineText.data(), Case.Rewritten);
		EXPECT_TRUE(Script().bActivateText);
	}
}
} // namespace

TEST_F(ScriptTextViewTests, EveryCharacterReachesTheScriptInTheFirstFrameAfterItWasTyped)
{
	const std::string Typed = "local Speed = all + 10 * offset;";
	for (const double Rate : {2.0, 60.0})
	{
		OpenWith("\n", 0);
		FTimedInput Input(Ui, 1.0 / Rate);
		const double Start = Input.Now() + 0.01;
		// The whole text is typed within half a second. At two frames a second that is the length
		// of one frame, so many characters arrive together.
		const double Step = 0.5 / static_cast<double>(Typed.size());
		Input.Type(Typed, Start, Step);
		while (Input.Now() < Start + 0.6)
		{
			const double FrameStart = Input.Now();
			Input.RunFrame(Draw);
			// What was typed before a frame began must be in the text when that frame is done;
			// later characters are not due yet.
			const std::size_t Count = FTimedInput::CountTypedBefore(Typed.size(), Start, Step, FrameStart);
			ASSERT_EQ(Script().Text, Typed.substr(0, Count) + "\n")
			    << "at " << Rate << " frames a second, " << FrameStart - Start << " s after the first key";
		}
		Panel.OpenScripts.clear();
		Ui.RunFrames(2, Draw);
	}
}

TEST_F(ScriptTextViewTests, AKeyPressedBeforeTheCompletionListCameIntoViewNeverAcceptsIt)
{
	struct FCase
	{
		double FrameRate;
		// Seconds from the last letter to Enter.
		double EnterAfter;
		bool bSeen;
	};
	// The first list of the test has a new window, which measures itself unseen in its first
	// frame: at two frames a second an Enter 0.6 s after the letters still comes before it shows.
	const FCase Cases[] = {
	    {2.0, 0.6, false}, {2.0, 0.03, false}, {60.0, 0.005, false}, {2.0, 1.2, true}, {60.0, 0.3, true},
	};
	const std::string Loaded = "-- the bobbing cube\n\n";
	for (const FCase& Case : Cases)
	{
		// The caret is on the empty second line. The comment above supplies the word "bobbing",
		// which the letter "b" will offer.
		OpenWith(Loaded, Loaded.size() - 1);
		FTimedInput Input(Ui, 1.0 / Case.FrameRate);
		const double End = Input.Type("local s = a + b", Input.Now() + 0.01, 0.03);
		// Type returns the time one step after the last letter, so 0.03 is taken off to measure
		// from the letter itself.
		Input.Tap(GLFW_KEY_ENTER, End - 0.03 + Case.EnterAfter);
		// Stops at the first frame that has all the letters, before the Enter is handled. The time
		// limit ends the loop if they do not arrive.
		while (Script().Text.find("a + b") == std::string::npos && Input.Now() < End + 2.0)
		{
			Input.RunFrame(Draw);
		}
		ASSERT_TRUE(Script().bCompletionOpen) << "the list is open once the letters are in, before the Enter";
		ASSERT_EQ(Script().Completions[static_cast<std::size_t>(Script().CompletionIndex)].InsertText, "bobbing");
		Input.RunUntilDone(Draw);
		// An Enter after the list was visible accepts "bobbing"; one pressed earlier breaks the
		// line, even though the list is already open when it is handled.
		const std::string Expected =
		    Case.bSeen ? "-- the bobbing cube\nlocal s = a + bobbing\n" : "-- the bobbing cube\nlocal s = a + b\n\n";
		EXPECT_EQ(Script().Text, Expected)
		    << "Enter " << Case.EnterAfter << " s after the last letter at " << Case.FrameRate << " frames a second";
		Panel.OpenScripts.clear();
		Ui.RunFrames(2, Draw);
	}
}

TEST_F(ScriptTextViewTests, RevertAsksBeforeItThrowsTheChangesAway)
{
	OpenWith("a = 1\n", 5);
	Type(" + 2");
	ASSERT_EQ(Script().Text, "a = 1 + 2\n");
	ImGuiWindow* Editor = Ui.FindWindow("Script Editor");
	ASSERT_NE(Editor, nullptr);
	const ImGuiStyle& Style = ImGui::GetStyle();
	// An ImGui button is as wide as its label plus the frame padding on both sides.
	const auto ButtonWidth = [&](const char* Label)
	{
		return ImGui::CalcTextSize(Label).x + 2.0f * Style.FramePadding.x;
	};
	// The buttons stand on the first row below the tab bar: Save, then Revert.
	const ImVec2 Revert(Editor->DC.CursorStartPos.x + ButtonWidth("Save") + Style.ItemSpacing.x + 6.0f,
	                    Editor->DC.CursorStartPos.y + 1.5f * ImGui::GetFrameHeight() + Style.ItemSpacing.y);
	// Index 0 is the prompt's Revert and 1 is its Cancel. Both stand on the last row, so the
	// height is measured from the bottom of the content.
	const auto PromptButton = [&](int Index)
	{
		ImGuiWindow* Prompt = Ui.FindWindow("Revert script");
		EXPECT_TRUE(Prompt != nullptr && Prompt->Active);
		if (Prompt == nullptr)
		{
			return ImVec2(0, 0);
		}
		const float X = Prompt->DC.CursorStartPos.x + (Index == 0 ? 0.0f : ButtonWidth("Revert") + Style.ItemSpacing.x);
		return ImVec2(X + 6.0f, Prompt->DC.CursorMaxPos.y - ImGui::GetFrameHeight() * 0.5f);
	};
	const auto IsPromptOpen = [&]
	{
		ImGuiWindow* Prompt = Ui.FindWindow("Revert script");
		// A closed prompt can still be found by its name, so Active has to be looked at too.
		return Prompt != nullptr && Prompt->Active;
	};

	Ui.Click(Revert, Draw);
	Ui.RunFrames(2, Draw);
	ASSERT_TRUE(IsPromptOpen()) << "Revert asks first";
	EXPECT_EQ(Script().Text, "a = 1 + 2\n") << "and changes nothing while it asks";
	Ui.Click(PromptButton(1), Draw);
	Ui.RunFrames(2, Draw);
	EXPECT_FALSE(IsPromptOpen());
	EXPECT_EQ(Script().Text, "a = 1 + 2\n") << "Cancel keeps the changes";

	Ui.Click(Revert, Draw);
	Ui.RunFrames(2, Draw);
	ASSERT_TRUE(IsPromptOpen());
	Ui.Click(PromptButton(0), Draw);
	Ui.RunFrames(2, Draw);
	EXPECT_FALSE(IsPromptOpen());
	EXPECT_EQ(Script().Text, "a = 1\n") << "the prompt's Revert loads the file";
	EXPECT_FALSE(Script().HasUnsavedChanges());
}

TEST_F(ScriptTextViewTests, UndoStepsFollowWhatWasTypedAtAnyFrameRate)
{
	struct FCase
	{
		const char* Name;
		// Characters typed a key every Step seconds; '<' and '>' are the arrow keys, '#' pastes
		// "p q" with Ctrl+V, '~' is a pause of three seconds and '^' a stop of a third of one.
		const char* Keys;
		double Step;
		std::vector<std::string> Steps;
	};
	const FCase Cases[] = {
	    {"a word typed slowly", "XYZ", 0.12, {"\n"}},
	    {"words and signs",
	     "local ab = cd + 10",
	     0.05,
	     {"local ab = cd + \n", "local ab = cd\n", "local ab = \n", "local ab\n", "local \n", "local\n", "\n"}},
	    {"a pause inside a word", "abc~def", 0.05, {"abc\n", "\n"}},
	    {"a short stop inside a word", "abc^def", 0.05, {"\n"}},
	    {"the caret moved away and back", "ab<>c", 0.05, {"ab\n", "\n"}},
	    {"a paste between letters", "ab#c", 0.05, {"abp q\n", "ab\n", "\n"}},
	};
	for (const double Rate : {2.0, 5.0, 60.0})
	{
		for (const FCase& Case : Cases)
		{
			const std::string Where = std::string(Case.Name) + " at " + std::to_string(Rate) + " frames a second";
			OpenWith("\n", 0);
			// A pause of a second ends an undo step. The stop of a third of a second lies below
			// that and the pause of three seconds above it, at each of the frame rates.
			Script().History.PauseSeconds = 1.0;
			ImGui::SetClipboardText("p q");
			FTimedInput Input(Ui, 1.0 / Rate);
			double Time = Input.Now() + 0.01;
			for (const char Key : std::string_view(Case.Keys))
			{
				switch (Key)
				{
				case '<':
					Input.Tap(GLFW_KEY_LEFT, Time);
					break;
				case '>':
					Input.Tap(GLFW_KEY_RIGHT, Time);
					break;
				case '#':
					Input.Chord({GLFW_KEY_LEFT_CONTROL}, GLFW_KEY_V, Time);
					break;
				case '~':
					Time += 3.0;
					break;
				case '^':
					Time += 1.0 / 3.0;
					break;
				default:
					// Time is moved on below for each key, pauses included, so the value Type
					// returns is not needed.
					Input.Type(std::string_view(&Key, 1), Time, Case.Step);
					break;
				}
				Time += Case.Step;
			}
			Input.RunUntilDone(Draw);
			std::vector<std::string> Shown;
			// One press more than there are steps: the last one must leave the loaded text alone,
			// which is why "\n" is expected twice at the end.
			for (std::size_t Press = 0; Press <= Case.Steps.size(); ++Press)
			{
				Input.Chord({GLFW_KEY_LEFT_CONTROL}, GLFW_KEY_Z, Input.Now() + 0.01);
				Input.RunUntilDone(Draw);
				Shown.push_back(Script().Text);
			}
			std::vector<std::string> Expected = Case.Steps;
			Expected.push_back("\n");
			EXPECT_EQ(Shown, Expected) << Where << ": each Ctrl+Z takes back one step, then nothing";
			Panel.OpenScripts.clear();
			Ui.RunFrames(2, Draw);
		}
	}
}

// The text box, a checkbox in the find bar and a button each get the focus in turn, and the same
// three shortcuts must reach the script's history from each of them.
TEST_F(ScriptTextViewTests, UndoKeysUndoAndRedoWhereverTheWindowHasTheKeyboard)
{
	enum class EFocus
	{
		TextBox,
		FindBar,
		Button,
	};
	struct FCase
	{
		EFocus Focus;
		int Key;
		bool bShift;
		const char* Expected;
	};
	const FCase Cases[] = {
	    {EFocus::TextBox, GLFW_KEY_Z, false, "x = 1\n"},     {EFocus::TextBox, GLFW_KEY_Z, true, "x = 1 + y\n"},
	    {EFocus::TextBox, GLFW_KEY_Y, false, "x = 1 + y\n"}, {EFocus::FindBar, GLFW_KEY_Z, false, "x = 1\n"},
	    {EFocus::FindBar, GLFW_KEY_Z, true, "x = 1 + y\n"},  {EFocus::FindBar, GLFW_KEY_Y, false, "x = 1 + y\n"},
	    {EFocus::Button, GLFW_KEY_Z, false, "x = 1\n"},      {EFocus::Button, GLFW_KEY_Z, true, "x = 1 + y\n"},
	    {EFocus::Button, GLFW_KEY_Y, false, "x = 1 + y\n"},
	};
	const char* FocusNames[] = {"the text box", "the find bar", "a button"};
	const ImGuiStyle& Style = ImGui::GetStyle();
	const auto Width = [&](const char* Label)
	{
		return ImGui::CalcTextSize(Label).x + 2.0f * Style.FramePadding.x;
	};
	for (const FCase& Case : Cases)
	{
		const char* Keys = Case.Key == GLFW_KEY_Y ? ", Ctrl+Y" : Case.bShift ? ", Ctrl+Shift+Z" : ", Ctrl+Z";
		const std::string Where = std::string(FocusNames[static_cast<int>(Case.Focus)]) + Keys;
		OpenWith("x = 1\n", 5);
		Type(" + y");
		// Leaves the script in the middle of its history: one undo leads to "x = 1", one redo to
		// "x = 1 + y". A shortcut that does nothing therefore shows up in either direction.
		Tap(GLFW_KEY_Z, true);
		ASSERT_EQ(Script().Text, "x = 1 + \n") << Where << ": one step to undo and one to redo";

		ImGuiWindow* Editor = Ui.FindWindow("Script Editor");
		ASSERT_NE(Editor, nullptr);
		// Rows under the tab bar, each a frame high: the buttons, the navigation, the find bar.
		const auto RowY = [&](int Row)
		{
			return Editor->DC.CursorStartPos.y + ImGui::GetFrameHeight() + Style.ItemSpacing.y +
			       (static_cast<float>(Row) + 0.5f) * ImGui::GetFrameHeight() +
			       static_cast<float>(Row) * Style.ItemSpacing.y;
		};
		if (Case.Focus == EFocus::FindBar)
		{
			Tap(GLFW_KEY_F, true);
			Ui.RunFrames(2, Draw);
			ASSERT_TRUE(Script().bFindOpen);
			// Aims at the Match case box, behind the find field and the two step buttons. The
			// option is checked after the click, so a changed layout fails here and not at the
			// shortcut.
			const float X = Editor->DC.CursorStartPos.x + 220.0f + Width("Previous") + Width("Next") +
			                3.0f * Style.ItemSpacing.x + ImGui::GetFrameHeight() * 0.5f;
			Ui.Click(ImVec2(X, RowY(2)), Draw);
			ASSERT_TRUE(Script().FindOptions.MatchCase) << Where << ": the click went to Match case";
		}
		else if (Case.Focus == EFocus::Button)
		{
			// Clicking Save moves the focus to a button. The text already ends in a line feed, so
			// the save changes nothing, and the history must outlive it.
			Ui.Click(ImVec2(Editor->DC.CursorStartPos.x + 6.0f, RowY(0)), Draw);
			ASSERT_FALSE(Script().HasUnsavedChanges()) << Where << ": the click went to Save";
		}
		Ui.RunFrame(Draw);
		ASSERT_EQ(IsTextActive(), Case.Focus == EFocus::TextBox) << Where;
		// A text field that is being edited would take Ctrl+Z for itself, so this state has to be
		// ruled out first.
		ASSERT_FALSE(Ui.GetIo().WantTextInput && Case.Focus != EFocus::TextBox) << Where << ": no field is typed in";

		Tap(Case.Key, true, Case.bShift);
		EXPECT_EQ(Script().Text, Case.Expected) << Where;
		Panel.OpenScripts.clear();
		Ui.RunFrames(2, Draw);
	}
}

namespace
{
// What a German keyboard types and with which key: the umlauts and ß on keys of their own, the
// signs of code with AltGr (Right Alt).
struct FGermanKey
{
	char32_t Character;
	int GlfwKey;
	bool bAltGr;
};
constexpr FGermanKey GermanKeys[] = {
    {U'ä', GLFW_KEY_APOSTROPHE, false}, {U'ö', GLFW_KEY_SEMICOLON, false}, {U'ü', GLFW_KEY_LEFT_BRACKET, false},
    {U'ß', GLFW_KEY_MINUS, false},      {U'@', GLFW_KEY_Q, true},          {U'€', GLFW_KEY_E, true},
    {U'{', GLFW_KEY_7, true},           {U'[', GLFW_KEY_8, true},          {U']', GLFW_KEY_9, true},
    {U'}', GLFW_KEY_0, true},
};

std::string ToUtf8(std::u32string_view Text)
{
	std::string Utf8;
	for (const char32_t Character : Text)
	{
		// Room for the four bytes of the longest UTF-8 character and the closing NUL.
		char Bytes[5] = {};
		ImTextCharToUtf8(Bytes, static_cast<unsigned int>(Character));
		Utf8 += Bytes;
	}
	return Utf8;
}

// Types Text as a German keyboard does from Time on, a character every Step seconds; returns
// the time after the last.
double TypeGerman(FTimedInput& Input, std::u32string_view Text, double Time, double Step)
{
	for (const char32_t Character : Text)
	{
		const FGermanKey* Key =
		    std::find_if(std::begin(GermanKeys), std::end(GermanKeys),
		                 [&](const FGermanKey& Candidate) { return Candidate.Character == Character; });
		if (Key == std::end(GermanKeys))
		{
			// A character without a row is cut down to a single byte, so one above U+00FF needs an
			// entry in the table.
			Input.Type(std::string(1, static_cast<char>(Character)), Time, 0.0);
		}
		else if (Key->bAltGr)
		{
			Input.TypeWith({GLFW_KEY_RIGHT_ALT}, Key->GlfwKey, static_cast<unsigned int>(Character), Time);
		}
		else
		{
			Input.TypeWith({}, Key->GlfwKey, static_cast<unsigned int>(Character), Time);
		}
		Time += Step;
	}
	return Time;
}
} // namespace

// A typist saves with Ctrl+S and types on at once, twelve characters a second: the save adds the
// final line feed, and every character typed after it still goes in, in order, with the window
// open and the text box keeping the keyboard; the next save writes them all.
TEST_F(ScriptTextViewTests, TypingGoesOnThroughASave)
{
	struct FCase
	{
		const char* Name;
		const char* Loaded;
		bool bCaretAtStart;
		std::u32string_view Before;
		std::u32string_view After;
	};
	const FCase Cases[] = {
	    {"plain text on a new last line", "-- bobbing\n", false, U"local a = 1", U" + offset * 2"},
	    {"plain text at the start", "x = 1", true, U"local ", U"b = 2; "},
	    {"signs typed with AltGr", "-- signs\n", false, U"t = ", U"{ [1] = \"a@b\" } -- 5 €"},
	    {"umlauts and sharp s at the start", "x = 1", true, U"-- ", U"Grüße, Äpfel öl süß "},
	};
	for (const double Rate : {2.0, 60.0})
	{
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(testing::Message() << Case.Name << " at " << Rate << " frames a second");
			const std::string Loaded = Case.Loaded;
			OpenWith(Loaded, Case.bCaretAtStart ? 0 : Loaded.size());
			FTimedInput Input(Ui, 1.0 / Rate);
			const double Step = 1.0 / 12.0;
			double Time = TypeGerman(Input, Case.Before, Input.Now() + 0.01, Step);
			// The first character after the save follows a twelfth of a second later. At two
			// frames a second the save and the characters around it can fall into one frame.
			Input.Chord({GLFW_KEY_LEFT_CONTROL}, GLFW_KEY_S, Time);
			Time = TypeGerman(Input, Case.After, Time + Step, Step);
			Input.RunUntilDone(Draw);

			const std::string Typed = ToUtf8(Case.Before) + ToUtf8(Case.After);
			// At the start, the typing goes before a text without a final line feed, and the save
			// adds one. Otherwise the typing fills a new last line, which needs a line feed of its
			// own.
			const std::string Expected =
			    Case.bCaretAtStart ? Typed + Loaded + "\n" : Loaded + Typed + (Loaded.back() == '\n' ? "\n" : "");
			EXPECT_EQ(Script().Text, Expected) << "every character typed after the save went in, in order";
			EXPECT_TRUE(IsTextActive()) << "the text box kept the keyboard";
			const ImGuiWindow* Window = ImGui::FindWindowByName("Script Editor");
			ASSERT_NE(Window, nullptr);
			EXPECT_FALSE(Window->Collapsed) << "typing collapsed the window";
			Input.Chord({GLFW_KEY_LEFT_CONTROL}, GLFW_KEY_S, Input.Now() + 0.01);
			Input.RunUntilDone(Draw);
			EXPECT_EQ(FTempFolder::Read(File), Expected) << "the next save wrote what was typed";
			EXPECT_FALSE(Script().HasUnsavedChanges());
			Panel.OpenScripts.clear();
			Ui.RunFrames(2, Draw);
		}
	}
}

// Ctrl+S in the Script Editor and at once a click on a row of another window, the pointer moving
// on: the row is selected, as by any quick click.
TEST_F(ScriptTextViewTests, AClickRightAfterASaveActsOnTheRowItWasMadeOn)
{
	for (const double Rate : {2.0, 60.0})
	{
		SCOPED_TRACE(testing::Message() << Rate << " frames a second");
		int Selected = -1;
		ImRect Rows[3];
		// Holds references to this round's Selected and Rows, and Draw keeps a copy of it, so no
		// frame may be drawn once the round has ended.
		const auto DrawBoth = [&]
		{
			Panel.Draw(Session);
			ImGui::SetNextWindowPos(ImVec2(900, 100));
			ImGui::SetNextWindowSize(ImVec2(300, 200));
			ImGui::Begin("Rows");
			for (int Row = 0; Row < 3; ++Row)
			{
				ImGui::PushID(Row);
				if (ImGui::Selectable("##row", Selected == Row, ImGuiSelectableFlags_AllowItemOverlap, ImVec2(0, 20)))
				{
					Selected = Row;
				}
				// Noted in each frame, so that the clicks below can aim at where the rows really
				// are.
				Rows[Row] = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
				ImGui::PopID();
			}
			ImGui::End();
		};
		Draw = DrawBoth;
		OpenWith("-- rows\n", 8);
		FTimedInput Input(Ui, 1.0 / Rate);
		const double Time = Input.Type("x = 1", Input.Now() + 0.01, 0.08);
		Input.Chord({GLFW_KEY_LEFT_CONTROL}, GLFW_KEY_S, Time);
		// The click is at 0.03 s and the pointer moves on to the next row at 0.09 s. At two frames
		// a second all of it can arrive together, and a click judged by the latest position would
		// select row 2.
		Input.Move(Rows[1].GetCenter(), Time + 0.02);
		Input.Click(Rows[1].GetCenter(), Time + 0.03);
		Input.Move(Rows[2].GetCenter(), Time + 0.09);
		Input.RunUntilDone(Draw);
		EXPECT_EQ(FTempFolder::Read(File), "-- rows\nx = 1\n") << "the save wrote the typing";
		EXPECT_EQ(Selected, 1) << "the click selected the row it was made on";
		Panel.OpenScripts.clear();
		Ui.RunFrames(2, Draw);
	}
}

// Ctrl with the key a German or French layout labels Z undoes, wherever the key sits on a US
// keyboard, and the text box's own Ctrl+A follows the layout too.
TEST_F(ScriptTextViewTests, ShortcutsFollowTheLettersOfTheKeyboardsLayout)
{
	struct FCase
	{
		const FLayoutKeys& Layout;
		// Labelled so, pressed with Ctrl after "abc" is typed, then "x" is typed.
		const char* Label;
		const char* Text;
	};
	// "x" alone means that the shortcut undid "abc" or selected it for the "x" to replace. "abcx"
	// means that the key with this label left the text as it was, as redo does with nothing to
	// return.
	const FCase Cases[] = {
	    {GermanLayoutKeys, "z", "x"}, {GermanLayoutKeys, "y", "abcx"}, {FrenchLayoutKeys, "z", "x"},
	    {FrenchLayoutKeys, "a", "x"}, {FrenchLayoutKeys, "q", "abcx"}, {DvorakLayoutKeys, "z", "x"},
	    {DvorakLayoutKeys, "a", "x"},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(testing::Message() << Case.Layout.Name << ", the key labelled " << Case.Label);
		OpenWith("", 0);
		// With frames of half a second, the pauses of 0.6 s put the chord and the last letter in
		// frames of their own.
		FTimedInput Input(Ui, 0.5);
		Input.Queue.Letters = Case.Layout.GetLetters();
		const double Time = Input.Type("abc", Input.Now() + 0.01, 0.05);
		Input.Chord({GLFW_KEY_LEFT_CONTROL}, Case.Layout.FindKey(Case.Label), Time + 0.6);
		Input.Type("x", Time + 1.2, 0.05);
		Input.RunUntilDone(Draw);
		EXPECT_EQ(Script().Text, Case.Text);
		Panel.OpenScripts.clear();
		Ui.RunFrames(2, Draw);
	}
}

// On each layout Ctrl+C and Ctrl+V copy a line where the layout labels C and V, Ctrl+/ comments
// it and Ctrl+. opens the list where the layout types those signs, or at their US places where
// it types them only with Shift: on Dvorak the keys at the US '.' and '/' places are V and Z,
// and paste and undo keep them.
TEST_F(ScriptTextViewTests, CopyPasteCommentAndCompletionKeysFollowTheKeyboardsLayout)
{
	struct FCase
	{
		const FLayoutKeys& Layout;
		int Slash;
		int Period;
	};
	const FCase Cases[] = {
	    {UsLayoutKeys, GLFW_KEY_SLASH, GLFW_KEY_PERIOD},
	    {GermanLayoutKeys, GLFW_KEY_SLASH, GLFW_KEY_PERIOD},
	    {FrenchLayoutKeys, GLFW_KEY_SLASH, GLFW_KEY_PERIOD},
	    {DvorakLayoutKeys, GLFW_KEY_LEFT_BRACKET, GLFW_KEY_E},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Layout.Name);
		// Emptied for each layout, so that a paste cannot succeed with what the layout before it
		// copied.
		ImGui::SetClipboardText("");
		OpenWith("speed = 1\n", 0);
		FTimedInput Input(Ui, 0.1);
		Input.Queue.Letters = Case.Layout.GetLetters();
		// Each press runs to its end before the next one, so the steps build on each other's
		// result.
		const auto Press = [&](std::initializer_list<int> Modifiers, int Key)
		{
			Input.Chord(Modifiers, Key, Input.Now() + 0.01);
			Input.RunUntilDone(Draw);
		};
		// Shift+Down selects the line with its line feed. The plain Down then puts the caret on
		// the empty last line, where the paste makes a second copy.
		Press({GLFW_KEY_LEFT_SHIFT}, GLFW_KEY_DOWN);
		Press({GLFW_KEY_LEFT_CONTROL}, Case.Layout.FindKey("c"));
		Press({}, GLFW_KEY_DOWN);
		Press({GLFW_KEY_LEFT_CONTROL}, Case.Layout.FindKey("v"));
		EXPECT_EQ(Script().Text, "speed = 1\nspeed = 1\n") << "Ctrl+V pasted the copied line";
		EXPECT_FALSE(Script().bCompletionOpen) << "Ctrl+V opened no list";
		Press({GLFW_KEY_LEFT_CONTROL}, Case.Layout.FindKey("z"));
		EXPECT_EQ(Script().Text, "speed = 1\n") << "Ctrl+Z undid the paste";
		Press({}, GLFW_KEY_UP);
		Press({GLFW_KEY_LEFT_CONTROL}, Case.Slash);
		EXPECT_EQ(Script().Text, "-- speed = 1\n") << "Ctrl+/ commented the line";
		Press({GLFW_KEY_LEFT_CONTROL}, GLFW_KEY_END);
		Input.Type("sp", Input.Now() + 0.01, 0.05);
		Input.RunUntilDone(Draw);
		// Typing "sp" may have opened the list, so it is closed first; otherwise the check after
		// the next shortcut would prove nothing.
		Press({}, GLFW_KEY_ESCAPE);
		ASSERT_FALSE(Script().bCompletionOpen);
		Press({GLFW_KEY_LEFT_CONTROL}, Case.Period);
		EXPECT_TRUE(Script().bCompletionOpen) << "Ctrl+. opened the list";
		// The shortcut must not type its own sign. There is no final line feed because the script
		// was not saved.
		EXPECT_EQ(Script().Text, "-- speed = 1\nsp");
		Panel.OpenScripts.clear();
		Ui.RunFrames(2, Draw);
	}
}
