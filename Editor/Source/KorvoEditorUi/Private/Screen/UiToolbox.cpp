/*
 * Draws a tool bar centred near the bottom of the UI editor panel and records which tool is
 * chosen. Three constant tables describe the tools of the groups; one button per group shows a
 * single tool, and its popup lists them all. In each frame the bar works out a group's button from
 * Tool and GroupTools. A click goes through ChooseTool, which updates both, so the groups drawn
 * after it already see the change. Text belongs to no group and has its own button.
 */
#include "KorvoEditorUi/Screen/UiEditorPanel.h"

#include "KorvoEditorUi/Screen/UiEditorIcons.h"

#include <imgui.h>

#include <cmath>
#include <span>

namespace
{
using UiEditorIcons::EIcon;

// Key is only drawn as a hint in the popup row. Id becomes an ImGui ID there, so two tools of one
// group must not share one.
struct FToolInfo
{
	EUiTool Tool = EUiTool::Select;
	EIcon Icon = EIcon::Select;
	const char* Id = "";
	const char* Label = "";
	const char* Key = "";
	const char* Tooltip = "";
};

constexpr FToolInfo MoveTools[] = {
    {EUiTool::Select, EIcon::Select, "select", "Select", "V",
     "Select and move (V)\nClick a widget; drag to move it; drag a handle to resize."},
    {EUiTool::Hand, EIcon::Hand, "hand", "Hand", "H",
     "Hand (H): drag to move the view.\nSpace or the middle mouse button does this with any tool."},
    {EUiTool::Zoom, EIcon::Zoom, "zoom", "Zoom", "Z", "Zoom (Z): click to zoom in, Alt+click to zoom out."},
};

constexpr FToolInfo ShapeTools[] = {
    {EUiTool::Rectangle, EIcon::Rectangle, "rectangle", "Rectangle", "M",
     "Rectangle (M): drag on the canvas.\nShift keeps it square, Alt draws from the middle.\nThe Corner Radius of a "
     "rectangle rounds its corners."},
    {EUiTool::Ellipse, EIcon::Ellipse, "ellipse", "Ellipse", "E", "Ellipse (E): Shift for a circle"},
    {EUiTool::Triangle, EIcon::Triangle, "triangle", "Triangle", "G", "Triangle (G)"},
    {EUiTool::Diamond, EIcon::Diamond, "diamond", "Diamond", "D", "Diamond (D)"},
    {EUiTool::Line, EIcon::Line, "line", "Line", "L", "Line (L): Shift for a straight or 45 degree line"},
};

constexpr FToolInfo WidgetTools[] = {
    {EUiTool::Panel, EIcon::Panel, "panel", "Panel", "R", "Panel (R): a box that holds other widgets"},
    {EUiTool::Image, EIcon::Image, "image", "Image", "I", "Image (I)"},
    {EUiTool::Button, EIcon::Button, "button", "Button", "B", "Button (B)"},
    {EUiTool::ProgressBar, EIcon::ProgressBar, "progress", "Progress bar", "P", "Progress bar (P)"},
    {EUiTool::Slider, EIcon::Slider, "slider", "Slider", "S", "Slider (S)"},
    {EUiTool::Checkbox, EIcon::Checkbox, "checkbox", "Checkbox", "C", "Checkbox (C)"},
    {EUiTool::Crosshair, EIcon::Crosshair, "crosshair", "Crosshair", "X", "Crosshair (X)"},
};

constexpr const char* GroupIds[3] = {"move", "shapes", "widgets"};

// Any number but 0 and 1, even -1, gives the widget tools. The spans view constant tables, so
// references into them stay valid after the tool changes.
std::span<const FToolInfo> GetGroupTools(int Group)
{
	switch (Group)
	{
	case 0:
		return MoveTools;
	case 1:
		return ShapeTools;
	default:
		return WidgetTools;
	}
}

const FToolInfo& FindToolInfo(int Group, EUiTool Tool)
{
	const std::span<const FToolInfo> Tools = GetGroupTools(Group);
	for (const FToolInfo& Info : Tools)
	{
		if (Info.Tool == Tool)
		{
			return Info;
		}
	}
	// A tool from another group gives the first row, such as Select for group 0, so every table
	// needs at least one row.
	return Tools.front();
}

constexpr float BarHeight = 34.0f;
constexpr float ButtonSide = 22.0f;
constexpr float MoreWidth = 10.0f;
constexpr float GapAroundLine = 5.0f;

// A one-pixel vertical line with five pixels of room on either side, between two groups.
void GroupSeparator()
{
	ImGui::SameLine(0.0f, GapAroundLine);
	const ImVec2 Top = ImGui::GetCursorScreenPos();
	ImGui::Dummy(ImVec2(1.0f, ButtonSide));
	ImGui::GetWindowDrawList()->AddLine(ImVec2(Top.x + 0.5f, Top.y + 3.0f), ImVec2(Top.x + 0.5f, Top.y + 19.0f),
	                                    IM_COL32(80, 84, 98, 255));
	ImGui::SameLine(0.0f, GapAroundLine);
}

// A row of a group's popup: the tool's icon, its label and its key letter at the right.
bool ToolRow(const FToolInfo& Info, bool bSelected)
{
	// The ## prefix hides the label: the Selectable only gives the highlight and the click, and
	// the icon and texts are painted over its rectangle.
	const std::string Id = std::string("##") + Info.Id;
	const bool bClicked = ImGui::Selectable(Id.c_str(), bSelected, 0, ImVec2(210.0f, 26.0f));
	const ImVec2 Min = ImGui::GetItemRectMin();
	const ImVec2 Max = ImGui::GetItemRectMax();
	ImDrawList* DrawList = ImGui::GetWindowDrawList();
	const float Middle = (Min.y + Max.y) * 0.5f;
	const float TextHeight = ImGui::GetTextLineHeight();
	UiEditorIcons::DrawIcon(DrawList, Info.Icon, ImVec2(Min.x + 2.0f, Middle - 13.0f), 26.0f,
	                        ImGui::GetColorU32(ImGuiCol_Text));
	// The label starts 2 + 26 + 8 = 36 pixels from the left edge, clear of the icon.
	DrawList->AddText(ImVec2(Min.x + 2.0f + 26.0f + 8.0f, Middle - TextHeight * 0.5f),
	                  ImGui::GetColorU32(ImGuiCol_Text), Info.Label);
	const float KeyWidth = ImGui::CalcTextSize(Info.Key).x;
	DrawList->AddText(ImVec2(Max.x - 8.0f - KeyWidth, Middle - TextHeight * 0.5f),
	                  ImGui::GetColorU32(ImGuiCol_TextDisabled), Info.Key);
	// Draw list calls add no items, so this still asks about the Selectable.
	if (ImGui::IsItemHovered())
	{
		ImGui::SetTooltip("%s", Info.Tooltip);
	}
	return bClicked;
}
} // namespace

