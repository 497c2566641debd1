#pragma once

// Draws the transform gizmo over a 3D view: three axis handles (x red, y green, z blue, one
// of them optionally highlighted) and a centre dot, built from the same points the gizmo's hit
// test measures, so what the user sees is what the mouse hits. Main thread, inside the ImGui
// frame that owns the draw list.

#include "KorvoEditorUi/Viewport/Gizmo.h"

#include <imgui.h>

inline constexpr ImU32 GizmoAxisColors[3] = {IM_COL32(237, 76, 84, 255), IM_COL32(120, 214, 76, 255),
                                             IM_COL32(72, 140, 247, 255)};
inline constexpr ImU32 GizmoHighlightColor = IM_COL32(255, 214, 51, 255);

// Origin is the screen position of the view image's top-left corner; HighlightAxis 0..2 or
// anything else for none. Nothing is drawn when the centre lies behind the eye.
void DrawGizmoHandles(ImDrawList* List, const FGizmo& Gizmo, const FViewBasis& Basis, const ImVec2& Origin,
                      const FGizmoTransform& Transform, int HighlightAxis, float HandlePixels);
