/*
 * Converts terrain components into square height grids and answers height, normal and ray queries
 * on them. SanitizeTerrain limits the numeric settings, MakeFlatHeightGrid sizes a grid from the
 * result, and MakeHeightGrid fills it from base64 text of 16-bit samples, the format
 * EncodeTerrainHeights writes. Queries work in the terrain's own space, centred on the origin in X
 * and Z, and treat each cell as two triangles. HashTerrainData condenses the shape data into the
 * number from which MakeTerrainAsset builds a name.
 */
#include "KorvoCore/Terrain.h"

#include "KorvoCore/Base64Text.h"
#include "KorvoCore/SanitizeValues.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>

namespace
{
constexpr std::uint64_t FnvOffsetBasis = 0xcbf29ce484222325ull;
constexpr std::uint64_t FnvPrime = 0x100000001b3ull;

// FNV-1a: the XOR comes before the multiplication, and swapping them would change every terrain
// asset name.
void HashBytes(std::uint64_t& Hash, std::span<const std::uint8_t> Bytes)
{
	for (const std::uint8_t Byte : Bytes)
	{
		Hash ^= Byte;
		Hash *= FnvPrime;
	}
}

void HashWord(std::uint64_t& Hash, std::uint32_t Word)
{
	// Bytes are taken lowest first by shifting, so the hash does not depend on the machine's byte
	// order.
	const std::uint8_t Bytes[4] = {static_cast<std::uint8_t>(Word), static_cast<std::uint8_t>(Word >> 8),
	                               static_cast<std::uint8_t>(Word >> 16), static_cast<std::uint8_t>(Word >> 24)};
	HashBytes(Hash, Bytes);
}

glm::vec3 ClampTint(const glm::vec3& Tint, const glm::vec3& Fallback)
{
	glm::vec3 Result;
	for (int Axis = 0; Axis < 3; ++Axis)
	{
		Result[Axis] = ClampFinite(Tint[Axis], 0.0f, 4.0f, Fallback[Axis]);
	}
	return Result;
}
} // namespace

bool FHeightGrid::IsUsable() const
{
	// At least two samples per side are needed to form a cell. The cast widens the product before
	// it is compared with the sample count.
	return Resolution > 1 && Samples.size() == static_cast<std::size_t>(Resolution) * Resolution;
}

float FHeightGrid::GetCellSize() const
{
	// Samples sit on the cell corners, so 101 samples across a Size of 100 make 100 cells of 1
	// unit.
	return Resolution < 2 ? Size : Size / static_cast<float>(Resolution - 1);
}

// Indices outside the grid take the nearest edge sample, which lets neighbour lookups run past the
// border. Samples are stored row by row, with X running fastest; an index beyond a too short array
// gives 0.
float FHeightGrid::GetHeight(std::int32_t X, std::int32_t Z) const
{
	if (Resolution < 1)
	{
		return 0.0f;
	}
	X = std::clamp(X, 0, Resolution - 1);
	Z = std::clamp(Z, 0, Resolution - 1);
	const std::size_t Index = static_cast<std::size_t>(Z) * Resolution + X;
	return Index < Samples.size() ? SampleToHeight(Samples[Index], HeightRange) : 0.0f;
}

glm::vec3 FHeightGrid::GetPoint(std::int32_t X, std::int32_t Z) const
{
	const float Cell = GetCellSize();
	const float Half = Size * 0.5f;
	// Only the height lookup clamps the indices; the X and Z position continues past the edge for
	// indices outside the grid.
	return {static_cast<float>(X) * Cell - Half, GetHeight(X, Z), static_cast<float>(Z) * Cell - Half};
}

FTerrainComponent SanitizeTerrain(const FTerrainComponent& Component)
{
	const FTerrainComponent Defaults;
	// Starts from a full copy, so the textures, height text and weight text that are not limited
	// below pass through unchanged.
	FTerrainComponent Result = Component;
	Result.Resolution = std::clamp(Component.Resolution, TerrainMinResolution, TerrainMaxResolution);
	Result.Size = ClampFinite(Component.Size, 1.0f, 10000.0f, Defaults.Size);
	Result.HeightRange = ClampFinite(Component.HeightRange, 0.01f, 10000.0f, Defaults.HeightRange);
	Result.WeightResolution =
	    std::clamp(Component.WeightResolution, TerrainMinWeightResolution, TerrainMaxWeightResolution);
	Result.LayerSize0 = ClampFinite(Component.LayerSize0, 0.1f, 1000.0f, Defaults.LayerSize0);
	Result.LayerSize1 = ClampFinite(Component.LayerSize1, 0.1f, 1000.0f, Defaults.LayerSize1);
	Result.LayerSize2 = ClampFinite(Component.LayerSize2, 0.1f, 1000.0f, Defaults.LayerSize2);
	Result.LayerSize3 = ClampFinite(Component.LayerSize3, 0.1f, 1000.0f, Defaults.LayerSize3);
	Result.LayerTint0 = ClampTint(Component.LayerTint0, Defaults.LayerTint0);
	Result.LayerTint1 = ClampTint(Component.LayerTint1, Defaults.LayerTint1);
	Result.LayerTint2 = ClampTint(Component.LayerTint2, Defaults.LayerTint2);
	Result.LayerTint3 = ClampTint(Component.LayerTint3, Defaults.LayerTint3);
	return Result;
}

