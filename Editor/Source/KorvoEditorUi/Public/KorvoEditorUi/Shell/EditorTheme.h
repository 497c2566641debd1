#pragma once

// The editor's look: its dark Dear ImGui style with one blue accent, and the user-interface
// font loaded at the display's pixel density. Every window of the editor program applies both
// once at start-up, on the thread that owns its ImGui context.

#include <imgui.h>

// The accent colour every highlight of the editor uses: (0.30, 0.56, 1.0, 1.0).
ImVec4 EditorAccentColor();
