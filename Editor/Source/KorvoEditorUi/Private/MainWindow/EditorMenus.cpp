/*
 * Connects the editor's state to its menus and carries out what the user picks. MakeMenuState
 * copies the state into a plain snapshot, from which BuildEditorMenuBar makes the menus. They are
 * shown by the native menu bar where there is one and by ImGui's main menu bar otherwise. Picks
 * from either bar end in HandleMenuAction, which forwards them to the session, the viewport or a
 * tool window, or raises a request flag for other drawing code.
 */
#include "KorvoEditorUi/MainWindow/EditorUi.h"

#include "KorvoEditorUi/Export/PlatformIconDrawing.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Shell/EditorTheme.h"
#include "KorvoEditorUi/Shell/MenuBarDrawing.h"
#include "KorvoEditorUi/Shell/NativeMenu.h"
#include "KorvoEditorUi/Shell/ToolWindowFocus.h"

#include <GLFW/glfw3.h>
#include <imgui.h>

FMenuState FEditorUi::MakeMenuState() const
{
	FMenuState State;
	State.bPlaying = Session.bPlaying;
	State.bPaused = Session.bPaused;
	State.bHasScenePath = !Session.SavePath.empty();
	State.bCanUndo = Session.History.CanUndo();
	State.bCanRedo = Session.History.CanRedo();
	State.bViewportMaximized = Viewport.bMaximized;
	// The animation editor reports its open state here once its area lands.
	State.bShowUiEditor = UiEditor.bVisible;
	State.bShowAnimationEditor = AnimationEditor.bOpen;
	State.PanelVisible = PanelVisible;
	// The material editor is held by pointer and may not exist, so the null test has to come
	// first.
	State.ToolWindowShown[static_cast<std::size_t>(EToolWindow::MaterialEditor)] =
	    MaterialEditor != nullptr && MaterialEditor->bOpen;
	// The script and collision editors count as shown while they have something loaded: an open
	// script, or a model path.
	State.ToolWindowShown[static_cast<std::size_t>(EToolWindow::ScriptEditor)] = !ScriptEditor.OpenScripts.empty();
	State.ToolWindowShown[static_cast<std::size_t>(EToolWindow::CollisionEditor)] =
	    !CollisionTool.Editor.ModelPath.empty();
	State.RecentProjects = RecentProjects;
	State.ProjectFolder = ProjectFolder;
	return State;
}

// Native picks are handled before the snapshot is made, so the menus built here already reflect
// them. A pick from the ImGui bar shows in the menus on the next call.
void FEditorUi::DrawMenuBar()
{
	for (const FMenuAction& Action : NativeMenu::TakeActions())
	{
		HandleMenuAction(Action);
	}
	const std::vector<FMenu> Menus = BuildEditorMenuBar(MakeMenuState());
	// With a native bar the method ends here, so the playing and unsaved texts below belong to the
	// ImGui bar.
	if (NativeMenu::IsAvailable())
	{
		NativeMenu::Update(Menus);
		return;
	}
	if (!ImGui::BeginMainMenuBar())
	{
		return;
	}
	const FMenuAction Chosen = DrawMenuBarMenus(Menus,
	                                            [](ImDrawList* DrawList, int Target, ImVec2 Centre, float Size) {
		                                            DrawPlatformIcon(DrawList, static_cast<EExportTarget>(Target),
		                                                             Centre, Size, ImGui::GetColorU32(ImGuiCol_Text));
	                                            });
	if (Session.bPlaying)
	{
		ImGui::TextColored(EditorAccentColor(), "   %s", Session.bPaused ? "paused" : "playing");
	}
	else if (Session.IsDirty())
	{
		ImGui::TextDisabled("  * unsaved changes");
	}
	ImGui::EndMainMenuBar();
	// Handled after the bar is closed, so the action does not run inside the menu bar's ImGui
	// scope.
	HandleMenuAction(Chosen);
}

