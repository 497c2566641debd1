#pragma once

#include "KorvoCore/Foliage.h"

// The sanitised collision sizes alone: the grid and its capsules read nothing else, and a
// whole sanitised copy would also copy the Instances text, which can run to megabytes.
inline FFoliageComponent SanitizeFoliageCollision(const FFoliageComponent& Foliage)
{
	FFoliageComponent Sizes;
	Sizes.bCollision = Foliage.bCollision;
	Sizes.CollisionRadius = Foliage.CollisionRadius;
	Sizes.CollisionHeight = Foliage.CollisionHeight;
	return SanitizeFoliage(Sizes);
}
