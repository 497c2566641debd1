/*
 * Bundles the model lookups the foliage tools need into one struct of callables, so callers can
 * query a model by its asset name without handling renderer indices.
 */
#include "KorvoEditorUi/WorldTools/FoliageModelQueries.h"

#include "KorvoEditorUi/Viewport/EditorViewport.h"

#include "KorvoRHI/ModelRenderer.h"

FFoliageModelQueries MakeFoliageModelQueries(FModelRenderer& Renderer)
{
	FFoliageModelQueries Queries;
	// Captures the renderer by reference, so it must outlive the returned struct.
	Queries.CanLoad = [&Renderer](std::string_view Asset)
	{
		return Renderer.ResolveModel(Asset) != InvalidModelIndex;
	};
	Queries.Bounds = MakeModelBoundsLookup(Renderer);
	Queries.GetClipNames = [&Renderer](std::string_view Asset)
	{
		std::vector<std::string> Names;
		const std::uint32_t Index = Renderer.ResolveModel(Asset);
		if (Index == InvalidModelIndex)
		{
			return Names;
		}
		for (const FModelRenderer::FClipInfo& Clip : Renderer.GetModelClips(Index))
		{
			Names.push_back(Clip.Name);
		}
		return Names;
	};
	return Queries;
}
