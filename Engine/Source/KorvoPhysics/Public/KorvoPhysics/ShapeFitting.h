#pragma once

// Simple shapes fitted around a model's points, axis-aligned in model space. Pure; points
// that are not finite are ignored, and with none left each returns its record's defaults.
// Sizes never fall below 0.005 so the results always validate.

#include "KorvoPhysics/CollisionSet.h"

#include <span>

// The bounds' box, identity rotation.
FCollisionBox FitBoxToPoints(std::span<const glm::vec3> Points);

// Centred on the bounds (not the smallest enclosing sphere), reaching the farthest point.
FCollisionSphere FitSphereToPoints(std::span<const glm::vec3> Points);

// Standing along Y, centred on the bounds; the radius reaches the farthest point in X and Z.
FCollisionCapsule FitCapsuleToPoints(std::span<const glm::vec3> Points);
