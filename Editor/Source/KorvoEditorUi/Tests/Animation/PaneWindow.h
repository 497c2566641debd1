#pragma once

// Draws one pane of the animation window alone, so a test knows where its widgets are.

#include "Support/ImguiFixture.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <utility>

// Pane inside a padding-free, undecorated window Name of Size at the top-left corner. Release
// builds compile ImGui's own stack checks out, so the pane's id and colour balance is checked here.
inline FImguiFixture::FDrawFunction DrawPaneInWindow(const char* Name, ImVec2 Size, std::function<void()> Pane)
{
	return [Name, Size, Pane = std::move(Pane)]
	{
		ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
		ImGui::SetNextWindowSize(Size);
		ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
		ImGui::Begin(Name, nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
		ImGui::PopStyleVar();
		const int Ids = ImGui::GetCurrentWindow()->IDStack.Size;
		const int Colours = ImGui::GetCurrentContext()->ColorStack.Size;
		Pane();
		EXPECT_EQ(ImGui::GetCurrentWindow()->IDStack.Size, Ids) << "the pane pops every id it pushes";
		EXPECT_EQ(ImGui::GetCurrentContext()->ColorStack.Size, Colours);
		ImGui::End();
	};
}
