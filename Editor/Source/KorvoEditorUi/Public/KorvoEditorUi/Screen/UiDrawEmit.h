#pragma once

// Copies a screen draw list into a Dear ImGui draw list, scaled about an origin and clipped, with
// the screen renderer's textures. One call emits at most MaxUiEmitIndices indices (and as many
// vertices), which keeps ImGui's 16-bit indices in range; larger commands are skipped and later,
// smaller ones still go out. Malformed commands and indices are skipped or made degenerate,
// never read past the lists. Main thread, inside an ImGui frame.

#include "KorvoEditorUi/Screen/UiPreviewHost.h"

#include <imgui.h>

inline constexpr std::uint64_t MaxUiEmitIndices = 54000;

void EmitUiDrawList(ImDrawList* DrawList, const FUiDrawList& List, IUiPreviewHost& Host, ImVec2 Origin, float Scale,
                    ImVec2 ClipMin, ImVec2 ClipMax);
