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
