/*
 * Shows the user that an open file changed on disk and asks which version to keep. The banner
 * reports a click through its return value, while the modal question runs one of two callbacks.
 */
#include "KorvoEditorUi/Shell/HeldFileQuestion.h"

#include <imgui.h>

#include <string>

bool DrawChangedFileBanner()
{
	ImGui::TextColored(ImVec4(1.0f, 0.8f, 0.3f, 1.0f),
	                   "The file changed on disk. Save asks before it replaces that change.");
	ImGui::SameLine();
	return ImGui::SmallButton("Load the disk version");
}

// Call it in each frame while the question may be open: bOpenRequest opens the popup once and is
// cleared, and later calls draw it.
void DrawChangedFileQuestion(std::string_view Shown, bool& bOpenRequest, const std::function<void()>& Replace,
                             const std::function<void()>& LoadDisk)
{
	if (bOpenRequest)
	{
		ImGui::OpenPopup(ChangedFilePopup);
		bOpenRequest = false;
	}
	if (!ImGui::BeginPopupModal(ChangedFilePopup, nullptr, ImGuiWindowFlags_AlwaysAutoResize))
	{
		return;
	}
	const std::string Name(Shown);
	ImGui::Text("Another program changed %s since it was opened here.", Name.c_str());
	ImGui::TextDisabled("Saving now replaces that change with what this editor shows.");
	ImGui::Spacing();
	const std::function<void()>* Answer = nullptr;
	bool bClose = false;
	if (ImGui::Button("Replace it"))
	{
		Answer = &Replace;
	}
	ImGui::SameLine();
	if (ImGui::Button("Load the disk version"))
	{
		Answer = &LoadDisk;
	}
	ImGui::SameLine();
	if (ImGui::Button("Cancel"))
	{
		bClose = true;
	}
	if (Answer != nullptr || bClose)
	{
		ImGui::CloseCurrentPopup();
	}
	ImGui::EndPopup();
	// The answer runs after EndPopup, so the callback does not draw into the question's window.
	if (Answer != nullptr)
	{
		(*Answer)();
	}
}
