/*
 * Provides bounding box operations and fits an orthographic light projection around a scene box.
 * BuildDirectionalShadow encloses the box in a sphere, builds axes from the light direction and
 * maps the result to clip space with depth 1 nearest the light and 0 farthest from it. Input it
 * cannot use returns the shadow before bValid is set to true.
 */
#include "KorvoCore/Shadows.h"
#include "KorvoCore/FiniteVector.h"

#include <algorithm>
#include <cmath>

// Equal bounds count, so a single point is a valid box; a NaN bound fails the comparison.
bool FBox::IsValid() const
{
	return Min.x <= Max.x && Min.y <= Max.y && Min.z <= Max.z;
}

void FBox::Expand(const glm::vec3& Point)
{
	Min = glm::min(Min, Point);
	Max = glm::max(Max, Point);
}

void FBox::Expand(const FBox& Other)
{
	// An invalid box adds nothing, so its out-of-order corners cannot stretch this one.
	if (Other.IsValid())
	{
		Expand(Other.Min);
		Expand(Other.Max);
	}
}

glm::vec3 FBox::GetCenter() const
{
	return (Min + Max) * 0.5f;
}

FBox TransformBox(const FBox& Box, const glm::mat4& Matrix)
{
	FBox Result;
	if (!Box.IsValid())
	{
		return Result;
	}
	for (int Corner = 0; Corner < 8; ++Corner)
	{
		// The bits of Corner pick the maximum per axis: 5 is binary 101 and gives Max.x, Min.y,
		// Max.z. All eight are needed because a rotation can make any corner the extreme one.
		const glm::vec4 Point((Corner & 1) ? Box.Max.x : Box.Min.x, (Corner & 2) ? Box.Max.y : Box.Min.y,
		                      (Corner & 4) ? Box.Max.z : Box.Min.z, 1.0f);
		Result.Expand(glm::vec3(Matrix * Point));
	}
	return Result;
}

FBox ClipBoxToDistance(const FBox& Box, const glm::vec3& Centre, float Distance)
{
	if (!Box.IsValid() || !(Distance > 0.0f) || !std::isfinite(Distance) || !IsFinite(Centre))
	{
		return FBox();
	}
	const glm::vec3 Low = glm::max(Box.Min, Centre - Distance);
	const glm::vec3 High = glm::min(Box.Max, Centre + Distance);
	if (Low.x <= High.x && Low.y <= High.y && Low.z <= High.z)
	{
		FBox Result;
		Result.Min = Low;
		Result.Max = High;
		return Result;
	}
	return FBox();
}

FDirectionalShadow BuildDirectionalShadow(const FBox& SceneBox, const glm::vec3& LightDirection,
                                          std::uint32_t Resolution)
{
	FDirectionalShadow Shadow;
	if (!SceneBox.IsValid() || !IsFinite(SceneBox.Min) || !IsFinite(SceneBox.Max) || !IsFinite(LightDirection) ||
	    Resolution <= 3)
	{
		return Shadow;
	}
	const float Length = glm::length(LightDirection);
	if (Length < 1e-6f)
	{
		return Shadow;
	}
	const glm::vec3 Forward = LightDirection / Length;
	// A nearly vertical light is almost parallel to the Y axis, and their cross product would be
	// too short to normalize, so X takes over.
	const glm::vec3 Reference = std::abs(Forward.y) < 0.99f ? glm::vec3(0.0f, 1.0f, 0.0f) : glm::vec3(1.0f, 0.0f, 0.0f);
	const glm::vec3 Right = glm::normalize(glm::cross(Reference, Forward));
	const glm::vec3 Up = glm::cross(Forward, Right);

	const glm::vec3 Centre = SceneBox.GetCenter();
	// Half the diagonal does not depend on the light direction, so turning the light leaves the
	// texel size unchanged.
	const float Radius = std::max(glm::length(SceneBox.Max - SceneBox.Min) * 0.5f * 1.001f, 0.01f);
	// Two texels are held back as a border: at Resolution 1024 the sphere spans 1022 texels and
	// Extent adds one on each side, which also covers the shift of up to one texel from the
	// snapping.
	const float Texel = 2.0f * Radius / static_cast<float>(Resolution - 2);
	const float Extent = Radius + Texel;

	// Snapping the light-space centre to whole texels keeps shadow edges from crawling as the
	// scene box moves.
	const float SnappedX = std::floor(glm::dot(Right, Centre) / Texel) * Texel;
	const float SnappedY = std::floor(glm::dot(Up, Centre) / Texel) * Texel;
	const float DepthCentre = glm::dot(Forward, Centre);
	const float DepthRange = 2.0f * Extent;

	glm::mat4 Matrix(0.0f);
	for (int Axis = 0; Axis < 3; ++Axis)
	{
		Matrix[Axis] = glm::vec4(Right[Axis] / Extent, Up[Axis] / Extent, -Forward[Axis] / DepthRange, 0.0f);
	}
	Matrix[3] = glm::vec4(-SnappedX / Extent, -SnappedY / Extent, (DepthCentre + Extent) / DepthRange, 1.0f);

	Shadow.bValid = true;
	Shadow.ViewProjection = Matrix;
	Shadow.DepthRange = DepthRange;
	Shadow.TexelSize = Texel;
	return Shadow;
}
