#pragma once

// The texture slots of an imported material resolved against its model, and sampler
// settings derived from the model's OpenGL sampler codes.

#include "KorvoAssets/ImportedModel.h"

#include <array>
#include <cstdint>

enum class ETextureWrap : std::uint8_t
{
	Repeat = 0,
	ClampToEdge = 1,
	MirroredRepeat = 2,
};

struct FMaterialTextureRef
{
	std::int32_t ImageIndex = -1;   // into the model's images
	std::int32_t SamplerIndex = -1; // into the model's samplers
	bool bSrgb = false;
};

struct FSamplerParams
{
	bool bMinLinear = true;
	bool bMagLinear = true;
	bool bMipLinear = true;
	ETextureWrap WrapU = ETextureWrap::Repeat;
	ETextureWrap WrapV = ETextureWrap::Repeat;

	friend bool operator==(const FSamplerParams&, const FSamplerParams&) = default;
};

// One ref per slot in slot order; out-of-range indices leave a field at -1.
std::array<FMaterialTextureRef, 5> GetMaterialTextureRefs(const FImportedModel& Model,
                                                          const FImportedMaterial& Material);

// All linear, repeating both ways.
FSamplerParams GetDefaultSamplerParams();

FSamplerParams MakeSamplerParams(const FImportedSampler& Sampler);