FTerrainLayer GetTerrainLayer(const FTerrainComponent& Component, std::int32_t Index)
{
	switch (std::clamp(Index, 0, 3))
	{
	case 0:
		return {Component.LayerTexture0, Component.LayerSize0, Component.LayerTint0};
	case 1:
		return {Component.LayerTexture1, Component.LayerSize1, Component.LayerTint1};
	case 2:
		return {Component.LayerTexture2, Component.LayerSize2, Component.LayerTint2};
	default:
		return {Component.LayerTexture3, Component.LayerSize3, Component.LayerTint3};
	}
}

glm::vec4 GetTerrainTileScale(const FTerrainComponent& Component)
{
	// Returns texture repeats per unit of length. Sanitizing first keeps each size at 0.1 or more,
	// so the divisions cannot meet a zero.
	const FTerrainComponent Sanitised = SanitizeTerrain(Component);
	return {1.0f / Sanitised.LayerSize0, 1.0f / Sanitised.LayerSize1, 1.0f / Sanitised.LayerSize2,
	        1.0f / Sanitised.LayerSize3};
}

std::string GetTerrainLayerFieldName(std::string_view Prefix, std::int32_t Index)
{
	return fmt::format("{}{}", Prefix, std::clamp(Index, 0, 3));
}

float SampleToHeight(std::uint16_t Sample, float HeightRange)
{
	// Sample 32768 is height 0. With a range of 100, sample 0 gives -50 and 65535 gives 49.998, so
	// the top of the range is not quite reached.
	return static_cast<float>(static_cast<std::int32_t>(Sample) - 32768) * HeightRange / 65536.0f;
}

std::uint16_t HeightToSample(float Height, float HeightRange)
{
	// Inverse of SampleToHeight: height 25 in a range of 100 is 16384 steps above the middle,
	// sample 49152. Heights outside the range clamp to the end samples.
	const float Scaled = Height / (HeightRange / 65536.0f) + 32768.0f;
	// NaN would pass through the clamp unchanged and reach the integer cast, so a non-finite value
	// becomes the lowest sample here.
	if (!std::isfinite(Scaled))
	{
		return 0;
	}
	return static_cast<std::uint16_t>(std::clamp(std::round(Scaled), 0.0f, 65535.0f));
}

std::string EncodeTerrainHeights(std::span<const std::uint16_t> Samples)
{
	std::vector<std::uint8_t> Bytes;
	Bytes.reserve(Samples.size() * 2);
	for (const std::uint16_t Sample : Samples)
	{
		// Low byte first, the order in which MakeHeightGrid puts the samples together again.
		Bytes.push_back(static_cast<std::uint8_t>(Sample & 0xFF));
		Bytes.push_back(static_cast<std::uint8_t>(Sample >> 8));
	}
	return EncodeBase64Text(Bytes);
}

FHeightGrid MakeFlatHeightGrid(const FTerrainComponent& Component)
{
	const FTerrainComponent Sanitised = SanitizeTerrain(Component);
	FHeightGrid Grid;
	Grid.Resolution = Sanitised.Resolution;
	Grid.Size = Sanitised.Size;
	Grid.HeightRange = Sanitised.HeightRange;
	Grid.Samples.assign(static_cast<std::size_t>(Grid.Resolution) * Grid.Resolution, TerrainFlatSample);
	return Grid;
}

