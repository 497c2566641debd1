/*
 * Takes the planes of a view frustum from a view-projection matrix, facing inwards, and tests
 * boxes against them.
 */
#include "KorvoCore/Frustum.h"

namespace
{
glm::vec4 GetRow(const glm::mat4& Matrix, int Row)
{
	return glm::vec4(Matrix[0][Row], Matrix[1][Row], Matrix[2][Row], Matrix[3][Row]);
}
} // namespace

FFrustum MakeFrustum(const glm::mat4& ViewProjection, bool bWithNearPlane)
{
	const glm::vec4 R0 = GetRow(ViewProjection, 0);
	const glm::vec4 R1 = GetRow(ViewProjection, 1);
	const glm::vec4 R2 = GetRow(ViewProjection, 2);
	const glm::vec4 R3 = GetRow(ViewProjection, 3);

	FFrustum Frustum;
	// Depth runs from 0 to w, so R2 alone is the near plane. It stands last so that a smaller
	// PlaneCount leaves it out.
	Frustum.Planes = {R3 + R0, R3 - R0, R3 + R1, R3 - R1, R3 - R2, R2};
	Frustum.PlaneCount = bWithNearPlane ? 6u : 5u;
	for (std::uint32_t Index = 0; Index < Frustum.PlaneCount; ++Index)
	{
		glm::vec4& Plane = Frustum.Planes[Index];
		const float Length = glm::length(glm::vec3(Plane));
		if (Length > 1e-8f)
		{
			Plane /= Length;
		}
	}
	return Frustum;
}

bool IsBoxInFrustum(const FFrustum& Frustum, const FBox& Box)
{
	if (!Box.IsValid())
	{
		// A box without valid bounds counts as visible.
		return true;
	}
	for (std::uint32_t Index = 0; Index < Frustum.PlaneCount && Index < Frustum.Planes.size(); ++Index)
	{
		const glm::vec4& Plane = Frustum.Planes[Index];
		// The corner farthest along the plane's normal: if even that lies behind the plane, the
		// whole box does.
		const glm::vec3 Far(Plane.x >= 0.0f ? Box.Max.x : Box.Min.x, Plane.y >= 0.0f ? Box.Max.y : Box.Min.y,
		                    Plane.z >= 0.0f ? Box.Max.z : Box.Min.z);
		if (Plane.x * Far.x + Plane.y * Far.y + Plane.z * Far.z + Plane.w < 0.0f)
		{
			return false;
		}
	}
	return true;
}
