/*
 * Keeps one set of four layer textures and a weight texture per terrain key, bound together for
 * drawing. A request first compares the stored keys with the sanitized component and returns the
 * cached bindings when nothing changed. Otherwise it rebuilds the changed textures, uploads them
 * and makes a new binding set. Sets whose keys are no longer used are dropped by a separate call.
 */
#include "ModelRendererImpl.h"

#include "KorvoCore/Log.h"
#include "KorvoCore/TerrainPaint.h"

#include <fmt/format.h>

namespace
{
constexpr std::size_t TerrainLayerCount = 4;
constexpr std::uint32_t WeightSlot = 4;
} // namespace

FGpuBindingSet* FModelRenderer::FImpl::GetTerrainTextures(std::uint64_t TerrainKey, const FTerrainComponent& Component)
{
	const FTerrainComponent Terrain = SanitizeTerrain(Component);
	// This lookup inserts an empty entry for a new key, which is why the failure paths below erase
	// it again.
	FTerrainTextureSet& Entry = TerrainTextureSets[TerrainKey];
	std::array<std::string, TerrainLayerCount> LayerKeys;
	for (std::size_t Layer = 0; Layer < TerrainLayerCount; ++Layer)
	{
		LayerKeys[Layer] = MakeTerrainLayerKey(GetTerrainLayer(Terrain, std::int32_t(Layer)));
	}
	const bool bWeightsSame = IsSameTerrainWeightKey(Entry.WeightKey, Terrain.WeightResolution, Terrain.Weights);
	if (Entry.Bindings != nullptr && Entry.LayerKeys == LayerKeys && bWeightsSame)
	{
		return Entry.Bindings.get();
	}

	FSamplerParams WeightParams = GetDefaultSamplerParams();
	// Clamping keeps the weights at one edge of the terrain from being filtered with those of the
	// opposite edge.
	WeightParams.WrapU = ETextureWrap::ClampToEdge;
	WeightParams.WrapV = ETextureWrap::ClampToEdge;
	const FGpuSamplerRef LayerSampler = GetSampler(GetDefaultSamplerParams(), true);
	const FGpuSamplerRef PlainLayerSampler = GetSampler(GetDefaultSamplerParams(), false);
	const FGpuSamplerRef WeightSampler = GetSampler(WeightParams, false);
	if (LayerSampler == nullptr || PlainLayerSampler == nullptr || WeightSampler == nullptr)
	{
		FLog::Write(ELogVerbosity::Error, "Renderer", "Terrain textures: cannot create the texture samplers");
		TerrainTextureSets.erase(TerrainKey);
		return nullptr;
	}

	// The copy shares the textures that are still valid, so changing one layer rebuilds one layer
	// texture and the binding set.
	FTerrainTextureSet Copy = Entry;
	CommandList->Open();
	for (std::size_t Layer = 0; Layer < TerrainLayerCount; ++Layer)
	{
		if (Copy.Textures[Layer] != nullptr && Copy.LayerKeys[Layer] == LayerKeys[Layer])
		{
			continue;
		}
		const FTerrainLayer Source = GetTerrainLayer(Terrain, std::int32_t(Layer));
		FDecodedImage Image;
		if (!Source.Texture.empty())
		{
			TResult<FDecodedImage> Loaded = LoadMaterialTextureImage(Source.Texture, ContentRoot);
			if (Loaded)
			{
				Image = std::move(Loaded.Value);
			}
			else
			{
				FLog::Write(ELogVerbosity::Warning, "Renderer",
				            fmt::format("Terrain layer {} ({}): {}; the layer is a plain colour", Layer + 1,
				                        Source.Texture, Loaded.Error));
			}
		}
		if (Image.Pixels.empty())
		{
			Image.Width = 1;
			Image.Height = 1;
			// A single white pixel multiplied by the tint gives the plain layer colour.
			Image.Pixels = {255, 255, 255, 255};
		}
		TintTerrainLayerImage(Image, Source.Tint);
		const std::string Name = fmt::format("Terrain layer {}", Layer + 1);
		Copy.Textures[Layer] = CreateTexture(GenerateMipChain(Image, true), true, Name.c_str());
		// The key is stored even when the file could not be loaded, so the plain colour stays,
		// without a new load and warning per call, until the path or tint changes.
		Copy.LayerKeys[Layer] = LayerKeys[Layer];
	}
	if (Copy.Textures[WeightSlot] == nullptr || !bWeightsSame)
	{
		TResult<FWeightGrid> Grid = MakeWeightGrid(Terrain);
		// If the weight text gives no grid, a filled grid stands in, so the terrain still gets a
		// weight texture.
		const FWeightGrid Weights = Grid ? std::move(Grid.Value) : MakeFilledWeightGrid(Terrain, 0);
		FDecodedImage Image;
		Image.Width = std::uint32_t(Weights.Resolution);
		Image.Height = std::uint32_t(Weights.Resolution);
		Image.Pixels = Weights.Texels;
		Copy.Textures[WeightSlot] = CreateTexture(GenerateMipChain(Image, false), false, "Terrain weights");
		Copy.WeightKey = MakeTerrainWeightKey(Terrain.WeightResolution, Terrain.Weights);
	}
	bool bComplete = true;
	FGpuBindingSetDesc Desc;
	for (std::uint32_t Slot = 0; Slot <= WeightSlot; ++Slot)
	{
		// One missing texture rules out the binding set, but the loop still runs to its end.
		bComplete = bComplete && Copy.Textures[Slot] != nullptr;
		Desc.Items.push_back(FGpuBindingSetItem::MakeTexture(Slot, Copy.Textures[Slot]));
		const bool bImage = Slot < TerrainLayerCount && !GetTerrainLayer(Terrain, std::int32_t(Slot)).Texture.empty();
		Desc.Items.push_back(FGpuBindingSetItem::MakeSampler(
		    Slot, Slot == WeightSlot ? WeightSampler : (bImage ? LayerSampler : PlainLayerSampler)));
	}
	if (bComplete)
	{
		Copy.Bindings = Device->CreateBindingSet(Desc, MaterialLayout);
	}
	// The list is closed and submitted even when a texture is missing, because it was opened above
	// and may hold uploads for the others.
	CommandList->Close();
	ExecuteUploads();

	if (Copy.Bindings != nullptr)
	{
		FTerrainTextureSet& Stored = TerrainTextureSets[TerrainKey];
		Stored = std::move(Copy);
		return Stored.Bindings.get();
	}
	FLog::Write(ELogVerbosity::Error, "Renderer", "Terrain textures: cannot create the textures");
	TerrainTextureSets.erase(TerrainKey);
	return nullptr;
}

void FModelRenderer::FImpl::ReleaseUnusedTerrainTextures(const std::unordered_set<std::uint64_t>& UsedKeys)
{
	// Erasing an entry drops its references to the textures and the binding set.
	std::erase_if(TerrainTextureSets, [&](const auto& Entry) { return !UsedKeys.contains(Entry.first); });
}
