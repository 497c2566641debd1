/*
 * Tests the toolbox and the zoom combo by clicking where their parts are drawn, next to a direct
 * check of the rule that picks a group's main tool. Popups are reached through ImGui's open popup
 * stack, and their entries by fixed row heights or by moving the mouse until the wanted id is
 * hovered. A click that opens a list is followed by a frame before the list is looked up.
 */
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
// The window of the innermost open popup, or null.
ImGuiWindow* GetOpenPopup()
{
	// The entry's window is filled in when the popup is first begun, so it can be null just after
	// opening even though the stack is not empty.
	const ImGuiContext& Context = *ImGui::GetCurrentContext();
	return Context.OpenPopupStack.empty() ? nullptr : Context.OpenPopupStack.back().Window;
}

// Moves the mouse from From by Step until the item Id of Window is hovered.
std::optional<ImVec2> FindByHovering(FImguiFixture& Ui, ImGuiWindow* Window, const char* Label, ImVec2 From,
                                     ImVec2 Step, int Count, const std::function<void()>& Draw)
{
	// The id is hashed from the window's own seed, so this finds items submitted directly in
	// Window, not those under a further pushed id.
	const ImGuiID Id = Window->GetID(Label);
	for (int Index = 0; Index < Count; ++Index)
	{
		const ImVec2 At(From.x + Step.x * static_cast<float>(Index), From.y + Step.y * static_cast<float>(Index));
		Ui.MoveMouse(At);
		Ui.RunFrame(Draw);
		if (ImGui::GetCurrentContext()->HoveredId == Id)
		{
			return At;
		}
	}
	return std::nullopt;
}

TEST(UiToolboxTests, TheMainButtonShowsTheActiveOrTheRememberedToolOfItsGroup)
{
	struct FCase
	{
		int Group;
		EUiTool Active;
		EUiTool Remembered;
		EUiTool Shown;
	};
	// The order is: the active tool if it is in the group, else the remembered one if it is in the
	// group, else the group's default. With Text active and Panel remembered for group 1, neither
	// belongs, so Rectangle is shown.
	const FCase Cases[] = {
	    {1, EUiTool::Select, EUiTool::Rectangle, EUiTool::Rectangle}, // at first
	    {1, EUiTool::Ellipse, EUiTool::Rectangle, EUiTool::Ellipse},  // the active tool of the group
	    {1, EUiTool::Panel, EUiTool::Ellipse, EUiTool::Ellipse},      // remembered while a widget tool is active
	    {1, EUiTool::Text, EUiTool::Panel, EUiTool::Rectangle},       // a memory of another group is ignored
	    {0, EUiTool::Zoom, EUiTool::Select, EUiTool::Zoom},
	    {2, EUiTool::Line, EUiTool::Crosshair, EUiTool::Crosshair},
	};
	for (const FCase& Case : Cases)
	{
		// Rebuilt for each case, so one case's memory cannot leak into the next.
		EUiTool GroupTools[3] = {EUiTool::Select, EUiTool::Rectangle, EUiTool::Panel};
		GroupTools[Case.Group] = Case.Remembered;
		EXPECT_EQ(GetUiToolboxMainTool(Case.Group, Case.Active, GroupTools), Case.Shown)
		    << "group " << Case.Group << " active " << static_cast<int>(Case.Active);
	}
	EXPECT_EQ(GetUiToolGroup(EUiTool::Text), -1);
	EXPECT_EQ(GetUiToolGroup(EUiTool::Hand), 0);
	EXPECT_EQ(GetUiToolGroup(EUiTool::Line), 1);
	EXPECT_EQ(GetUiToolGroup(EUiTool::Crosshair), 2);
}

