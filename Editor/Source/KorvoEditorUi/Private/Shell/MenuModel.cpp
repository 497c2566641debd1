/*
 * Builds the editor's menu bar as plain data from a state snapshot and provides the operations on
 * that data. No command runs here: an item only carries an action, which can be packed into one
 * integer, unpacked again, or used to find its item in the tree. The signature turns a whole bar
 * into text, so two builds can be compared. The helpers above BuildEditorMenuBar set labels,
 * actions and flags, and menus nest through the Children of submenu items.
 */
#include "KorvoEditorUi/Shell/MenuModel.h"

#include <cstddef>
#include <utility>

namespace
{
// Packing keeps three decimal digits for the argument. Indexes 0 to 999 fit; index 1000 would pack
// to the same number as index 0.
constexpr int MaxRecentEntries = 1000;
// The largest number UnpackMenuAction accepts: command 25 with argument 999. A command numbered 26
// or higher unpacks to the default action unless this limit is raised.
constexpr int LastPackedAction = 25999;

FMenuItem MakeEntry(std::string Label, EMenuCommand Command, std::int32_t Argument = 0)
{
	FMenuItem Item;
	Item.Label = std::move(Label);
	Item.Action = FMenuAction{Command, Argument};
	return Item;
}

// This overload needs both flags. A call with a single bool after the command selects the overload
// above instead, where the bool becomes the argument and the item's enabled flag is left alone.
FMenuItem MakeEntry(std::string Label, EMenuCommand Command, bool bEnabled, bool bChecked, std::string Shortcut = {})
{
	FMenuItem Item = MakeEntry(std::move(Label), Command);
	Item.bEnabled = bEnabled;
	Item.bChecked = bChecked;
	Item.Shortcut = std::move(Shortcut);
	return Item;
}

// Enabled while the window shows a document: it opens with one, from the content browser.
FMenuItem MakeToolWindowEntry(std::string Label, EToolWindow Tool, const FMenuState& State)
{
	const bool bShown = State.ToolWindowShown[static_cast<std::size_t>(Tool)];
	// One command serves all tool windows, and the enum value in the argument tells them apart.
	// The same value indexes ToolWindowShown.
	FMenuItem Item = MakeEntry(std::move(Label), EMenuCommand::ShowToolWindow, static_cast<std::int32_t>(Tool));
	Item.bEnabled = bShown;
	Item.bChecked = bShown;
	return Item;
}

FMenuItem MakeSeparator()
{
	FMenuItem Item;
	Item.bSeparator = true;
	return Item;
}

FMenuItem MakeSubmenu(std::string Label, std::vector<FMenuItem> Children)
{
	FMenuItem Item;
	Item.Label = std::move(Label);
	Item.bSubmenu = true;
	Item.Children = std::move(Children);
	return Item;
}

// The target number is both the action's argument and the logo index. The menu bar drawing shows a
// logo for 0 to 4 only, so a target beyond that would appear without one.
FMenuItem MakeExportEntry(std::string Label, std::int32_t Target)
{
	FMenuItem Item = MakeEntry(std::move(Label), EMenuCommand::Export, Target);
	Item.PlatformIcon = Target;
	return Item;
}

std::vector<FMenuItem> MakeRecentProjects(const FMenuState& State)
{
	std::vector<FMenuItem> Items;
	for (std::size_t Index = 0; Index < State.RecentProjects.size() && Index != MaxRecentEntries; ++Index)
	{
		const FRecentMenuEntry& Entry = State.RecentProjects[Index];
		const bool bOpen = Entry.Path == State.ProjectFolder;
		// The project that is already open is ticked and disabled, so it cannot be picked again.
		Items.push_back(MakeEntry(Entry.Name, EMenuCommand::OpenRecentProject, !bOpen, bOpen));
		// The argument is an index into State.RecentProjects, not a path, so the action must be
		// resolved against the same list order the menu was built from.
		Items.back().Action.Argument = static_cast<std::int32_t>(Index);
	}
	return Items;
}

std::vector<FMenuItem> MakeExportTargets()
{
	return {
	    MakeExportEntry("Export to Windows x64", 0),
	    MakeExportEntry("Export to macOS", 1),
	    MakeExportEntry("Export to Ubuntu", 2),
	    MakeSeparator(),
	    MakeSubmenu("Export For Consoles", {MakeExportEntry("PlayStation", 3), MakeExportEntry("Xbox", 4)}),
	};
}

std::vector<FMenuItem> MakePanels(const FMenuState& State)
{
	std::vector<FMenuItem> Items;
	// Panel numbers run from 0 without gaps, because each one indexes both the name table and
	// PanelVisible and is the argument of its toggle action.
	for (int Panel = 0; Panel < EditorPanelCount; ++Panel)
	{
		FMenuItem Item =
		    MakeEntry(GetEditorPanelName(static_cast<EEditorPanel>(Panel)), EMenuCommand::TogglePanel, Panel);
		Item.bChecked = State.PanelVisible[static_cast<std::size_t>(Panel)];
		Items.push_back(std::move(Item));
	}
	return Items;
}

// Searches depth first and returns a pointer into Items, or null. Separators and submenus never
// have their action set by the helpers, so they are skipped as matches; otherwise a search for a
// default action could return one of them.
const FMenuItem* FindInItems(const std::vector<FMenuItem>& Items, const FMenuAction& Action)
{
	for (const FMenuItem& Item : Items)
	{
		if (!Item.bSeparator && !Item.bSubmenu && Item.Action == Action)
		{
			return &Item;
		}
		if (const FMenuItem* Found = FindInItems(Item.Children, Action))
		{
			return Found;
		}
	}
	return nullptr;
}

const char* TrueOrFalse(bool bValue)
{
	return bValue ? "true" : "false";
}

// Children are written before the parent's closing bracket, so nesting is part of the text. A
// disabled "Undo" with command 9 gives [Undo|9|0|false|false|false|Ctrl/Cmd+Z|false]. A field that
// is not appended here cannot make two signatures differ.
void AppendSignature(std::string& Out, const std::vector<FMenuItem>& Items)
{
	for (const FMenuItem& Item : Items)
	{
		Out += '[';
		Out += Item.Label;
		Out += '|';
		Out += std::to_string(static_cast<int>(Item.Action.Command));
		Out += '|';
		Out += std::to_string(Item.Action.Argument);
		Out += '|';
		Out += TrueOrFalse(Item.bSeparator);
		Out += '|';
		Out += TrueOrFalse(Item.bEnabled);
		Out += '|';
		Out += TrueOrFalse(Item.bChecked);
		Out += '|';
		Out += Item.Shortcut;
		Out += '|';
		Out += TrueOrFalse(Item.bSubmenu);
		AppendSignature(Out, Item.Children);
		Out += ']';
	}
}
} // namespace

