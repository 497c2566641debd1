#pragma once

// The built-in physically based sky: single Rayleigh and Mie scattering of sunlight in a
// spherical atmosphere seen from 2 m above the ground, with a lit ground below the horizon.
// Computed on the processor in double precision; nothing here fails (bad directions and
// hazes are replaced, non-finite radiance becomes 0).

#include "KorvoAssets/Cubemap.h"

#include <glm/glm.hpp>

#include <cstdint>

struct FSkyParameters
{
	glm::vec3 SunDirection = glm::vec3(0.37139067f, 0.74278134f, 0.557086f); // toward the sun
	float Haze = 1.0f;                                                       // used clamped to 0..10, 1 when not finite
	glm::vec3 GroundColor = glm::vec3(0.08f, 0.085f, 0.09f);
};

// The sky as a cubemap of FaceSize (above 0, fatal check otherwise). The six faces are
// computed on six worker threads that are joined before returning; no sun disc.
FCubemap MakeAtmosphereSky(std::uint32_t FaceSize, const FSkyParameters& Sky);

glm::vec3 ComputeSkyRadiance(const glm::vec3& Direction, const FSkyParameters& Sky);

// Sunlight that reaches the viewer through the atmosphere, 0 when the sun is below the ground.
glm::vec3 ComputeSunTransmittance(const glm::vec3& SunDirection, float Haze);

// True when a sky built from one would visibly differ from the other.
bool SkyParametersDiffer(const FSkyParameters& A, const FSkyParameters& B);
