/*
 * Checks the menu model as plain data: each test fills an FMenuState, has BuildEditorMenuBar turn
 * it into a tree of menus and entries, and reads that tree back. The helpers below find a menu by
 * title or an entry by command and argument, and several tests use fixed positions, so moving a
 * menu or an entry breaks them. The remaining tests cover what surrounds the tree: packing an
 * action into one integer, the signature text used to compare two menu bars, and the panel names.
 */
#include "KorvoEditorUi/Shell/MenuModel.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
// The result points into Menus, so the vector has to outlive it. A missing title records a failure
// without ending the test, and the static empty menu keeps the returned reference valid; its Items
// is empty, so indexing it is still out of range.
const FMenu& MenuTitled(const std::vector<FMenu>& Menus, const std::string& Title)
{
	for (const FMenu& Menu : Menus)
	{
		if (Menu.Title == Title)
		{
			return Menu;
		}
	}
	ADD_FAILURE() << "no menu " << Title;
	static const FMenu Empty;
	return Empty;
}

const FMenuItem& Entry(const std::vector<FMenu>& Menus, EMenuCommand Command, int Argument = 0)
{
	// The lookup matches command and argument together, so entries that share a command, such as
	// the panel toggles, need their Argument given.
	const FMenuItem* Item = FindMenuItem(Menus, FMenuAction{Command, Argument});
	if (Item == nullptr)
	{
		ADD_FAILURE() << "no entry for command " << static_cast<int>(Command);
		static const FMenuItem Empty;
		return Empty;
	}
	return *Item;
}
} // namespace

TEST(MenuModel, ActionsPackIntoOneIntegerAndBack)
{
	const struct
	{
		FMenuAction Action;
		// The command fills the thousands and the argument the rest: Export with 4 gives 22004. A
		// negative argument counts as 0, so TogglePanel with -5 gives 14000. A large one is not
		// cut to 999: 1234 still ends in 234.
		int Packed;
	} PackCases[] = {
	    {{EMenuCommand::Export, 4}, 22004},
	    {{EMenuCommand::OpenRecentProject, 1234}, 3234},
	    {{EMenuCommand::TogglePanel, -5}, 14000},
	    {{EMenuCommand::None, 0}, 0},
	    {{EMenuCommand::OpenProjectUpgrade, 999}, 24999},
	    {{EMenuCommand::ShowToolWindow, 2}, 25002},
	};
	for (const auto& Case : PackCases)
	{
		EXPECT_EQ(PackMenuAction(Case.Action), Case.Packed);
	}

	// Unpacking divides the same way: 25001 is ShowToolWindow with 1. A number past the last
	// command, such as 26000, and any negative one here come back as None with 0. The lowest int
	// is written as a subtraction because its positive half does not fit an int literal.
	const struct
	{
		int Packed;
		FMenuAction Action;
	} UnpackCases[] = {
	    {24999, {EMenuCommand::OpenProjectUpgrade, 999}},
	    {22004, {EMenuCommand::Export, 4}},
	    {25001, {EMenuCommand::ShowToolWindow, 1}},
	    {26000, {EMenuCommand::None, 0}},
	    {-1, {EMenuCommand::None, 0}},
	    {-2147483647 - 1, {EMenuCommand::None, 0}},
	};
	for (const auto& Case : UnpackCases)
	{
		EXPECT_EQ(UnpackMenuAction(Case.Packed), Case.Action) << Case.Packed;
	}
}

TEST(MenuModel, MenuBarHasItsSevenMenusAndTheirEntries)
{
	const std::vector<FMenu> Menus = BuildEditorMenuBar(FMenuState{});
	// The counts cover top-level entries only: a submenu counts as one, and a separator counts
	// too, as the empty label among the eight Window entries shows.
	const std::pair<const char*, std::size_t> Expected[] = {{"File", 11}, {"Edit", 2},   {"Play", 2}, {"Create", 3},
	                                                        {"View", 5},  {"Window", 8}, {"Help", 3}};
	// Has to stop the test on a mismatch, since the loop indexes Expected by the position in Menus
	// and would run past its end.
	ASSERT_EQ(Menus.size(), std::size(Expected));
	for (std::size_t Index = 0; Index < Menus.size(); ++Index)
	{
		EXPECT_EQ(Menus[Index].Title, Expected[Index].first);
		EXPECT_EQ(Menus[Index].Items.size(), Expected[Index].second) << Expected[Index].first;
	}
	EXPECT_EQ(Entry(Menus, EMenuCommand::ShowAbout).Label, "About KORVO");
	EXPECT_EQ(Entry(Menus, EMenuCommand::ToggleMaximizeViewport).Shortcut, "F11");
}

