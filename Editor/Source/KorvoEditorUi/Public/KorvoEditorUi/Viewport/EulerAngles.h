#pragma once

// Rotations as the user sees and types them: three angles in degrees (X, Y, Z) about the world axes,
// standing for R = Ry(Y) * Rx(X) * Rz(Z). Quaternions are stored x, y, z, w. FEulerCache keeps the
// triple the user typed on screen instead of the equivalent one the reverse conversion would give.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

// The identity for any non-finite angle. Unit length up to rounding.
glm::quat EulerDegreesToQuaternion(const glm::vec3& Degrees);

// X in [-90, 90], Y and Z in [-180, 180]; at the poles (X at +-90) the whole turn goes to Y. A
// quaternion of length 0.000001 or less, or a non-finite one, gives (0, 0, 0). q and -q give the
// same angles.
glm::vec3 QuaternionToEulerDegrees(const glm::quat& Rotation);

struct FEulerCache
{
	bool bValid = false;
	glm::vec3 Euler = glm::vec3(0.0f); // degrees, as last typed
	glm::quat Rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);

	// The typed angles while Rotation still matches (q and -q both match), else the conversion.
	glm::vec3 Get(const glm::quat& Current) const;
	// Stores both even for non-finite angles, which leave the cache invalid.
	void Set(const glm::vec3& Degrees, const glm::quat& Stored);
	void Reset();
};
