/*
 * Implements the native menu interface without a menu: it reports itself unavailable and does
 * nothing.
 */
#include "KorvoEditorUi/Shell/NativeMenu.h"

namespace NativeMenu
{
bool IsAvailable()
{
	return false;
}

void Install(GLFWwindow*) {}

void Update(const std::vector<FMenu>&) {}

std::vector<FMenuAction> TakeActions()
{
	return {};
}

void SetDocumentEdited(GLFWwindow*, bool) {}
} // namespace NativeMenu
