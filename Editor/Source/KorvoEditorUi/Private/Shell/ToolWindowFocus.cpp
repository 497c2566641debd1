/*
 * Looks up ImGui windows by name, either to focus one or to tell whether another window covers it.
 * Both functions answer false for a name ImGui has made no window for.
 */
#include "KorvoEditorUi/Shell/ToolWindowFocus.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <string_view>

bool BringToolWindowForward(const char* Name)
{
	ImGuiWindow* Window = ImGui::FindWindowByName(Name);
	if (Window == nullptr)
	{
		return false;
	}
	ImGui::FocusWindow(Window);
	return true;
}

bool IsToolWindowInFront(const char* Name)
{
	ImGuiWindow* Window = ImGui::FindWindowByName(Name);
	// WasActive is last frame's state, so the answer does not depend on which windows have been
	// submitted so far this frame.
	if (Window == nullptr || !Window->WasActive)
	{
		return false;
	}
	constexpr ImGuiWindowFlags NotAWindowOfItsOwn =
	    ImGuiWindowFlags_ChildWindow | ImGuiWindowFlags_Popup | ImGuiWindowFlags_Tooltip | ImGuiWindowFlags_ChildMenu;
	const ImRect Area = Window->Rect();
	const ImVector<ImGuiWindow*>& Windows = ImGui::GetCurrentContext()->Windows;
	// Windows are kept back to front.
	for (int Above = ImGui::FindWindowDisplayIndex(Window) + 1; Above < Windows.Size; ++Above)
	{
		const ImGuiWindow* Other = Windows[Above];
		if (Other->WasActive && (Other->Flags & NotAWindowOfItsOwn) == 0 &&
		    std::string_view(Other->Name) != "##MainMenuBar" && Other->Rect().Overlaps(Area))
		{
			return false;
		}
	}
	return true;
}
