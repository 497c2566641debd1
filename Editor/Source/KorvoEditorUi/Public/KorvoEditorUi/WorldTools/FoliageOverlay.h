#pragma once

// The foliage paint and erase brush of the scene viewport. Each frame it finds the ground under
// the mouse; while the left button is held it applies the foliage brush to a working copy of the
// active type's copies and writes the re-encoded Instances text through the session inside one
// edit group, so a stroke from press to release is one undo step. A write the session refuses is
// logged and ends the stroke. It also draws the brush outline on the ground. Main thread only,
// inside the ImGui frame; holds no registry pointers across frames.

#include "KorvoEditorUi/Viewport/ViewBasis.h"
#include "KorvoEditorUi/Viewport/ViewportPicking.h"
#include "KorvoEditorUi/WorldTools/FoliageBrush.h"

#include "KorvoCore/Foliage.h"
#include "KorvoCore/Registry.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <imgui.h>

#include <cstdint>
#include <vector>

class FEditorSession;

// The foliage tool settings: the mode panel edits them, the overlay reads them every frame.
struct FFoliageSettings
{
	bool bErase = false;
	FFoliageBrush Brush;
	bool bPaintOnLandscape = true;    // the scene's terrains are ground
	bool bPaintOnStaticMeshes = true; // the bounding boxes of visible models are ground
	FEntity FoliageType;              // the type being painted; null for none
};

class FFoliageOverlay
{
public:
	FFoliageGroundRaycast Ground;
	bool bStroking = false;
	FEntity StrokeEntity;
	std::vector<FFoliageInstance> StrokeInstances;
	std::uint32_t Seed = 1;
	float SinceLastApply = 0.0f;
	glm::vec3 LastApplyPoint{0.0f};
	bool bHasHit = false;
	glm::vec3 HitPoint{0.0f};
	glm::vec3 HitNormal{0.0f, 1.0f, 0.0f};
	bool bErasing = false;

	// True while the foliage tool owns the left mouse button this frame. Bounds gives the local
	// boxes of model assets (the model renderer's, which loads a model on first use). Corner is
	// the viewport image's top-left corner in screen pixels. bInputAllowed: the mouse is over the
	// image and the camera is not being flown or panned.
	bool Update(FEditorSession& Session, const FModelBoundsLookup& Bounds, const FViewBasis& Basis,
	            const glm::vec2& Corner, bool bInputAllowed, const FFoliageSettings& Settings, bool bToolActive);
	void Draw(ImDrawList& DrawList, const FViewBasis& Basis, const glm::vec2& Corner, const FFoliageSettings& Settings,
	          bool bShow) const;
	// Closes the running stroke's edit group; the component already holds the stroke's result.
	void EndStroke(FEditorSession& Session);

private:
	// The ground is rebuilt only when the scene or the ground switches changed.
	std::uint64_t GroundChangeCounter = 0;
	std::uint64_t GroundSceneGeneration = 0;
	bool bGroundLandscape = false;
	bool bGroundMeshes = false;

	void BuildGround(FEditorSession& Session, const FModelBoundsLookup& Bounds, const FFoliageSettings& Settings);
	bool StartStroke(FEditorSession& Session, FEntity Type);
	// False when the session refused the write and the stroke ended.
	bool ApplyBrush(FEditorSession& Session, const FModelBoundsLookup& Bounds, const FFoliageSettings& Settings);
};