TEST(MenuModel, EditMenuSignatureReadsExactly)
{
	FMenuState State;
	State.bCanUndo = true;
	const std::vector<FMenu> Menus = BuildEditorMenuBar(State);
	// The whole text is compared, so a changed field order, delimiter or shortcut wording fails
	// here. The fifth field shows whether the entry is enabled: true for Undo, false for Redo,
	// whose flag was left off.
	EXPECT_EQ(GetMenuBarSignature({MenuTitled(Menus, "Edit")}),
	          "{Edit[Undo|6|0|false|true|false|Ctrl/Cmd+Z|false][Redo|7|0|false|false|false|Ctrl/Cmd+Shift+Z|false]}");
}

TEST(MenuModel, PlayingDisablesSceneEditsAndRelabelsPlay)
{
	FMenuState State;
	State.bHasScenePath = true;
	State.bCanUndo = true;
	State.bCanRedo = true;
	// Paused without playing is set on purpose: the label "Resume" follows bPaused alone, while
	// the entry is enabled only once bPlaying is set as well.
	State.bPaused = true;

	const std::vector<FMenu> Stopped = BuildEditorMenuBar(State);
	EXPECT_TRUE(Entry(Stopped, EMenuCommand::Save).bEnabled);
	EXPECT_TRUE(Entry(Stopped, EMenuCommand::Undo).bEnabled);
	EXPECT_EQ(Entry(Stopped, EMenuCommand::TogglePlay).Label, "Play");
	EXPECT_FALSE(Entry(Stopped, EMenuCommand::TogglePause).bEnabled) << "pause needs a running game";
	EXPECT_EQ(Entry(Stopped, EMenuCommand::TogglePause).Label, "Resume");

	// Nothing else changes between the two builds, so the differences checked below come from
	// bPlaying.
	State.bPlaying = true;
	const std::vector<FMenu> Playing = BuildEditorMenuBar(State);
	for (const EMenuCommand Command : {EMenuCommand::Save, EMenuCommand::Undo, EMenuCommand::Redo})
	{
		EXPECT_FALSE(Entry(Playing, Command).bEnabled) << static_cast<int>(Command);
	}
	EXPECT_EQ(Entry(Playing, EMenuCommand::TogglePlay).Label, "Stop");
	EXPECT_TRUE(Entry(Playing, EMenuCommand::TogglePause).bEnabled);

	// The reset also ends playing, so Save is disabled here for want of a scene path and not
	// because a game runs.
	State = FMenuState{};
	EXPECT_FALSE(Entry(BuildEditorMenuBar(State), EMenuCommand::Save).bEnabled) << "a scene without a file";
}

TEST(MenuModel, TheOpenRecentProjectIsDisabledAndChecked)
{
	FMenuState State;
	State.RecentProjects = {{"Forest", "/home/a/Forest"}, {"Castle", "/home/a/Castle"}, {"Cave", "/home/a/Cave"}};
	State.ProjectFolder = "/home/a/Castle";
	const std::vector<FMenu> Menus = BuildEditorMenuBar(State);

	// The recent projects sit in the third File entry. The reference stays valid because Menus
	// lives to the end of the test.
	const FMenuItem& Recent = MenuTitled(Menus, "File").Items[2];
	ASSERT_TRUE(Recent.bSubmenu);
	ASSERT_EQ(Recent.Children.size(), 3u);
	// Castle, at index 1, has the same folder as ProjectFolder, so it alone is checked and
	// disabled. The argument of each entry is its index in RecentProjects.
	for (int Index = 0; Index < 3; ++Index)
	{
		const FMenuItem& Item = Recent.Children[static_cast<std::size_t>(Index)];
		EXPECT_EQ(Item.Action, (FMenuAction{EMenuCommand::OpenRecentProject, Index}));
		EXPECT_EQ(Item.bEnabled, Index != 1) << Item.Label;
		EXPECT_EQ(Item.bChecked, Index == 1) << Item.Label;
	}
	EXPECT_EQ(Recent.Children[0].Label, "Forest");

	// Of 1005 entries the first 1000 remain, with indices 0 to 999. Index 1000 would carry into
	// the digits that hold the command once the action is packed.
	State.RecentProjects.assign(1005, FRecentMenuEntry{"P", "/p"});
	EXPECT_EQ(MenuTitled(BuildEditorMenuBar(State), "File").Items[2].Children.size(), 1000u)
	    << "the argument only packs indices below 1000";
}

