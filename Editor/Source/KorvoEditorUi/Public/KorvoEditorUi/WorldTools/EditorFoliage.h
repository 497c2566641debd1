#pragma once

// What foliage painting takes from the scene and the Content folder: the ground callback over
// the scene's terrains and the bounding boxes of its visible models, foliage types (entities
// with a Foliage component) made as one undo step, and the model files a type can scatter.
// The ground callback reads only what it captured when it was built (copies of transforms and
// boxes, shared read-only terrain grids), so it stays valid while the scene changes. Main
// thread for everything that takes a session or a registry; the callback itself on any thread.

#include "KorvoEditorUi/WorldTools/FoliageBrush.h"

#include "KorvoCore/Registry.h"
#include "KorvoCore/Result.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class FEditorSession;

inline constexpr const char* BuiltinCubeModel = "builtin:cube";

// One model surface foliage can be painted on: the model's local box placed by its entity.
struct FFoliageSurfaceBox
{
	glm::mat4 World{1.0f};
	glm::vec3 Min{-0.5f, -0.5f, -0.5f};
	glm::vec3 Max{0.5f, 0.5f, 0.5f};
};

// The ground of the registry's terrains (when bPaintOnTerrains) and of the boxes. The nearest
// front face within the limit wins; at equal distance a later terrain wins over an earlier one,
// and a box over any terrain. On a miss the outputs are left as they were.
FFoliageGroundRaycast MakeFoliageGroundRaycast(FRegistry& Registry, bool bPaintOnTerrains,
                                               std::vector<FFoliageSurfaceBox> Boxes);

// Slab test in the box's own space; a ray starting inside the box, or a box squashed flat by its
// transform, is a miss. OutNormal is the entered face's direction in the world.
bool RaycastFoliageBox(const glm::vec3& Origin, const glm::vec3& Direction, const FFoliageSurfaceBox& Box,
                       float MaxDistance, glm::vec3& OutPoint, glm::vec3& OutNormal, float& OutDistance);

// Success for "builtin:cube" or a safe relative path below the Content folder (no backslash,
// drive letter, root, ".." or empty part) that names a model file by its extension; the file
// itself is not looked at. The failure names the path.
FStatus CheckFoliageModelPath(std::string_view ModelPath);

// A new entity named after the model's file stem ("Cube" for the built-in cube) whose Foliage
// component scatters the model, made as one undo step and selected alone. Refused while playing;
// a failing step leaves no entity behind.
TResult<FEntity> CreateFoliageType(FEditorSession& Session, std::string_view ModelPath);

// The model files below the Content folder as relative paths with '/', sorted byte-wise, at most
// MaxCount. Hidden entries (a name starting with '.') and linked folders are left out; an
// unreadable folder is skipped and a missing Content folder gives an empty list.
std::vector<std::string> FindContentModels(const std::filesystem::path& ContentFolder, std::uint64_t MaxCount);
