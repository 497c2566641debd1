#pragma once

// Questions tests ask of the last ImGui frame.

#include <imgui.h>

// True while ImGui's first tooltip window is open.
bool IsTooltipShown();
// True when any vertex in List has exactly Colour.
bool DrawListHasColour(const ImDrawList& List, ImU32 Colour);