std::vector<FMenu> BuildEditorMenuBar(const FMenuState& State)
{
	// Save, Undo and Redo each need this on top of their own condition, so all three are disabled
	// during play.
	const bool bCanEditScene = !State.bPlaying;
	std::vector<FMenu> Menus;
	Menus.push_back(
	    FMenu{"File",
	          {
	              MakeEntry("New Project...", EMenuCommand::NewProject),
	              MakeEntry("Open Project...", EMenuCommand::OpenProject),
	              MakeSubmenu("Recent Projects", MakeRecentProjects(State)),
	              MakeSeparator(),
	              MakeEntry("Save", EMenuCommand::Save, State.bHasScenePath && bCanEditScene, false, "Ctrl/Cmd+S"),
	              MakeSeparator(),
	              MakeEntry("Project Settings...", EMenuCommand::ProjectSettings),
	              MakeEntry("Upgrade Project Files...", EMenuCommand::OpenProjectUpgrade),
	              MakeSubmenu("Export", MakeExportTargets()),
	              MakeSeparator(),
	              MakeEntry("Quit", EMenuCommand::Quit),
	          }});
	Menus.push_back(
	    FMenu{"Edit",
	          {
	              MakeEntry("Undo", EMenuCommand::Undo, State.bCanUndo && bCanEditScene, false, "Ctrl/Cmd+Z"),
	              MakeEntry("Redo", EMenuCommand::Redo, State.bCanRedo && bCanEditScene, false, "Ctrl/Cmd+Shift+Z"),
	          }});
	// The labels follow the state but the commands stay the same, so FindMenuItem finds the toggle
	// under either label. Pause can be chosen only during play.
	Menus.push_back(
	    FMenu{"Play",
	          {
	              MakeEntry(State.bPlaying ? "Stop" : "Play", EMenuCommand::TogglePlay, true, false, "Ctrl/Cmd+P"),
	              MakeEntry(State.bPaused ? "Resume" : "Pause", EMenuCommand::TogglePause, State.bPlaying, false),
	          }});
	Menus.push_back(FMenu{"Create",
	                      {
	                          MakeEntry("Empty Entity", EMenuCommand::CreateEmptyEntity),
	                          MakeEntry("Cube", EMenuCommand::CreateCube),
	                          MakeEntry("Directional Light", EMenuCommand::CreateDirectionalLight),
	                      }});
	Menus.push_back(FMenu{
	    "View",
	    {
	        MakeEntry("Maximize Viewport", EMenuCommand::ToggleMaximizeViewport, true, State.bViewportMaximized, "F11"),
	        MakeSeparator(),
	        MakeSubmenu("Panels", MakePanels(State)),
	        MakeSeparator(),
	        MakeEntry("Reset Layout", EMenuCommand::ResetLayout),
	    }});
	Menus.push_back(
	    FMenu{"Window",
	          {
	              MakeEntry("Minimize", EMenuCommand::MinimizeWindow),
	              MakeEntry("Zoom", EMenuCommand::ZoomWindow),
	              MakeSeparator(),
	              MakeEntry("Animation Editor", EMenuCommand::ToggleAnimationEditor, true, State.bShowAnimationEditor),
	              MakeEntry("UI Editor", EMenuCommand::ToggleUiEditor, true, State.bShowUiEditor),
	              MakeToolWindowEntry("Material Editor", EToolWindow::MaterialEditor, State),
	              MakeToolWindowEntry("Script Editor", EToolWindow::ScriptEditor, State),
	              MakeToolWindowEntry("Collision Editor", EToolWindow::CollisionEditor, State),
	          }});
	Menus.push_back(FMenu{"Help",
	                      {
	                          MakeEntry("Keyboard Shortcuts", EMenuCommand::ShowKeyboardShortcuts),
	                          MakeSeparator(),
	                          MakeEntry("About KORVO", EMenuCommand::ShowAbout),
	                      }});
	return Menus;
}

