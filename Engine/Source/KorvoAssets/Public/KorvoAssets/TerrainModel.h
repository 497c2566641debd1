#pragma once

// The drawable model of a terrain height grid: one vertex per sample (terrain-local position,
// normal, UV in world units), two triangles per cell split along the same diagonal that
// height sampling interpolates over, so physics, picking and drawing agree. Pure; any thread.

#include "KorvoAssets/ImportedModel.h"
#include "KorvoCore/Terrain.h"

// Empty (no vertices, no indices) for an unusable grid.
FStaticMeshData GenerateTerrainMesh(const FHeightGrid& Grid);
// One material, mesh and node named "Terrain" around GenerateTerrainMesh; cannot fail.
FImportedModel MakeTerrainModel(const FHeightGrid& Grid);
