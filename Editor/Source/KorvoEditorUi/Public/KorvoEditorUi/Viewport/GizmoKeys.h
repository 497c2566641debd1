#pragma once

// The keys that switch a 3D view's transform gizmo, the same in the level viewport and the asset
// previews. Main thread, inside the ImGui frame; the caller decides whether the view takes keys.

#include "KorvoEditorUi/Viewport/Gizmo.h"

// W, E and R pressed this frame with neither Ctrl, Alt nor Super choose Move, Rotate and Scale;
// of several, the last one wins.
void ApplyGizmoModeKeys(FGizmo& Gizmo);
