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

EHeldFileAnswer DrawChangedFileQuestion(std::string_view Shown, bool& bOpenRequest)
{
	if (bOpenRequest)
	{
		ImGui::OpenPopup(ChangedFilePopup);
		bOpenRequest = false;
	}
	if (!ImGui::BeginPopupModal(ChangedFilePopup, nullptr, ImGuiWindowFlags_AlwaysAutoResize))
	{
		return EHeldFileAnswer::None;
	}
	const std::string Name(Shown);
	ImGui::Text("Another program changed %s since it was opened here.", Name.c_str());
	ImGui::TextDisabled("Saving now replaces that change with what this editor shows.");
	ImGui::Spacing();
	EHeldFileAnswer Answer = EHeldFileAnswer::None;
	if (ImGui::Button("Replace it"))
	{
		Answer = EHeldFileAnswer::Replace;
	}
	ImGui::SameLine();
	if (ImGui::Button("Load the disk version"))
	{
		Answer = EHeldFileAnswer::LoadDisk;
	}
	ImGui::SameLine();
	if (ImGui::Button("Cancel"))
	{
		Answer = EHeldFileAnswer::Cancel;
	}
	if (Answer != EHeldFileAnswer::None)
	{
		ImGui::CloseCurrentPopup();
	}
	ImGui::EndPopup();
	return Answer;
}
