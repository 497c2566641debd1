/*
 * Drives the UI editor panel through simulated mouse and keyboard input and checks the switches,
 * zoom and tool it ends up with. The fixture opens a small screen from a temporary project and
 * sweeps the mouse over the toolbar to learn where the buttons are, so the tests click positions
 * instead of calling handlers. Input takes effect when frames are drawn, so the tests pass Draw
 * along with their clicks and key taps.
 */
#include "KorvoEditorUi/Screen/UiEditorPanel.h"

#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoTest/TempFolder.h"
#include "KorvoUI/UiFile.h"
#include "Support/ImguiFixture.h"
#include "Support/ImguiQueries.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <map>
#include <optional>

namespace
{
class UiToolbarTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		FUiDocument Document = MakeUiDocument("Menu");
		Document.ReferenceSize = {800.0f, 450.0f};
		// The file has to exist before Panel.Open, which is given its path relative to the Content
		// folder.
		Project.Write("Content/UI/Menu.kui", SerializeUiDocument(Document));
		Panel.Open("UI/Menu.kui", Session);
		Ui.RunFrames(3, Draw);
		// Every toolbar button once, by hovering along the toolbar's row.
		ImGuiWindow* Window = Ui.FindWindow("UI Editor");
		const float Y = Window->ContentRegionRect.Min.y + 14.0f;
		// Steps of 4 pixels are finer than a button is wide. The first hit is kept, so a stored
		// position lies near the button's left edge.
		for (float X = Window->ContentRegionRect.Min.x; X < Window->ContentRegionRect.Max.x; X += 4.0f)
		{
			Ui.MoveMouse(ImVec2(X, Y));
			Ui.RunFrame(Draw);
			for (const char* Id : Ids)
			{
				// The icon's id is hashed with the button's own id as its seed, so the same
				// "##icon" label differs from button to button.
				if (ImGui::GetCurrentContext()->HoveredId == ImHashStr("##icon", 0, Window->GetID(Id)) &&
				    Buttons.count(Id) == 0)
				{
					Buttons[Id] = ImVec2(X, Y);
				}
			}
		}
	}

	static constexpr const char* Ids[] = {"home", "save",    "revert",    "export",     "undo",
	                                      "redo", "zoomout", "zoomin",    "fit",        "grid",
	                                      "snap", "rulers",  "showtools", "showlayers", "showprops"};
	FImguiFixture Ui;
	FTempFolder Project;
	FEditorSession Session;
	// Built from Project's path, so Project must be declared above it.
	FUiEditorPanel Panel{Project.Get() / "Content"};
	std::map<std::string, ImVec2> Buttons;
	std::function<void()> Draw = [this]
	{
		Panel.Draw(Session);
	};
};

TEST_F(UiToolbarTest, TheButtonsSwitchTheViewAndAskForZoomSteps)
{
	for (const char* Id : Ids)
	{
		EXPECT_EQ(Buttons.count(Id), 1u) << Id << " is on the toolbar";
	}
	// Stops here if a button was not found: Buttons[Id] on a missing name would insert the
	// position (0, 0), and the test would click there.
	ASSERT_EQ(Buttons.size(), std::size(Ids));

	struct FCase
	{
		const char* Id;
		bool FUiEditorPanel::*Switch;
	};
	const FCase Switches[] = {
	    {"grid", &FUiEditorPanel::bShowGrid},       {"snap", &FUiEditorPanel::bSnap},
	    {"rulers", &FUiEditorPanel::bShowRulers},   {"showtools", &FUiEditorPanel::bShowToolbox},
	    {"showlayers", &FUiEditorPanel::bShowTree}, {"showprops", &FUiEditorPanel::bShowInspector}};
	for (const FCase& Case : Switches)
	{
		const bool bBefore = Panel.*Case.Switch;
		Ui.Click(Buttons[Case.Id], Draw);
		EXPECT_NE(Panel.*Case.Switch, bBefore) << Case.Id;
		// The second click proves the switch goes both ways and restores the layout for the next
		// case.
		Ui.Click(Buttons[Case.Id], Draw);
		EXPECT_EQ(Panel.*Case.Switch, bBefore) << Case.Id;
	}
	Ui.RunFrames(2, Draw);

	const float Fit = Panel.Zoom;
	Ui.Click(Buttons["zoomin"], Draw);
	Ui.RunFrame(Draw);
	// One step multiplies the zoom by 1.25 and leaves fit mode; one step out divides by it, which
	// leads back to the fitted value.
	EXPECT_FLOAT_EQ(Panel.Zoom, Fit * 1.25f);
	EXPECT_FALSE(Panel.bFitView);
	Ui.Click(Buttons["zoomout"], Draw);
	Ui.RunFrame(Draw);
	EXPECT_FLOAT_EQ(Panel.Zoom, Fit);
	Ui.Click(Buttons["fit"], Draw);
	Ui.RunFrame(Draw);
	EXPECT_TRUE(Panel.bFitView);

	// At the limits the buttons do nothing.
	Panel.ZoomRequest = 4;
	// A request of kind 4 sets the zoom to this value, here the lower limit, without many clicks.
	Panel.ZoomRequestValue = 0.05f;
	Ui.RunFrames(2, Draw);
	Ui.Click(Buttons["zoomout"], Draw);
	// Zero means that no request is waiting, so a disabled button shows as a click that posted
	// none.
	EXPECT_EQ(Panel.ZoomRequest, 0) << "zoom out is disabled at 5%";
	Panel.ZoomRequest = 4;
	Panel.ZoomRequestValue = 32.0f;
	Ui.RunFrames(2, Draw);
	Ui.Click(Buttons["zoomin"], Draw);
	EXPECT_EQ(Panel.ZoomRequest, 0) << "zoom in is disabled at 3200%";
}