TEST(UiToolboxTests, ClickingTheBarAndItsListsChoosesTools)
{
	FTempFolder Project;
	FEditorSession Session;
	FUiEditorPanel Panel(Project.Get() / "Content");
	FImguiFixture Ui;
	// Draws just the toolbox and the key handling in a window of fixed place and size, which makes
	// the click positions below computable.
	const auto Draw = [&]
	{
		ImGui::SetNextWindowPos(ImVec2(0, 0));
		ImGui::SetNextWindowSize(ImVec2(900, 560));
		ImGui::Begin("Canvas", nullptr, ImGuiWindowFlags_NoMove);
		Panel.DrawToolbox();
		Panel.HandleKeys(Session);
		ImGui::End();
	};
	Ui.RunFrames(3, Draw);
	// The bar is centred 74 pixels above the window's bottom; groups follow 45 pixels apart.
	const float Left = std::round((900.0f - Panel.ToolboxWidth) * 0.5f);
	// With a width of 169, Left is round(365.5) = 366 and Top is 486, so Main(1) is (428, 503).
	// ToolboxWidth is read after the first frames have drawn the bar.
	const float Top = 560.0f - 74.0f;
	const auto Main = [&](int Group)
	{
		return ImVec2(Left + 6.0f + 45.0f * static_cast<float>(Group) + 11.0f, Top + 17.0f);
	};
	// The narrow strip to the right of a group's main button, 18 pixels further on, opens the list
	// of its tools.
	const auto More = [&](int Group)
	{
		return ImVec2(Left + 6.0f + 45.0f * static_cast<float>(Group) + 29.0f, Top + 17.0f);
	};
	EXPECT_EQ(Panel.ToolboxWidth, 169.0f);

	Ui.Click(Main(1), Draw);
	EXPECT_EQ(Panel.Tool, EUiTool::Rectangle);

	Ui.Click(More(1), Draw);
	Ui.RunFrame(Draw);
	ImGuiWindow* List = GetOpenPopup();
	ASSERT_NE(List, nullptr) << "the strip opens the group's list";
	EXPECT_LT(List->Pos.y + List->Size.y, Top) << "the list opens above the bar";
	// Rows of 26 pixels below the list's 6 pixels of padding: Ellipse is the second.
	Ui.Click(ImVec2(List->Pos.x + 100.0f, List->Pos.y + 6.0f + 26.0f + 13.0f), Draw);
	Ui.RunFrame(Draw);
	EXPECT_EQ(Panel.Tool, EUiTool::Ellipse);
	EXPECT_EQ(Panel.GroupTools[1], EUiTool::Ellipse) << "the group remembers the chosen tool";
	EXPECT_EQ(GetOpenPopup(), nullptr) << "choosing closes the list";

	Ui.Click(Main(2), Draw);
	EXPECT_EQ(Panel.Tool, EUiTool::Panel);
	// Group 1 still offers Ellipse while a tool of group 2 is active.
	EXPECT_EQ(GetUiToolboxMainTool(1, Panel.Tool, Panel.GroupTools), EUiTool::Ellipse);

	// The Text button takes the slot after the three groups: 3 * 45 = 135.
	Ui.Click(ImVec2(Left + 6.0f + 135.0f + 11.0f, Top + 17.0f), Draw);
	EXPECT_EQ(Panel.Tool, EUiTool::Text) << "the Text button";
	EXPECT_EQ(Panel.GroupTools[2], EUiTool::Panel) << "the Text tool belongs to no group";

	Ui.TapKey('G', Draw);
	EXPECT_EQ(Panel.Tool, EUiTool::Triangle);
	EXPECT_EQ(Panel.GroupTools[1], EUiTool::Ellipse) << "a tool letter leaves the groups' memory alone";
}

TEST(UiToolboxTests, TheZoomComboSetsTheZoomOrFitsTheScreen)
{
	FTempFolder Project;
	FEditorSession Session;
	FUiDocument Document = MakeUiDocument("Menu");
	Document.ReferenceSize = {800.0f, 450.0f};
	Project.Write("Content/UI/Menu.kui", SerializeUiDocument(Document));
	FUiEditorPanel Panel(Project.Get() / "Content");
	Panel.Open("UI/Menu.kui", Session);
	FImguiFixture Ui;
	const auto Draw = [&]
	{
		Panel.Draw(Session);
	};
	Ui.RunFrames(3, Draw);
	ImGuiWindow* Window = Ui.FindWindow("UI Editor");
	ASSERT_NE(Window, nullptr);
	// Kept from the opening view, as the last case must return to exactly this zoom.
	const float Fit = Panel.Zoom;
	const ImVec2 Row(Window->ContentRegionRect.Min.x, Window->ContentRegionRect.Min.y + 14.0f);
	const std::optional<ImVec2> Combo = FindByHovering(Ui, Window, "##zoom", Row, ImVec2(4.0f, 0.0f), 300, Draw);
	ASSERT_TRUE(Combo.has_value());

	struct FCase
	{
		const char* Entry;
		float Zoom; // 0: fitted
	};
	// The fit entry comes after 1600%, so it has to undo a real zoom and cannot pass by leaving
	// the view alone.
	const FCase Cases[] = {{"200%", 2.0f}, {"25%", 0.25f}, {"1600%", 16.0f}, {"Fit in window", 0.0f}};
	for (const FCase& Case : Cases)
	{
		Ui.Click(*Combo, Draw);
		Ui.RunFrame(Draw);
		ImGuiWindow* List = GetOpenPopup();
		ASSERT_NE(List, nullptr) << Case.Entry;
		// Walks down the list in steps of 2 pixels, so the entry is found by its label and the
		// order of entries may change.
		const std::optional<ImVec2> Entry = FindByHovering(
		    Ui, List, Case.Entry, ImVec2(List->Pos.x + 30.0f, List->Pos.y + 2.0f), ImVec2(0.0f, 2.0f), 200, Draw);
		ASSERT_TRUE(Entry.has_value()) << Case.Entry;
		Ui.Click(*Entry, Draw);
		Ui.RunFrames(2, Draw);
		EXPECT_FLOAT_EQ(Panel.Zoom, Case.Zoom > 0.0f ? Case.Zoom : Fit) << Case.Entry;
		EXPECT_EQ(Panel.bFitView, Case.Zoom == 0.0f) << Case.Entry;
	}
}
} // namespace
