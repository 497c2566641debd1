/*
 * Fills the style of the current ImGui context with the editor's spacing, rounding and colours.
 * One accent colour feeds the tints for marks, grabs, pressed buttons, hovered headers and
 * selections, so a change to EditorAccentColor moves them together, while the neutral shades are
 * set by hand.
 */
#include "KorvoEditorUi/Shell/EditorTheme.h"

#include <utility>

ImVec4 EditorAccentColor()
{
	return ImVec4(0.30f, 0.56f, 1.0f, 1.0f);
}

namespace
{
// Keeps the accent's red, green and blue and replaces only its alpha: Accent(0.30f) gives (0.30,
// 0.56, 1.0, 0.30). A low alpha lets the surface behind show through, so one hue gives both faint
// hover tints and solid marks.
ImVec4 Accent(float Alpha)
{
	ImVec4 Color = EditorAccentColor();
	Color.w = Alpha;
	return Color;
}
} // namespace

// Needs a current ImGui context, because GetStyle reads from it. The values are absolute, so a
// second call gives the same result, and sizes scaled before the call are overwritten.
void ApplyEditorTheme()
{
	ImGuiStyle& Style = ImGui::GetStyle();
	Style.WindowPadding = ImVec2(10, 10);
	Style.WindowRounding = 0;
	Style.WindowBorderSize = 1;
	Style.WindowTitleAlign = ImVec2(0, 0.5f);
	Style.ChildRounding = 4;
	Style.ChildBorderSize = 0;
	Style.PopupRounding = 6;
	Style.PopupBorderSize = 1;
	Style.FramePadding = ImVec2(8, 5);
	Style.FrameRounding = 4;
	Style.FrameBorderSize = 0;
	Style.ItemSpacing = ImVec2(8, 6);
	Style.ItemInnerSpacing = ImVec2(6, 4);
	Style.CellPadding = ImVec2(6, 4);
	Style.IndentSpacing = 16;
	Style.ScrollbarSize = 12;
	Style.ScrollbarRounding = 8;
	Style.GrabMinSize = 10;
	Style.GrabRounding = 4;
	Style.TabRounding = 4;
	Style.TabBorderSize = 0;

	// The neutral shades rise in brightness from Panel (about 0.10) through Bar (0.125) and Frame
	// (0.165) to FrameHovered (0.205), so a control stands out from the surface it lies on. Keep
	// that order when changing one of them.
	const ImVec4 Panel(0.098f, 0.102f, 0.118f, 1.00f);
	const ImVec4 Bar(0.125f, 0.13f, 0.15f, 1.00f);
	const ImVec4 Frame(0.165f, 0.172f, 0.20f, 1.00f);
	const ImVec4 FrameHovered(0.205f, 0.214f, 0.248f, 1.00f);
	const ImVec4 Line(0.20f, 0.21f, 0.24f, 1.00f);
	// With an alpha of zero nothing is drawn, so a child window, for example, shows its parent's
	// background.
	const ImVec4 Clear(0, 0, 0, 0);
	// The plot colours keep what the style held. This ImGui calls the selected tab "active"
	// and a tab of an unfocused window "unfocused".
	const std::pair<ImGuiCol, ImVec4> Colors[] = {
	    {ImGuiCol_Text, ImVec4(0.88f, 0.89f, 0.92f, 1.00f)},
	    {ImGuiCol_TextDisabled, ImVec4(0.50f, 0.52f, 0.58f, 1.00f)},
	    {ImGuiCol_WindowBg, Panel},
	    {ImGuiCol_ChildBg, Clear},
	    {ImGuiCol_PopupBg, ImVec4(0.135f, 0.14f, 0.162f, 0.98f)},
	    {ImGuiCol_Border, Line},
	    {ImGuiCol_BorderShadow, Clear},
	    {ImGuiCol_FrameBg, Frame},
	    {ImGuiCol_FrameBgHovered, FrameHovered},
	    {ImGuiCol_FrameBgActive, ImVec4(0.245f, 0.258f, 0.30f, 1.00f)},
	    {ImGuiCol_TitleBg, Panel},
	    {ImGuiCol_TitleBgActive, Panel},
	    {ImGuiCol_TitleBgCollapsed, Panel},
	    {ImGuiCol_MenuBarBg, Bar},
	    {ImGuiCol_ScrollbarBg, Clear},
	    {ImGuiCol_ScrollbarGrab, ImVec4(0.26f, 0.27f, 0.31f, 1.00f)},
	    {ImGuiCol_ScrollbarGrabHovered, ImVec4(0.34f, 0.36f, 0.41f, 1.00f)},
	    {ImGuiCol_ScrollbarGrabActive, Accent(0.90f)},
	    {ImGuiCol_CheckMark, Accent(1.00f)},
	    {ImGuiCol_SliderGrab, Accent(0.85f)},
	    {ImGuiCol_SliderGrabActive, Accent(1.00f)},
	    {ImGuiCol_Button, Frame},
	    {ImGuiCol_ButtonHovered, FrameHovered},
	    {ImGuiCol_ButtonActive, Accent(0.75f)},
	    {ImGuiCol_Header, ImVec4(0.17f, 0.18f, 0.215f, 1.00f)},
	    {ImGuiCol_HeaderHovered, Accent(0.30f)},
	    {ImGuiCol_HeaderActive, Accent(0.45f)},
	    {ImGuiCol_Separator, Line},
	    {ImGuiCol_SeparatorHovered, Accent(0.80f)},
	    {ImGuiCol_SeparatorActive, Accent(1.00f)},
	    {ImGuiCol_ResizeGrip, Clear},
	    {ImGuiCol_ResizeGripHovered, Accent(0.50f)},
	    {ImGuiCol_ResizeGripActive, Accent(0.80f)},
	    {ImGuiCol_TabHovered, Accent(0.45f)},
	    {ImGuiCol_Tab, Panel},
	    {ImGuiCol_TabActive, Bar},
	    {ImGuiCol_TabUnfocused, Panel},
	    {ImGuiCol_TabUnfocusedActive, Bar},
	    {ImGuiCol_TableHeaderBg, Bar},
	    {ImGuiCol_TableBorderStrong, Line},
	    {ImGuiCol_TableBorderLight, ImVec4(0.16f, 0.17f, 0.20f, 1.00f)},
	    {ImGuiCol_TableRowBg, Clear},
	    {ImGuiCol_TableRowBgAlt, ImVec4(1, 1, 1, 0.02f)},
	    {ImGuiCol_TextSelectedBg, Accent(0.35f)},
	    {ImGuiCol_DragDropTarget, Accent(1.00f)},
	    {ImGuiCol_NavHighlight, Accent(1.00f)},
	    {ImGuiCol_NavWindowingHighlight, ImVec4(1, 1, 1, 0.60f)},
	    {ImGuiCol_NavWindowingDimBg, ImVec4(0, 0, 0, 0.40f)},
	    {ImGuiCol_ModalWindowDimBg, ImVec4(0, 0, 0, 0.50f)},
	};
	// Each entry names its own slot, so the order of the table does not matter.
	for (const auto& [Index, Color] : Colors)
	{
		Style.Colors[Index] = Color;
	}
}
