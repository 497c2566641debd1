#pragma once

// Draws an export target's logo from its shape table at any size and colour. The table and
// its triangulation are in ExportIcons.h; this is the drawing. ImGui thread, in a frame.

#include "KorvoEditorUi/Export/ExportTargets.h"

#include <imgui.h>

// Every shape point maps to Centre + Size * point; thicknesses never go below one pixel.
void DrawPlatformIcon(ImDrawList* DrawList, EExportTarget Target, ImVec2 Centre, float Size, ImU32 Colour);
