#pragma once

// Nimbra probe volumes: a world-aligned box filled with a regular grid of light probes, each
// holding first-order (L1) spherical harmonics of the indirect light at its position. Grids
// come from a volume component (for baking) or a probe file (for rendering); up to four are
// packed side by side into one atlas whose per-volume constants the surface shader reads.
// Plain data and pure functions; nothing here fails.

#include "KorvoCore/Components.h"

#include <glm/ext/vector_int3.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

inline constexpr float NimbraMinSpacing = 0.25f;
inline constexpr float NimbraMaxSpacing = 64.0f;
inline constexpr std::size_t MaxNimbraAtlasEntries = 4;

// Four RGB coefficients in basis order c0 (constant), c1 (y), c2 (z), c3 (x).
using FNimbraSh = std::array<glm::vec3, 4>;

struct FNimbraGridLayout
{
	glm::ivec3 Counts{0};   // probes along X, Y, Z
	glm::vec3 Origin{0.0f}; // world position of probe (0, 0, 0)
	float Spacing = 1.0f;

	// 0 when any count is 0 or negative.
	std::uint64_t GetProbeCount() const;
	// 2..128 probes per axis, at most 65536 in all, finite positive spacing, finite origin.
	bool IsValid() const;
	// X fastest, then Y, then Z.
	std::size_t GetIndex(int X, int Y, int Z) const;
	glm::vec3 GetPosition(int X, int Y, int Z) const;
	// Position of the last probe.
	glm::vec3 GetMax() const;
};

struct FNimbraProbeGrid
{
	FNimbraGridLayout Layout;
	std::vector<FNimbraSh> Probes; // in probe-index order
	std::uint64_t SceneHash = 0;   // carried for the bake, not interpreted

	bool IsValid() const;
	// Trilinear between the eight probes around the point, clamped to the grid; zero for an
	// invalid grid.
	FNimbraSh SampleSh(const glm::vec3& Point) const;
	glm::vec3 SampleIrradiance(const glm::vec3& Point, const glm::vec3& Normal) const;
	// 1 inside the probe box, falling to 0 half a spacing outside it.
	float GetCoverage(const glm::vec3& Point) const;
};

struct FNimbraAtlasEntry
{
	FNimbraGridLayout Layout;
	glm::ivec3 Offset{0}; // texel of the grid's probe (0, 0, 0)
};

struct FNimbraAtlas
{
	glm::ivec3 Size{0};
	std::vector<FNimbraAtlasEntry> Entries;
	// One texel array per coefficient, index (z * Size.y + y) * Size.x + x.
	std::array<std::vector<glm::vec3>, 4> Coefficients;

	bool IsEmpty() const { return Entries.empty(); }
};

// The six per-volume vectors of the frame block: origin + strength, last probe + spacing,
// inverse extent, half texel, atlas scale, atlas offset.
struct FNimbraVolumeShaderData
{
	std::array<glm::vec4, 6> Vectors{};
};
static_assert(sizeof(FNimbraVolumeShaderData) == 96);

// The world-aligned grid a volume bakes: at least the requested size, centred on the entity,
// with the spacing widened until the grid fits the probe limits.
FNimbraGridLayout MakeNimbraGridLayout(const FTransformComponent& Transform, const FNimbraVolumeComponent& Volume);

// The L1 basis of a direction (not normalised here).
std::array<float, 4> GetNimbraShBasis(const glm::vec3& Direction);
void AddNimbraShSample(FNimbraSh& Coefficients, const glm::vec3& Direction, const glm::vec3& Radiance, float Weight);
// Irradiance divided by pi toward the normal, never negative.
glm::vec3 EvaluateNimbraSh(const FNimbraSh& Coefficients, const glm::vec3& Normal);

// Indices by decreasing box volume, stable, so smaller volumes are laid over larger ones.
std::vector<std::uint32_t> GetNimbraBlendOrder(std::span<const FNimbraGridLayout> Layouts);

// The first four valid grids side by side along X; empty when none is valid.
FNimbraAtlas BuildNimbraAtlas(std::span<const FNimbraProbeGrid> Grids);

// All zeros for an index beyond the entries.
FNimbraVolumeShaderData GetNimbraVolumeShaderData(const FNimbraAtlas& Atlas, std::size_t Index, float Strength);

// What the surface shader computes for one volume at a surface point.
glm::vec3 SampleNimbraAtlas(const FNimbraAtlas& Atlas, const FNimbraVolumeShaderData& ShaderData,
                            const glm::vec3& Position, const glm::vec3& Normal, float& OutCoverage);
