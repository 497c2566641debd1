/*
 * Turns material descriptions into GPU textures, samplers and binding sets. Materials inside an
 * imported model go through CreateMaterialBindings, which shares textures by way of a cache the
 * caller passes in; material assets named by path go through ResolveMaterial or SetMaterial, which
 * fill MaterialParamCache and MaterialTextureSets. Both routes use CreateTexture and GetSampler
 * and put a neutral texture in any slot without a usable image. CreateTexture only records
 * uploads: UpdateMaterialTextures opens, closes and submits the list itself, whereas
 * CreateMaterialBindings relies on its caller for that.
 */
#include "ModelRendererImpl.h"

#include "KorvoCore/Log.h"

#include <fmt/format.h>

#include <algorithm>

namespace
{
EGpuAddressMode ToAddressMode(ETextureWrap Wrap)
{
	switch (Wrap)
	{
	case ETextureWrap::ClampToEdge:
		return EGpuAddressMode::Clamp;
	case ETextureWrap::MirroredRepeat:
		return EGpuAddressMode::Mirror;
	// Repeat shares the return below with any value outside the enumerators, so the function
	// always yields a valid mode.
	case ETextureWrap::Repeat:
		break;
	}
	return EGpuAddressMode::Wrap;
}
} // namespace

// A CPU device gets 1, which turns anisotropic filtering off. Otherwise the device limit is held
// between 1 and 16: 0 becomes 1, 8 stays 8 and 64 becomes 16.
float ChooseImageAnisotropy(bool bCpuDevice, float DeviceLimit)
{
	return bCpuDevice ? 1.0f : std::clamp(DeviceLimit, 1.0f, 16.0f);
}

// CommandList must be open, as each mip is recorded into it. Mips run from largest to smallest,
// and the first sets the texture size. Returns null when there are no mips or a step fails.
FGpuTextureRef FModelRenderer::FImpl::CreateTexture(const std::vector<FImageMip>& Mips, bool bSrgb,
                                                    const char* DebugName)
{
	if (Mips.empty())
	{
		return nullptr;
	}
	FGpuTextureDesc Desc;
	Desc.Width = Mips[0].Width;
	Desc.Height = Mips[0].Height;
	Desc.MipLevels = static_cast<std::uint32_t>(Mips.size());
	Desc.Format = bSrgb ? EGpuFormat::SRGBA8_UNORM : EGpuFormat::RGBA8_UNORM;
	Desc.bIsShaderResource = true;
	Desc.InitialState = EGpuResourceState::ShaderResource;
	Desc.DebugName = DebugName;
	FGpuTextureRef Texture = Device->CreateTexture(Desc);
	if (Texture == nullptr)
	{
		return nullptr;
	}
	for (std::size_t Level = 0; Level < Mips.size(); ++Level)
	{
		// RGBA8 takes 4 bytes per texel, so a mip 256 texels wide has rows of 1024 bytes.
		if (!CommandList->WriteTexture(Texture.get(), 0, static_cast<std::uint32_t>(Level), Mips[Level].Pixels.data(),
		                               std::size_t(Mips[Level].Width) * 4))
		{
			return nullptr;
		}
	}
	return Texture;
}

// Looks for an equal sampler in a linear search and creates one on a miss. The key holds the
// anisotropy asked for, not the value that results, so a point-filtered sampler asked for both
// ways takes two entries.
FGpuSamplerRef FModelRenderer::FImpl::GetSampler(const FSamplerParams& Params, bool bAnisotropic)
{
	for (const auto& [CachedParams, bCachedAnisotropic, Sampler] : SamplerCache)
	{
		if (CachedParams == Params && bCachedAnisotropic == bAnisotropic)
		{
			return Sampler;
		}
	}
	FGpuSamplerDesc Desc;
	Desc.MinFilter = Params.bMinLinear ? EGpuFilter::Linear : EGpuFilter::Point;
	Desc.MagFilter = Params.bMagLinear ? EGpuFilter::Linear : EGpuFilter::Point;
	Desc.MipFilter = Params.bMipLinear ? EGpuFilter::Linear : EGpuFilter::Point;
	Desc.AddressU = ToAddressMode(Params.WrapU);
	Desc.AddressV = ToAddressMode(Params.WrapV);
	Desc.AddressW = EGpuAddressMode::Wrap;
	// Anisotropy applies only when all three filters are linear; a sampler that asks for point
	// filtering anywhere keeps 1.
	Desc.MaxAnisotropy =
	    bAnisotropic && Params.bMinLinear && Params.bMagLinear && Params.bMipLinear ? ImageAnisotropy : 1.0f;
	FGpuSamplerRef Sampler = Device->CreateSampler(Desc);
	// A failed creation is not cached, so the next call tries again.
	if (Sampler != nullptr)
	{
		SamplerCache.emplace_back(Params, bAnisotropic, Sampler);
	}
	return Sampler;
}

