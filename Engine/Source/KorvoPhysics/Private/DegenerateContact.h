#pragma once

// The contact of overlapping shapes whose difference of cores has no volume (coincident
// sphere centres, a sphere on a capsule's segment, crossing segments, flat hulls), where EPA
// cannot build a polytope. It takes the direction of least penetration among the directions
// that can separate such cores.

#include "KorvoPhysics/ConvexCollision.h"

bool FindDegenerateContact(const FConvexShape& A, const FConvexShape& B, FContact& OutContact);