// Argument is an index whose meaning depends on the command, so each case that uses it checks its
// range first and ignores a value outside.
void FEditorUi::HandleMenuAction(const FMenuAction& Action)
{
	GLFWwindow* Window = static_cast<GLFWwindow*>(NativeWindow);
	switch (Action.Command)
	{
	case EMenuCommand::None:
		break;
	case EMenuCommand::NewProject:
		RequestProjectBrowser(true);
		break;
	case EMenuCommand::OpenProject:
		RequestProjectBrowser(false);
		break;
	case EMenuCommand::OpenRecentProject:
		// Picking the project that is already open does nothing.
		if (Action.Argument >= 0 && static_cast<std::size_t>(Action.Argument) < RecentProjects.size() &&
		    RecentProjects[static_cast<std::size_t>(Action.Argument)].Path != ProjectFolder)
		{
			RequestOpenProject(RecentProjects[static_cast<std::size_t>(Action.Argument)].Path);
		}
		break;
	case EMenuCommand::Save:
		Session.RequestSave();
		break;
	case EMenuCommand::Quit:
		RequestQuit();
		break;
	case EMenuCommand::Undo:
		Session.Undo();
		break;
	case EMenuCommand::Redo:
		Session.Redo();
		break;
	case EMenuCommand::TogglePlay:
		// Ends viewport interactions first, so none is still running when play starts or stops.
		Viewport.EndInteractions();
		if (Session.bPlaying)
		{
			Session.StopPlay();
		}
		else
		{
			Session.StartPlay();
		}
		break;
	case EMenuCommand::TogglePause:
		Session.SetPaused(!Session.bPaused);
		break;
	case EMenuCommand::CreateEmptyEntity:
		Session.CreateEmptyEntity("Entity");
		break;
	case EMenuCommand::CreateCube:
		Session.CreateCube();
		break;
	case EMenuCommand::CreateDirectionalLight:
		Session.CreateDirectionalLight();
		break;
	case EMenuCommand::ToggleMaximizeViewport:
		Viewport.bMaximized = !Viewport.bMaximized;
		break;
	case EMenuCommand::TogglePanel:
		if (Action.Argument >= 0 && Action.Argument < EditorPanelCount)
		{
			const EEditorPanel Panel = static_cast<EEditorPanel>(Action.Argument);
			SetPanelVisible(Panel, !PanelVisible[static_cast<std::size_t>(Action.Argument)]);
		}
		break;
	case EMenuCommand::ResetLayout:
		// Besides asking for the default layout, this shows all panels and leaves the maximized
		// viewport.
		bResetLayoutRequested = true;
		for (int Index = 0; Index < EditorPanelCount; ++Index)
		{
			SetPanelVisible(static_cast<EEditorPanel>(Index), true);
		}
		Viewport.bMaximized = false;
		break;
	case EMenuCommand::MinimizeWindow:
		if (Window != nullptr)
		{
			glfwIconifyWindow(Window);
		}
		break;
	case EMenuCommand::ZoomWindow:
		if (Window != nullptr)
		{
			if (glfwGetWindowAttrib(Window, GLFW_MAXIMIZED) != 0)
			{
				glfwRestoreWindow(Window);
			}
			else
			{
				glfwMaximizeWindow(Window);
			}
		}
		break;
	case EMenuCommand::ShowKeyboardShortcuts:
		bShortcutsRequested = true;
		break;
	case EMenuCommand::ShowAbout:
		bAboutRequested = true;
		break;
	// A covered window comes forward; one the user can see closes, as its entry's tick says.
	case EMenuCommand::ToggleAnimationEditor:
		if (AnimationEditor.bOpen && !IsToolWindowInFront("Animation Editor"))
		{
			BringToolWindowForward("Animation Editor");
		}
		else
		{
			AnimationEditor.SetOpen(Session, !AnimationEditor.bOpen);
		}
		break;
	case EMenuCommand::ToggleUiEditor:
		if (UiEditor.bVisible && !IsToolWindowInFront("UI Editor"))
		{
			UiEditor.bFocusRequest = true;
		}
		else
		{
			// Focus is requested before the flag flips: a hidden editor gets a request and opens,
			// a visible one gets none and closes. Swapping the two lines would reverse that.
			UiEditor.bFocusRequest = !UiEditor.bVisible;
			UiEditor.bVisible = !UiEditor.bVisible;
		}
		break;
	case EMenuCommand::ShowToolWindow:
	{
		// Indexed by Argument, so the order matters. ImGui builds a window's ID from "###"
		// onwards, so that entry still matches if the title text before it varies.
		constexpr const char* Names[ToolWindowCount] = {"Material Editor", "Script Editor", "###CollisionEditor"};
		if (Action.Argument >= 0 && Action.Argument < ToolWindowCount)
		{
			BringToolWindowForward(Names[Action.Argument]);
		}
		break;
	}
	case EMenuCommand::Export:
		// Targets 0 to 4 are passed on; other values are ignored.
		if (Action.Argument >= 0 && Action.Argument <= 4)
		{
			RequestExport(Action.Argument);
		}
		break;
	case EMenuCommand::ProjectSettings:
		LaunchProjectSettings();
		break;
	case EMenuCommand::OpenProjectUpgrade:
		OpenUpgradeWindow();
		break;
	}
}