TEST(MenuModel, FindMenuItemSearchesSubmenusAndSkipsSeparators)
{
	FMenuState State;
	State.PanelVisible[static_cast<std::size_t>(EEditorPanel::Details)] = true;
	const std::vector<FMenu> Menus = BuildEditorMenuBar(State);

	// Argument 2 is the panel's index, the same slot of PanelVisible that was set above.
	const FMenuItem* Details = FindMenuItem(Menus, {EMenuCommand::TogglePanel, 2});
	ASSERT_NE(Details, nullptr);
	EXPECT_EQ(Details->Label, "Details");
	EXPECT_TRUE(Details->bChecked);
	EXPECT_FALSE(Entry(Menus, EMenuCommand::TogglePanel, 1).bChecked);

	const FMenuItem* PlayStation = FindMenuItem(Menus, {EMenuCommand::Export, 3});
	ASSERT_NE(PlayStation, nullptr);
	EXPECT_EQ(PlayStation->Label, "PlayStation");
	EXPECT_EQ(PlayStation->PlatformIcon, 3);

	// None is no way to reach a separator: the search gives null for it. Panel 6 is one past the
	// last, since the panels run from 0 to 5.
	EXPECT_EQ(FindMenuItem(Menus, {EMenuCommand::None, 0}), nullptr);
	EXPECT_EQ(FindMenuItem(Menus, {EMenuCommand::TogglePanel, 6}), nullptr);
}

TEST(MenuModel, SignatureChangesWithWhatTheMenuShowsButNotWithLogos)
{
	const FMenuState Base;
	const std::string BaseSignature = GetMenuBarSignature(BuildEditorMenuBar(Base));
	EXPECT_EQ(GetMenuBarSignature(BuildEditorMenuBar(Base)), BaseSignature);

	const std::function<void(FMenuState&)> Changes[] = {
	    [](FMenuState& S) { S.bPlaying = true; },
	    [](FMenuState& S) { S.bPaused = true; },
	    [](FMenuState& S) { S.bCanUndo = true; },
	    [](FMenuState& S) { S.bViewportMaximized = true; },
	    [](FMenuState& S) { S.bShowUiEditor = true; },
	    [](FMenuState& S) { S.PanelVisible[5] = true; },
	    [](FMenuState& S) {
		    S.RecentProjects.push_back({"A", "/a"});
	    },
	};
	for (std::size_t Index = 0; Index < std::size(Changes); ++Index)
	{
		// Every change starts from a fresh copy of Base, so one change cannot hide that another
		// left the signature as it was.
		FMenuState Changed = Base;
		Changes[Index](Changed);
		EXPECT_NE(GetMenuBarSignature(BuildEditorMenuBar(Changed)), BaseSignature) << "change " << Index;
	}

	std::vector<FMenu> Menus = BuildEditorMenuBar(Base);
	// Edits the built tree directly, because only the icon may differ. The label edit after it
	// shows that the same tree still yields a new signature when visible text changes.
	Menus[0].Items[8].Children[0].PlatformIcon = 4;
	EXPECT_EQ(GetMenuBarSignature(Menus), BaseSignature);
	Menus[0].Items[0].Label = "New...";
	EXPECT_NE(GetMenuBarSignature(Menus), BaseSignature);
}

TEST(MenuModel, PanelNames)
{
	// Listed in the order of EEditorPanel. The loop runs to EditorPanelCount, so a new panel needs
	// its name here too, or the index passes the end of the array.
	const char* const Names[] = {"Place Actors", "Outliner", "Details", "Render Settings", "Content Browser", "Log"};
	for (int Panel = 0; Panel < EditorPanelCount; ++Panel)
	{
		EXPECT_STREQ(GetEditorPanelName(static_cast<EEditorPanel>(Panel)), Names[Panel]);
	}
	// EXPECT_STREQ tells null from an empty string, so a value outside the enum must yield a real,
	// empty text.
	EXPECT_STREQ(GetEditorPanelName(static_cast<EEditorPanel>(6)), "");
}

TEST(MenuModel, TheWindowMenuListsEveryToolWindow)
{
	FMenuState State;
	State.ToolWindowShown[static_cast<std::size_t>(EToolWindow::ScriptEditor)] = true;
	const std::vector<FMenu> Menus = BuildEditorMenuBar(State);
	std::vector<std::string> Labels;
	// Index 5 is the Window menu, counting from File at 0.
	for (const FMenuItem& Item : Menus[5].Items)
	{
		Labels.push_back(Item.Label);
	}
	EXPECT_EQ(Labels, (std::vector<std::string>{"Minimize", "Zoom", "", "Animation Editor", "UI Editor",
	                                            "Material Editor", "Script Editor", "Collision Editor"}));
	for (int Tool = 0; Tool < ToolWindowCount; ++Tool)
	{
		const FMenuItem* Item = FindMenuItem(Menus, FMenuAction{EMenuCommand::ShowToolWindow, Tool});
		ASSERT_NE(Item, nullptr);
		// Only the script editor was marked as shown, so it is the one enabled entry. The others
		// must still be found, which the assertion before this line ensures.
		EXPECT_EQ(Item->bEnabled, Tool == static_cast<int>(EToolWindow::ScriptEditor))
		    << "a tool without a document has nothing to bring forward";
	}
}
