#pragma once

// Brush geometry: a flat-shaded triangle mesh of the brush's shape (every face has its own
// vertices, faces wind counter-clockwise seen from outside, UVs in model units) and the
// one-node model around it that "brush:" asset names load as. Pure; any thread.

#include "KorvoAssets/ImportedModel.h"
#include "KorvoCore/Components.h"

// The sanitised brush's mesh; empty when Shape names no shape.
FStaticMeshData GenerateBrushMesh(const FBrushComponent& Brush);
// One material, mesh and node named "Brush" around GenerateBrushMesh; cannot fail.
FImportedModel MakeBrushModel(const FBrushComponent& Brush);
