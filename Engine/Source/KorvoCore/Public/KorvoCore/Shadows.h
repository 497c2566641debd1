#pragma once

// Axis-aligned boxes and the texel-snapped orthographic fit of the main light's shadow.
// Pure functions: bad input (invalid boxes, non-finite values, degenerate directions) gives
// the empty box or an invalid shadow, never an error.

#include <glm/glm.hpp>

#include <cstdint>

// An axis-aligned box. The default box is empty, and an empty box is invalid.
struct FBox
{
	glm::vec3 Min = glm::vec3(1e30f);
	glm::vec3 Max = glm::vec3(-1e30f);

	// Min <= Max on all three axes; a NaN component makes the box invalid.
	bool IsValid() const;
	void Expand(const glm::vec3& Point);
	// An invalid Other changes nothing.
	void Expand(const FBox& Other);
	glm::vec3 GetCenter() const;
};

struct FDirectionalShadow
{
	bool bValid = false;
	glm::mat4 ViewProjection = glm::mat4(1.0f); // world to shadow clip (x, y in -1..1, depth 0..1)
	float DepthRange = 0.0f;                    // world length that depth 0..1 spans
	float TexelSize = 0.0f;                     // world size of one shadow-map texel
};

// The box around the eight transformed corners (no division by w); invalid in, invalid out.
FBox TransformBox(const FBox& Box, const glm::mat4& Matrix);

// The part of the box within Distance of Centre on every axis; empty when nothing is left
// or the distance or centre is unusable.
FBox ClipBoxToDistance(const FBox& Box, const glm::vec3& Centre, float Distance);

// Fits a square orthographic shadow around the box's bounding sphere, snapped to whole
// texels of a Resolution-wide map. LightDirection points from the scene toward the light.
FDirectionalShadow BuildDirectionalShadow(const FBox& SceneBox, const glm::vec3& LightDirection,
                                          std::uint32_t Resolution);
