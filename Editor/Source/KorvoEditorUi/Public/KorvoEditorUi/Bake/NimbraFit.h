#pragma once

// Fits light-probe volumes and reflection probes to the scene's models, as the bake sees
// them. Main thread, outside any registry iteration; every change goes through the session
// as one undo step. Nothing is logged here.

#include "KorvoCore/Registry.h"
#include "KorvoCore/Result.h"

#include <glm/vec3.hpp>

#include <filesystem>

class FEditorSession;

// The models' bounds widened by 1 on every side; false (outputs untouched) without triangles.
bool GetBakeBounds(FRegistry& Registry, const std::filesystem::path& ContentDir, glm::vec3& Min, glm::vec3& Max);

// Centres the volume on the box, sizes it to the box and picks a spacing for about 8192 probes.
// Returns the first refused field change; earlier changes stay in the same undo step.
FStatus FitVolume(FEditorSession& Session, FEntity Volume, const glm::vec3& Min, const glm::vec3& Max);

FStatus FitNimbraVolumeToScene(FEditorSession& Session, const std::filesystem::path& ContentDir, FEntity Volume);

// Adds a fitted volume and a scene-sized reflection probe where the scene has none (disabled
// ones count as present), in one undo step. Returns how many it set up (0, 1 or 2); a spawned
// entity that could not be fitted is removed again.
int AddAutomaticNimbraEntities(FEditorSession& Session, const std::filesystem::path& ContentDir);
