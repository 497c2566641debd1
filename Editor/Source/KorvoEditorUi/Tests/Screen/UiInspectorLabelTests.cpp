/*
 * Opens a one-button screen in the UI editor and checks that its properties pane stays readable.
 * The expected label and value pairs are worked out once from the loaded document; then each pass
 * sets a main window size and a selection, draws some frames, finds the pane's child window and
 * hands it to ReadForm. The pass fails for a field whose label is not reported before it and for a
 * word reported as cut. The button's fields and the screen's fields are both read at both sizes,
 * in four passes.
 */
#include "KorvoEditorUi/Screen/UiEditorPanel.h"

#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoTest/TempFolder.h"
#include "KorvoUI/UiFile.h"
#include "Shell/EditorLook.h"
#include "Support/ImguiFixture.h"
#include "Support/ImguiQueries.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <string>
#include <string_view>
#include <vector>

namespace
{
// Text without a space comes back whole, because find then gives npos and substr takes everything.
// "Scale With Screen" gives "Scale", the part that is looked for in the pane.
std::string FirstWord(const std::string& Text)
{
	return Text.substr(0, Text.find(' '));
}
} // namespace

// The UI Editor at its first-use size in the editor's font, on the smallest main window and the
// default one: every field of the properties pane reads with its label before it, whole or cut
// and whole in its tooltip, for a button and for the whole screen, and no word is cut.
TEST(UiInspectorLabelTest, EveryPropertyReadsWithItsLabelBeforeItsField)
{
	FImguiFixture Ui;
	ASSERT_NO_FATAL_FAILURE(UseEditorLook(Ui));
	// A skip raised inside UseEditorLook only leaves that function, so the test has to return by
	// itself.
	if (testing::Test::IsSkipped())
	{
		return;
	}
	FTempFolder Project;
	FEditorSession Session;
	FUiEditorPanel Panel{Project.Get() / "Content"};
	FUiDocument Document = MakeUiDocument("Menu");
	FUiWidget Play = MakeUiWidget(EUiWidgetType::Button, "Play");
	Play.Text = "Start the game";
	Play.Image = "UI/Plate.png";
	Document.Root.Children.push_back(Play);
	Project.Write("Content/UI/Menu.kui", SerializeUiDocument(Document));
	Panel.Open("UI/Menu.kui", Session);
	const auto Draw = [&]
	{
		Panel.Draw(Session);
	};
	// Refers into the model rather than to Play above, so the expected strings come from the
	// values as loaded from the file.
	const FUiWidget& Shown = *Panel.Model.Find("Play");
	const char* const HAlign[] = {"Left", "Center", "Right"};
	const char* const VAlign[] = {"Top", "Middle", "Bottom"};
	// The number formats have to give the text the pane shows, since values are compared as
	// strings. Vectors are matched by their first component, and the two colours have no value
	// text to match.
	const std::vector<FLabelledField> ButtonFields = {{"Name", "Play"},
	                                                  {"Opacity", fmt::format("{:.3g}", Shown.Opacity)},
	                                                  {"Anchor Preset", "Choose..."},
	                                                  {"Anchor Min", fmt::format("{:.4g}", Shown.AnchorMin.x)},
	                                                  {"Offset Max", fmt::format("{:.4g}", Shown.OffsetMax.x)},
	                                                  {"Color", ""},
	                                                  {"Corner Radius", fmt::format("{:.3g}", Shown.CornerRadius)},
	                                                  {"Image", "UI/Plate.png"},
	                                                  {"Slice", fmt::format("{:.4g}", Shown.Slice.x)},
	                                                  {"Text", "Start the game"},
	                                                  {"Font", "Built-in"},
	                                                  {"Font Size", fmt::format("{:.3g}", Shown.FontSize)},
	                                                  {"Horizontal", HAlign[static_cast<int>(Shown.HAlign)]},
	                                                  {"Vertical", VAlign[static_cast<int>(Shown.VAlign)]},
	                                                  {"Pressed Color", ""},
	                                                  {"Transition (s)", fmt::format("{:.3g}", Shown.Transition)},
	                                                  {"Preview", "Normal"}};
	// Built before the loop, so the scale mode text is that of the freshly loaded document.
	const std::vector<FLabelledField> ScreenFields = {
	    {"Name", "Menu"},
	    {"Reference Size", fmt::format("{:.0f}", Panel.Model.Document.ReferenceSize.x)},
	    {"Scale Mode", FirstWord(Panel.Model.Document.ScaleMode == EUiScaleMode::ScaleWithScreen ? "Scale With Screen"
	                                                                                             : "Constant Pixel")},
	    {"Match", fmt::format("{:.2f}", Panel.Model.Document.Match)}};
	for (const ImVec2 MainWindow : {ImVec2(1280.0f, 720.0f), ImVec2(1600.0f, 900.0f)})
	{
		for (const bool bScreen : {false, true})
		{
			SCOPED_TRACE(testing::Message()
			             << MainWindow.x << "x" << MainWindow.y << (bScreen ? " screen" : " button"));
			Ui.GetIo().DisplaySize = MainWindow;
			// Outside the window, so no control is hovered while the pane is read.
			Ui.MoveMouse(ImVec2(-100.0f, -100.0f));
			// The Match field is shown in this scale mode, and ScreenFields expects it.
			Panel.Model.Document.ScaleMode = EUiScaleMode::ScaleWithScreen;
			if (bScreen)
			{
				Panel.Model.Selection.clear();
			}
			else
			{
				Panel.Model.Select("Play");
			}
			Ui.RunFrames(3, Draw);
			ImGuiWindow* Properties = nullptr;
			// ImGui names a child window after its parent, a slash, its own name and an id. The
			// pane is the active window with nothing nested after that part: a name ending in
			// "/##ui_inspector_" and an id fits, while one with a further slash is a child inside
			// the pane. Windows not drawn this frame stay in the list, hence the Active test.
			for (ImGuiWindow* Window : ImGui::GetCurrentContext()->Windows)
			{
				const std::string_view Name(Window->Name);
				const std::size_t At = Name.find("/##ui_inspector_");
				Properties =
				    Window->Active && At != std::string_view::npos && Name.find('/', At + 1) == std::string_view::npos
				        ? Window
				        : Properties;
			}
			ASSERT_NE(Properties, nullptr);
			const std::vector<FLabelledField>& Fields = bScreen ? ScreenFields : ButtonFields;
			const FFormReading Read = ReadForm(Ui, Draw, Properties, Fields);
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
}