// The ranges rely on the order of EUiTool: tools up to Zoom form group 0, those after it up to
// Line group 1, the rest group 2. A new tool must be placed in its group's range. Text is tested
// first, so its own place does not matter.
int GetUiToolGroup(EUiTool Tool)
{
	if (Tool == EUiTool::Text)
	{
		return -1;
	}
	if (Tool <= EUiTool::Zoom)
	{
		return 0;
	}
	return Tool <= EUiTool::Line ? 1 : 2;
}

// The active tool shows on its own group's button, while other groups show their remembered one.
// With Ellipse active, group 1 gives Ellipse and group 0 gives GroupTools[0], or Select if that
// entry belongs to another group.
EUiTool GetUiToolboxMainTool(int Group, EUiTool Active, const EUiTool (&GroupTools)[3])
{
	if (GetUiToolGroup(Active) == Group)
	{
		return Active;
	}
	if (Group >= 0 && Group < 3 && GetUiToolGroup(GroupTools[Group]) == Group)
	{
		return GroupTools[Group];
	}
	return GetGroupTools(Group).front().Tool;
}

void FUiEditorPanel::ChooseTool(EUiTool Chosen)
{
	Tool = Chosen;
	const int Group = GetUiToolGroup(Chosen);
	// Text gives -1, which would index before the array, so it leaves the remembered tools alone.
	if (Group >= 0)
	{
		GroupTools[Group] = Chosen;
	}
	bCreating = false;
}

