#pragma once

// Places a terrain entity's height grid in the world. Terrain-local space is the grid's own:
// centred on the origin, y the height; the entity's Transform maps it to the world. Pure
// functions; every degenerate input is a miss that leaves the out points as they were.

#include "KorvoEditorUi/Viewport/ViewBasis.h"

#include "KorvoCore/Components.h"
#include "KorvoCore/Terrain.h"

#include <glm/vec3.hpp>

// A world radius in grid units, measured on the ground plane (Scale.y plays no part).
float GetTerrainSpaceRadius(const FTransformComponent& Transform, float Radius);

glm::vec3 TerrainLocalToWorld(const FTransformComponent& Transform, const glm::vec3& LocalPoint);

// First crossing of the world ray with the terrain within MaxDistance world units. The ray's
// direction need not be unit length.
bool RaycastTerrainEntity(const FTransformComponent& Transform, const FHeightGrid& Grid, const FRay& Ray,
                          float MaxDistance, glm::vec3& OutLocalHit, glm::vec3& OutWorldHit);
