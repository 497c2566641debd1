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

void SyncTerrainModels(FRegistry& Registry)
{
	Registry.Each<FTerrainComponent, FModelComponent>(
	    [](FEntity, FTerrainComponent& Terrain, FModelComponent& Model)
	    {
		    FTerrainAcquisition Acquired = AcquireTerrain(Terrain);
		    if (!Acquired.Error.empty())
		    {
			    FLog::Write(ELogVerbosity::Warning, "Scene",
			                fmt::format("{}; the terrain is shown flat", Acquired.Error));
		    }
		    if (Model.Asset != Acquired.Name)
		    {
			    Model.Asset = std::move(Acquired.Name);
		    }
	    });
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
	std::unordered_set<std::string> TerrainNames = CollectGeneratedAssets(Registry);
	std::erase_if(TerrainNames, [](const std::string& Name) { return !Name.starts_with("terrain:"); });
	ReleaseUnusedTerrains(TerrainNames);
}