// The low three decimal digits hold the argument and the rest the command: command 7 with argument
// 42 packs to 7042. A negative argument becomes 0 and 1000 wraps to 0, so only arguments from 0 to
// 999 survive a round trip.
int PackMenuAction(const FMenuAction& Action)
{
	const int Argument = Action.Argument < 0 ? 0 : Action.Argument % 1000;
	return static_cast<int>(Action.Command) * 1000 + Argument;
}

// Reverses PackMenuAction: 7042 gives command 7 and argument 42. Numbers outside the packed range
// give a default action, so they are never cast to a command.
FMenuAction UnpackMenuAction(int Packed)
{
	if (Packed < 0 || Packed > LastPackedAction)
	{
		return FMenuAction{};
	}
	return FMenuAction{static_cast<EMenuCommand>(Packed / 1000), Packed % 1000};
}

// Returns the first match in menu order, whether it is enabled or not, or null. The pointer refers
// into Menus and is valid only while that tree lives and is not changed.
const FMenuItem* FindMenuItem(const std::vector<FMenu>& Menus, const FMenuAction& Action)
{
	for (const FMenu& Menu : Menus)
	{
		if (const FMenuItem* Found = FindInItems(Menu.Items, Action))
		{
			return Found;
		}
	}
	return nullptr;
}

std::string GetMenuBarSignature(const std::vector<FMenu>& Menus)
{
	std::string Signature;
	for (const FMenu& Menu : Menus)
	{
		Signature += '{';
		Signature += Menu.Title;
		AppendSignature(Signature, Menu.Items);
		Signature += '}';
	}
	return Signature;
}

// The names stand in the order of the EEditorPanel values, and a value out of range gives an empty
// string. Raising EditorPanelCount needs a name here too: a missing one would be a null pointer,
// from which MakePanels would construct a std::string.
const char* GetEditorPanelName(EEditorPanel Panel)
{
	static const char* const Names[EditorPanelCount] = {"Place Actors",    "Outliner",        "Details",
	                                                    "Render Settings", "Content Browser", "Log"};
	const int Index = static_cast<int>(Panel);
	return Index >= 0 && Index < EditorPanelCount ? Names[Index] : "";
}
