#pragma once

// The process-wide store of published terrain height grids, keyed by terrain asset name.
// The generated-model sync publishes the grid of every terrain a Model names; the model
// loader finds it by name and the physics world acquires it from the component. Every
// operation holds the store's mutex for its whole body; grids are shared read-only and stay
// alive for their holders after they leave the store.
//
// A name is a 64-bit hash, so two different terrains can meet under one name. Before a
// published grid is shared with a component it is checked against that component's data;
// a terrain that meets another's grid is published under the next free name instead
// ("terrain:" and the hash plus one, plus two, ...).

#include "KorvoCore/Terrain.h"

#include <memory>
#include <string>
#include <unordered_set>

using FSharedHeightGrid = std::shared_ptr<const FHeightGrid>;

// The name the component's grid is published under, that grid, and the reason it is flat
// when this call published a grid whose heights could not be read (empty otherwise).
struct FTerrainAcquisition
{
	std::string Name;
	FSharedHeightGrid Grid;
	std::string Error;
};

// Stores or replaces the grid under the name; the grid must not be null.
void PublishTerrain(const std::string& Name, FSharedHeightGrid Grid);
// The grid published under the whole name, or null.
FSharedHeightGrid FindTerrain(const std::string& Name);

// The published grid of the component's data under its name (or the next free name after a
// collision), publishing it first when missing. Heights that cannot be read publish the
// flat grid and report why in Error. Decoding runs outside the lock: two threads may both
// build a grid, and both get an equal one.
FTerrainAcquisition AcquireTerrain(const FTerrainComponent& Component);
// AcquireTerrain's grid alone; never null.
FSharedHeightGrid AcquireTerrainGrid(const FTerrainComponent& Component);

// Erases every published grid whose name is not in the set.
void ReleaseUnusedTerrains(const std::unordered_set<std::string>& NamesInUse);
void ClearPublishedTerrains();
std::size_t GetPublishedTerrainCount();
