/*
 * Converts between a 4x4 matrix and a separate translation, rotation and scale. Composing scales
 * the rotated axes and adds the translation; decomposing reverses this by measuring the axis
 * lengths, dividing them out and turning the unit axes into a quaternion. Only matrices that such
 * a transform can express are accepted, others fail with a reason.
 */
#include "KorvoAssets/TransformDecomposition.h"

#include <cmath>

glm::mat4 ToMatrix(const FDecomposedTransform& Transform)
{
	const glm::quat& Q = Transform.Rotation;
	const float X = Q.x;
	const float Y = Q.y;
	const float Z = Q.z;
	const float W = Q.w;
	glm::mat4 Matrix(1.0f);
	// Each column is a rotated axis times its own scale, so scale applies first, then rotation,
	// then translation. The formula expects a unit quaternion.
	Matrix[0] = glm::vec4(1.0f - 2.0f * (Y * Y + Z * Z), 2.0f * (X * Y + W * Z), 2.0f * (X * Z - W * Y), 0.0f) *
	            Transform.Scale.x;
	Matrix[1] = glm::vec4(2.0f * (X * Y - W * Z), 1.0f - 2.0f * (X * X + Z * Z), 2.0f * (Y * Z + W * X), 0.0f) *
	            Transform.Scale.y;
	Matrix[2] = glm::vec4(2.0f * (X * Z + W * Y), 2.0f * (Y * Z - W * X), 1.0f - 2.0f * (X * X + Y * Y), 0.0f) *
	            Transform.Scale.z;
	Matrix[3] = glm::vec4(Transform.Translation, 1.0f);
	return Matrix;
}

// Expects perpendicular unit axes of a right-handed frame. Each branch takes the root for a
// component that is well away from zero, because the other three are divided by S, four times that
// component. A half turn about X has diagonal 1, -1, -1: the trace is -1, the second branch gets S
// = 4, and the result is Qx = 1 with W = 0.
glm::quat QuaternionFromAxes(const glm::vec3& X, const glm::vec3& Y, const glm::vec3& Z)
{
	const float Trace = X.x + Y.y + Z.z;
	float W = 0.0f;
	float Qx = 0.0f;
	float Qy = 0.0f;
	float Qz = 0.0f;
	if (Trace > 0.0f)
	{
		const float S = 2.0f * std::sqrt(Trace + 1.0f);
		W = S / 4.0f;
		Qx = (Y.z - Z.y) / S;
		Qy = (Z.x - X.z) / S;
		Qz = (X.y - Y.x) / S;
	}
	else if (X.x > Y.y && X.x > Z.z)
	{
		const float S = 2.0f * std::sqrt(1.0f + X.x - Y.y - Z.z);
		W = (Y.z - Z.y) / S;
		Qx = S / 4.0f;
		Qy = (Y.x + X.y) / S;
		Qz = (Z.x + X.z) / S;
	}
	else if (Y.y > Z.z)
	{
		const float S = 2.0f * std::sqrt(1.0f + Y.y - X.x - Z.z);
		W = (Z.x - X.z) / S;
		Qx = (Y.x + X.y) / S;
		Qy = S / 4.0f;
		Qz = (Z.y + Y.z) / S;
	}
	else
	{
		const float S = 2.0f * std::sqrt(1.0f + Z.z - X.x - Y.y);
		W = (X.y - Y.x) / S;
		Qx = (Z.x + X.z) / S;
		Qy = (Z.y + Y.z) / S;
		Qz = S / 4.0f;
	}
	// Step 4 of the decomposition lets slightly skewed axes through; normalising keeps the
	// result a unit rotation anyway.
	const float Length = std::sqrt(W * W + Qx * Qx + Qy * Qy + Qz * Qz);
	return glm::quat(W / Length, Qx / Length, Qy / Length, Qz / Length);
}

TResult<FDecomposedTransform> DecomposeTransform(const std::array<float, 16>& Matrix)
{
	for (const float Element : Matrix)
	{
		if (!std::isfinite(Element))
		{
			return TResult<FDecomposedTransform>::Failure("The matrix contains a NaN or infinity");
		}
	}
	// The array is column by column, so these four elements form the bottom row. They are compared
	// exactly, without tolerance.
	if (Matrix[3] != 0.0f || Matrix[7] != 0.0f || Matrix[11] != 0.0f || Matrix[15] != 1.0f)
	{
		return TResult<FDecomposedTransform>::Failure("The matrix is not affine (its last row must be 0 0 0 1)");
	}
	glm::vec3 X(Matrix[0], Matrix[1], Matrix[2]);
	glm::vec3 Y(Matrix[4], Matrix[5], Matrix[6]);
	glm::vec3 Z(Matrix[8], Matrix[9], Matrix[10]);
	float Sx = glm::length(X);
	const float Sy = glm::length(Y);
	const float Sz = glm::length(Z);
	if (!(Sx > 1e-12f) || !(Sy > 1e-12f) || !(Sz > 1e-12f))
	{
		return TResult<FDecomposedTransform>::Failure("The matrix has a zero scale");
	}
	X /= Sx;
	Y /= Sy;
	Z /= Sz;
	// The axes have unit length here, so each dot product is the cosine of the angle between them
	// and scale does not affect the limit. 0.001 allows about 0.06 degrees off a right angle.
	constexpr float MaxSkew = 0.001f;
	if (std::abs(glm::dot(X, Y)) > MaxSkew || std::abs(glm::dot(X, Z)) > MaxSkew || std::abs(glm::dot(Y, Z)) > MaxSkew)
	{
		return TResult<FDecomposedTransform>::Failure(
		    "The matrix contains shear, which a translation/rotation/scale cannot represent");
	}
	// A negative triple product means the matrix mirrors, which no rotation can do. The mirroring
	// always goes to X: a scale of 1, 1, -1 comes back as -1, 1, 1 with a half turn about Y, which
	// is the same matrix.
	if (glm::dot(glm::cross(X, Y), Z) < 0.0f)
	{
		Sx = -Sx;
		X = -X;
	}
	FDecomposedTransform Transform;
	Transform.Translation = glm::vec3(Matrix[12], Matrix[13], Matrix[14]);
	Transform.Scale = glm::vec3(Sx, Sy, Sz);
	Transform.Rotation = QuaternionFromAxes(X, Y, Z);
	return TResult<FDecomposedTransform>::Success(Transform);
}
