#pragma once

// The terrain brush of the scene viewport: follows the mouse over the selected terrain, runs
// one sculpt or layer-paint stroke per press of the left button and writes the changed
// Heights or Weights text through the session inside one edit group, so a stroke is one undo
// step. A field write the session refuses is logged and ends the stroke. Main thread only,
// inside the ImGui frame; holds no registry pointers across frames.

#include "KorvoEditorUi/Viewport/ViewBasis.h"

#include "KorvoCore/Components.h"
#include "KorvoCore/Registry.h"
#include "KorvoCore/Terrain.h"
#include "KorvoCore/TerrainPaint.h"
#include "KorvoCore/TerrainSculpt.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <imgui.h>

#include <cstdint>
#include <string>

class FEditorSession;

struct FSculptSettings
{
	ETerrainTool Tool = ETerrainTool::Raise;
	FTerrainBrush Brush; // Radius in world metres
	bool bPaint = false; // paint Layer instead of sculpting with Tool
	std::int32_t Layer = 0;
};

class FSculptOverlay
{
public:
	FTerrainStroke Stroke;
	FTerrainPaintStroke PaintStroke;
	FEntity StrokeEntity;
	std::string LastText;
	FEntity WeightsEntity;
	FTerrainComponent WeightsSource;
	FWeightGrid CachedWeights;
	FEntity GridEntity;
	FTerrainComponent GridSource;
	FHeightGrid CachedGrid;
	bool bHasHit = false;
	glm::vec3 HitLocal{0.0f};
	glm::vec3 HitWorld{0.0f};

	// True while the terrain tool owns the left mouse button this frame. Corner is the image's
	// top-left corner in screen pixels.
	bool Update(FEditorSession& Session, const FViewBasis& Basis, const glm::vec2& Corner, bool bHovered,
	            const FSculptSettings& Settings, bool bEnabled);
	void Draw(ImDrawList& DrawList, const FEditorSession& Session, const FViewBasis& Basis, const glm::vec2& Corner,
	          const FSculptSettings& Settings, bool bShow) const;
	void EndStroke(FEditorSession& Session);
	bool IsStroking() const { return Stroke.bValid || PaintStroke.bValid; }

	// Decoded grids of the terrain, rebuilt only when its key fields or text changed.
	const FHeightGrid& GetGrid(FEntity Entity, const FTerrainComponent& Terrain);
	const FWeightGrid& GetWeights(FEntity Entity, const FTerrainComponent& Terrain);
};