// Empty height text means a flat terrain and succeeds. Text that does not decode, or whose length
// does not match the clamped resolution, fails with a message instead of being stretched or cut.
TResult<FHeightGrid> MakeHeightGrid(const FTerrainComponent& Component)
{
	FHeightGrid Grid = MakeFlatHeightGrid(Component);
	if (Component.Heights.empty())
	{
		return TResult<FHeightGrid>::Success(std::move(Grid));
	}
	std::vector<std::uint8_t> Bytes;
	if (!DecodeBase64Text(Component.Heights, Bytes))
	{
		return TResult<FHeightGrid>::Failure("The terrain heights are not valid base64 text");
	}
	const std::size_t Needed = static_cast<std::size_t>(Grid.Resolution) * Grid.Resolution;
	// Two bytes per sample: a grid of 129 x 129 needs 16641 samples, so 33282 bytes.
	if (Bytes.size() != 2 * Needed)
	{
		return TResult<FHeightGrid>::Failure(
		    fmt::format("The terrain heights hold {} samples but a grid of {} x {} needs {}", Bytes.size() / 2,
		                Grid.Resolution, Grid.Resolution, Needed));
	}
	for (std::size_t Index = 0; Index < Needed; ++Index)
	{
		Grid.Samples[Index] = static_cast<std::uint16_t>(Bytes[2 * Index] | (Bytes[2 * Index + 1] << 8));
	}
	return TResult<FHeightGrid>::Success(std::move(Grid));
}

bool IsSameHeightGrid(const FHeightGrid& A, const FHeightGrid& B)
{
	// Comparing the bits makes a NaN equal to an identical NaN and tells 0.0 from -0.0, matching
	// how HashTerrainData reads these floats.
	return A.Resolution == B.Resolution &&
	       std::bit_cast<std::uint32_t>(A.Size) == std::bit_cast<std::uint32_t>(B.Size) &&
	       std::bit_cast<std::uint32_t>(A.HeightRange) == std::bit_cast<std::uint32_t>(B.HeightRange) &&
	       A.Samples == B.Samples;
}

float SampleTerrainHeight(const FHeightGrid& Grid, float X, float Z)
{
	if (!Grid.IsUsable())
	{
		return 0.0f;
	}
	const float Cell = Grid.GetCellSize();
	const float Half = Grid.Size * 0.5f;
	const float Last = static_cast<float>(Grid.Resolution - 1);
	// NaN positions land on the first sample instead of reaching the integer conversion.
	const float GX = std::clamp(std::isnan(X) ? 0.0f : (X + Half) / Cell, 0.0f, Last);
	const float GZ = std::clamp(std::isnan(Z) ? 0.0f : (Z + Half) / Cell, 0.0f, Last);
	// On the far edge GX equals Last, so the cell index is held at the last cell and FX becomes 1
	// instead of reading past the grid.
	const std::int32_t IX = std::min(static_cast<std::int32_t>(GX), Grid.Resolution - 2);
	const std::int32_t IZ = std::min(static_cast<std::int32_t>(GZ), Grid.Resolution - 2);
	const float FX = GX - static_cast<float>(IX);
	const float FZ = GZ - static_cast<float>(IZ);
	const float H00 = Grid.GetHeight(IX, IZ);
	const float H10 = Grid.GetHeight(IX + 1, IZ);
	const float H01 = Grid.GetHeight(IX, IZ + 1);
	const float H11 = Grid.GetHeight(IX + 1, IZ + 1);
	// The cell is split along the diagonal from H10 to H01, and both formulas agree on that line,
	// so the surface has no step. With H00 0, H10 1, H01 2 and H11 5, the point 0.75, 0.75 lies in
	// the second triangle: 5 - 0.75 - 1 = 3.25.
	if (FX + FZ <= 1.0f)
	{
		return H00 + FX * (H10 - H00) + FZ * (H01 - H00);
	}
	return H11 + (1.0f - FX) * (H01 - H11) + (1.0f - FZ) * (H10 - H11);
}

// Takes the slope between the neighbours on both sides, two cells apart; on a border one neighbour
// is the sample itself and the distance shrinks to one cell. X and Z have to be indices inside the
// grid, or that distance is no longer 1 or 2.
glm::vec3 GetTerrainNormal(const FHeightGrid& Grid, std::int32_t X, std::int32_t Z)
{
	if (!Grid.IsUsable())
	{
		return {0.0f, 1.0f, 0.0f};
	}
	const float Cell = Grid.GetCellSize();
	const std::int32_t X0 = std::max(X - 1, 0);
	const std::int32_t X1 = std::min(X + 1, Grid.Resolution - 1);
	const std::int32_t Z0 = std::max(Z - 1, 0);
	const std::int32_t Z1 = std::min(Z + 1, Grid.Resolution - 1);
	const float DX = (Grid.GetHeight(X1, Z) - Grid.GetHeight(X0, Z)) / (static_cast<float>(X1 - X0) * Cell);
	const float DZ = (Grid.GetHeight(X, Z1) - Grid.GetHeight(X, Z0)) / (static_cast<float>(Z1 - Z0) * Cell);
	return glm::normalize(glm::vec3(-DX, 1.0f, -DZ));
}

