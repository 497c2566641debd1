/*
 * Clicks the editor's toolbar and reads its status bar in simulated ImGui frames, then checks the
 * session behind them. The fixture's Draw puts both bars over one FEditorSession, so a click
 * changes state that the following frames show. ButtonCentre needs a toolbar that has already been
 * drawn, which the two frames in SetUp provide. The status text is also checked without any
 * drawing, through FormatStatusBarText.
 */
#include "KorvoEditorUi/MainWindow/EditorBars.h"

#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoTest/TempFolder.h"
#include "Shell/EditorLook.h"
#include "Support/ImguiFixture.h"
#include "Support/ImguiQueries.h"

#include "KorvoAudio/AudioEngine.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

namespace
{
class ToolbarDrawing : public testing::Test
{
protected:
	void SetUp() override
	{
		Session.SetScriptsDirectory(Folder.Get() / "Scripts");
		Ui.RunFrames(2, Draw);
	}

	// The centre of the toolbar button whose id is Id, read from ImGui's record of the item.
	ImVec2 ButtonCentre(const char* Id) const
	{
		ImGuiWindow* Bar = Ui.FindWindow("##Toolbar");
		if (Bar == nullptr)
		{
			ADD_FAILURE() << "no toolbar";
			return ImVec2();
		}
		// The positions are calculated from the bar's size and the style, so a change to the
		// toolbar's layout or button size has to be repeated here.
		const float Size = ImGui::GetFrameHeight() * 1.45f;
		const float Spacing = ImGui::GetStyle().ItemSpacing.x;
		const float Top = Bar->DC.CursorStartPos.y + Size * 0.5f;
		const float Left = Bar->DC.CursorStartPos.x + Size * 0.5f;
		if (std::string_view(Id) == "##save")
		{
			return ImVec2(Left, Top);
		}
		// The three play buttons are centred as a group, but never start left of the second value,
		// which keeps room for the buttons before them. With a bar of 1280, a Size of 29 and a
		// Spacing of 8, the group is 103 wide and starts at 588.5, which puts the middle of pause
		// at 640.
		const float Play =
		    std::max((Bar->Size.x - (3.0f * Size + 2.0f * Spacing)) * 0.5f,
		             Bar->DC.CursorStartPos.x - Bar->Pos.x + Size + 18.0f + 6.0f * (Size + Spacing) + Spacing);
		// Any id other than play and pause is taken as the third button, stop.
		const int Index = std::string_view(Id) == "##play" ? 0 : std::string_view(Id) == "##pause" ? 1 : 2;
		return ImVec2(Bar->Pos.x + Play + static_cast<float>(Index) * (Size + Spacing) + Size * 0.5f, Top);
	}

	FTempFolder Folder;
	FEditorSession Session;
	FImguiFixture Ui{ImVec2(1280.0f, 720.0f)};
	FImguiFixture::FDrawFunction Draw = [this]
	{
		DrawEditorToolbar(Session);
		DrawEditorStatusBar(Session);
	};
};
} // namespace

TEST_F(ToolbarDrawing, PlayPauseAndStopFollowThePlayState)
{
	Ui.Click(ButtonCentre("##pause"), Draw);
	EXPECT_FALSE(Session.bPaused) << "pause is disabled while editing";
	Ui.Click(ButtonCentre("##play"), Draw);
	ASSERT_TRUE(Session.bPlaying);
	Ui.Click(ButtonCentre("##play"), Draw);
	EXPECT_TRUE(Session.bPlaying) << "play is disabled while playing";
	Ui.Click(ButtonCentre("##pause"), Draw);
	EXPECT_TRUE(Session.bPaused);
	Ui.Click(ButtonCentre("##pause"), Draw);
	EXPECT_FALSE(Session.bPaused) << "the second click resumes";
	Ui.Click(ButtonCentre("##stop"), Draw);
	EXPECT_FALSE(Session.bPlaying);
}

