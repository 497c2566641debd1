#pragma once

// The ".collision" file: JSON with "Version" 1 and the lists "Boxes", "Capsules",
// "Convexes" and "Spheres", keys in ascending order, one tab of indent a level and a final
// line break. The reader ignores unknown keys and missing or non-array lists, and always
// validates what it read.

#include "KorvoPhysics/CollisionSet.h"

#include <string>
#include <string_view>

// Does not validate: the library validates before saving.
std::string SerializeCollisionSet(const FCollisionSet& Set);

// A valid set, or the first problem as one sentence; never a partial set.
TResult<FCollisionSet> ParseCollisionSet(std::string_view Text);
