/*
 * Converts between Euler angles in degrees and quaternions, applying Z first, then X, then Y.
 * Several sets of angles can describe one rotation, so the way back need not return the numbers
 * that went in. The cache covers that: Set stores degrees beside their quaternion, and Get returns
 * those degrees for as long as the rotation still matches, extracting fresh ones otherwise.
 */
#include "KorvoEditorUi/Viewport/EulerAngles.h"
#include "KorvoCore/FiniteVector.h"

#include <cmath>

namespace
{
// A quaternion holds the sine and cosine of half the angle, so the halving is folded in: 90
// degrees becomes 0.785398 radians, whose sine and cosine are both 0.7071.
constexpr float HalfRadiansPerDegree = 0.008726646f;
constexpr float DegreesPerRadian = 57.295776f;
constexpr float PoleThreshold = 0.999999f;
constexpr float QuarterTurn = 1.5707964f;

} // namespace

glm::quat EulerDegreesToQuaternion(const glm::vec3& Degrees)
{
	if (!IsFinite(Degrees))
	{
		return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
	}
	const float CX = std::cos(Degrees.x * HalfRadiansPerDegree);
	const float SX = std::sin(Degrees.x * HalfRadiansPerDegree);
	const float CY = std::cos(Degrees.y * HalfRadiansPerDegree);
	const float SY = std::sin(Degrees.y * HalfRadiansPerDegree);
	const float CZ = std::cos(Degrees.z * HalfRadiansPerDegree);
	const float SZ = std::sin(Degrees.z * HalfRadiansPerDegree);
	// qY * qX * qZ written out.
	const float X = SX * CY * CZ + CX * SY * SZ;
	const float Y = CX * SY * CZ - SX * CY * SZ;
	const float Z = CX * CY * SZ - SX * SY * CZ;
	const float W = CX * CY * CZ + SX * SY * SZ;
	return glm::quat(W, X, Y, Z);
}

glm::vec3 QuaternionToEulerDegrees(const glm::quat& Rotation)
{
	const float Length = glm::length(Rotation);
	if (!std::isfinite(Length) || Length <= 0.000001f)
	{
		return glm::vec3(0.0f);
	}
	const float X = Rotation.x / Length;
	const float Y = Rotation.y / Length;
	const float Z = Rotation.z / Length;
	const float W = Rotation.w / Length;

	// Minus the sine of the X angle. A quarter turn about X has X = W = 0.7071, which gives -1
	// here and +90 degrees below. Rounding can carry the value just past 1, where asin would
	// return NaN, hence the two clamped branches.
	const float MinusSinX = 2.0f * (Y * Z - W * X);
	float AngleX = 0.0f;
	if (MinusSinX > 1.0f)
	{
		AngleX = -QuarterTurn;
	}
	else if (MinusSinX < -1.0f)
	{
		AngleX = QuarterTurn;
	}
	else
	{
		AngleX = std::asin(-MinusSinX);
	}

	float AngleY = 0.0f;
	float AngleZ = 0.0f;
	// The threshold is reached about 0.08 degrees from the pole; closer than that, both arguments
	// of each atan2 shrink towards zero and the angles would be mostly rounding noise.
	if (std::abs(MinusSinX) < PoleThreshold)
	{
		AngleY = std::atan2(2.0f * (X * Z + W * Y), 1.0f - 2.0f * (X * X + Y * Y));
		AngleZ = std::atan2(2.0f * (X * Y + W * Z), 1.0f - 2.0f * (X * X + Z * Z));
	}
	else
	{
		// At the poles Y and Z turn about the same axis; give the whole turn to Y.
		AngleY = std::atan2(-2.0f * (X * Z - W * Y), 1.0f - 2.0f * (Y * Y + Z * Z));
	}
	return glm::vec3(AngleX, AngleY, AngleZ) * DegreesPerRadian;
}

glm::vec3 FEulerCache::Get(const glm::quat& Current) const
{
	// A quaternion and its negative are the same rotation, so the sign of the dot product is
	// dropped.
	if (bValid && std::abs(glm::dot(Rotation, Current)) > PoleThreshold)
	{
		return Euler;
	}
	return QuaternionToEulerDegrees(Current);
}

void FEulerCache::Set(const glm::vec3& Degrees, const glm::quat& Stored)
{
	bValid = IsFinite(Degrees);
	Euler = Degrees;
	Rotation = Stored;
}

void FEulerCache::Reset()
{
	bValid = false;
}
