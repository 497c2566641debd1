#include "Support/ImguiQueries.h"

#include <imgui_internal.h>

#include <algorithm>

bool IsTooltipShown()
{
	const ImGuiWindow* Tooltip = ImGui::FindWindowByName("##Tooltip_00");
	return Tooltip != nullptr && Tooltip->Active;
}

bool DrawListHasColour(const ImDrawList& List, ImU32 Colour)
{
	return std::any_of(List.VtxBuffer.begin(), List.VtxBuffer.end(),
	                   [&](const ImDrawVert& Vertex) { return Vertex.col == Colour; });
}

std::optional<ImVec2> FindItemPoint(FImguiFixture& Ui, const FImguiFixture::FDrawFunction& Draw, ImGuiID Id, float X,
                                    float Top, float Bottom)
{
	for (float Y = Top; Y < Bottom; Y += 3.0f)
	{
		Ui.MoveMouse(ImVec2(X, Y));
		Ui.RunFrame(Draw);
		if (ImGui::GetCurrentContext()->HoveredId == Id)
		{
			return ImVec2(X, Y);
		}
	}
	return std::nullopt;
}
