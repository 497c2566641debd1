/*
 * Draws the menu bar in a test ImGui context, clicks on it and checks what comes back. A probe
 * draws the menus each frame and records the chosen actions and the logos asked for. Clicks need
 * positions, which are worked out from the open popup, so a menu must be open and drawn before a
 * row can be clicked.
 */
#include "KorvoEditorUi/Shell/MenuBarDrawing.h"

#include "Support/ImguiFixture.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <vector>

namespace
{
struct FMenuBarProbe
{
	// Menus is set by the test. Chosen grows over all frames, so an action returned twice would
	// show, while LogoTargets holds the last frame only.
	std::vector<FMenu> Menus;
	std::vector<FMenuAction> Chosen;
	std::vector<int> LogoTargets;

	void Draw()
	{
		LogoTargets.clear();
		if (ImGui::BeginMainMenuBar())
		{
			const FMenuAction Action =
			    DrawMenuBarMenus(Menus, [&](ImDrawList*, int Target, ImVec2, float) { LogoTargets.push_back(Target); });
			if (Action.Command != EMenuCommand::None)
			{
				Chosen.push_back(Action);
			}
			ImGui::EndMainMenuBar();
		}
	}
};

// The centre of row Row of the open menu (rows are one text line plus item spacing apart).
ImVec2 MenuRow(int Row)
{
	const ImGuiWindow* Popup = ImGui::FindWindowByName("##Menu_00");
	// ImGui still finds a menu's window after it has closed, so Active has to be tested as well.
	if (Popup == nullptr || !Popup->Active)
	{
		ADD_FAILURE() << "no open menu";
		return ImVec2();
	}
	const float Pitch = ImGui::GetTextLineHeight() + ImGui::GetStyle().ItemSpacing.y;
	return ImVec2(Popup->Pos.x + Popup->Size.x * 0.5f,
	              Popup->DC.CursorStartPos.y + Pitch * static_cast<float>(Row) + ImGui::GetTextLineHeight() * 0.5f);
}

// Returns a copy, or an empty menu when no title matches.
FMenu OnlyMenu(const FMenuState& State, const char* Title)
{
	for (const FMenu& Menu : BuildEditorMenuBar(State))
	{
		if (Menu.Title == Title)
		{
			return Menu;
		}
	}
	return {};
}
} // namespace

TEST(MenuBarDrawing, EntryIdsCarryTheirPackedAction)
{
	FMenuItem Export;
	Export.Label = "Export to macOS";
	Export.Action = {EMenuCommand::Export, 1};
	// ImGui hides what follows "##" but counts it in the id. Without the argument, 22001 leaves
	// 22000 for Export, and 3234 leaves 2000 for OpenRecentProject.
	EXPECT_EQ(MakeMenuItemId(Export), "Export to macOS##22001");
	FMenuItem Recent;
	Recent.Label = "Forest";
	Recent.Action = {EMenuCommand::OpenRecentProject, 1234};
	EXPECT_EQ(MakeMenuItemId(Recent), "Forest##3234");
}

TEST(MenuBarDrawing, ChoosingAnEnabledEntryReturnsItsActionOnce)
{
	FImguiFixture Fixture;
	FMenuBarProbe Probe;
	FMenuState State;
	State.bCanUndo = true;
	Probe.Menus = {OnlyMenu(State, "Edit")};
	const auto Draw = [&]
	{
		Probe.Draw();
	};
	Fixture.RunFrames(2, Draw);

	// With a single menu in the bar, a point near the left edge falls on its title.
	const ImVec2 Title(14, ImGui::GetFrameHeight() * 0.5f);
	Fixture.Click(Title, Draw);
	Fixture.RunFrame(Draw);
	// The disabled entry must neither act nor close the menu, since the next click needs it open.
	Fixture.Click(MenuRow(1), Draw);
	EXPECT_TRUE(Probe.Chosen.empty()) << "Redo is disabled without a step to redo";

	Fixture.Click(MenuRow(0), Draw);
	Fixture.RunFrames(2, Draw);
	ASSERT_EQ(Probe.Chosen.size(), 1u);
	EXPECT_EQ(Probe.Chosen[0], (FMenuAction{EMenuCommand::Undo, 0}));
	EXPECT_FALSE(ImGui::FindWindowByName("##Menu_00")->Active) << "the menu closes after a choice";
}

TEST(MenuBarDrawing, ExportEntriesGetTheirTargetsLogo)
{
	FImguiFixture Fixture;
	FMenuBarProbe Probe;
	FMenuItem Windows;
	Windows.Label = "Export to Windows x64";
	Windows.Action = {EMenuCommand::Export, 0};
	Windows.PlatformIcon = 0;
	FMenuItem Ubuntu = Windows;
	Ubuntu.Label = "Export to Ubuntu";
	Ubuntu.Action.Argument = 2;
	Ubuntu.PlatformIcon = 2;
	FMenuItem Plain;
	Plain.Label = "Project Settings...";
	Plain.Action = {EMenuCommand::ProjectSettings, 0};
	Probe.Menus = {FMenu{"Export", {Windows, Ubuntu, Plain}}};
	const auto Draw = [&]
	{
		Probe.Draw();
	};
	Fixture.RunFrames(2, Draw);
	EXPECT_TRUE(Probe.LogoTargets.empty()) << "closed menus draw no logos";

	Fixture.Click(ImVec2(14, ImGui::GetFrameHeight() * 0.5f), Draw);
	Fixture.RunFrames(2, Draw);
	// Project Settings sets no PlatformIcon and asks for no logo.
	EXPECT_EQ(Probe.LogoTargets, (std::vector<int>{0, 2}));
}
