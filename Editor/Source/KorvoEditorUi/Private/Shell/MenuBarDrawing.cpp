/*
 * Draws a menu tree with Dear ImGui and returns the action picked in this frame, or a default
 * FMenuAction when nothing was picked. Submenus are drawn by recursion, and every level writes its
 * choice through the same output reference.
 */
#include "KorvoEditorUi/Shell/MenuBarDrawing.h"

#include <imgui_internal.h>

#include <string>

namespace
{
bool HasLogo(const FMenuItem& Item)
{
	// Tested as unsigned, so -1 means no logo as well.
	return static_cast<std::uint32_t>(Item.PlatformIcon) <= 4u;
}

void DrawItems(const std::vector<FMenuItem>& Items, const FMenuLogoDrawer& DrawLogo, FMenuAction& OutChosen)
{
	for (const FMenuItem& Item : Items)
	{
		if (Item.bSeparator)
		{
			ImGui::Separator();
			continue;
		}
		const std::string Id = MakeMenuItemId(Item);
		if (Item.bSubmenu)
		{
			if (ImGui::BeginMenu(Id.c_str(), Item.bEnabled))
			{
				DrawItems(Item.Children, DrawLogo, OutChosen);
				// ImGui wants EndMenu only after a BeginMenu that returned true, so it stays
				// inside the branch.
				ImGui::EndMenu();
			}
			continue;
		}
		const char* Shortcut = Item.Shortcut.empty() ? nullptr : Item.Shortcut.c_str();
		// ImGui keeps an icon column before the label; blank text of about a glyph's width
		// reserves it and the logo is drawn over it.
		const char* LogoRoom = HasLogo(Item) ? "    " : nullptr;
		if (ImGui::MenuItemEx(Id.c_str(), LogoRoom, Shortcut, Item.bChecked, Item.bEnabled))
		{
			OutChosen = Item.Action;
		}
		if (LogoRoom != nullptr && DrawLogo)
		{
			// GetItemRectMin and GetItemRectSize describe the last item submitted, so no other
			// ImGui item may come between MenuItemEx and this block.
			const ImVec2 Min = ImGui::GetItemRectMin();
			const float Size = ImGui::GetFontSize();
			const float Padding = ImGui::GetStyle().ItemSpacing.x * 0.5f;
			DrawLogo(
			    ImGui::GetWindowDrawList(), Item.PlatformIcon,
			    ImVec2(Min.x + Padding + Size * 0.5f, ImGui::GetItemRectMin().y + ImGui::GetItemRectSize().y * 0.5f),
			    Size);
		}
	}
}
} // namespace

// ImGui displays the text before "##" but hashes the whole string, so items with equal labels and
// different packed actions keep separate identities. "Save" with command 4 and argument 0 becomes
// "Save##4000".
std::string MakeMenuItemId(const FMenuItem& Item)
{
	return Item.Label + "##" + std::to_string(PackMenuAction(Item.Action));
}

FMenuAction DrawMenuBarMenus(const std::vector<FMenu>& Menus, const FMenuLogoDrawer& DrawLogo)
{
	FMenuAction Chosen;
	for (const FMenu& Menu : Menus)
	{
		if (ImGui::BeginMenu(Menu.Title.c_str()))
		{
			DrawItems(Menu.Items, DrawLogo, Chosen);
			ImGui::EndMenu();
		}
	}
	return Chosen;
}