// Clips the ray to the terrain's bounding box, walks it in half-cell steps until it changes sides
// of the surface, then narrows the crossing by bisection. MaxDistance and OutDistance count in
// lengths of Direction, so they are plain distances only for a unit vector. OutDistance is written
// only when there is a hit.
bool RaycastTerrain(const FHeightGrid& Grid, glm::vec3 Origin, glm::vec3 Direction, float MaxDistance,
                    float& OutDistance)
{
	if (!Grid.IsUsable() || !(MaxDistance > 0.0f))
	{
		return false;
	}
	const float Half = Grid.Size * 0.5f;
	const glm::vec3 BoxMin(-Half, -Grid.HeightRange * 0.5f, -Half);
	const glm::vec3 BoxMax(Half, Grid.HeightRange * 0.5f, Half);
	float TMin = 0.0f;
	float TMax = MaxDistance;
	for (int Axis = 0; Axis < 3; ++Axis)
	{
		// A ray parallel to these two faces never crosses them, so it either lies between them for
		// its whole length or misses.
		if (std::abs(Direction[Axis]) < 1e-9f)
		{
			if (!(Origin[Axis] >= BoxMin[Axis] && Origin[Axis] <= BoxMax[Axis]))
			{
				return false;
			}
			continue;
		}
		float Near = (BoxMin[Axis] - Origin[Axis]) / Direction[Axis];
		float Far = (BoxMax[Axis] - Origin[Axis]) / Direction[Axis];
		if (Near > Far)
		{
			std::swap(Near, Far);
		}
		// The ray is inside the box only where the ranges of all axes overlap. TMin starts at 0,
		// so nothing behind the origin counts.
		TMin = std::max(TMin, Near);
		TMax = std::min(TMax, Far);
		// Also catches NaN bounds from a non-finite ray.
		if (!(TMin <= TMax))
		{
			return false;
		}
	}
	const auto Above = [&](float T)
	{
		const glm::vec3 Point = Origin + T * Direction;
		return Point.y - SampleTerrainHeight(Grid, Point.x, Point.z);
	};
	const float StartValue = Above(TMin);
	if (StartValue == 0.0f)
	{
		OutDistance = TMin;
		return true;
	}
	// Remembering the starting side lets a ray from below the surface hit it on the way out as
	// well.
	const bool bStartBelow = StartValue <= 0.0f;
	const float Step = std::max(Grid.GetCellSize() * 0.5f, 0.001f);
	float Low = TMin;
	float High = TMin;
	bool bCrossed = false;
	// Steps are counted, not accumulated, so long rays neither drift nor stall on rounding.
	const double Start = static_cast<double>(TMin);
	const double End = static_cast<double>(TMax);
	const double StepLength = static_cast<double>(Step);
	const double StepCount = std::ceil((End - Start) / StepLength);
	// Runs at least once, even when the clipped range has no length. The last step is cut to End
	// so the far end is tested too.
	for (double Index = 1.0; Index <= std::max(StepCount, 1.0); Index += 1.0)
	{
		const float Clipped = static_cast<float>(std::min(Start + Index * StepLength, End));
		if ((Above(Clipped) <= 0.0f) != bStartBelow)
		{
			High = Clipped;
			bCrossed = true;
			break;
		}
		Low = Clipped;
		if (Clipped >= TMax)
		{
			break;
		}
	}
	if (!bCrossed)
	{
		return false;
	}
	// Low stays on the starting side and High on the other, so the crossing remains between them
	// while each pass halves the gap.
	for (int Halving = 0; Halving < 32; ++Halving)
	{
		const float Middle = 0.5f * (Low + High);
		if ((Above(Middle) <= 0.0f) != bStartBelow)
		{
			High = Middle;
		}
		else
		{
			Low = Middle;
		}
	}
	OutDistance = 0.5f * (Low + High);
	return true;
}

// Covers only what shapes the surface: layers and paint weights do not change the hash. The height
// text is hashed as written, not decoded, so empty text and an encoded flat grid count as
// different data. Pass a sanitized component, so that settings which clamp to the same grid hash
// alike.
std::uint64_t HashTerrainData(const FTerrainComponent& Sanitised)
{
	std::uint64_t Hash = FnvOffsetBasis;
	HashWord(Hash, static_cast<std::uint32_t>(Sanitised.Resolution));
	HashWord(Hash, std::bit_cast<std::uint32_t>(Sanitised.Size));
	HashWord(Hash, std::bit_cast<std::uint32_t>(Sanitised.HeightRange));
	HashBytes(Hash,
	          std::span(reinterpret_cast<const std::uint8_t*>(Sanitised.Heights.data()), Sanitised.Heights.size()));
	return Hash;
}

std::string MakeTerrainAsset(const FTerrainComponent& Component)
{
	return fmt::format("terrain:{:016x}", HashTerrainData(SanitizeTerrain(Component)));
}
