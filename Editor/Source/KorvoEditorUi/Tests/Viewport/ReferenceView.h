#pragma once

// The view the picking and gizmo tests measure against.

#include "KorvoEditorUi/Viewport/ViewBasis.h"
#include "KorvoTest/TestNumbers.h"

#include <glm/glm.hpp>

// Eye (0, 0, 5) looking at the origin, 90 degrees, 200 x 100.
inline FViewBasis MakeReferenceBasis()
{
	return MakeViewBasis(glm::vec3(0, 0, 5), glm::vec3(0.0f), glm::vec3(0, 1, 0), QuarterTurn, glm::vec2(200, 100));
}
