#pragma once

// The 3D pane of the asset editors: an orbit camera over a picture the main loop renders at the
// pane's size, with overlays projected through the same basis. Main thread; the drawing call runs
// inside the ImGui frame that owns the pane's window.

#include "KorvoEditorUi/Viewport/OrbitCamera.h"
#include "KorvoEditorUi/Viewport/ViewBasis.h"

#include "KorvoCore/Camera.h"

#include <imgui.h>

#include <cstdint>

// The vertical field of view a projection matrix was made with; 1 radian when it has none.
float GetProjectionFieldOfView(const glm::mat4& Projection);

// The pixel size the main loop renders a pane of Size points at: the framebuffer scale applied,
// each side at most 8192. False, leaving the outputs, while the pane is under 8 points a side and
// shows nothing.
bool SizeOrbitPreview(const ImVec2& Size, std::uint32_t& OutWidth, std::uint32_t& OutHeight);

// Points Camera from the orbit's eye at its target for a pane of Size points and returns the basis
// overlays project with (invalid for a degenerate view); OutFieldOfView gets the camera's vertical
// field of view.
FViewBasis AimOrbitPreview(const FOrbitCamera& Orbit, const glm::vec2& Size, FCamera& Camera, float& OutFieldOfView);

// Shows Texture over the pane at Origin, or keeps the pane empty while it is not ready, under an
// invisible button Id that takes all three mouse buttons, so the caller asks ImGui whether it is
// hovered or held.
void DrawOrbitPreviewImage(const char* Id, ImTextureID Texture, bool bReady, const ImVec2& Origin, const ImVec2& Size);
