/*
 * Keeps a fly camera as a position, a yaw and a pitch, and moves it from one frame's input. Yaw 0
 * looks along -Z, and AimAlong is the inverse of GetForward, within the pitch limit. Non-finite
 * input is dropped before it reaches the state, since a NaN in Position or Yaw would stay there
 * for good.
 */
#include "KorvoEditorUi/Viewport/EditorCamera.h"
#include "KorvoCore/FiniteVector.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float LookRadiansPerUnit = 0.0025f;
constexpr float PanPerUnitAndSpeed = 0.002f;
constexpr float WheelStepOfSpeed = 0.25f;
constexpr float FastFactor = 4.0f;
constexpr float FullTurn = 6.2831855f;
const glm::vec3 WorldUp(0.0f, 1.0f, 0.0f);

bool IsFinite(const glm::vec2& Value)
{
	return std::isfinite(Value.x) && std::isfinite(Value.y);
}

// Sets the angles that look along Offset; a too short offset keeps them.
void AimAlong(FEditorCamera& Camera, const glm::vec3& Offset)
{
	const float Length = glm::length(Offset);
	// Written as a negated test so that a NaN length is rejected too.
	if (!(Length > 0.000001f) || !std::isfinite(Length))
	{
		return;
	}
	// Straight up or down leaves x and z at +0; their negations are -0 and atan2(-0, -0) is -pi.
	Camera.Yaw = std::atan2(-Offset.x / Length, -Offset.z / Length);
	const float Sine = Offset.y / Length;
	if (Sine < -1.0f)
	{
		Camera.Pitch = -EditorCameraPitchLimit;
	}
	else if (Sine > 1.0f)
	{
		Camera.Pitch = EditorCameraPitchLimit;
	}
	else
	{
		Camera.Pitch = std::clamp(std::asin(Sine), -EditorCameraPitchLimit, EditorCameraPitchLimit);
	}
}
} // namespace

FEditorCamera::FEditorCamera()
{
	AimAlong(*this, glm::vec3(0.0f, 0.3f, -1.0f) - Position);
}

glm::vec3 FEditorCamera::GetForward() const
{
	const float CosPitch = std::cos(Pitch);
	return glm::vec3(-std::sin(Yaw) * CosPitch, std::sin(Pitch), -std::cos(Yaw) * CosPitch);
}

glm::vec3 FEditorCamera::GetRight() const
{
	// Pitch plays no part, so the right vector stays level and has length 1 even when looking
	// steeply up or down.
	return glm::vec3(std::cos(Yaw), 0.0f, -std::sin(Yaw));
}

void FEditorCamera::SetLookAt(const glm::vec3& Eye, const glm::vec3& Target)
{
	if (!IsFinite(Eye) || !IsFinite(Target))
	{
		return;
	}
	Position = Eye;
	AimAlong(*this, Target - Eye);
}

void FEditorCamera::SetMoveSpeed(float Speed)
{
	if (std::isfinite(Speed))
	{
		MoveSpeed = std::clamp(Speed, 0.01f, 1000.0f);
	}
}

void FEditorCamera::Update(const FEditorCameraInput& Input)
{
	if (IsFinite(Input.LookDelta))
	{
		Yaw -= Input.LookDelta.x * LookRadiansPerUnit;
		Pitch =
		    std::clamp(Pitch - Input.LookDelta.y * LookRadiansPerUnit, -EditorCameraPitchLimit, EditorCameraPitchLimit);
		// Wraps yaw to within half a turn of zero, so long turning does not wear away float
		// precision.
		Yaw = std::remainder(Yaw, FullTurn);
	}
	// Read after the look step, so this frame's movement follows the new direction.
	const glm::vec3 Forward = GetForward();
	const glm::vec3 Right = GetRight();

	if (IsFinite(Input.PanDelta))
	{
		Position += (-Input.PanDelta.x * Right + Input.PanDelta.y * WorldUp) * (PanPerUnitAndSpeed * MoveSpeed);
	}
	if (std::isfinite(Input.Wheel))
	{
		Position += Forward * (Input.Wheel * MoveSpeed * WheelStepOfSpeed);
	}
	if (IsFinite(Input.Move) && std::isfinite(Input.DeltaTime) && Input.DeltaTime > 0.0f)
	{
		glm::vec3 Move = Input.Move;
		const float Length = glm::length(Move);
		// Keeps diagonals from being faster: (1, 0, 1) is scaled down to length 1, while a
		// half-pressed 0.5 stays as it is.
		if (Length > 1.0f)
		{
			Move /= Length;
		}
		const float Step = MoveSpeed * (Input.bFast ? FastFactor : 1.0f) * Input.DeltaTime;
		Position += (Right * Move.x + WorldUp * Move.y + Forward * Move.z) * Step;
	}
}

void FEditorCamera::FocusOn(const glm::vec3& Target, float Radius)
{
	if (!IsFinite(Target) || !std::isfinite(Radius))
	{
		return;
	}
	// The two branches meet at a radius of 0.05, where 2.5 * 0.05 is 0.125, so tiny or negative
	// radii still leave some distance.
	const float Distance = Radius < 0.05f ? 0.125f : 2.5f * Radius;
	Position = Target - GetForward() * Distance;
}

void FEditorCamera::ApplyTo(FCamera& Camera) const
{
	Camera.Position = Position;
	Camera.Target = Position + GetForward();
}
