/*
 * Turns a world transform into the key of one animation channel in the parent's space, by
 * decomposing the inverse parent matrix times the world matrix. A parent that cannot be inverted
 * yields the world value itself, or the channel's rest value if that is not finite.
 */
#include "KorvoEditorUi/Viewport/LocalKey.h"

#include <cmath>

namespace
{
bool IsFiniteColumn(const glm::vec4& Value)
{
	return std::isfinite(Value.x) && std::isfinite(Value.y) && std::isfinite(Value.z) && std::isfinite(Value.w);
}

bool IsFiniteMatrix(const glm::mat4& Matrix)
{
	return IsFiniteColumn(Matrix[0]) && IsFiniteColumn(Matrix[1]) && IsFiniteColumn(Matrix[2]) &&
	       IsFiniteColumn(Matrix[3]);
}

// Keys store x, y, z, w, while the glm::quat constructor used elsewhere takes w first.
glm::vec4 ToKey(const glm::quat& Rotation)
{
	return glm::vec4(Rotation.x, Rotation.y, Rotation.z, Rotation.w);
}

// The world value of the channel, as the key of a broken parent.
glm::vec4 GetWorldKey(EAnimationPath Path, const FGizmoTransform& World)
{
	glm::vec4 Key;
	glm::vec4 Rest;
	switch (Path)
	{
	case EAnimationPath::Translation:
		Key = glm::vec4(World.Position, 0.0f);
		Rest = glm::vec4(0.0f);
		break;
	case EAnimationPath::Scale:
		Key = glm::vec4(World.Scale, 0.0f);
		Rest = glm::vec4(1.0f, 1.0f, 1.0f, 0.0f);
		break;
	default:
		Key = ToKey(World.Rotation);
		Rest = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
		break;
	}
	return IsFiniteColumn(Key) ? Key : Rest;
}
} // namespace

glm::vec4 ComputeLocalKey(EAnimationPath Path, const glm::mat4& ParentWorld, const FGizmoTransform& World,
                          const glm::quat& Reference)
{
	if (!IsFiniteMatrix(ParentWorld))
	{
		return GetWorldKey(Path, World);
	}
	const float Determinant = std::abs(glm::determinant(ParentWorld));
	// The determinant is a volume, so it falls with the cube of the scale: a uniform parent scale
	// of 0.002 gives 8e-9 and already counts as broken.
	if (!std::isfinite(Determinant) || Determinant < 1e-8f)
	{
		return GetWorldKey(Path, World);
	}
	const FGizmoTransform Local = DecomposeMatrix(glm::inverse(ParentWorld) * ComposeTransform(World));
	switch (Path)
	{
	case EAnimationPath::Translation:
		return glm::vec4(Local.Position, 0.0f);
	case EAnimationPath::Scale:
		return glm::vec4(Local.Scale, 0.0f);
	default:
	{
		const glm::vec4 Key = ToKey(Local.Rotation);
		// Both signs are the same rotation; picking the one on Reference's side keeps a blend
		// between the two from going the long way round.
		return glm::dot(Reference, Local.Rotation) < 0.0f ? -Key : Key;
	}
	}
}