// Binds neutral textures to all slots: flat normal in the normal slot, white elsewhere. Items list
// the textures first and then the samplers, with the same slot numbers, as the other binding sets
// made for MaterialLayout do.
FGpuBindingSetRef FModelRenderer::FImpl::CreateDefaultMaterialBindings()
{
	FGpuSamplerRef Sampler = GetSampler(GetDefaultSamplerParams(), false);
	if (Sampler == nullptr)
	{
		return nullptr;
	}
	FGpuBindingSetDesc Desc;
	for (std::uint32_t Slot = 0; Slot < MaterialTextureCount; ++Slot)
	{
		Desc.Items.push_back(FGpuBindingSetItem::MakeTexture(
		    Slot, Slot == static_cast<std::uint32_t>(EMaterialTexture::Normal) ? DefaultFlatNormalTexture
		                                                                       : DefaultWhiteTexture));
	}
	for (std::uint32_t Slot = 0; Slot < MaterialTextureCount; ++Slot)
	{
		Desc.Items.push_back(FGpuBindingSetItem::MakeSampler(Slot, Sampler));
	}
	return Device->CreateBindingSet(Desc, MaterialLayout);
}

// CommandList must be open, because images missing from Cache are uploaded on the way. A null
// Material gets the shared default bindings; a null result means that a sampler or the binding set
// could not be created.
FGpuBindingSetRef FModelRenderer::FImpl::CreateMaterialBindings(const FImportedModel& Model,
                                                                const FImportedMaterial* Material, FTextureCache& Cache,
                                                                std::string_view ModelName)
{
	if (Material == nullptr)
	{
		return DefaultMaterialBindings;
	}
	const std::array<FMaterialTextureRef, 5> Refs = GetMaterialTextureRefs(Model, *Material);
	FGpuBindingSetDesc Desc;
	std::vector<FGpuBindingSetItem> Samplers;
	for (std::uint32_t Slot = 0; Slot < MaterialTextureCount; ++Slot)
	{
		const FMaterialTextureRef& Ref = Refs[Slot];
		FGpuTextureRef Texture = Slot == static_cast<std::uint32_t>(EMaterialTexture::Normal) ? DefaultFlatNormalTexture
		                                                                                      : DefaultWhiteTexture;
		if (Ref.ImageIndex >= 0)
		{
			// The colour space is part of the key: an image used both as colour and as plain data
			// needs two textures, with different formats and mip chains.
			const auto Key = std::make_pair(Ref.ImageIndex, Ref.bSrgb);
			auto Found = Cache.find(Key);
			if (Found == Cache.end())
			{
				const FImportedImage& Image = Model.Images[static_cast<std::size_t>(Ref.ImageIndex)];
				FGpuTextureRef Made;
				TResult<FDecodedImage> Decoded = DecodeImage(Image.Bytes, FImageLimits{});
				if (Decoded)
				{
					const std::string DebugName = fmt::format(
					    "{}/{}", ModelName, Image.Name.empty() ? std::to_string(Ref.ImageIndex) : Image.Name);
					Made = CreateTexture(GenerateMipChain(Decoded.Value, Ref.bSrgb), Ref.bSrgb, DebugName.c_str());
				}
				else
				{
					FLog::Write(ELogVerbosity::Warning, "Renderer",
					            fmt::format("Model '{}': image {} cannot be used ({}); the material falls back to a "
					                        "neutral texture",
					                        ModelName, Ref.ImageIndex, Decoded.Error));
				}
				// A null texture is cached too, so an image that cannot be decoded is tried and
				// reported once per key, however many materials share the cache.
				Found = Cache.emplace(Key, Made).first;
			}
			if (Found->second != nullptr)
			{
				Texture = Found->second;
			}
		}
		// A negative index means that the model names no sampler.
		const FSamplerParams Params =
		    Ref.SamplerIndex < 0 ? GetDefaultSamplerParams()
		                         : MakeSamplerParams(Model.Samplers[static_cast<std::size_t>(Ref.SamplerIndex)]);
		// Anisotropy is asked for only when a real image is bound. A slot whose image failed holds
		// a neutral texture here and gets the plain sampler.
		FGpuSamplerRef Sampler = GetSampler(Params, Ref.ImageIndex >= 0 && Texture != DefaultWhiteTexture &&
		                                                Texture != DefaultFlatNormalTexture);
		if (Sampler == nullptr)
		{
			return nullptr;
		}
		Desc.Items.push_back(FGpuBindingSetItem::MakeTexture(Slot, Texture));
		Samplers.push_back(FGpuBindingSetItem::MakeSampler(Slot, Sampler));
	}
	Desc.Items.insert(Desc.Items.end(), Samplers.begin(), Samplers.end());
	return Device->CreateBindingSet(Desc, MaterialLayout);
}

std::optional<FMaterialParams> FModelRenderer::FImpl::ResolveMaterial(const std::string& Path)
{
	if (auto Found = MaterialParamCache.find(Path); Found != MaterialParamCache.end())
	{
		return Found->second;
	}
	// The empty entry goes in before loading, so a failed path is remembered: later calls return
	// nullopt without reading the asset or logging again, until SetMaterial or ForgetMaterial
	// changes the entry.
	MaterialParamCache.emplace(Path, std::nullopt);
	TResult<FMaterialAsset> Asset = LoadMaterialAsset(Path, ContentRoot);
	if (!Asset)
	{
		FLog::Write(ELogVerbosity::Error, "Renderer", Asset.Error);
		return std::nullopt;
	}
	const FMaterialParams Params = MakeMaterialParams(Asset.Value);
	MaterialParamCache[Path] = Params;
	UpdateMaterialTextures(Path, Asset.Value);
	return Params;
}

