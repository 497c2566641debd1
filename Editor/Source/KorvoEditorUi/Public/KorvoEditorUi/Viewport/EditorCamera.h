#pragma once

// The editor's free-flying viewport camera: a position, a yaw and a pitch (no roll); the view
// direction, the right axis and the engine camera handed to the renderer are derived from them.
// Right-handed, +Y up; yaw 0 looks along -Z. Every input is tested for finiteness first and a bad
// one is ignored, so the camera never holds a NaN. Main thread.

#include "KorvoCore/Camera.h"

#include <glm/glm.hpp>

// One frame of viewport input; all zero is no input.
struct FEditorCameraInput
{
	glm::vec2 LookDelta = glm::vec2(0.0f); // screen units, x right, y down
	glm::vec2 PanDelta = glm::vec2(0.0f);
	glm::vec3 Move = glm::vec3(0.0f); // x right, y up, z forward
	float Wheel = 0.0f;               // steps, positive moves forward
	float DeltaTime = 0.0f;           // seconds
	bool bFast = false;
};

inline constexpr float EditorCameraPitchLimit = 1.553343f; // 89 degrees

struct FEditorCamera
{
	glm::vec3 Position = glm::vec3(0.0f, 2.0f, 6.0f);
	float Yaw = -0.0f;      // radians about +Y, kept in [-pi, pi]; positive turns toward -X
	float Pitch = 0.0f;     // radians, within +-EditorCameraPitchLimit; positive looks up
	float MoveSpeed = 4.0f; // world units per second, 0.01..1000

	// At (0, 2, 6) looking at (0, 0.3, -1).
	FEditorCamera();

	glm::vec3 GetForward() const;
	// Horizontal, unit length.
	glm::vec3 GetRight() const;

	// Eye equal to target moves the camera and keeps its angles; straight up or down clamps the
	// pitch to the limit and, through IEEE signed zeros, gives a yaw of -pi.
	void SetLookAt(const glm::vec3& Eye, const glm::vec3& Target);
	void SetMoveSpeed(float Speed);
	// Look, then pan, wheel and move, each skipped on its own when its inputs are not finite.
	void Update(const FEditorCameraInput& Input);
	// Backs away from Target along the current view direction: 0.125 for a radius below 0.05,
	// else 2.5 x Radius.
	void FocusOn(const glm::vec3& Target, float Radius);
	// Writes only the engine camera's position and target (one unit ahead).
	void ApplyTo(FCamera& Camera) const;
};
