#pragma once

// The camera of one rendered 3D image as overlays, picking and drags see it, rebuilt every frame.
// World space is right-handed with +Y up; viewport points start at the image's top-left corner, x
// right and y down, in the units of ViewportSize. Everything here is pure: bad input gives an
// invalid basis, a false result or a defined fallback, never a NaN and never an assertion.

#include <glm/glm.hpp>

#include <cstdint>

// Built only by MakeViewBasis. When bValid is false every field holds its default.
struct FViewBasis
{
	glm::vec3 Eye = glm::vec3(0.0f);
	glm::vec3 Right = glm::vec3(1.0f, 0.0f, 0.0f);
	glm::vec3 Up = glm::vec3(0.0f, 1.0f, 0.0f);
	glm::vec3 Forward = glm::vec3(0.0f, 0.0f, -1.0f);
	float TanHalfFovY = 1.0f;
	glm::vec2 ViewportSize = glm::vec2(1.0f);
	bool bValid = false;
};

// Direction has unit length.
struct FRay
{
	glm::vec3 Origin = glm::vec3(0.0f);
	glm::vec3 Direction = glm::vec3(0.0f, 0.0f, -1.0f);
};

// Invalid unless every input is finite, 0.001 < FovY < 3.1415, both sides of Size are at least 1,
// the target is away from the eye and Up is not parallel to the view direction.
FViewBasis MakeViewBasis(const glm::vec3& Eye, const glm::vec3& Target, const glm::vec3& Up, float FovY,
                         const glm::vec2& Size);

// False, writing nothing, for an invalid basis, a non-finite point or a point at most 0.0001 in
// front of the eye. OutDepth (optional) is the distance along Forward. Points outside the image
// still project.
bool ProjectToViewport(const FViewBasis& Basis, const glm::vec3& Point, glm::vec2& OutPoint, float* OutDepth = nullptr);

// The ray from the eye through a viewport point; the inverse of ProjectToViewport. An invalid basis
// gives the default direction and a point that yields no finite direction gives Forward.
FRay MakeViewRay(const FViewBasis& Basis, const glm::vec2& Point);

// The world length that Pixels viewport units cover at Depth; 0 for an invalid basis.
float WorldSizeOfPixels(const FViewBasis& Basis, float Depth, float Pixels);

// The pixel size of a render target for a region of Width x Height units at the given framebuffer
// scale, each side floored and capped at Maximum (the aspect is not kept when capping); (0, 0) for a
// region below 1 unit, a scale of 0 or less, or a non-finite value.
glm::uvec2 ComputeViewportPixels(float Width, float Height, float ScaleX, float ScaleY, std::uint32_t Maximum);

// The distance from Point to the segment Start..End; a segment shorter than 1e-6 counts as Start.
float DistanceToSegment(const glm::vec2& Point, const glm::vec2& Start, const glm::vec2& End);
