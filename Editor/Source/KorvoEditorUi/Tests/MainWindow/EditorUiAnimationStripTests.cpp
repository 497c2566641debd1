/*
 * Drives the animation strip through the tool mode and a real mouse click, then checks the strip's
 * state and the entity's animation time. Both tests start from the clip time of 0.25 s given in
 * SetUp, and changes to the session only show after frames are run.
 */
#include "KorvoEditorUi/MainWindow/EditorUi.h"

#include "KorvoCore/Components.h"
#include "MainWindow/EditorUiFixture.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

namespace
{
// The editor window with the selected entity "Legs" playing the skinned model's clip "Walk"
// from 0.25 s.
class EditorUiAnimationStrip : public EditorUiLegsFixture
{
protected:
	void SetUp() override
	{
		EditorUiLegsFixture::SetUp();
		// The base set-up may have skipped or failed, and returning from it does not stop this
		// function, so Legs is not touched until both are ruled out.
		if (IsSkipped() || HasFatalFailure())
		{
			return;
		}
		ASSERT_TRUE(Session.AddComponent(Legs, "Animation").bOk);
		FAnimationComponent& Animation = Session.Registry.Get<FAnimationComponent>(Legs);
		Animation.Clip = "Walk";
		Animation.Time = 0.25f;
		Ui.RunFrames(2, Draw);
	}

	bool IsStripShown() const { return FindShownWindow("##animationtimeline") != nullptr; }
};
} // namespace

TEST_F(EditorUiAnimationStrip, TheStripShowsOnlyInTheAnimationModeWithTheEditorClosed)
{
	EXPECT_FALSE(IsStripShown()) << "the Select mode";
	Session.ToolMode = EToolMode::Animation;
	Ui.RunFrames(2, Draw);
	ASSERT_TRUE(IsStripShown());
	const ImGuiWindow* Strip = Ui.FindWindow("##animationtimeline");
	EXPECT_FLOAT_EQ(Strip->Pos.x, Window->Viewport.ImageMin.x + 12.0f) << "docked over the viewport image";
	EXPECT_EQ(Window->AnimationStrip.Tracks.size(), 2u) << "the selected entity's clip";

	Window->AnimationEditor.SetOpen(Session, true);
	Ui.RunFrames(2, Draw);
	// The mode is still Animation here, so the open editor alone hides the strip.
	EXPECT_FALSE(IsStripShown()) << "the animation editor has its own timeline";
}

TEST_F(EditorUiAnimationStrip, LeavingTheModeStopsThePreviewAndPutsTheTimeBack)
{
	Session.ToolMode = EToolMode::Animation;
	Ui.RunFrames(2, Draw);
	ASSERT_TRUE(IsStripShown());
	const ImGuiWindow* StripWindow = Ui.FindWindow("##animationtimeline");
	const ImGuiStyle& Style = ImGui::GetStyle();
	// Buttons are one frame height square. With padding 8, height 20 and spacing 4, the click
	// lands 8 + 20 + 4 + 10 = 42 below the strip's top.
	const float Size = ImGui::GetFrameHeight();
	// Play is the first item of the line under the clip chooser.
	Ui.Click(ImVec2(StripWindow->Pos.x + Style.WindowPadding.x + Size * 0.5f,
	                StripWindow->Pos.y + Style.WindowPadding.y + Size + Style.ItemSpacing.y + Size * 0.5f),
	         Draw);
	FAnimationPanel& Strip = Window->AnimationStrip;
	ASSERT_TRUE(Strip.bPreviewing);
	Ui.RunFrames(10, Draw);
	// The preview advances the component's own time, which is why leaving the mode has to restore
	// it.
	EXPECT_GT(Session.Registry.Get<FAnimationComponent>(Legs).Time, 0.25f) << "the preview plays";

	Session.ToolMode = EToolMode::Select;
	Ui.RunFrame(Draw);
	EXPECT_FALSE(Strip.bPreviewing);
	EXPECT_FLOAT_EQ(Session.Registry.Get<FAnimationComponent>(Legs).Time, 0.25f);
}
