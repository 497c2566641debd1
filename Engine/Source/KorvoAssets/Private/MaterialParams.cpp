/*
 * Converts authored assets and imported materials into the same parameters, with roughness held at
 * or above MinimumRoughness, and derives an alpha-tested variant from blended ones.
 */
#include "KorvoAssets/MaterialParams.h"

#include <glm/common.hpp>

#include <algorithm>

FMaterialParams MakeMaterialParams(const FMaterialAsset& Asset)
{
	const FMaterialAsset A = SanitizeMaterialAsset(Asset);
	FMaterialParams Params;
	Params.BaseColor = glm::vec4(A.BaseColor, A.Opacity);
	// May exceed 1: a channel of 0.5 at intensity 4 gives 2.
	Params.Emissive = A.Emissive * A.EmissiveIntensity;
	Params.Metallic = A.Metallic;
	Params.Roughness = std::max(A.Roughness, MinimumRoughness);
	// Opacity from 0.999 up counts as opaque, so tiny rounding errors do not switch on blending.
	Params.bAlphaBlend = A.Opacity < 0.999f;
	Params.bDoubleSided = A.bDoubleSided;
	Params.Tiling = A.Tiling;
	return Params;
}

FMaterialParams MakeMaterialParams(const FImportedMaterial* Material)
{
	FMaterialParams Params;
	// No material yields the default parameters.
	if (Material == nullptr)
	{
		return Params;
	}
	Params.BaseColor = glm::clamp(Material->BaseColor, glm::vec4(0.0f), glm::vec4(1.0f));
	Params.Emissive = glm::max(Material->Emissive, glm::vec3(0.0f));
	Params.Metallic = std::clamp(Material->Metallic, 0.0f, 1.0f);
	Params.Roughness = std::clamp(Material->Roughness, MinimumRoughness, 1.0f);
	Params.bAlphaMask = Material->AlphaMode == EImportedAlphaMode::Mask;
	Params.bAlphaBlend = Material->AlphaMode == EImportedAlphaMode::Blend;
	Params.bDoubleSided = Material->bDoubleSided;
	Params.AlphaCutoff = std::clamp(Material->AlphaCutoff, 0.0f, 1.0f);
	return Params;
}

FMaterialParams MakeCutoutMaterial(const FMaterialParams& Params)
{
	FMaterialParams Result = Params;
	// Only blended materials change; opaque and masked ones are returned as they are, keeping
	// their own cutoff.
	if (Params.bAlphaBlend)
	{
		Result.bAlphaBlend = false;
		Result.bAlphaMask = true;
		Result.AlphaCutoff = 0.4f;
	}
	return Result;
}
