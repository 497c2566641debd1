#pragma once

// The renderer's per-primitive material record, made from a material file or from a
// material of an imported model. Plain value, copied freely.

#include "KorvoAssets/ImportedModel.h"
#include "KorvoAssets/MaterialAsset.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

inline constexpr float MinimumRoughness = 0.045f;

struct FMaterialParams
{
	glm::vec4 BaseColor{1.0f, 1.0f, 1.0f, 1.0f}; // linear, w is opacity
	glm::vec3 Emissive{0.0f, 0.0f, 0.0f};        // intensity already applied
	float Metallic = 1.0f;
	float Roughness = 1.0f; // MinimumRoughness..1
	float AlphaCutoff = 0.5f;
	bool bAlphaMask = false;
	bool bAlphaBlend = false; // drawn sorted after the opaque surfaces
	bool bDoubleSided = false;
	glm::vec2 Tiling{1.0f, 1.0f};
};

// A material file never makes an alpha-tested surface; opacity below 0.999 blends.
FMaterialParams MakeMaterialParams(const FMaterialAsset& Asset);

// The defaults for a null material.
FMaterialParams MakeMaterialParams(const FImportedMaterial* Material);

// A blended surface turned into a cut-out (cutoff 0.4), for instances that must not be sorted.
FMaterialParams MakeCutoutMaterial(const FMaterialParams& Params);
