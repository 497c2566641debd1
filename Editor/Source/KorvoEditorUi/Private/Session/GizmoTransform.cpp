/*
 * Converts between position, rotation and scale and a 4x4 matrix whose first three columns are the
 * scaled axes and whose last is the position. Unusable input falls back to default values.
 */
#include "KorvoEditorUi/Session/GizmoTransform.h"

#include <cmath>

namespace
{
bool IsFiniteMatrix(const glm::mat4& Matrix)
{
	for (int Column = 0; Column < 4; ++Column)
	{
		for (int Row = 0; Row < 4; ++Row)
		{
			if (!std::isfinite(Matrix[Column][Row]))
			{
				return false;
			}
		}
	}
	return true;
}
} // namespace

// A zero, infinite or NaN length gives the identity, as dividing by it would yield no rotation.
glm::quat NormalizeRotationOrIdentity(const glm::quat& Rotation)
{
	const float Length = glm::length(Rotation);
	if (!std::isfinite(Length) || Length <= 0.0f)
	{
		return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
	}
	return Rotation / Length;
}

glm::mat4 ComposeTransform(const FGizmoTransform& Transform)
{
	const glm::mat3 Rotation = glm::mat3_cast(NormalizeRotationOrIdentity(Transform.Rotation));
	glm::mat4 Matrix(1.0f);
	Matrix[0] = glm::vec4(Rotation[0] * Transform.Scale.x, 0.0f);
	Matrix[1] = glm::vec4(Rotation[1] * Transform.Scale.y, 0.0f);
	Matrix[2] = glm::vec4(Rotation[2] * Transform.Scale.z, 0.0f);
	Matrix[3] = glm::vec4(Transform.Position, 1.0f);
	return Matrix;
}

// A matrix that is not finite gives the default result; a flattened one keeps its position only.
FGizmoTransform DecomposeMatrix(const glm::mat4& Matrix)
{
	FGizmoTransform Result;
	if (!IsFiniteMatrix(Matrix))
	{
		return Result;
	}
	Result.Position = glm::vec3(Matrix[3]);

	const glm::vec3 Column0(Matrix[0]);
	const glm::vec3 Column1(Matrix[1]);
	const glm::vec3 Column2(Matrix[2]);
	float ScaleX = glm::length(Column0);
	const float ScaleY = glm::length(Column1);
	const float ScaleZ = glm::length(Column2);
	if (ScaleX < 1e-8f || ScaleY < 1e-8f || ScaleZ < 1e-8f)
	{
		return Result;
	}
	// A mirrored matrix has its sign put on X, whichever axis was flipped: scale (1, -2, 1)
	// without rotation comes back as (-1, 2, 1) with a half turn about Z, which composes to the
	// same matrix.
	if (glm::dot(glm::cross(Column0, Column1), Column2) < 0.0f)
	{
		ScaleX = -ScaleX;
	}

	const glm::vec3 AxisZ = glm::normalize(Column2 / ScaleZ);
	const glm::vec3 AxisX0 = glm::normalize(Column0 / ScaleX);
	const glm::vec3 Perpendicular = glm::cross(AxisZ, AxisX0);
	// Parallel first and third columns leave no plane to rebuild the basis in; normalising the
	// zero cross product would turn the whole rotation into NaN.
	if (glm::length(Perpendicular) < 1e-6f)
	{
		return Result;
	}
	// Z is kept and X rebuilt at right angles, so shear is dropped before quat_cast, which needs a
	// pure rotation.
	const glm::vec3 AxisY = glm::normalize(Perpendicular);
	const glm::vec3 AxisX = glm::cross(AxisY, AxisZ);

	Result.Rotation = NormalizeRotationOrIdentity(glm::quat_cast(glm::mat3(AxisX, AxisY, AxisZ)));
	Result.Scale = glm::vec3(ScaleX, ScaleY, ScaleZ);
	return Result;
}
