#pragma once

// Questions tests ask of the last ImGui frame.

#include "Support/ImguiFixture.h"

#include <imgui.h>

#include <optional>

// True while ImGui's first tooltip window is open.
bool IsTooltipShown();
// True when any vertex in List has exactly Colour.
bool DrawListHasColour(const ImDrawList& List, ImU32 Colour);
// A point over the item Id: the mouse moves down the column X from Top to Bottom in steps of
// three pixels, one frame a step, until the item is hovered; none when it never is.
std::optional<ImVec2> FindItemPoint(FImguiFixture& Ui, const FImguiFixture::FDrawFunction& Draw, ImGuiID Id, float X,
                                    float Top, float Bottom);
