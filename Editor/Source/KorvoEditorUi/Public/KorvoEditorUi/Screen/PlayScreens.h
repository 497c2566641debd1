#pragma once

// The running game's screens over the editor's play view: every shown screen laid out for the
// view's size and copied into the view's draw list at its corner, clipped to it, with the screen
// renderer's textures. Main thread, inside an ImGui frame; the host's EndFrame follows the frame.

#include "KorvoEditorUi/Screen/UiPreviewHost.h"
#include "KorvoUI/UiSystem.h"

#include <imgui.h>

void DrawPlayScreens(ImDrawList* DrawList, const FUiSystem& Screens, IUiPreviewHost& Host, ImVec2 Min, ImVec2 Size);
