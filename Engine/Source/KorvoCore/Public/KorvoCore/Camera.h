#pragma once

// The render camera: a look-at eye with a vertical field of view and clip distances. Plain
// value owned by whoever renders a view; right-handed, looking down its local -Z, depth 0 at
// the near plane and 1 at the far plane, no Y flip.

#include <glm/glm.hpp>

struct FCamera
{
	glm::vec3 Position = glm::vec3(0.0f, 0.0f, 5.0f);
	glm::vec3 Target = glm::vec3(0.0f);
	glm::vec3 Up = glm::vec3(0.0f, 1.0f, 0.0f);
	float FieldOfView = 1.0471976f; // radians, vertical
	float NearPlane = 0.1f;
	float FarPlane = 100.0f;

	// Right-handed look-at. When Up is parallel to the view direction (looking straight up
	// or down) a substitute up vector is used so the view never turns into NaN.
	glm::mat4 GetViewMatrix() const;

	// Right-handed perspective with depth 0..1. An AspectRatio that is not above 0 is a
	// programming error (fatal check).
	glm::mat4 GetProjectionMatrix(float AspectRatio) const;
};
