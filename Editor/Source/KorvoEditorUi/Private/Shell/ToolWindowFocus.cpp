#include "KorvoEditorUi/Shell/ToolWindowFocus.h"

#include <imgui.h>
#include <imgui_internal.h>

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
