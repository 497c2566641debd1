#pragma once

// The camera of the asset previews: it circles Target at Distance with a yaw and a pitch and always
// looks at Target. A preview turns it into an engine camera through a temporary FEditorCamera
// (SetLookAt then ApplyTo). Every operation tests its arguments first and does nothing at all when
// one is bad; a vector counts as bad when its components do not sum to a finite number.

#include <glm/glm.hpp>

struct FOrbitCamera
{
	glm::vec3 Target = glm::vec3(0.0f);
	float Distance = 6.0f; // 0.05..500
	float Yaw = 0.6f;      // radians about +Y; 0 puts the eye on the +Z side, kept in [-pi, pi]
	float Pitch = 0.35f;   // radians, within +-1.5; positive puts the eye above the target

	// Keeps the angles.
	void Reset(const glm::vec3& NewTarget, float NewDistance);
	// Dragging right swings the eye toward -X, dragging down raises it.
	void Orbit(float DeltaX, float DeltaY);
	// Each positive step moves 10 % closer.
	void Zoom(float Steps);
	// The distance at which a sphere of 1.25 x Radius just fills the vertical field of view; keeps the
	// angles. Ignored unless 0.01 < FovY < 3.
	void FocusOn(const glm::vec3& Center, float Radius, float FovY);
	// Slides the target in the screen plane so the model follows the mouse; ignored for a
	// WorldPerPixel of 0 or less.
	void Pan(float DeltaX, float DeltaY, float WorldPerPixel);

	glm::vec3 GetPosition() const;
	glm::vec3 GetRight() const;
	// The camera's own up, tilted with the pitch.
	glm::vec3 GetUp() const;
};
