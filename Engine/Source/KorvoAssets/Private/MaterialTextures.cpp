/*
 * Resolves an imported material's texture slots to image and sampler indices, and translates
 * OpenGL filter and wrap codes into sampler parameters. Indices are checked at each hop, from
 * material to texture to image.
 */
#include "KorvoAssets/MaterialTextures.h"

#include "KorvoAssets/MaterialAsset.h"

namespace
{
constexpr std::uint32_t GlNearest = 9728;
constexpr std::uint32_t GlLinear = 9729;
constexpr std::uint32_t GlNearestMipmapNearest = 9984;
constexpr std::uint32_t GlLinearMipmapNearest = 9985;
constexpr std::uint32_t GlNearestMipmapLinear = 9986;
constexpr std::uint32_t GlClampToEdge = 33071;
constexpr std::uint32_t GlMirroredRepeat = 33648;

std::int32_t GetTextureIndex(const FImportedMaterial& Material, std::size_t Slot)
{
	// The cases must follow the order of EMaterialTexture, because the caller casts the same slot
	// number to that enum.
	switch (Slot)
	{
	case 0:
		return Material.BaseColorTexture;
	case 1:
		return Material.MetallicRoughnessTexture;
	case 2:
		return Material.NormalTexture;
	case 3:
		return Material.OcclusionTexture;
	default:
		return Material.EmissiveTexture;
	}
}

ETextureWrap ConvertWrap(std::uint32_t Code)
{
	switch (Code)
	{
	case GlClampToEdge:
		return ETextureWrap::ClampToEdge;
	case GlMirroredRepeat:
		return ETextureWrap::MirroredRepeat;
	default:
		return ETextureWrap::Repeat;
	}
}

template <typename T> bool IsIndexOf(std::int32_t Index, const std::vector<T>& List)
{
	// The sign test comes first, as a negative index would become huge in the cast.
	return Index >= 0 && static_cast<std::size_t>(Index) < List.size();
}
} // namespace

std::array<FMaterialTextureRef, 5> GetMaterialTextureRefs(const FImportedModel& Model,
                                                          const FImportedMaterial& Material)
{
	std::array<FMaterialTextureRef, 5> Refs{};
	for (std::size_t Slot = 0; Slot < Refs.size(); ++Slot)
	{
		const std::int32_t TextureIndex = GetTextureIndex(Material, Slot);
		if (!IsIndexOf(TextureIndex, Model.Textures))
		{
			continue;
		}
		const FImportedTexture& Texture = Model.Textures[static_cast<std::size_t>(TextureIndex)];
		if (!IsIndexOf(Texture.Image, Model.Images))
		{
			continue;
		}
		Refs[Slot].ImageIndex = Texture.Image;
		Refs[Slot].bSrgb = IsSrgbTexture(static_cast<EMaterialTexture>(Slot));
		// A missing or invalid sampler does not drop the texture; SamplerIndex just keeps its
		// default.
		if (IsIndexOf(Texture.Sampler, Model.Samplers))
		{
			Refs[Slot].SamplerIndex = Texture.Sampler;
		}
	}
	return Refs;
}

FSamplerParams GetDefaultSamplerParams()
{
	return FSamplerParams();
}

FSamplerParams MakeSamplerParams(const FImportedSampler& Sampler)
{
	FSamplerParams Params;
	Params.bMagLinear = Sampler.MagFilter != GlNearest;
	// The cases only clear flags, so the rest keep their FSamplerParams defaults, also for unset
	// or unknown codes. For example, 9986 clears bMinLinear but leaves bMipLinear alone.
	switch (Sampler.MinFilter)
	{
	case GlNearest:
	case GlNearestMipmapNearest:
		Params.bMinLinear = false;
		Params.bMipLinear = false;
		break;
	case GlLinear:
	case GlLinearMipmapNearest:
		Params.bMipLinear = false;
		break;
	case GlNearestMipmapLinear:
		Params.bMinLinear = false;
		break;
	default:
		break;
	}
	Params.WrapU = ConvertWrap(Sampler.WrapS);
	Params.WrapV = ConvertWrap(Sampler.WrapT);
	return Params;
}