TEST_F(ToolbarDrawing, SaveNeedsAPathAndAnEditingSession)
{
	// The new cube leaves the session with unsaved changes, so a save has something to clear.
	ASSERT_TRUE(Session.CreateCube());
	Ui.Click(ButtonCentre("##save"), Draw);
	EXPECT_TRUE(Session.IsDirty()) << "no save path: the button is disabled";
	Session.SetSavePath(Folder.Get() / "Scene.kmap");
	Ui.Click(ButtonCentre("##save"), Draw);
	EXPECT_FALSE(Session.IsDirty());
	EXPECT_TRUE(std::filesystem::exists(Folder.Get() / "Scene.kmap"));
}

TEST(EditorBarsTest, StatusTextCountsEntitiesAndNamesTheSound)
{
	FEditorSession Session;
	EXPECT_EQ(FormatStatusBarText(Session), "0 entities");
	ASSERT_TRUE(Session.CreateCube());
	EXPECT_EQ(FormatStatusBarText(Session), "1 entity");
	ASSERT_TRUE(Session.CreateCube());
	FAudioInit Init;
	Init.bHeadless = true;
	std::unique_ptr<FAudioEngine> Audio = CreateAudioEngineWithFallback(Init);
	ASSERT_NE(Audio, nullptr);
	ASSERT_TRUE(Session.SetAudioEngine(Audio.get()));
	EXPECT_EQ(FormatStatusBarText(Session), "2 entities   Sound: off");
	// Audio is declared after Session and so destroyed before it; the session must let go of the
	// engine first or it would be left with a dangling pointer.
	ASSERT_TRUE(Session.SetAudioEngine(nullptr));
}

TEST_F(ToolbarDrawing, ALongLogLineStopsShortOfTheCountsAndReadsWholeInItsTooltip)
{
	ASSERT_NO_FATAL_FAILURE(UseEditorLook(Ui));
	if (IsSkipped())
	{
		return;
	}
	const std::string Long =
	    "Cannot keep a copy of the unsaved scene: the recovery folder of the project "
	    "/home/someone/Projects/A Rather Long Project Name/.korvo/Recovery cannot be "
	    "written (No space left on device), so a crash now would lose the changes made since the scene "
	    "was last saved";
	Session.Log.Add(EEditorLogLevel::Warning, Long);
	Ui.RunFrames(2, Draw);
	ImGuiWindow* Bar = Ui.FindWindow("##StatusBar");
	ASSERT_NE(Bar, nullptr);
	const std::vector<std::vector<FDrawnWord>> Lines = ReadDrawnLines(*Bar->DrawList);
	// The log line and the counts share one drawn line, so finding the log's first word gives the
	// counts as well.
	const std::vector<FDrawnWord>* Counts = FindDrawnLine(Lines, "Cannot");
	ASSERT_NE(Counts, nullptr) << "the log line is drawn";
	const std::vector<FDrawnWord>& Line = *Counts;
	ASSERT_GE(Line.size(), 2u);
	const FDrawnWord& Count =
	    *std::find_if(Line.begin(), Line.end(), [](const FDrawnWord& Word) { return Word.Text == "entities"; });
	for (const FDrawnWord& Word : Line)
	{
		// The "0" belongs to "0 entities" and rightly stands close to it. Every other word to the
		// left must end more than 8 pixels before "entities".
		if (Word.Rect.Min.x < Count.Rect.Min.x && Word.Text != "0")
		{
			EXPECT_LT(Word.Rect.Max.x, Count.Rect.Min.x - 8.0f) << "'" << Word.Text << "' runs into the counts";
		}
	}
	EXPECT_EQ(Line.back().Text, "entities") << "the counts stand last";

	Ui.MoveMouse(ImVec2(Line.front().Rect.GetCenter()));
	Ui.RunFrames(3, Draw);
	EXPECT_EQ(GetTooltipText(), Long) << "the whole line reads in the tooltip";
}
