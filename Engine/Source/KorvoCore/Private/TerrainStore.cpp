#include "KorvoCore/TerrainStore.h"

#include "KorvoCore/Assert.h"

#include <fmt/format.h>

#include <bit>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace
{
// What a grid was built from, when the store built it; comparing this is much cheaper than
// decoding the component's heights again every frame.
struct FTerrainSource
{
	std::int32_t Resolution = 0;
	std::uint32_t SizeBits = 0;
	std::uint32_t HeightRangeBits = 0;
	std::string Heights;

	friend bool operator==(const FTerrainSource&, const FTerrainSource&) = default;
};

struct FPublishedTerrain
{
	FSharedHeightGrid Grid;
	std::optional<FTerrainSource> Source;
};

std::mutex PublishedMutex;

std::unordered_map<std::string, FPublishedTerrain>& GetPublished()
{
	static std::unordered_map<std::string, FPublishedTerrain> Published;
	return Published;
}

FTerrainSource MakeSource(const FTerrainComponent& Sanitised)
{
	return {Sanitised.Resolution, std::bit_cast<std::uint32_t>(Sanitised.Size),
	        std::bit_cast<std::uint32_t>(Sanitised.HeightRange), Sanitised.Heights};
}

std::string MakeProbeName(std::uint64_t Hash, std::uint64_t Probe)
{
	return fmt::format("terrain:{:016x}", Hash + Probe);
}

// Walks the names of one hash in order. With Built, the first free name or one whose grid
// equals Built is taken (Built is published in a free one); without it only a grid made
// from the same source is taken, and the walk stops at the first free name.
std::optional<FTerrainAcquisition> FindOrPublish(std::uint64_t Hash, const FTerrainSource& Source,
                                                 const FSharedHeightGrid& Built)
{
	auto& Published = GetPublished();
	for (std::uint64_t Probe = 0;; ++Probe)
	{
		std::string Name = MakeProbeName(Hash, Probe);
		const auto Found = Published.find(Name);
		if (Found == Published.end())
		{
			if (!Built)
			{
				return std::nullopt;
			}
			Published[Name] = FPublishedTerrain{Built, Source};
			return FTerrainAcquisition{std::move(Name), Built, std::string()};
		}
		const FPublishedTerrain& Entry = Found->second;
		if ((Entry.Source && *Entry.Source == Source) || (Built && IsSameHeightGrid(*Entry.Grid, *Built)))
		{
			return FTerrainAcquisition{std::move(Name), Entry.Grid, std::string()};
		}
	}
}
} // namespace

void PublishTerrain(const std::string& Name, FSharedHeightGrid Grid)
{
	CORE_CHECK(Grid != nullptr, "A terrain grid is published without a grid");
	std::lock_guard Lock(PublishedMutex);
	GetPublished()[Name] = FPublishedTerrain{std::move(Grid), std::nullopt};
}

FSharedHeightGrid FindTerrain(const std::string& Name)
{
	std::lock_guard Lock(PublishedMutex);
	const auto& Published = GetPublished();
	const auto Found = Published.find(Name);
	return Found == Published.end() ? nullptr : Found->second.Grid;
}

FTerrainAcquisition AcquireTerrain(const FTerrainComponent& Component)
{
	const FTerrainComponent Sanitised = SanitizeTerrain(Component);
	const std::uint64_t Hash = HashTerrainData(Sanitised);
	const FTerrainSource Source = MakeSource(Sanitised);
	{
		std::lock_guard Lock(PublishedMutex);
		if (std::optional<FTerrainAcquisition> Found = FindOrPublish(Hash, Source, nullptr))
		{
			return std::move(*Found);
		}
	}
	TResult<FHeightGrid> Grid = MakeHeightGrid(Sanitised);
	std::string Error;
	if (!Grid)
	{
		Error = std::move(Grid.Error);
		Grid.Value = MakeFlatHeightGrid(Sanitised);
	}
	const auto Built = std::make_shared<const FHeightGrid>(std::move(Grid.Value));
	std::lock_guard Lock(PublishedMutex);
	FTerrainAcquisition Acquired = *FindOrPublish(Hash, Source, Built);
	if (Acquired.Grid == Built)
	{
		Acquired.Error = std::move(Error);
	}
	return Acquired;
}

FSharedHeightGrid AcquireTerrainGrid(const FTerrainComponent& Component)
{
	return AcquireTerrain(Component).Grid;
}

void ReleaseUnusedTerrains(const std::unordered_set<std::string>& NamesInUse)
{
	std::lock_guard Lock(PublishedMutex);
	std::erase_if(GetPublished(), [&NamesInUse](const auto& Entry) { return !NamesInUse.contains(Entry.first); });
}

void ClearPublishedTerrains()
{
	std::lock_guard Lock(PublishedMutex);
	GetPublished().clear();
}

std::size_t GetPublishedTerrainCount()
{
	std::lock_guard Lock(PublishedMutex);
	return GetPublished().size();
}
