/*
 * Opens tool windows at remembered or cascaded places and records where the user leaves them.
 * PlaceToolWindows fills ImGui settings records before the windows exist, and
 * RememberToolWindowPlaces later compares the live windows with those same records. FEditorLayout
 * carries the places between the two, and its ChangeCount rises when a stored place is added or
 * altered.
 */
#include "KorvoEditorUi/Shell/ToolWindowPlaces.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace
{
constexpr float CascadeStart = 48.0f;
constexpr float CascadeStep = 36.0f;

const FToolWindowPlace* FindPlace(const FEditorLayout& Layout, std::string_view Name)
{
	for (const FToolWindowPlace& Place : Layout.ToolPlaces)
	{
		if (Place.Name == Name)
		{
			return &Place;
		}
	}
	return nullptr;
}

// Shrunk to the area, then moved in so all of it shows.
FToolWindowPlace FitInside(FToolWindowPlace Place, ImVec2 AreaPos, ImVec2 AreaSize)
{
	Place.Size.x = std::clamp(Place.Size.x, 1.0f, std::max(1.0f, AreaSize.x));
	Place.Size.y = std::clamp(Place.Size.y, 1.0f, std::max(1.0f, AreaSize.y));
	Place.Pos.x = std::clamp(Place.Pos.x, AreaPos.x, AreaPos.x + AreaSize.x - Place.Size.x);
	Place.Pos.y = std::clamp(Place.Pos.y, AreaPos.y, AreaPos.y + AreaSize.y - Place.Size.y);
	return Place;
}
} // namespace

void PlaceToolWindows(const FEditorLayout& Layout, std::span<const FToolWindowDefault> Tools)
{
	const ImGuiViewport* Viewport = ImGui::GetMainViewport();
	for (std::size_t Index = 0; Index < Tools.size(); ++Index)
	{
		const FToolWindowDefault& Tool = Tools[Index];
		// ImGui derives a window's ID by hashing its name, so the record can be found or made
		// before the window exists.
		const ImGuiID Id = ImHashStr(Tool.Name);
		// An existing window is left where the user has it, so repeated calls affect only tools
		// not yet opened.
		if (ImGui::FindWindowByID(Id) != nullptr)
		{
			continue;
		}
		FToolWindowPlace Place;
		if (const FToolWindowPlace* Remembered = FindPlace(Layout, Tool.Name))
		{
			Place = *Remembered;
		}
		else
		{
			// Index counts remembered tools too, so each tool has its own step: index 2 opens 48 +
			// 2 * 36 = 120 pixels right of and below the work area's corner, before fitting.
			const float Offset = CascadeStart + CascadeStep * static_cast<float>(Index);
			Place.Pos = ImVec2(Viewport->WorkPos.x + Offset, Viewport->WorkPos.y + Offset);
			Place.Size = Tool.Size;
		}
		// Remembered places are fitted too, since the work area can be smaller now than when they
		// were stored.
		Place = FitInside(Place, Viewport->WorkPos, Viewport->WorkSize);
		// ImGui makes a window from its settings record, kept up to date with the work area
		// until the window first shows; the record never reaches a file.
		ImGuiWindowSettings* Settings = ImGui::FindWindowSettings(Id);
		if (Settings == nullptr)
		{
			Settings = ImGui::CreateNewWindowSettings(Tool.Name);
		}
		Settings->Pos = ImVec2ih(static_cast<short>(Place.Pos.x), static_cast<short>(Place.Pos.y));
		Settings->Size = ImVec2ih(static_cast<short>(Place.Size.x), static_cast<short>(Place.Size.y));
	}
}

void RememberToolWindowPlaces(FEditorLayout& Layout, std::span<const FToolWindowDefault> Tools)
{
	// A held button may mean a window is being dragged, so recording waits for the release and one
	// drag counts as one change.
	if (ImGui::IsAnyMouseDown())
	{
		return;
	}
	for (const FToolWindowDefault& Tool : Tools)
	{
		const ImGuiWindow* Window = ImGui::FindWindowByName(Tool.Name);
		if (Window == nullptr || !Window->WasActive || Window->Collapsed)
		{
			continue;
		}
		// Whole pixels match the precision of the short fields compared below. SizeFull is the
		// size the window has when not collapsed.
		const ImVec2 Pos(std::floor(Window->Pos.x), std::floor(Window->Pos.y));
		const ImVec2 Size(std::floor(Window->SizeFull.x), std::floor(Window->SizeFull.y));
		const auto Found = std::find_if(Layout.ToolPlaces.begin(), Layout.ToolPlaces.end(),
		                                [&](const FToolWindowPlace& Place) { return Place.Name == Tool.Name; });
		if (Found == Layout.ToolPlaces.end())
		{
			// A window still where it opened has nothing to remember yet.
			if (ImGuiWindowSettings* Settings = ImGui::FindWindowSettings(Window->ID);
			    Settings != nullptr && Settings->Pos.x == static_cast<short>(Pos.x) &&
			    Settings->Pos.y == static_cast<short>(Pos.y) && Settings->Size.x == static_cast<short>(Size.x) &&
			    Settings->Size.y == static_cast<short>(Size.y))
			{
				continue;
			}
			Layout.ToolPlaces.push_back(FToolWindowPlace{Tool.Name, Pos, Size});
			++Layout.ChangeCount;
		}
		else if (Found->Pos.x != Pos.x || Found->Pos.y != Pos.y || Found->Size.x != Size.x || Found->Size.y != Size.y)
		{
			Found->Pos = Pos;
			Found->Size = Size;
			++Layout.ChangeCount;
		}
	}
}
