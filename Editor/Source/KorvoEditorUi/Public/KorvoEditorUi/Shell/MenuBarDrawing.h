#pragma once

// Draws the menu model (MenuModel.h) with Dear ImGui inside a menu bar the caller has begun
// (BeginMainMenuBar or BeginMenuBar). Each entry's ImGui id is its label, "##" and its packed
// action, so two entries with one label but different actions stay apart. ImGui thread, inside
// a frame.

#include "KorvoEditorUi/Shell/MenuModel.h"

#include <imgui.h>

#include <functional>
#include <string>
#include <vector>

// Draws the logo of export target Target (0 to 4) into the square of side Size around Centre.
using FMenuLogoDrawer = std::function<void(ImDrawList* DrawList, int Target, ImVec2 Centre, float Size)>;

// "Label##Packed", for example "Export to macOS##22001".
std::string MakeMenuItemId(const FMenuItem& Item);

// Draws every menu; returns the action chosen this frame, or {None, 0}. Entries whose
// PlatformIcon is 0 to 4 get room for a logo before their label, drawn by DrawLogo when given.
FMenuAction DrawMenuBarMenus(const std::vector<FMenu>& Menus, const FMenuLogoDrawer& DrawLogo = {});