TEST_F(UiToolbarTest, UnsavedChangesMarkTheSaveButtonAndTheToolboxHidesWithThePanels)
{
	const ImU32 Marker = IM_COL32(255, 200, 40, 255);
	Ui.RunFrame(Draw);
	EXPECT_FALSE(DrawListHasColour(*Ui.FindWindowDrawList("UI Editor"), Marker));
	// Any edit to the model counts as unsaved. The marker's absence was checked first, so its
	// colour cannot come from something else in the window.
	ASSERT_TRUE(Panel.Model.AddWidget(EUiWidgetType::Button, "Root", -1, nullptr, {}));
	Ui.RunFrame(Draw);
	EXPECT_TRUE(DrawListHasColour(*Ui.FindWindowDrawList("UI Editor"), Marker));
	Ui.Click(Buttons["save"], Draw);
	EXPECT_FALSE(Panel.HasUnsavedChanges());

	const auto HasToolbox = [&]
	{
		for (ImGuiWindow* Window : ImGui::GetCurrentContext()->Windows)
		{
			// ImGui keeps windows in this list after they stop being drawn, so the name alone is
			// not enough and Active must be checked too.
			if (std::string_view(Window->Name).find("##ui_bar") != std::string_view::npos && Window->Active)
			{
				return true;
			}
		}
		return false;
	};
	EXPECT_TRUE(HasToolbox());
	Panel.bHidePanels = true;
	Ui.RunFrames(2, Draw);
	EXPECT_FALSE(HasToolbox()) << "the grave-accent key's switch hides the toolbox too";
	// Hiding the panels is a separate switch on top, so the toolbox's own setting survives and
	// applies again afterwards.
	EXPECT_TRUE(Panel.bShowToolbox);
}

TEST_F(UiToolbarTest, ShortcutsSwitchTheViewButNotWhileAFieldTakesText)
{
	struct FCase
	{
		int Key;
		bool bCtrl;
		bool bShift;
		bool FUiEditorPanel::*Switch;
	};
	// Two cases share the quote key and differ just in Shift, so the modifiers must match exactly
	// for the right switch to move.
	const FCase Cases[] = {
	    {'R', true, false, &FUiEditorPanel::bShowRulers},
	    {'\'', true, false, &FUiEditorPanel::bShowGrid},
	    {'\'', true, true, &FUiEditorPanel::bSnap},
	    {'`', false, false, &FUiEditorPanel::bHidePanels},
	};
	for (const FCase& Case : Cases)
	{
		const bool bBefore = Panel.*Case.Switch;
		Ui.SetModifiers(Case.bCtrl, Case.bShift);
		Ui.TapKey(Case.Key, Draw);
		Ui.SetModifiers(false, false);
		EXPECT_NE(Panel.*Case.Switch, bBefore) << "key " << Case.Key;
		EXPECT_EQ(Panel.Tool, EUiTool::Select) << "key " << Case.Key << " with Ctrl chooses no tool";
		// The second tap puts the switch back. That matters most for bHidePanels, since the search
		// below needs the properties panel on screen.
		Ui.SetModifiers(Case.bCtrl, Case.bShift);
		Ui.TapKey(Case.Key, Draw);
		Ui.SetModifiers(false, false);
		EXPECT_EQ(Panel.*Case.Switch, bBefore) << "key " << Case.Key;
	}

	// Typing a screen name in the properties: the letters are text, not tools.
	ImGuiWindow* Properties = nullptr;
	for (ImGuiWindow* Window : ImGui::GetCurrentContext()->Windows)
	{
		Properties =
		    std::string_view(Window->Name).find("##ui_inspector") != std::string_view::npos ? Window : Properties;
	}
	ASSERT_NE(Properties, nullptr);
	const ImGuiID Name = Properties->GetID("##screen name");
	std::optional<ImVec2> Field;
	// Scans down a column 40 pixels in from the panel's right edge and stops at the first position
	// where the name field is hovered.
	for (float Y = Properties->Pos.y; Y < Properties->Pos.y + Properties->Size.y && !Field; Y += 3.0f)
	{
		const ImVec2 At(Properties->Pos.x + Properties->Size.x - 40.0f, Y);
		Ui.MoveMouse(At);
		Ui.RunFrame(Draw);
		Field = ImGui::GetCurrentContext()->HoveredId == Name ? std::optional<ImVec2>(At) : Field;
	}
	ASSERT_TRUE(Field.has_value());
	Ui.Click(*Field, Draw);
	// Without keyboard focus in the field, the letters below would prove nothing.
	ASSERT_TRUE(ImGui::GetIO().WantTextInput);
	for (const int Letter : {'M', 'E', 'R'})
	{
		Ui.TapKey(Letter, Draw);
	}
	EXPECT_EQ(Panel.Tool, EUiTool::Select);
}
} // namespace
