#pragma once

// Uniform blocks shared byte for byte by the processor and the GPU programs (std140 vec4
// members only, so no padding rules apply). The offsets are part of the shader interface;
// change them only together with the shaders.

#include <glm/vec4.hpp>

#include <cstddef>

// Fog block, set 3 binding 259, read by the fog pass.
struct FFog
{
	glm::vec4 Shape{0.0f}; // density, height falloff, base height, anisotropy g
	glm::vec4 Range{0.0f}; // start distance, end distance, sun scattering strength, 0
	glm::vec4 Color{0.0f}; // fog colour, 0
};

// Ocean block, set 2 binding 258, read by both ocean stages.
struct FOcean
{
	glm::vec4 Placement{0.0f};    // centre x, sea level, centre z, size of the square
	glm::vec4 Timing{0.0f};       // wave time, grid quads per side, 0, 0
	glm::vec4 Look{0.0f};         // foam, foam threshold, foam softness, crest height reference
	glm::vec4 WaveA[4]{};         // per wave: direction x, direction z, wavenumber, amplitude
	glm::vec4 WaveB[4]{};         // per wave: angular frequency, steepness, phase, 0
	glm::vec4 DeepColor{0.0f};    // colour, 0
	glm::vec4 ScatterColor{0.0f}; // colour, 0
};

static_assert(sizeof(glm::vec4) == 16);
static_assert(offsetof(FFog, Shape) == 0);
static_assert(offsetof(FFog, Range) == 16);
static_assert(offsetof(FFog, Color) == 32);
static_assert(sizeof(FFog) == 48);

static_assert(offsetof(FOcean, Placement) == 0);
static_assert(offsetof(FOcean, Timing) == 16);
static_assert(offsetof(FOcean, Look) == 32);
static_assert(offsetof(FOcean, WaveA) == 48);
static_assert(offsetof(FOcean, WaveB) == 112);
static_assert(offsetof(FOcean, DeepColor) == 176);
static_assert(offsetof(FOcean, ScatterColor) == 192);
static_assert(sizeof(FOcean) == 208);