// Null tells the caller that this material has no texture set. The pointer does not own the set,
// so it should not be kept across SetMaterial or ForgetMaterial, which can drop it.
FGpuBindingSet* FModelRenderer::FImpl::GetMaterialTextures(const std::string& Path) const
{
	auto Found = MaterialTextureSets.find(Path);
	return Found != MaterialTextureSets.end() ? Found->second.Bindings.get() : nullptr;
}

// Overwrites whatever is cached, including a remembered failure. Textures are rebuilt only if
// their paths changed, so editing plain parameters costs no image loading.
void FModelRenderer::FImpl::SetMaterial(const std::string& Path, const FMaterialAsset& Asset)
{
	MaterialParamCache[Path] = MakeMaterialParams(Asset);
	UpdateMaterialTextures(Path, Asset);
}

// Dropping both entries makes the next ResolveMaterial read the asset and its images again.
void FModelRenderer::FImpl::ForgetMaterial(const std::string& Path)
{
	MaterialParamCache.erase(Path);
	MaterialTextureSets.erase(Path);
}

// Opens, closes and submits CommandList itself, so it must not run inside another recording.
void FModelRenderer::FImpl::UpdateMaterialTextures(const std::string& Path, const FMaterialAsset& Asset)
{
	if (!HasMaterialTextures(Asset))
	{
		MaterialTextureSets.erase(Path);
		return;
	}
	// Compares paths, not image contents: an image changed under the same path is picked up only
	// after ForgetMaterial.
	if (auto Found = MaterialTextureSets.find(Path);
	    Found != MaterialTextureSets.end() && Found->second.TexturePaths == Asset.TexturePaths)
	{
		return;
	}
	// The old set goes first, so a failure below leaves the material without a set instead of with
	// textures it no longer names.
	MaterialTextureSets.erase(Path);
	const FGpuSamplerRef Sampler = GetSampler(GetDefaultSamplerParams(), true);
	const FGpuSamplerRef PlainSampler = GetSampler(GetDefaultSamplerParams(), false);
	if (Sampler == nullptr || PlainSampler == nullptr)
	{
		FLog::Write(ELogVerbosity::Error, "Renderer",
		            fmt::format("Material '{}': cannot create the texture sampler", Path));
		return;
	}
	// Remembers which slots received a real image, because the samplers are added in a second loop
	// after all the textures.
	std::array<bool, MaterialTextureCount> bImageSlots{};
	FMaterialTextureSet Set;
	Set.TexturePaths = Asset.TexturePaths;
	CommandList->Open();
	FGpuBindingSetDesc Desc;
	for (std::uint32_t Slot = 0; Slot < MaterialTextureCount; ++Slot)
	{
		const auto SlotKind = static_cast<EMaterialTexture>(Slot);
		FGpuTextureRef Texture = SlotKind == EMaterialTexture::Normal ? DefaultFlatNormalTexture : DefaultWhiteTexture;
		const std::string& TexturePath = Asset.TexturePaths[Slot];
		if (!TexturePath.empty())
		{
			TResult<FDecodedImage> Image = LoadMaterialTextureImage(TexturePath, ContentRoot);
			if (Image)
			{
				const bool bSrgb = IsSrgbTexture(SlotKind);
				const std::string DebugName = Path + "/" + TexturePath;
				// If creation fails, the slot keeps its neutral texture and the plain sampler.
				if (FGpuTextureRef Made = CreateTexture(GenerateMipChain(Image.Value, bSrgb), bSrgb, DebugName.c_str()))
				{
					Set.Textures.push_back(Made);
					Texture = Made;
					bImageSlots[Slot] = true;
				}
			}
			else
			{
				FLog::Write(ELogVerbosity::Warning, "Renderer",
				            fmt::format("Material '{}' ({}): {}; the slot stays neutral", Path,
				                        GetMaterialTextureLabel(SlotKind), Image.Error));
			}
		}
		Desc.Items.push_back(FGpuBindingSetItem::MakeTexture(Slot, Texture));
	}
	for (std::uint32_t Slot = 0; Slot < MaterialTextureCount; ++Slot)
	{
		Desc.Items.push_back(FGpuBindingSetItem::MakeSampler(Slot, bImageSlots[Slot] ? Sampler : PlainSampler));
	}
	Set.Bindings = Device->CreateBindingSet(Desc, MaterialLayout);
	CommandList->Close();
	ExecuteUploads();
	if (Set.Bindings == nullptr)
	{
		FLog::Write(ELogVerbosity::Error, "Renderer",
		            fmt::format("Material '{}': cannot create the texture bindings", Path));
		return;
	}
	MaterialTextureSets[Path] = std::move(Set);
}
