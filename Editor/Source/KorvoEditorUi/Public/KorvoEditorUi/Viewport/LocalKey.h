#pragma once

// Turns a dragged world transform of a skeleton node back into a local animation key of one
// channel, for the animation editor's gizmo.

#include "KorvoEditorUi/Session/GizmoTransform.h"

#include "KorvoAssets/AnimationClip.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

// (x, y, z, 0) for Translation and Scale, the quaternion (x, y, z, w) for Rotation, in the same
// hemisphere as Reference. With a singular or non-finite parent the world values come back unchanged
// (no sign correction); a world value that is not finite then gives the channel's rest value.
glm::vec4 ComputeLocalKey(EAnimationPath Path, const glm::mat4& ParentWorld, const FGizmoTransform& World,
                          const glm::quat& Reference);
