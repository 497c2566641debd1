/*
 * Builds a transform's matrix so that points are scaled, then rotated, then translated.
 */
#include "KorvoCore/Components.h"

#include <glm/gtc/matrix_transform.hpp>

glm::mat4 FTransformComponent::GetMatrix() const
{
	const glm::mat4 Translated = glm::translate(glm::mat4(1.0f), Position);
	return glm::scale(Translated * glm::mat4_cast(Rotation), Scale);
}
