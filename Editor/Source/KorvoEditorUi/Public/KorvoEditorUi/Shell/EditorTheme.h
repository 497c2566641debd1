#pragma once

// The editor's look: its dark Dear ImGui style with one blue accent, and the user-interface
// font loaded at the display's pixel density. Every window of the editor program applies both
// once at start-up, on the thread that owns its ImGui context.

#include <imgui.h>

// The accent colour every highlight of the editor uses: (0.30, 0.56, 1.0, 1.0).
ImVec4 EditorAccentColor();

#include <filesystem>

// Writes the editor's sizes and colours into the current context's style.
void ApplyEditorTheme();

// Adds the editor's font to Io's atlas, rasterised at 15 * Scale pixels (Scale: framebuffer
// pixels per window unit, positive), and sets the global font scale to 1 / Scale so text
// measures 15 units. Uses the install paths' font; see LoadEditorFontsFrom. Call before the
// renderer uploads the atlas.
void LoadEditorFonts(ImGuiIO& Io, float Scale);

// As LoadEditorFonts with FontFile. A file that is missing, unreadable or not a font falls back
// to ImGui's built-in font (silently: the editor is still usable). True when FontFile was used.
bool LoadEditorFontsFrom(ImGuiIO& Io, float Scale, const std::filesystem::path& FontFile);
