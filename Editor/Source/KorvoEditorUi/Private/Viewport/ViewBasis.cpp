/*
 * Converts between world space and viewport pixels. MakeViewBasis checks its input once and builds
 * an orthonormal frame, and the projection, ray and pixel-size functions test its valid flag
 * before using it. Pixel coordinates start at the top left with Y pointing down, while the basis
 * has Y pointing up, hence the sign flips. The last two functions need no basis.
 */
#include "KorvoEditorUi/Viewport/ViewBasis.h"
#include "KorvoCore/FiniteVector.h"

#include <algorithm>
#include <cmath>

namespace
{
bool IsFinite(const glm::vec2& Value)
{
	return std::isfinite(Value.x) && std::isfinite(Value.y);
}

} // namespace

FViewBasis MakeViewBasis(const glm::vec3& Eye, const glm::vec3& Target, const glm::vec3& Up, float FovY,
                         const glm::vec2& Size)
{
	const FViewBasis Invalid;
	// An infinite size would pass the lower bound and turn every projection and ray into NaN.
	if (!IsFinite(Eye) || !IsFinite(Target) || !IsFinite(Up) || !IsFinite(Size))
	{
		return Invalid;
	}
	// The negated comparisons also reject NaN, which fails every ordered comparison.
	if (!(FovY > 0.001f && FovY < 3.1415f) || !(Size.x >= 1.0f && Size.y >= 1.0f))
	{
		return Invalid;
	}
	const glm::vec3 Offset = Target - Eye;
	const float OffsetLengthSquared = glm::dot(Offset, Offset);
	if (!(OffsetLengthSquared >= 1e-12f) || !std::isfinite(OffsetLengthSquared))
	{
		return Invalid;
	}
	const glm::vec3 Forward = Offset / std::sqrt(OffsetLengthSquared);
	const glm::vec3 Right = glm::cross(Forward, Up);
	const float RightLengthSquared = glm::dot(Right, Right);
	// The cross product vanishes when Up is zero or parallel to the view direction, which leaves
	// the roll undefined. Up itself need not be of unit length.
	if (!(RightLengthSquared >= 1e-12f) || !std::isfinite(RightLengthSquared))
	{
		return Invalid;
	}

	FViewBasis Basis;
	Basis.Eye = Eye;
	Basis.Forward = Forward;
	Basis.Right = Right / std::sqrt(RightLengthSquared);
	// Both inputs are perpendicular unit vectors, so the result needs no normalising.
	Basis.Up = glm::cross(Basis.Right, Forward);
	Basis.TanHalfFovY = std::tan(FovY * 0.5f);
	Basis.ViewportSize = Size;
	Basis.bValid = true;
	return Basis;
}

bool ProjectToViewport(const FViewBasis& Basis, const glm::vec3& Point, glm::vec2& OutPoint, float* OutDepth)
{
	if (!Basis.bValid || !IsFinite(Point))
	{
		return false;
	}
	const glm::vec3 Offset = Point - Basis.Eye;
	// Depth is measured along the view direction, not as the straight distance to the eye. Points
	// behind the eye would otherwise project mirrored.
	const float Depth = glm::dot(Offset, Basis.Forward);
	if (!(Depth > 0.0001f))
	{
		return false;
	}
	const float Aspect = Basis.ViewportSize.x / Basis.ViewportSize.y;
	const float Tan = Basis.TanHalfFovY;
	const float NdcX = glm::dot(Offset, Basis.Right) / (Aspect * Tan * Depth);
	const float NdcY = glm::dot(Offset, Basis.Up) / (Tan * Depth);
	// In an 800 by 600 view with a tangent of 1, a point 2 right, 1 up and 4 ahead has NDC (0.375,
	// 0.25) and lands on pixel (550, 225).
	OutPoint.x = (NdcX * 0.5f + 0.5f) * Basis.ViewportSize.x;
	OutPoint.y = (0.5f - NdcY * 0.5f) * Basis.ViewportSize.y;
	if (OutDepth != nullptr)
	{
		*OutDepth = Depth;
	}
	// The outputs are already written when an overflow makes this false, so callers must go by the
	// result.
	return IsFinite(OutPoint);
}

FRay MakeViewRay(const FViewBasis& Basis, const glm::vec2& Point)
{
	FRay Ray;
	Ray.Origin = Basis.Eye;
	if (!Basis.bValid)
	{
		return Ray;
	}
	const float Width = Basis.ViewportSize.x;
	const float Height = Basis.ViewportSize.y;
	const float Tan = Basis.TanHalfFovY;
	// Inverse of ProjectToViewport at depth 1: pixel (550, 225) of that 800 by 600 view gives X
	// 0.5 and Y 0.25.
	const float X = (2.0f * Point.x / Width - 1.0f) * Tan * (Width / Height);
	const float Y = (1.0f - 2.0f * Point.y / Height) * Tan;
	const glm::vec3 Direction = glm::normalize(Basis.Forward + X * Basis.Right + Y * Basis.Up);
	// A NaN mouse position or one so far off the image that the sum overflows has no direction.
	Ray.Direction = IsFinite(Direction) ? Direction : Basis.Forward;
	return Ray;
}

float WorldSizeOfPixels(const FViewBasis& Basis, float Depth, float Pixels)
{
	if (!Basis.bValid)
	{
		return 0.0f;
	}
	// The view is 2 * Depth * tangent high at this depth. At depth 10 with tangent 1 and 600
	// pixels, 60 pixels cover 2 units.
	return Depth * (2.0f * Pixels) * Basis.TanHalfFovY / Basis.ViewportSize.y;
}

glm::uvec2 ComputeViewportPixels(float Width, float Height, float ScaleX, float ScaleY, std::uint32_t Maximum)
{
	if (!std::isfinite(Width) || !std::isfinite(Height) || !std::isfinite(ScaleX) || !std::isfinite(ScaleY))
	{
		return glm::uvec2(0u);
	}
	if (Width < 1.0f || Height < 1.0f || ScaleX <= 0.0f || ScaleY <= 0.0f)
	{
		return glm::uvec2(0u);
	}
	// Capped in double: a maximum near 2^32 rounds up as a float and would overflow the conversion.
	const double Cap = static_cast<double>(Maximum);
	// The cap also absorbs a product that overflowed to infinity. A scale below 1 can still floor
	// a side to 0.
	const double X = std::min(static_cast<double>(std::floor(Width * ScaleX)), Cap);
	const double Y = std::min(static_cast<double>(std::floor(Height * ScaleY)), Cap);
	return glm::uvec2(static_cast<std::uint32_t>(X), static_cast<std::uint32_t>(Y));
}

float DistanceToSegment(const glm::vec2& Point, const glm::vec2& Start, const glm::vec2& End)
{
	const glm::vec2 Delta = End - Start;
	const float LengthSquared = glm::dot(Delta, Delta);
	if (LengthSquared < 1e-12f)
	{
		return glm::length(Point - Start);
	}
	// Clamping measures to the nearer end when the point lies past it: from (13, 4) to the segment
	// (0, 0)-(10, 0), T is 1 and the distance 5.
	const float T = std::clamp(glm::dot(Point - Start, Delta) / LengthSquared, 0.0f, 1.0f);
	return glm::length(Point - (Start + T * Delta));
}
