#pragma once

// The hooks through which the editor would mirror its menu bar into a desktop-wide native menu.
// Linux has none: every hook stands by, and the editor draws its menu bar with ImGui. A platform
// with a native menu bar implements the same five calls; the callers stay as they are.

#include "KorvoEditorUi/Shell/MenuModel.h"

#include <vector>

struct GLFWwindow;

namespace NativeMenu
{
// False: the caller draws the ImGui menu bar.
bool IsAvailable();
void Install(GLFWwindow* Window);
void Update(const std::vector<FMenu>& Menus);
// What the native menu chose since the last call; always empty here.
std::vector<FMenuAction> TakeActions();
void SetDocumentEdited(GLFWwindow* Window, bool bEdited);
} // namespace NativeMenu
