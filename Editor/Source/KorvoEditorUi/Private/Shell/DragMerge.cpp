#include "KorvoEditorUi/Shell/DragMerge.h"

#include <imgui.h>
#include <imgui_internal.h>

bool TakeDragMerge(bool bChanged)
{
	// Per item, in the window's storage: whether the item's current activation changed the value.
	ImGuiStorage* Storage = ImGui::GetStateStorage();
	const ImGuiID Id = ImGui::GetItemID();
	if (ImGui::IsItemActivated())
	{
		Storage->SetBool(Id, false);
	}
	bool bMerge = false;
	if (bChanged)
	{
		bMerge = ImGui::IsItemActive() && Storage->GetBool(Id, false);
		Storage->SetBool(Id, ImGui::IsItemActive());
	}
	if (ImGui::IsItemDeactivated())
	{
		Storage->SetBool(Id, false);
	}
	return bMerge;
}
