/*
 * Draws a UI system's screens into an ImGui rectangle at scale one; a null list or a size below
 * one pixel draws nothing.
 */
#include "KorvoEditorUi/Screen/PlayScreens.h"

#include "KorvoEditorUi/Screen/UiDrawEmit.h"

void DrawPlayScreens(ImDrawList* DrawList, const FUiSystem& Screens, IUiPreviewHost& Host, ImVec2 Min, ImVec2 Size)
{
	if (DrawList == nullptr || !(Size.x >= 1.0f) || !(Size.y >= 1.0f))
	{
		return;
	}
	const FUiDrawList List = Screens.BuildDrawList(glm::vec2(Size.x, Size.y), Host);
	EmitUiDrawList(DrawList, List, Host, Min, 1.0f, Min, ImVec2(Min.x + Size.x, Min.y + Size.y));
}
