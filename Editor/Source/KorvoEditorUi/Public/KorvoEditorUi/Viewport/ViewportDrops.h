#pragma once

// Drops on the scene image: model files from the content browser and create-palette items
// from Place Actors. While a payload hovers the image a mark shows where it will land; on
// release the session's spawn functions create the entities in one undo step. Other payloads
// (folders, pictures, mixed content) are not accepted. Main thread, inside the ImGui frame.

#include "KorvoEditorUi/Viewport/ViewBasis.h"
#include "KorvoEditorUi/Viewport/ViewportPicking.h"

#include <imgui.h>

#include <string>
#include <vector>

class FEditorSession;

inline constexpr const char* PaletteItemPayloadType = "KORVO_PALETTE_ITEM";

// Written by AcceptDrops while a payload is over the image, consumed by the next ProcessDrop.
struct FViewportDrop
{
	bool bActive = false;
	bool bDelivered = false;
	bool bModels = false;
	// The payload text up to its first NUL byte.
	std::string Payload;
	// Model payloads only: the split paths, without empty pieces and repeats.
	std::vector<std::string> Paths;
	// Relative to the image's top-left corner.
	glm::vec2 Mouse{0.0f};
};

// Inside a drop target that began: reads a palette item, else a model payload (both seen
// on every hovered frame, not only on release) and ends the drop target.
void AcceptDrops(FViewportDrop& Drop, const ImVec2& ImageMin);
// Begins the drop target on the last item first and does nothing when that fails.
void AcceptDropsOnLastItem(FViewportDrop& Drop, const ImVec2& ImageMin);

// "Add model", "Add N models" or "Add" (a palette item).
std::string GetDropLabel(const FViewportDrop& Drop);
// The grid cell for several dropped models: 0.5 more than the widest model's larger extent on
// x or z, at least 1; models without bounds are ignored.
float GetDropCellSize(const std::vector<std::string>& Paths, const FModelBoundsLookup& Bounds);

// Draws the preview while hovering, or spawns on delivery ("Cannot add <payload>: <why>" in
// the log on failure). An empty payload or an invalid basis is ignored. List may be null.
void ProcessDrop(FViewportDrop& Drop, FEditorSession& Session, const FModelBoundsLookup& Bounds,
                 const FViewBasis& Basis, ImDrawList* List, const ImVec2& ImageMin);
