/*
 * Sets known render settings, opens the editor window on the demo project and reads the Render
 * Settings panel back as drawn text. SetUp fixes the values, and the test looks for those same
 * values as formatted strings, so the two must change together. For both window sizes the panel is
 * brought to the front, given frames to settle, found among ImGui's windows and then read.
 */
#include "KorvoEditorUi/MainWindow/EditorUi.h"

#include "KorvoEditorUi/Shell/EditorLayout.h"
#include "MainWindow/EditorUiFixture.h"
#include "Shell/EditorLook.h"
#include "Support/ImguiQueries.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <string>
#include <string_view>
#include <vector>

namespace
{
// The Render Settings panel brought forward in the editor's own layout, font and style.
class EditorRenderSettingsLabelTest : public EditorUiFixture
{
protected:
	void SetUp() override
	{
		ASSERT_NO_FATAL_FAILURE(UseEditorLook(Ui));
		// A skip is not a fatal failure, so the macro above lets it through and it has to be
		// checked separately.
		if (IsSkipped())
		{
			return;
		}
		ASSERT_NO_FATAL_FAILURE(OpenDemoProject());
		// The test expects these as text: 0.8 must read "0.80" and the 1.5 intensity "1.50".
		Settings.Exposure = 0.8f;
		Settings.Nimbra.bEnabled = true;
		Settings.Nimbra.Quality = ENimbraQuality::Medium;
		Settings.Nimbra.Intensity = 1.5f;
		Settings.Nimbra.bScreen = true;
		Settings.Nimbra.ScreenStrength = 2.0f;
		Camera.MoveSpeed = 4.0f;
		OpenWindow();
	}

	static ImGuiWindow* RenderSettingsPanel()
	{
		for (ImGuiWindow* Window : ImGui::GetCurrentContext()->Windows)
		{
			// ImGui names a child window parent/name_id, so the slash and underscore match the
			// panel's child and not its parent. Windows from earlier frames stay in the list,
			// hence the Active check.
			if (Window->Active && std::string_view(Window->Name).find("/Render Settings_") != std::string_view::npos)
			{
				return Window;
			}
		}
		return nullptr;
	}
};
} // namespace

// On the smallest main window and the default one, every setting reads with its label before its
// field, each bake button reads whole or cut and whole in its tooltip, and no word is cut.
TEST_F(EditorRenderSettingsLabelTest, EverySettingReadsWithItsLabelBeforeItsField)
{
	// An empty value marks a button, which has no field text to look for.
	const std::vector<FLabelledField> Fields = {{"Exposure", "0.80"},
	                                            {"Shadow distance", "150"},
	                                            {"AO radius", "1.00"},
	                                            {"AO strength", "1.000"},
	                                            {"Quality", "Medium"},
	                                            {"Intensity", "1.50"},
	                                            {"Bounce strength", "2.00"},
	                                            {"Camera speed", "4.0"},
	                                            {"Fit selected volume to scene", ""},
	                                            {"Bake Nimbra (volumes and reflections)", ""},
	                                            {"Check bakes", ""}};
	for (const ImVec2 MainWindow : {ImVec2(1280.0f, 720.0f), ImVec2(1600.0f, 900.0f)})
	{
		SCOPED_TRACE(testing::Message() << MainWindow.x << "x" << MainWindow.y);
		Ui.GetIo().DisplaySize = MainWindow;
		// Outside the display the pointer hovers nothing while the layout settles.
		Ui.MoveMouse(ImVec2(-100.0f, -100.0f));
		BringLayoutPanelToFront(Window->Layout, "Render Settings");
		Ui.RunFrames(3, Draw);
		ImGuiWindow* Panel = RenderSettingsPanel();
		ASSERT_NE(Panel, nullptr);
		const FFormReading Read = ReadForm(Ui, Draw, Panel, Fields);
		for (const FLabelledField& Field : Fields)
		{
			EXPECT_TRUE(Read.LabelsBeforeFields.contains(Field.Label))
			    << Field.Label << " does not stand readably before " << Field.Value;
		}
		for (const std::string& Word : Read.CutWords)
		{
			ADD_FAILURE() << "the word " << Word << " is cut";
		}
	}
}
