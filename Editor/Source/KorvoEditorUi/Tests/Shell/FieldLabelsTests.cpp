#include "KorvoEditorUi/Shell/FieldLabels.h"

#include "Shell/EditorLook.h"
#include "Support/ImguiFixture.h"
#include "Support/ImguiQueries.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <string>
#include <string_view>
#include <vector>

namespace
{
float Measure(std::string_view Text)
{
	return ImGui::CalcTextSize(Text.data(), Text.data() + Text.size()).x;
}
} // namespace

TEST(FieldLabels, TheColumnFitsTheWidestLabelUpToItsShareOfThePanel)
{
	FImguiFixture Ui;
	ASSERT_NO_FATAL_FAILURE(UseEditorLook(Ui));
	if (testing::Test::IsSkipped())
	{
		return;
	}
	Ui.RunFrame(
	    []
	    {
		    const std::vector<std::string_view> Labels = {"Size", "WeightResolution", "Tint"};
		    const float Widest = Measure("WeightResolution");
		    EXPECT_FLOAT_EQ(MeasureLabelColumn(Labels, 1000.0f), Widest) << "a wide panel holds the widest whole";
		    EXPECT_FLOAT_EQ(MeasureLabelColumn(Labels, 100.0f), 50.0f) << "a narrow one gives it half";
		    EXPECT_FLOAT_EQ(MeasureLabelColumn(Labels, 100.0f, 0.3f), 30.0f);
		    EXPECT_FLOAT_EQ(MeasureLabelColumn({}, 300.0f), 0.0f);
		    EXPECT_FLOAT_EQ(MeasureLabelColumn(Labels, -20.0f), 0.0f) << "a panel with no room";
	    });
}

// A label that fits is drawn whole; one that does not ends in "..." inside its room and shows
// whole in a tooltip while the pointer rests on it, and only then.
TEST(FieldLabels, ALabelTooLongForItsRoomIsCutAndShownWholeInATooltip)
{
	struct FCase
	{
		const char* Label;
		float Room;
		bool bCut;
		const char* Drawn;
	};
	const std::vector<FCase> Cases = {
	    {"Speed", 200.0f, false, "Speed"},
	    {"ShadowSoftness", 60.0f, true, nullptr},
	    {"Grün und Blau", 40.0f, true, nullptr},
	    {"X", 6.0f, true, "..."},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Label);
		FImguiFixture Ui;
		ASSERT_NO_FATAL_FAILURE(UseEditorLook(Ui));
		if (testing::Test::IsSkipped())
		{
			return;
		}
		bool bCut = false;
		const auto Draw = [&]
		{
			ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
			ImGui::SetNextWindowSize(ImVec2(400.0f, 100.0f));
			ImGui::Begin("Form", nullptr, ImGuiWindowFlags_NoDecoration);
			bCut = DrawFieldLabel(Case.Label, Case.Room);
			ImGui::End();
		};
		Ui.MoveMouse(ImVec2(390.0f, 90.0f));
		Ui.RunFrames(2, Draw);
		EXPECT_EQ(bCut, Case.bCut);
		const ImGuiWindow* Form = Ui.FindWindow("Form");
		const std::vector<std::vector<FDrawnWord>> Lines = ReadDrawnLines(*Form->DrawList);
		ASSERT_EQ(Lines.size(), 1u);
		std::string Drawn;
		for (const FDrawnWord& Word : Lines[0])
		{
			Drawn += (Drawn.empty() ? "" : " ") + Word.Text;
		}
		const float Left = Form->DC.CursorStartPos.x;
		if (Case.bCut)
		{
			ASSERT_TRUE(Drawn.ends_with("...")) << Drawn;
			const std::string Kept = Drawn.substr(0, Drawn.size() - 3);
			EXPECT_TRUE(std::string_view(Case.Label).starts_with(Kept)) << Drawn;
			if (Case.Drawn != nullptr)
			{
				EXPECT_EQ(Drawn, Case.Drawn);
			}
			else
			{
				EXPECT_LE(Lines[0].back().Rect.Max.x, Left + Case.Room + 0.5f) << "the cut label keeps to its room";
				EXPECT_GT(Kept.size(), 1u) << "as much of the label as fits is kept";
			}
		}
		else
		{
			EXPECT_EQ(Drawn, Case.Drawn);
		}
		EXPECT_FALSE(IsTooltipShown()) << "no tooltip while the pointer is elsewhere";

		Ui.MoveMouse(ImVec2(Left + 2.0f, Form->DC.CursorStartPos.y + ImGui::GetFrameHeight() * 0.5f));
		Ui.RunFrames(2, Draw);
		EXPECT_EQ(GetTooltipText(), Case.bCut ? std::string(Case.Label) : std::string());
	}
}

