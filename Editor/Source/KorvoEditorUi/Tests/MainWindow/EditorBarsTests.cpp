#include "KorvoEditorUi/MainWindow/EditorBars.h"

#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoTest/TempFolder.h"
#include "Support/ImguiFixture.h"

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
		const float Size = ImGui::GetFrameHeight() * 1.45f;
		const float Spacing = ImGui::GetStyle().ItemSpacing.x;
		const float Top = Bar->DC.CursorStartPos.y + Size * 0.5f;
		const float Left = Bar->DC.CursorStartPos.x + Size * 0.5f;
		if (std::string_view(Id) == "##save")
		{
			return ImVec2(Left, Top);
		}
		const float Play =
		    std::max((Bar->Size.x - (3.0f * Size + 2.0f * Spacing)) * 0.5f,
		             Bar->DC.CursorStartPos.x - Bar->Pos.x + Size + 18.0f + 6.0f * (Size + Spacing) + Spacing);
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
	ASSERT_TRUE(Session.SetAudioEngine(nullptr));
}
