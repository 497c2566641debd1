#pragma once

// A view frustum of five or six planes for conservative box culling. A default frustum has
// no planes in use and accepts every box.

#include "KorvoCore/Shadows.h"

#include <glm/glm.hpp>

#include <array>
#include <cstdint>

struct FFrustum
{
	// (a, b, c, d): a point p is inside when a*p.x + b*p.y + c*p.z + d >= 0.
	std::array<glm::vec4, 6> Planes{};
	std::uint32_t PlaneCount = 0;
};

// Planes in the order left, right, bottom, top, far, near (depth 0..1). Without the near
// plane the frustum is open toward the viewer, as shadow casters need.
FFrustum MakeFrustum(const glm::mat4& ViewProjection, bool bWithNearPlane);

// True for an invalid box; may report a box near a frustum corner as visible.
bool IsBoxInFrustum(const FFrustum& Frustum, const FBox& Box);
