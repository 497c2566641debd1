#pragma once

// Brush and terrain entities show generated models named from their components. Once per
// frame, before the scene is collected, the sync repoints their Model components at the
// current names, publishes the height grid behind every terrain name, and drops the grids no
// Model names any more. Main thread; the published-grid store locks on its own.

#include "KorvoCore/Registry.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

// True for names starting "brush:" or "terrain:".
bool IsGeneratedAsset(std::string_view Name);
// True for the names the engine makes rather than reads from a file: "builtin:" and the
// generated ones. Any other name with a colon is a path.
bool IsBuiltinOrGeneratedAsset(std::string_view Name);

// Brushes, then terrains, then releases the terrain grids no Model names.
void SyncGeneratedModels(FRegistry& Registry);
// Every Terrain+Model entity's grid is published and its Model names it; heights that
// cannot be read are logged once per name ("...; the terrain is shown flat") and drawn flat.
void SyncTerrainModels(FRegistry& Registry);
// What the sync does for one entity, at once (publishing a terrain's grid, releasing none):
// the Model's asset name from before, when it rewrote it. An edit takes it so its undo step
// can give the old name back.
std::optional<std::string> SyncGeneratedModel(FRegistry& Registry, FEntity Entity);
// The generated names of all Model components, visible or not.
std::unordered_set<std::string> CollectGeneratedAssets(FRegistry& Registry);
