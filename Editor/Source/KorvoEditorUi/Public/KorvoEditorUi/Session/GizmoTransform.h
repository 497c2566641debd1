#pragma once

// The transform that the gizmo edits (an entity's "Transform" fields, a skeleton node, a collision
// shape) and the conversions between it and a 4x4 matrix. Matrices are column-major with the
// translation in the fourth column. Nothing here asserts on bad numbers: non-finite or degenerate
// input gives the documented fallback, never a NaN.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>

struct FGizmoTransform
{
	glm::vec3 Position = glm::vec3(0.0f);
	// Need not be unit length; every consumer normalises it through NormalizeRotationOrIdentity.
	glm::quat Rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
	glm::vec3 Scale = glm::vec3(1.0f);
};

enum class EGizmoMode : std::uint8_t
{
	Move = 0,
	Rotate = 1,
	Scale = 2,
};

// The unit quaternion of Rotation; the identity when its length is zero or not finite.
glm::quat NormalizeRotationOrIdentity(const glm::quat& Rotation);

// translate(Position) * rotate(normalised Rotation) * scale(Scale).
glm::mat4 ComposeTransform(const FGizmoTransform& Transform);

// The inverse of ComposeTransform up to the sign of the quaternion. The third column keeps its
// direction exactly and shear is removed from the other two; a mirrored matrix gives a negative x
// scale. A non-finite matrix gives the default transform; a matrix whose columns cannot span a
// basis (a zero column, two parallel columns) gives its position with identity rotation and unit
// scale.
FGizmoTransform DecomposeMatrix(const glm::mat4& Matrix);
