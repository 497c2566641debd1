#pragma once

// The plain records that cross between the model renderer and its callers once a frame: the
// render options, one entry of the draw list and the renderer's CPU time measurements. The
// caller owns its settings and its draw list (refilled every frame); nothing here is checked
// or clamped by the renderer beyond treating non-positive distances and strengths as off.

#include "KorvoAssets/MaterialParams.h"
#include "KorvoCore/NimbraSettings.h"

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class FGpuBindingSet;

struct FRenderSettings
{
	std::array<float, 4> ClearColor{0.08f, 0.09f, 0.12f, 1.0f};
	float Exposure = 1.0f;
	bool bShadows = true;
	bool bFrustumCulling = true;
	float ShadowDistance = 150.0f; // 0 or less: no clipping
	bool bAmbientOcclusion = true;
	float AmbientOcclusionRadius = 1.0f;   // world units; 0 or less turns occlusion off
	float AmbientOcclusionStrength = 1.0f; // 0 or less turns occlusion off
	bool bBackFaceCulling = true;
	FNimbraSettings Nimbra;
	bool bGpuTimings = false;
	std::uint8_t DebugView = 0; // 0 lit, 1 unlit, 2 normals, 3 wireframe
};

struct FModelInstance
{
	std::uint32_t ModelIndex = 0; // at or past the model count: skipped by every pass
	glm::mat4 World{1.0f};
	glm::vec3 Tint{1.0f, 1.0f, 1.0f};
	std::optional<FMaterialParams> MaterialOverride;
	FGpuBindingSet* MaterialBindingsOverride = nullptr; // not owned
	bool bTerrain = false;
	glm::vec4 TerrainLayerScales{0.25f};
	float TerrainWeightScale = 0.01f;
	std::vector<glm::mat4> ItemMatrices;                              // posed, one per draw item
	std::shared_ptr<const std::vector<glm::mat4>> SharedItemMatrices; // the same, shared by several entries
	std::vector<std::vector<glm::mat4>> SkinMatrices;
	bool bCutout = false;
	std::uint32_t WindLevel = 0;
	std::uint32_t WindReferenceHeight = 1; // tenths of a unit
	std::uint64_t EntityKey = 0;
};

struct FCpuTimings
{
	float CollectMilliseconds = 0.0f;
	float SkinMilliseconds = 0.0f;
	float RenderMilliseconds = 0.0f;
	// Instanced draws of model surfaces the last Render recorded, over all its passes.
	std::uint32_t ModelDraws = 0;
};
