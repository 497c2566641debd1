#pragma once

// The placement logic behind foliage painting: adds copies of a foliage type inside a brush
// disc on the ground, or removes copies under it. World space with +Y up; the ground is found
// by rays cast straight down. The caller owns the instance list and the 32-bit random state and
// passes both on every application, so an application is reproducible from the state, the
// inputs and the ground. Pure functions; any thread.

#include "KorvoCore/Components.h"
#include "KorvoCore/Foliage.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// Painting never grows a list past this many copies.
inline constexpr std::size_t FoliageMaxPaintedCopies = 200000;
// Candidates one paint application tests at most.
inline constexpr std::uint64_t FoliageMaxAttempts = 2000;

struct FFoliageBrush
{
	float Radius = 5.0f;       // world metres
	float PaintDensity = 0.5f; // share of the type's target count one paint application tries to add
	float EraseDensity = 0.5f; // chance that one erase application removes a copy under the brush
};

// The model's local bounding box, as the model renderer reports it.
struct FFoliageBounds
{
	glm::vec3 Min{0.0f};
	glm::vec3 Max{0.0f};
};

// Where the ray first meets the paintable ground within MaxDistance. On true the point lies on
// the ray and the normal is unit length and faces the ray's origin; on false the outputs are
// not to be used.
using FFoliageGroundRaycast = std::function<bool(const glm::vec3& Origin, const glm::vec3& Direction, float MaxDistance,
                                                 glm::vec3& OutPoint, glm::vec3& OutNormal)>;

// Radius 0.1..1000, densities 0..1; a non-finite value becomes its default.
FFoliageBrush SanitizeFoliageBrush(const FFoliageBrush& Brush);

// A xorshift32 step: a float in [0, 1) with 24 bits of resolution. A zero state, which xorshift
// cannot leave, is replaced by a fixed seed that itself gives the value.
float NextFoliageRandom(std::uint32_t& State);

// Appends copies of the type in the disc around Centre until it holds its target count, and
// returns how many were appended. Existing copies are never moved or removed.
std::uint64_t PaintFoliage(const FFoliageComponent& Type, const FFoliageBrush& Brush, const glm::vec3& Centre,
                           const FFoliageGroundRaycast& Ground, std::uint32_t& State,
                           std::vector<FFoliageInstance>& Instances, const std::optional<FFoliageBounds>& Bounds);

// Removes copies under the brush (within a vertical band of Radius + 5 around the centre), each
// with the brush's erase chance; survivors keep their order. Returns how many were removed.
std::uint64_t EraseFoliage(const FFoliageBrush& Brush, const glm::vec3& Centre, std::uint32_t& State,
                           std::vector<FFoliageInstance>& Instances);