void FUiEditorPanel::DrawToolbox()
{
	const ImVec2 WindowPos = ImGui::GetWindowPos();
	const ImVec2 WindowSize = ImGui::GetWindowSize();
	// The first frame has no measured width yet: the bar's fixed items give it.
	const float Width =
	    ToolboxWidth > 0.0f
	        ? ToolboxWidth
	        : 6.0f + 3.0f * (ButtonSide + 2.0f + MoreWidth + 2.0f * GapAroundLine + 1.0f) + ButtonSide + 6.0f;
	const ImVec2 BarMin(std::round(WindowPos.x + (WindowSize.x - Width) * 0.5f),
	                    std::round(WindowPos.y + WindowSize.y - (BarHeight + 40.0f)));
	const ImVec2 BarMax(BarMin.x + Width, BarMin.y + BarHeight);

	// The plate and its shadow go into the parent's draw list, because the child would clip the
	// shadow, which sticks out 1 pixel to the right and 3 below.
	ImDrawList* Under = ImGui::GetWindowDrawList();
	Under->AddRectFilled(ImVec2(BarMin.x + 1.0f, BarMin.y + 3.0f), ImVec2(BarMax.x + 1.0f, BarMax.y + 3.0f),
	                     IM_COL32(0, 0, 0, 70), 10.0f);
	Under->AddRectFilled(BarMin, BarMax, IM_COL32(40, 42, 52, 255), 10.0f);
	Under->AddRect(BarMin, BarMax, IM_COL32(88, 92, 108, 255), 10.0f);

	ImGui::SetCursorScreenPos(BarMin);
	ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 10.0f);
	// Padding of 6 above and below the 22-pixel buttons fills the bar's 34. A borderless child
	// ignores this padding without the AlwaysUseWindowPadding flag.
	ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(6.0f, 6.0f));
	ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(2.0f, 0.0f));
	ImGui::PushStyleColor(ImGuiCol_ChildBg, IM_COL32(0, 0, 0, 0));
	ImGui::PushStyleColor(ImGuiCol_Border, IM_COL32(0, 0, 0, 0));
	ImGui::BeginChild("##ui_bar", ImVec2(Width, BarHeight), false,
	                  ImGuiWindowFlags_AlwaysUseWindowPadding | ImGuiWindowFlags_NoScrollbar |
	                      ImGuiWindowFlags_NoScrollWithMouse);
	const float BarLeft = ImGui::GetWindowPos().x;
	for (int Group = 0; Group < 3; ++Group)
	{
		// Every group reuses the names main, ##more and tools; this ID keeps their buttons and
		// popups apart.
		ImGui::PushID(GroupIds[Group]);
		if (Group > 0)
		{
			GroupSeparator();
		}
		const FToolInfo& Main = FindToolInfo(Group, GetUiToolboxMainTool(Group, Tool, GroupTools));
		const ImVec2 MainMin = ImGui::GetCursorScreenPos();
		if (UiEditorIcons::IconButton("main", Main.Icon, Main.Tooltip, GetUiToolGroup(Tool) == Group, true, ButtonSide))
		{
			ChooseTool(Main.Tool);
		}
		ImGui::SameLine();
		const bool bMore = ImGui::InvisibleButton("##more", ImVec2(MoreWidth, ButtonSide));
		const bool bMoreHovered = ImGui::IsItemHovered();
		const ImVec2 MoreMin = ImGui::GetItemRectMin();
		const ImVec2 Centre(MoreMin.x + MoreWidth * 0.5f, MoreMin.y + ButtonSide * 0.5f);
		ImGui::GetWindowDrawList()->AddTriangleFilled(
		    ImVec2(Centre.x - 3.0f, Centre.y - 1.75f), ImVec2(Centre.x + 3.0f, Centre.y - 1.75f),
		    ImVec2(Centre.x, Centre.y + 1.75f),
		    bMoreHovered ? IM_COL32(235, 238, 245, 255) : IM_COL32(150, 155, 170, 255));
		// The tooltip is a window too, so it has to come before SetNextWindowPos or it would take
		// the popup's position.
		if (bMoreHovered)
		{
			ImGui::SetTooltip("More tools");
		}
		if (bMore)
		{
			ImGui::OpenPopup("tools");
		}
		// The list opens upwards, its bottom-left corner just above the bar at the main button.
		ImGui::SetNextWindowPos(ImVec2(MainMin.x, BarMin.y - 2.0f), ImGuiCond_Always, ImVec2(0.0f, 1.0f));
		if (ImGui::BeginPopup("tools"))
		{
			for (const FToolInfo& Info : GetGroupTools(Group))
			{
				if (ToolRow(Info, Tool == Info.Tool))
				{
					ChooseTool(Info.Tool);
					ImGui::CloseCurrentPopup();
				}
			}
			ImGui::EndPopup();
		}
		ImGui::PopID();
	}
	GroupSeparator();
	if (UiEditorIcons::IconButton("text", EIcon::Text, "Text (T)", Tool == EUiTool::Text, true, ButtonSide))
	{
		Tool = EUiTool::Text;
		bCreating = false;
	}
	// This reads the last item's rectangle, so it must directly follow the text button. The 6 is
	// the right padding, and the next frame centres the bar with the result. The first frame's
	// estimate is 6 + 3 * 45 + 22 + 6 = 169.
	ToolboxWidth = std::round(ImGui::GetItemRectMax().x - BarLeft + 6.0f);
	ImGui::EndChild();
	ImGui::PopStyleColor(2);
	ImGui::PopStyleVar(3);
}
