#pragma once

// The main menu bar as plain data. Once a frame the editor window gathers what the menu depends
// on into an FMenuState, builds the tree with BuildEditorMenuBar and either draws it with ImGui
// or hands it to a native menu; a chosen entry comes back as an FMenuAction that the window
// carries out. Nothing here fails or touches ImGui; safe on any thread.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

enum class EMenuCommand : std::uint8_t
{
	None = 0,
	NewProject,
	OpenProject,
	OpenRecentProject,
	Save,
	Quit,
	Undo,
	Redo,
	TogglePlay,
	TogglePause,
	CreateEmptyEntity,
	CreateCube,
	CreateDirectionalLight,
	ToggleMaximizeViewport,
	TogglePanel,
	ResetLayout,
	MinimizeWindow,
	ZoomWindow,
	ShowKeyboardShortcuts,
	ShowAbout,
	ToggleAnimationEditor,
	ToggleUiEditor,
	Export,
	ProjectSettings,
	OpenProjectUpgrade,
	ShowToolWindow,
};

// The dockable panels, in the order of the View menu's Panels submenu.
enum class EEditorPanel : std::uint8_t
{
	PlaceActors = 0,
	Outliner,
	Details,
	RenderSettings,
	ContentBrowser,
	Log,
};

inline constexpr int EditorPanelCount = 6;

// The floating editor windows that open with a document; the Window menu brings a shown one
// forward (the Animation and UI editors it opens and closes itself).
enum class EToolWindow : std::uint8_t
{
	MaterialEditor = 0,
	ScriptEditor,
	CollisionEditor,
};

inline constexpr int ToolWindowCount = 3;

struct FMenuAction
{
	EMenuCommand Command = EMenuCommand::None;
	// The recent-project index, the panel, the export target or the tool window; else 0.
	std::int32_t Argument = 0;

	bool operator==(const FMenuAction&) const = default;
};

struct FMenuItem
{
	std::string Label;
	FMenuAction Action;
	bool bSeparator = false;
	bool bEnabled = true;
	bool bChecked = false;
	// Key hint only; the menu binds no key.
	std::string Shortcut;
	// 0 to 4: the export target whose logo goes beside the label; anything else: none.
	std::int32_t PlatformIcon = -1;
	bool bSubmenu = false;
	std::vector<FMenuItem> Children;
};

struct FMenu
{
	std::string Title;
	std::vector<FMenuItem> Items;
};

struct FRecentMenuEntry
{
	std::string Name;
	// The normalised project folder.
	std::string Path;
};

struct FMenuState
{
	bool bPlaying = false;
	bool bPaused = false;
	bool bHasScenePath = false;
	bool bCanUndo = false;
	bool bCanRedo = false;
	bool bViewportMaximized = false;
	bool bShowAnimationEditor = false;
	bool bShowUiEditor = false;
	std::array<bool, EditorPanelCount> PanelVisible{};
	std::array<bool, ToolWindowCount> ToolWindowShown{};
	// Newest first.
	std::vector<FRecentMenuEntry> RecentProjects;
	// Same normalised form as FRecentMenuEntry::Path.
	std::string ProjectFolder;
};

// The seven menus File, Edit, Play, Create, View, Window and Help for State.
std::vector<FMenu> BuildEditorMenuBar(const FMenuState& State);

// Command * 1000 + the argument modulo 1000 (a negative argument packs as 0): one integer for
// ImGui ids and native menu tags. Unpacking anything above 25999 or negative gives {None, 0}.
int PackMenuAction(const FMenuAction& Action);
FMenuAction UnpackMenuAction(int Packed);

// The first leaf entry (neither separator nor submenu) with Action, depth first; null when none.
const FMenuItem* FindMenuItem(const std::vector<FMenu>& Menus, const FMenuAction& Action);

// Text that changes whenever anything a menu shows changes (labels, actions, states, shortcuts,
// structure) but not the logos; a native menu rebuilds only when it differs.
std::string GetMenuBarSignature(const std::vector<FMenu>& Menus);

// "Place Actors", "Outliner", ...; the empty text for values outside the enumeration.
const char* GetEditorPanelName(EEditorPanel Panel);
