#pragma once

// Terrain data: the Terrain component's ranges, its layers, and the square height grid of
// 16-bit samples with its queries. A terrain is centred on its entity's origin: sample
// (x, z) lies at (x * cell - Size/2, height, z * cell - Size/2), cell = Size / (Resolution - 1);
// callers apply the entity's transform. Pure functions of their arguments; any thread.
// Queries on an unusable grid (see FHeightGrid::IsUsable) return flat or missing answers.

#include "KorvoCore/Components.h"
#include "KorvoCore/Result.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::int32_t TerrainMinResolution = 9;
inline constexpr std::int32_t TerrainMaxResolution = 513;
inline constexpr std::int32_t TerrainMinWeightResolution = 16;
inline constexpr std::int32_t TerrainMaxWeightResolution = 1024;
inline constexpr std::uint16_t TerrainFlatSample = 32768; // height 0

// One texture layer as the renderer reads it.
struct FTerrainLayer
{
	std::string Texture;
	float Size = 4.0f;
	glm::vec3 Tint{1.0f, 1.0f, 1.0f};
};

// Sample (x, z) is Samples[z * Resolution + x]; a sample s is the height
// (s - 32768) * HeightRange / 65536.
struct FHeightGrid
{
	std::int32_t Resolution = 0;
	float Size = 0.0f;
	float HeightRange = 0.0f;
	std::vector<std::uint16_t> Samples;

	// At least two samples per side and exactly Resolution squared of them.
	bool IsUsable() const;
	// Size when Resolution < 2.
	float GetCellSize() const;
	// X and Z are clamped into the grid; 0 for a grid without that sample.
	float GetHeight(std::int32_t X, std::int32_t Z) const;
	glm::vec3 GetPoint(std::int32_t X, std::int32_t Z) const;
};

// Integers clamped; finite floats clamped, non-finite ones replaced by the defaults; text kept.
FTerrainComponent SanitizeTerrain(const FTerrainComponent& Component);

// Index clamped to 0..3; values as stored, not sanitised.
FTerrainLayer GetTerrainLayer(const FTerrainComponent& Component, std::int32_t Index);
// (1 / LayerSize0, ..., 1 / LayerSize3) of the sanitised component.
glm::vec4 GetTerrainTileScale(const FTerrainComponent& Component);
// "LayerTexture" and 2 give "LayerTexture2"; the index is clamped to 0..3.
std::string GetTerrainLayerFieldName(std::string_view Prefix, std::int32_t Index);

float SampleToHeight(std::uint16_t Sample, float HeightRange);
// Rounded half away from zero and clamped; a non-finite height gives 0.
std::uint16_t HeightToSample(float Height, float HeightRange);

// Two bytes per sample, low byte first, base64 text.
std::string EncodeTerrainHeights(std::span<const std::uint16_t> Samples);

// The sanitised component's Resolution, Size and HeightRange, every sample flat.
FHeightGrid MakeFlatHeightGrid(const FTerrainComponent& Component);
// The flat grid for empty Heights, else the decoded samples; fails on bad base64 or a
// sample count that does not fill the grid.
TResult<FHeightGrid> MakeHeightGrid(const FTerrainComponent& Component);

// Same resolution, size, height range and samples.
bool IsSameHeightGrid(const FHeightGrid& A, const FHeightGrid& B);

// Height at terrain-local (X, Z), interpolated over the same triangles the terrain mesh
// draws; outside the terrain the nearest edge's height.
float SampleTerrainHeight(const FHeightGrid& Grid, float X, float Z);
// Unit normal at sample (X, Z) from central differences, one-sided at the edges.
glm::vec3 GetTerrainNormal(const FHeightGrid& Grid, std::int32_t X, std::int32_t Z);
// First crossing of the terrain-local ray Origin + t * Direction (t in 0..MaxDistance, in
// multiples of Direction) with the surface. False on a miss or an unusable grid.
bool RaycastTerrain(const FHeightGrid& Grid, glm::vec3 Origin, glm::vec3 Direction, float MaxDistance,
                    float& OutDistance);

// "terrain:" and 16 lowercase hex digits hashed from the sanitised Resolution, Size,
// HeightRange and Heights text; weights and layers do not change it.
std::string MakeTerrainAsset(const FTerrainComponent& Component);
// The 64-bit hash inside that name.
std::uint64_t HashTerrainData(const FTerrainComponent& Sanitised);
