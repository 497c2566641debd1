#pragma once

// Marker badges painted once into the font atlas, so that each badge a frame draws is one
// textured square from the texture every window already draws with, not its own circles and icon
// shapes: thousands of badges then cost the frame and its buffers a few vertices each. Beside
// them, a strip across a marker's line, so that a box's edge is one textured quad, not the three
// of an anti-aliased line of ImGui's. The pictures are glyphs of the atlas's first font at code
// points of the private use area, found by whoever draws in the atlas the renderer uploaded;
// where the atlas lacks them (a context made without AddMarkerBadges) badges are drawn as shapes
// and lines as ImGui's. Main thread, with the context current.

#include "KorvoEditorUi/Viewport/EditorMarkers.h"

#include <imgui.h>

// How far from its centre a badge's picture may be other than clear, in screen units: the
// badge's disc, its ring and their fringe.
inline constexpr float MarkerBadgeReach = 15.5f;
// The side of a badge's picture in screen units: the badge in a clear border, so that a square
// reaching up to four units beyond MarkerBadgeReach samples nothing but the picture.
inline constexpr float MarkerBadgeUnits = 2.0f * MarkerBadgeReach + 8.0f;

// Adds a picture per marker kind to Atlas, builds it and paints them, at two pixels a unit.
// Call once the fonts are added and before the renderer uploads the atlas; false, adding
// nothing, when the atlas does not build.
bool AddMarkerBadges(ImFontAtlas& Atlas);

// Kind's picture in the current context's font atlas; null when the atlas has none.
const ImFontGlyph* FindMarkerBadge(EEditorMarkerKind Kind);

// The width of a marker's lines in pixels, as ImGui's AddLine takes it.
inline constexpr float MarkerLineThickness = 1.5f;
// The line from A to B as ImGui's AddLine draws it MarkerLineThickness wide, anti-aliased: one
// quad of the atlas's strip, whose texels give the fringes' fall of alpha, or ImGui's own line
// where the atlas has no strip.
void DrawMarkerLine(ImDrawList* List, const ImVec2& A, const ImVec2& B, ImU32 Color);
