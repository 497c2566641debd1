/*
 * Keeps the asset names of models made from brushes and terrains in step with the components that
 * describe them. The whole-scene sync updates brushes, then terrains, and then releases the
 * terrains that no model names any more; SyncGeneratedModel does the update for one entity and
 * releases nothing.
 */
#include "KorvoCore/GeneratedModels.h"

#include "KorvoCore/Brush.h"
#include "KorvoCore/Components.h"
#include "KorvoCore/Log.h"
#include "KorvoCore/TerrainStore.h"

#include <fmt/format.h>

bool IsGeneratedAsset(std::string_view Name)
{
	return Name.starts_with("brush:") || Name.starts_with("terrain:");
}

bool IsBuiltinOrGeneratedAsset(std::string_view Name)
{
	return Name.starts_with("builtin:") || IsGeneratedAsset(Name);
}

namespace
{
void SyncTerrainModel(const FTerrainComponent& Terrain, FModelComponent& Model)
{
	FTerrainAcquisition Acquired = AcquireTerrain(Terrain);
	// An error is only logged; the name that came with it is still used below.
	if (!Acquired.Error.empty())
	{
		FLog::Write(ELogVerbosity::Warning, "Scene", fmt::format("{}; the terrain is shown flat", Acquired.Error));
	}
	if (Model.Asset != Acquired.Name)
	{
		Model.Asset = std::move(Acquired.Name);
	}
}
} // namespace

void SyncTerrainModels(FRegistry& Registry)
{
	Registry.Each<FTerrainComponent, FModelComponent>([](FEntity, FTerrainComponent& Terrain, FModelComponent& Model)
	                                                  { SyncTerrainModel(Terrain, Model); });
}

// Returns the former asset name only when the sync changed it, and nothing when the entity has no
// model, has neither source component or kept its name.
std::optional<std::string> SyncGeneratedModel(FRegistry& Registry, FEntity Entity)
{
	FModelComponent* Model = Registry.TryGet<FModelComponent>(Entity);
	if (Model == nullptr)
	{
		return std::nullopt;
	}
	const FBrushComponent* Brush = Registry.TryGet<FBrushComponent>(Entity);
	const FTerrainComponent* Terrain = Registry.TryGet<FTerrainComponent>(Entity);
	if (Brush == nullptr && Terrain == nullptr)
	{
		return std::nullopt;
	}
	// Copied, because the syncs below overwrite the name.
	std::string Old = Model->Asset;
	// Brushes first, then terrains, as the whole-scene sync goes.
	if (Brush != nullptr)
	{
		SyncBrushModel(*Brush, *Model);
	}
	if (Terrain != nullptr)
	{
		SyncTerrainModel(*Terrain, *Model);
	}
	if (Model->Asset == Old)
	{
		return std::nullopt;
	}
	return Old;
}

std::unordered_set<std::string> CollectGeneratedAssets(FRegistry& Registry)
{
	std::unordered_set<std::string> Names;
	Registry.Each<FModelComponent>(
	    [&Names](FEntity, FModelComponent& Model)
	    {
		    if (IsGeneratedAsset(Model.Asset))
		    {
			    Names.insert(Model.Asset);
		    }
	    });
	return Names;
}

void SyncGeneratedModels(FRegistry& Registry)
{
	SyncBrushModels(Registry);
	SyncTerrainModels(Registry);
	// Collected after both syncs, so that names assigned just now count as used and their terrains
	// are not released.
	std::unordered_set<std::string> TerrainNames = CollectGeneratedAssets(Registry);
	// The set also holds brush names, which are no concern of the terrain store.
	std::erase_if(TerrainNames, [](const std::string& Name) { return !Name.starts_with("terrain:"); });
	ReleaseUnusedTerrains(TerrainNames);
}
