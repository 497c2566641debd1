#include "KorvoCore/Camera.h"

#include "KorvoCore/Assert.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace
{
glm::vec3 ChooseUp(const glm::vec3& Forward, const glm::vec3& Up)
{
	const glm::vec3 Side = glm::cross(Forward, Up);
	if (glm::dot(Side, Side) > 1e-12f)
	{
		return Up;
	}
	// Looking straight up or down: the screen top leans the way a camera pitched from the
	// horizon would have it.
	if (std::abs(Forward.y) > 0.5f)
	{
		return glm::vec3(0.0f, 0.0f, Forward.y > 0.0f ? 1.0f : -1.0f);
	}
	return glm::vec3(0.0f, 1.0f, 0.0f);
}
} // namespace

glm::mat4 FCamera::GetViewMatrix() const
{
	const glm::vec3 Delta = Target - Position;
	const float Length = glm::length(Delta);
	if (!(Length > 0.0f))
	{
		return glm::lookAtRH(Position, Target, Up);
	}
	return glm::lookAtRH(Position, Target, ChooseUp(Delta / Length, Up));
}

glm::mat4 FCamera::GetProjectionMatrix(float AspectRatio) const
{
	CORE_CHECK(AspectRatio > 0.0f, "Aspect ratio must be positive, got {}", AspectRatio);
	return glm::perspectiveRH_ZO(FieldOfView, AspectRatio, NearPlane, FarPlane);
}
