#include "KorvoEditorUi/MainWindow/EditorUi.h"

#include "../../../../../Engine/Source/KorvoAssets/Tests/GltfTestFixtures.h"
#include "KorvoCore/Components.h"
#include "MainWindow/EditorUiFixture.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <fstream>

namespace
{
// The editor window over a software GPU's renderer, with the selected entity "Legs" playing the
// skinned model's clip "Walk" from 0.25 s.
class EditorUiAnimationStrip : public EditorUiFixture
{
protected:
	void SetUp() override
	{
		ASSERT_NO_FATAL_FAILURE(OpenDemoProject());
		std::filesystem::create_directories(Content / "Models");
		std::ofstream(Content / "Models/Legs.gltf", std::ios::binary) << MakeSkinnedDocument().dump();
		ASSERT_NO_FATAL_FAILURE(OpenWindowOnGpu());
		if (IsSkipped())
		{
			return;
		}
		const TResult<FEntity> Entity = Session.CreateWithComponents("Legs", {"Transform", "Model", "Animation"});
		ASSERT_TRUE(Entity.bOk) << Entity.Error;
		Legs = Entity.Value;
		Session.Registry.Get<FModelComponent>(Legs).Asset = "Models/Legs.gltf";
		FAnimationComponent& Animation = Session.Registry.Get<FAnimationComponent>(Legs);
		Animation.Clip = "Walk";
		Animation.Time = 0.25f;
		Session.FinishCreation(Legs);
		Ui.RunFrames(2, Draw);
	}

	bool IsStripShown() const { return FindShownWindow("##animationtimeline") != nullptr; }

	FEntity Legs;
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
	EXPECT_FALSE(IsStripShown()) << "the animation editor has its own timeline";
}

TEST_F(EditorUiAnimationStrip, LeavingTheModeStopsThePreviewAndPutsTheTimeBack)
{
	Session.ToolMode = EToolMode::Animation;
	Ui.RunFrames(2, Draw);
	ASSERT_TRUE(IsStripShown());
	const ImGuiWindow* StripWindow = Ui.FindWindow("##animationtimeline");
	const ImGuiStyle& Style = ImGui::GetStyle();
	const float Size = ImGui::GetFrameHeight();
	// Play is the first item of the line under the clip chooser.
	Ui.Click(ImVec2(StripWindow->Pos.x + Style.WindowPadding.x + Size * 0.5f,
	                StripWindow->Pos.y + Style.WindowPadding.y + Size + Style.ItemSpacing.y + Size * 0.5f),
	         Draw);
	FAnimationPanel& Strip = Window->AnimationStrip;
	ASSERT_TRUE(Strip.bPreviewing);
	Ui.RunFrames(10, Draw);
	EXPECT_GT(Session.Registry.Get<FAnimationComponent>(Legs).Time, 0.25f) << "the preview plays";

	Session.ToolMode = EToolMode::Select;
	Ui.RunFrame(Draw);
	EXPECT_FALSE(Strip.bPreviewing);
	EXPECT_FLOAT_EQ(Session.Registry.Get<FAnimationComponent>(Legs).Time, 0.25f);
}