TEST(FieldLabels, ALabelBeforeAFieldStandsOnItsLineJustLeftOfIt)
{
	FImguiFixture Ui;
	float LabelRight = 0.0f;
	float FieldLeft = 0.0f;
	float FieldTextTop = 0.0f;
	Ui.RunFrames(2,
	             [&]
	             {
		             ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
		             ImGui::SetNextWindowSize(ImVec2(400.0f, 100.0f));
		             ImGui::Begin("Row", nullptr, ImGuiWindowFlags_NoDecoration);
		             ImGui::Button("Play");
		             ImGui::SameLine();
		             DrawLabelBefore("Speed");
		             LabelRight = ImGui::GetItemRectMax().x;
		             float Speed = 1.0f;
		             ImGui::SetNextItemWidth(80.0f);
		             ImGui::DragFloat("##speed", &Speed);
		             FieldLeft = ImGui::GetItemRectMin().x;
		             FieldTextTop = ImGui::GetItemRectMin().y + ImGui::GetStyle().FramePadding.y;
		             ImGui::End();
	             });
	const std::vector<std::vector<FDrawnWord>> Lines = ReadDrawnLines(*Ui.FindWindow("Row")->DrawList);
	std::size_t First = 0;
	const std::vector<FDrawnWord>* Line = FindDrawnLine(Lines, "Speed", &First);
	ASSERT_NE(Line, nullptr);
	ASSERT_LT(First + 1, Line->size());
	EXPECT_EQ((*Line)[First + 1].Text, "1.000") << "the field's value follows its label on the line";
	EXPECT_NEAR(LabelRight + ImGui::GetStyle().ItemInnerSpacing.x, FieldLeft, 0.5f);
	EXPECT_GE((*Line)[First].Rect.Min.y, FieldTextTop - 1.0f) << "the label's text sits on the field's text line";
}

// A button keeps to the room its row has: a label that fits shows whole, a longer one ends in
// "..." inside the row and shows whole in a tooltip; either way a click on it presses it.
TEST(FieldLabels, AButtonTooWideForItsRowIsCutAndShownWholeInATooltip)
{
	struct FCase
	{
		float WindowWidth;
		bool bCut;
	};
	const std::string Label = "Bake Nimbra (volumes and reflections)";
	for (const FCase& Case : {FCase{400.0f, false}, FCase{150.0f, true}})
	{
		SCOPED_TRACE(Case.WindowWidth);
		FImguiFixture Ui;
		ASSERT_NO_FATAL_FAILURE(UseEditorLook(Ui));
		if (testing::Test::IsSkipped())
		{
			return;
		}
		int Presses = 0;
		const auto Draw = [&]
		{
			ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
			ImGui::SetNextWindowSize(ImVec2(Case.WindowWidth, 100.0f));
			ImGui::Begin("Row", nullptr, ImGuiWindowFlags_NoDecoration);
			Presses += DrawFittedButton(Label) ? 1 : 0;
			ImGui::End();
		};
		Ui.MoveMouse(ImVec2(-100.0f, -100.0f));
		Ui.RunFrames(2, Draw);
		const ImGuiWindow* Row = Ui.FindWindow("Row");
		const std::vector<std::vector<FDrawnWord>> Lines = ReadDrawnLines(*Row->DrawList);
		ASSERT_EQ(Lines.size(), 1u);
		std::string Drawn;
		for (const FDrawnWord& Word : Lines[0])
		{
			Drawn += (Drawn.empty() ? "" : " ") + Word.Text;
			EXPECT_TRUE(Word.bWhole) << Word.Text;
			EXPECT_LE(Word.Rect.Max.x, Row->InnerClipRect.Max.x) << Word.Text << " stays inside the row";
		}
		if (Case.bCut)
		{
			ASSERT_TRUE(Drawn.ends_with("...")) << Drawn;
			EXPECT_TRUE(Label.starts_with(Drawn.substr(0, Drawn.size() - 3))) << Drawn;
		}
		else
		{
			EXPECT_EQ(Drawn, Label);
		}
		const ImVec2 On = Lines[0].front().Rect.GetCenter();
		Ui.MoveMouse(On);
		Ui.RunFrames(2, Draw);
		EXPECT_EQ(GetTooltipText(), Case.bCut ? Label : std::string());
		Ui.Click(On, Draw);
		EXPECT_EQ(Presses, 1);
	}
}
