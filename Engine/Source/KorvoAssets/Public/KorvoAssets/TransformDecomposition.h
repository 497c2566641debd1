#pragma once

// Local transforms kept as translation, rotation and scale, never as a matrix: animation
// channels replace one of the three and poses blend them part by part. Matrices are 4x4
// float, column-major (translation in elements 12..14). Stateless; safe on any thread.

#include "KorvoCore/Result.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <array>

struct FDecomposedTransform
{
	glm::vec3 Translation{0.0f, 0.0f, 0.0f};
	glm::quat Rotation{1.0f, 0.0f, 0.0f, 0.0f}; // unit quaternion, identity by default
	glm::vec3 Scale{1.0f, 1.0f, 1.0f};          // a negative X stands for a mirror
};

// Translate x Rotate x Scale; the quaternion is used as given, not normalised first.
glm::mat4 ToMatrix(const FDecomposedTransform& Transform);

// Splits an affine matrix without shear; fails with a sentence for non-finite elements, a
// last row other than 0 0 0 1, a zero-length axis or shear. Only X carries a mirror.
TResult<FDecomposedTransform> DecomposeTransform(const std::array<float, 16>& Matrix);

// Unit quaternion of three unit axes taken as rotation-matrix columns (trace method).
glm::quat QuaternionFromAxes(const glm::vec3& X, const glm::vec3& Y, const glm::vec3& Z);
