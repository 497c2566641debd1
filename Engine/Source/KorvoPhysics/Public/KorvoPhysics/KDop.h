#pragma once

// k-DOPs: the convex shape bounded by the six axis planes and a kind's bevel planes, each
// pushed out to the farthest point. Pure; points that are not finite are ignored.

#include "KorvoPhysics/CollisionSet.h"

#include <cstdint>
#include <span>

enum class EKDop : std::uint8_t
{
	KDop10X = 0,
	KDop10Y = 1,
	KDop10Z = 2,
	KDop18 = 3,
	KDop26 = 4,
};

// The k-DOP's corner points (at most 256); no vertices when there is no finite point or the
// corners enclose no volume.
FCollisionConvex BuildKDop(std::span<const glm::vec3> Points, EKDop Kind);
