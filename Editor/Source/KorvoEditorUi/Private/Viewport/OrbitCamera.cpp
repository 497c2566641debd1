/*
 * Keeps an eye on a sphere around a target, stored as yaw, pitch and distance. The mutators change
 * those values and the getters derive the position and axes from them, so the eye follows whenever
 * the target moves. Input that is not finite is dropped whole, because a NaN would persist in the
 * stored state.
 */
#include "KorvoEditorUi/Viewport/OrbitCamera.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float MinDistance = 0.05f;
constexpr float MaxDistance = 500.0f;
// Just under a quarter turn (about 1.5708), so Orbit cannot bring the eye straight above or below
// the target, where world up is parallel to the view.
constexpr float PitchLimit = 1.5f;
constexpr float OrbitRadiansPerUnit = 0.008f;
constexpr float FullTurn = 6.2831855f;

bool IsFiniteSum(const glm::vec3& Value)
{
	return std::isfinite(Value.x + Value.y + Value.z);
}

// Unit vector from the target toward the eye.
glm::vec3 GetEyeDirection(float Yaw, float Pitch)
{
	const float CosPitch = std::cos(Pitch);
	return glm::vec3(std::sin(Yaw) * CosPitch, std::sin(Pitch), std::cos(Yaw) * CosPitch);
}
} // namespace

void FOrbitCamera::Reset(const glm::vec3& NewTarget, float NewDistance)
{
	if (!IsFiniteSum(NewTarget) || !std::isfinite(NewDistance))
	{
		return;
	}
	Target = NewTarget;
	Distance = std::clamp(NewDistance, MinDistance, MaxDistance);
}

void FOrbitCamera::Orbit(float DeltaX, float DeltaY)
{
	if (!std::isfinite(DeltaX) || !std::isfinite(DeltaY))
	{
		return;
	}
	Yaw -= DeltaX * OrbitRadiansPerUnit;
	Pitch = std::clamp(Pitch + DeltaY * OrbitRadiansPerUnit, -PitchLimit, PitchLimit);
	// Wrapping to half a turn either side of zero keeps float precision after many turns.
	Yaw = std::remainder(Yaw, FullTurn);
}

void FOrbitCamera::Zoom(float Steps)
{
	if (!std::isfinite(Steps))
	{
		return;
	}
	// One step takes a distance of 10 to 9, a step of -1 takes it to about 11.1.
	Distance = std::clamp(Distance * std::pow(0.9f, Steps), MinDistance, MaxDistance);
}

void FOrbitCamera::FocusOn(const glm::vec3& Center, float Radius, float FovY)
{
	if (!IsFiniteSum(Center) || !std::isfinite(Radius) || !std::isfinite(FovY) || FovY <= 0.01f || FovY >= 3.0f)
	{
		return;
	}
	Target = Center;
	// Radius 2 at a FovY of 1.0472 gives 2.5 / 0.5 = 5. A zero or negative radius is treated as
	// 0.001.
	const float Framed = Radius < 0.001f ? 0.00125f : Radius * 1.25f;
	Distance = std::clamp(Framed / std::sin(FovY * 0.5f), MinDistance, MaxDistance);
}

void FOrbitCamera::Pan(float DeltaX, float DeltaY, float WorldPerPixel)
{
	if (!std::isfinite(DeltaX) || !std::isfinite(DeltaY) || !std::isfinite(WorldPerPixel) || WorldPerPixel <= 0.0f)
	{
		return;
	}
	Target += (-DeltaX * GetRight() + DeltaY * GetUp()) * WorldPerPixel;
}

glm::vec3 FOrbitCamera::GetPosition() const
{
	return Target + Distance * GetEyeDirection(Yaw, Pitch);
}

glm::vec3 FOrbitCamera::GetRight() const
{
	return glm::vec3(std::cos(Yaw), 0.0f, -std::sin(Yaw));
}

glm::vec3 FOrbitCamera::GetUp() const
{
	// The view direction comes from the angles rather than from Target - eye: far from the origin
	// that difference loses the offset to rounding and would normalise a zero vector.
	return glm::normalize(glm::cross(GetRight(), -GetEyeDirection(Yaw, Pitch)));
}
