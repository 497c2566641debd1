#include "KorvoEditorUi/Screen/UiEditorPanel.h"

#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoTest/TempFolder.h"
#include "KorvoUI/UiFile.h"
#include "Support/ImguiFixture.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <optional>

namespace
{
class UiInspectorTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		FUiDocument Document = MakeUiDocument("Menu");
		Document.Root.Children.push_back(MakeUiWidget(EUiWidgetType::Button, "Play"));
		Project.Write("Content/UI/Menu.kui", SerializeUiDocument(Document));
		Panel.Open("UI/Menu.kui", Session);
		Panel.Model.Select("Play");
		Ui.RunFrames(3, Draw);
	}

	// The centre of the control labelled Label, found by hovering down the window's left column.
	std::optional<ImVec2> FindControl(const char* Label)
	{
		ImGuiWindow* Window = Ui.FindWindow("Inspector");
		const ImGuiID Id = Window->GetID(Label);
		for (float Y = 20.0f; Y < 1600.0f; Y += 3.0f)
		{
			Ui.MoveMouse(ImVec2(60.0f, Y));
			Ui.RunFrame(Draw);
			if (ImGui::GetCurrentContext()->HoveredId == Id)
			{
				return ImVec2(60.0f, Y);
			}
		}
		return std::nullopt;
	}

	FImguiFixture Ui{ImVec2(800.0f, 1600.0f)};
	FTempFolder Project;
	FEditorSession Session;
	FUiEditorPanel Panel{Project.Get() / "Content"};
	std::function<void()> Draw = [this]
	{
		ImGui::SetNextWindowPos(ImVec2(0, 0));
		ImGui::SetNextWindowSize(ImVec2(420, 1600));
		ImGui::Begin("Inspector");
		Panel.DrawInspector();
		ImGui::End();
		Panel.RunPending();
	};
};

TEST_F(UiInspectorTest, ADragOfOneFieldIsOneUndoStepUntilReleased)
{
	EXPECT_EQ(Panel.MakeKey("Opacity", *Panel.Model.Find("Play")), "field:Opacity:Play");
	const std::optional<ImVec2> Opacity = FindControl("Opacity");
	ASSERT_TRUE(Opacity.has_value());
	Ui.Drag(*Opacity, ImVec2(Opacity->x - 40.0f, Opacity->y), Draw, 8);
	Ui.RunFrames(2, Draw);
	EXPECT_LT(Panel.Model.Find("Play")->Opacity, 1.0f);
	EXPECT_EQ(Panel.Model.UndoSteps.size(), 1u);
	EXPECT_TRUE(Panel.Model.LastMergeKey.empty()) << "the release ends the run";
	Ui.RunFrames(30, Draw); // past the double-click time, which would turn the drag into typing
	Ui.Drag(*Opacity, ImVec2(Opacity->x - 20.0f, Opacity->y), Draw, 4);
	Ui.RunFrames(2, Draw);
	EXPECT_EQ(Panel.Model.UndoSteps.size(), 2u);
	ASSERT_TRUE(Panel.Model.Undo());
	ASSERT_TRUE(Panel.Model.Undo());
	EXPECT_EQ(Panel.Model.Find("Play")->Opacity, 1.0f);
}

TEST_F(UiInspectorTest, TextFieldsTakeTextOfAnyLength)
{
	const std::optional<ImVec2> Text = FindControl("Text");
	ASSERT_TRUE(Text.has_value());
	Ui.Click(*Text, Draw);
	// Up to the screen format's own limit of 4096 bytes, nothing is cut by the field.
	const std::string Long(4000, 'a');
	Ui.TypeText(Long, Draw);
	Ui.RunFrames(2, Draw);
	EXPECT_EQ(Panel.Model.Find("Play")->Text, Long);
	EXPECT_FALSE(Panel.bStatusError) << Panel.StatusText;
	Ui.TypeText(std::string(200, 'b'), Draw);
	Ui.RunFrames(2, Draw);
	EXPECT_EQ(Panel.Model.Find("Play")->Text, Long) << "a text past the format's limit is refused whole";
	EXPECT_TRUE(Panel.bStatusError);
}
} // namespace
