/*
 * Lays out regular grids of light probes, samples them and packs several into one atlas. A
 * transform and a volume component give a layout, and a grid adds one set of four colour
 * coefficients per probe. Points are sampled either straight from a grid or from the atlas, where
 * a grid's block is reached through six vectors of shader data. Both ways share the same corner
 * blend and the same final evaluation against a normal. Probes and texels are stored with x
 * running fastest, then y, then z.
 */
#include "KorvoCore/NimbraGrid.h"
#include "KorvoCore/FiniteVector.h"

#include "KorvoCore/SanitizeValues.h"

#include <glm/common.hpp>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace
{
constexpr float TwoThirds = 0.6666667f;

// Trilinear blend of eight corners; Fetch(cornerX, cornerY, cornerZ) returns the coefficients.
template <typename TFetch> FNimbraSh BlendCorners(const glm::vec3& Fraction, bool bSkipEmpty, TFetch&& Fetch)
{
	FNimbraSh Result{};
	for (int Corner = 0; Corner < 8; ++Corner)
	{
		// The three bits of Corner pick the low or high side on x, y and z; corner 5 is high x,
		// low y, high z.
		const int Bx = Corner & 1;
		const int By = (Corner >> 1) & 1;
		const int Bz = (Corner >> 2) & 1;
		// The eight weights sum to 1. A fraction of (0.25, 0, 0) gives 0.75 to corner 0, 0.25 to
		// corner 1 and nothing to the rest.
		const float Weight = (Bx ? Fraction.x : 1.0f - Fraction.x) * (By ? Fraction.y : 1.0f - Fraction.y) *
		                     (Bz ? Fraction.z : 1.0f - Fraction.z);
		// Leaves out corners that add nothing, which also saves the fetch.
		if (bSkipEmpty && Weight <= 0.0f)
		{
			continue;
		}
		const FNimbraSh& Sample = Fetch(Bx, By, Bz);
		for (std::size_t Index = 0; Index < 4; ++Index)
		{
			Result[Index] += Sample[Index] * Weight;
		}
	}
	return Result;
}
} // namespace

std::uint64_t FNimbraGridLayout::GetProbeCount() const
{
	// Negative counts would turn into huge values in the unsigned product.
	if (Counts.x <= 0 || Counts.y <= 0 || Counts.z <= 0)
	{
		return 0;
	}
	return std::uint64_t(Counts.x) * std::uint64_t(Counts.y) * std::uint64_t(Counts.z);
}

bool FNimbraGridLayout::IsValid() const
{
	for (int Axis = 0; Axis < 3; ++Axis)
	{
		// At least two probes per axis, because sampling always blends between a probe and its
		// next neighbour.
		if (Counts[Axis] < 2 || Counts[Axis] > 128)
		{
			return false;
		}
	}
	return GetProbeCount() <= 65536 && std::isfinite(Spacing) && Spacing > 0.0f && IsFinite(Origin);
}

std::size_t FNimbraGridLayout::GetIndex(int X, int Y, int Z) const
{
	// With counts (4, 3, 2), probe (1, 2, 1) has index (1 * 3 + 2) * 4 + 1 = 21. The arguments are
	// not range-checked.
	return (std::size_t(Z) * std::size_t(Counts.y) + std::size_t(Y)) * std::size_t(Counts.x) + std::size_t(X);
}

glm::vec3 FNimbraGridLayout::GetPosition(int X, int Y, int Z) const
{
	return Origin + Spacing * glm::vec3(float(X), float(Y), float(Z));
}

glm::vec3 FNimbraGridLayout::GetMax() const
{
	// The position of the last probe, so an axis with N probes spans N - 1 spacings.
	return GetPosition(Counts.x - 1, Counts.y - 1, Counts.z - 1);
}

bool FNimbraProbeGrid::IsValid() const
{
	return Layout.IsValid() && Probes.size() == Layout.GetProbeCount();
}

FNimbraSh FNimbraProbeGrid::SampleSh(const glm::vec3& Point) const
{
	if (!IsValid())
	{
		return FNimbraSh{};
	}
	const glm::vec3 G = (Point - Layout.Origin) / Layout.Spacing;
	glm::ivec3 Base(0);
	glm::vec3 Fraction(0.0f);
	for (int Axis = 0; Axis < 3; ++Axis)
	{
		const float Last = float(Layout.Counts[Axis] - 1);
		// A point outside the grid takes the value at the nearest edge, and a coordinate that is
		// not finite falls back to 0.
		const float Value = std::clamp(FiniteOr(G[Axis], 0.0f), 0.0f, Last);
		// Stops one short of the last probe so that Base + 1 stays in range. With five probes and
		// Value 4, Base is 3 and Fraction is 1, which still yields exactly the last probe.
		Base[Axis] = std::min(int(std::floor(Value)), Layout.Counts[Axis] - 2);
		Fraction[Axis] = Value - float(Base[Axis]);
	}
	return BlendCorners(Fraction, true,
	                    [&](int Bx, int By, int Bz) -> const FNimbraSh&
	                    { return Probes[Layout.GetIndex(Base.x + Bx, Base.y + By, Base.z + Bz)]; });
}

glm::vec3 FNimbraProbeGrid::SampleIrradiance(const glm::vec3& Point, const glm::vec3& Normal) const
{
	return EvaluateNimbraSh(SampleSh(Point), Normal);
}

float FNimbraProbeGrid::GetCoverage(const glm::vec3& Point) const
{
	if (!IsValid())
	{
		return 0.0f;
	}
	const glm::vec3 Max = Layout.GetMax();
	float Distance = 0.0f;
	for (int Axis = 0; Axis < 3; ++Axis)
	{
		// The farthest the point lies beyond any face of the box; it stays 0 inside.
		Distance = std::max({Distance, Layout.Origin[Axis] - Point[Axis], Point[Axis] - Max[Axis]});
	}
	// Fades from 1 at the box to 0 half a spacing outside it. With spacing 2, a point 0.25 outside
	// gets 1 - 0.25 / 1 = 0.75.
	return std::clamp(1.0f - Distance / (0.5f * Layout.Spacing), 0.0f, 1.0f);
}

FNimbraGridLayout MakeNimbraGridLayout(const FTransformComponent& Transform, const FNimbraVolumeComponent& Volume)
{
	const glm::vec3 DefaultSize(20.0f, 10.0f, 20.0f);
	glm::vec3 Size(0.0f);
	glm::vec3 Centre(0.0f);
	for (int Axis = 0; Axis < 3; ++Axis)
	{
		Size[Axis] = std::clamp(FiniteOr(Volume.Size[Axis], DefaultSize[Axis]), 0.5f, 2000.0f);
		Centre[Axis] = FiniteOr(Transform.Position[Axis], 0.0f);
	}
	float Spacing = std::clamp(FiniteOr(Volume.Spacing, 2.0f), NimbraMinSpacing, NimbraMaxSpacing);
	glm::ivec3 Counts(2);
	// Widens the spacing by 15 percent at a time until the counts meet the limits that
	// FNimbraGridLayout::IsValid enforces, so a large volume gets a coarser grid instead of a
	// smaller one.
	for (int Try = 0; Try < 64; ++Try)
	{
		for (int Axis = 0; Axis < 3; ++Axis)
		{
			// The small subtraction keeps a rounding error from adding a probe when the size is a
			// multiple of the spacing. The default size (20, 10, 20) at spacing 2 gives counts
			// (11, 6, 11), or 726 probes.
			Counts[Axis] = std::max(2, int(std::ceil(Size[Axis] / Spacing - 0.0001f)) + 1);
		}
		const std::uint64_t Total = std::uint64_t(Counts.x) * std::uint64_t(Counts.y) * std::uint64_t(Counts.z);
		if (Counts.x <= 128 && Counts.y <= 128 && Counts.z <= 128 && Total <= 65536)
		{
			break;
		}
		Spacing *= 1.15f;
	}
	FNimbraGridLayout Layout;
	Layout.Counts = Counts;
	Layout.Spacing = Spacing;
	// Centres the grid on the volume. Because counts are rounded up, the grid may reach past the
	// requested size: 21 units at spacing 2 become 12 probes spanning 22.
	Layout.Origin = Centre - 0.5f * Spacing * (glm::vec3(Counts) - 1.0f);
	return Layout;
}

std::array<float, 4> GetNimbraShBasis(const glm::vec3& Direction)
{
	// One constant term, then the linear terms in the order y, z, x. Stored coefficients follow
	// this order, so changing it would make existing probe data wrong.
	return {0.282095f, 0.488603f * Direction.y, 0.488603f * Direction.z, 0.488603f * Direction.x};
}

void AddNimbraShSample(FNimbraSh& Coefficients, const glm::vec3& Direction, const glm::vec3& Radiance, float Weight)
{
	const std::array<float, 4> Basis = GetNimbraShBasis(Direction);
	for (std::size_t Index = 0; Index < 4; ++Index)
	{
		Coefficients[Index] += Radiance * (Basis[Index] * Weight);
	}
}

glm::vec3 EvaluateNimbraSh(const FNimbraSh& Coefficients, const glm::vec3& Normal)
{
	const std::array<float, 4> Basis = GetNimbraShBasis(Normal);
	glm::vec3 Result = Coefficients[0] * Basis[0];
	for (std::size_t Index = 1; Index < 4; ++Index)
	{
		// Only the three directional terms are scaled down; the constant term above keeps its full
		// weight.
		Result += Coefficients[Index] * (Basis[Index] * TwoThirds);
	}
	// The directional terms can outweigh the constant one on the side facing away from the light,
	// which would give negative colour.
	return glm::max(Result, glm::vec3(0.0f));
}

std::vector<std::uint32_t> GetNimbraBlendOrder(std::span<const FNimbraGridLayout> Layouts)
{
	std::vector<float> Volumes;
	Volumes.reserve(Layouts.size());
	for (const FNimbraGridLayout& Layout : Layouts)
	{
		const glm::vec3 Extent = Layout.GetMax() - Layout.Origin;
		Volumes.push_back(Extent.x * Extent.y * Extent.z);
	}
	std::vector<std::uint32_t> Order(Layouts.size());
	std::iota(Order.begin(), Order.end(), 0u);
	// Largest volume first, and equal volumes keep their input order: volumes 800, 50, 800 give
	// the order 0, 2, 1.
	std::stable_sort(Order.begin(), Order.end(),
	                 [&Volumes](std::uint32_t A, std::uint32_t B) { return Volumes[A] > Volumes[B]; });
	return Order;
}

FNimbraAtlas BuildNimbraAtlas(std::span<const FNimbraProbeGrid> Grids)
{
	FNimbraAtlas Atlas;
	// Runs parallel to Atlas.Entries. Invalid grids get no entry, so an entry's index can be lower
	// than the index of its grid in Grids.
	std::vector<const FNimbraProbeGrid*> Taken;
	for (const FNimbraProbeGrid& Grid : Grids)
	{
		if (Taken.size() == MaxNimbraAtlasEntries)
		{
			break;
		}
		if (!Grid.IsValid())
		{
			continue;
		}
		FNimbraAtlasEntry Entry;
		Entry.Layout = Grid.Layout;
		// Blocks sit side by side along x. Counts (4, 3, 2) and (6, 2, 5) get x offsets 0 and 4 in
		// an atlas of size (10, 3, 5).
		Entry.Offset = glm::ivec3(Atlas.Size.x, 0, 0);
		Atlas.Entries.push_back(Entry);
		Atlas.Size.x += Grid.Layout.Counts.x;
		Atlas.Size.y = std::max(Atlas.Size.y, Grid.Layout.Counts.y);
		Atlas.Size.z = std::max(Atlas.Size.z, Grid.Layout.Counts.z);
		Taken.push_back(&Grid);
	}
	if (Taken.empty())
	{
		return Atlas;
	}
	// Allocated only after every block is placed, since the row and slice strides depend on the
	// final size. Texels beyond a smaller block stay zero.
	const std::size_t TexelCount = std::size_t(Atlas.Size.x) * std::size_t(Atlas.Size.y) * std::size_t(Atlas.Size.z);
	for (auto& Coefficient : Atlas.Coefficients)
	{
		Coefficient.assign(TexelCount, glm::vec3(0.0f));
	}
	for (std::size_t Entry = 0; Entry < Taken.size(); ++Entry)
	{
		const FNimbraProbeGrid& Grid = *Taken[Entry];
		const glm::ivec3 Offset = Atlas.Entries[Entry].Offset;
		for (int Z = 0; Z < Grid.Layout.Counts.z; ++Z)
		{
			for (int Y = 0; Y < Grid.Layout.Counts.y; ++Y)
			{
				for (int X = 0; X < Grid.Layout.Counts.x; ++X)
				{
					const FNimbraSh& Probe = Grid.Probes[Grid.Layout.GetIndex(X, Y, Z)];
					const std::size_t Texel =
					    (std::size_t(Z) * std::size_t(Atlas.Size.y) + std::size_t(Y)) * std::size_t(Atlas.Size.x) +
					    std::size_t(Offset.x + X);
					for (std::size_t Index = 0; Index < 4; ++Index)
					{
						Atlas.Coefficients[Index][Texel] = Probe[Index];
					}
				}
			}
		}
	}
	return Atlas;
}

FNimbraVolumeShaderData GetNimbraVolumeShaderData(const FNimbraAtlas& Atlas, std::size_t Index, float Strength)
{
	FNimbraVolumeShaderData Data;
	// An index without an entry gives default-constructed data.
	if (Index >= Atlas.Entries.size())
	{
		return Data;
	}
	const FNimbraAtlasEntry& Entry = Atlas.Entries[Index];
	const glm::vec3 Counts(Entry.Layout.Counts);
	const glm::vec3 Size(Atlas.Size);
	Data.Vectors[0] = glm::vec4(Entry.Layout.Origin, Strength);
	Data.Vectors[1] = glm::vec4(Entry.Layout.GetMax(), Entry.Layout.Spacing);
	// Together with the half texel in the next vector, this maps probe i to (i + 0.5) / Counts,
	// the centre of its texel within the block.
	Data.Vectors[2] = glm::vec4(1.0f / (Entry.Layout.Spacing * Counts), 0.0f);
	Data.Vectors[3] = glm::vec4(0.5f / Counts, 0.0f);
	// This scale and the offset after it take block coordinates to atlas coordinates.
	Data.Vectors[4] = glm::vec4(Counts / Size, 0.0f);
	Data.Vectors[5] = glm::vec4(glm::vec3(Entry.Offset) / Size, 0.0f);
	return Data;
}

glm::vec3 SampleNimbraAtlas(const FNimbraAtlas& Atlas, const FNimbraVolumeShaderData& ShaderData,
                            const glm::vec3& Position, const glm::vec3& Normal, float& OutCoverage)
{
	OutCoverage = 0.0f;
	const float Strength = ShaderData.Vectors[0].w;
	// Written as a negated comparison so that a NaN strength is rejected too.
	if (Atlas.IsEmpty() || !(Strength > 0.0f))
	{
		return glm::vec3(0.0f);
	}
	const glm::vec3 Origin(ShaderData.Vectors[0]);
	const glm::vec3 Max(ShaderData.Vectors[1]);
	const float Spacing = ShaderData.Vectors[1].w;
	const glm::vec3 Outside = glm::max(Origin - Position, Position - Max);
	const float Distance = std::max({Outside.x, Outside.y, Outside.z});
	const float Coverage = 1.0f - Distance / (0.5f * Spacing);
	// NaN (a non-finite point or an unusable spacing) counts as not covered.
	OutCoverage = Coverage > 0.0f ? std::min(Coverage, 1.0f) : 0.0f;
	if (OutCoverage == 0.0f)
	{
		return glm::vec3(0.0f);
	}
	// The lookup moves a tenth of a spacing along the normal, while coverage above uses the
	// unmoved position.
	const glm::vec3 Lookup = Position + Normal * (0.1f * Spacing);
	const glm::vec3 HalfTexel(ShaderData.Vectors[3]);
	// With four probes at spacing 2, probe 1 lies at offset 2 and gets 2 / 8 + 0.125 = 0.375. The
	// clamp to half a texel from each side keeps the blend from reaching into the neighbouring
	// block.
	const glm::vec3 Uvw =
	    glm::clamp((Lookup - Origin) * glm::vec3(ShaderData.Vectors[2]) + HalfTexel, HalfTexel, 1.0f - HalfTexel);
	const glm::vec3 AtlasUvw = Uvw * glm::vec3(ShaderData.Vectors[4]) + glm::vec3(ShaderData.Vectors[5]);
	// Back to texel units, where whole numbers are texel centres.
	const glm::vec3 T = AtlasUvw * glm::vec3(Atlas.Size) - 0.5f;
	if (!IsFinite(T))
	{
		return glm::vec3(0.0f);
	}
	const glm::vec3 Base = glm::floor(T);
	const glm::vec3 Fraction = T - Base;
	// Scratch space that each fetch overwrites; this works because BlendCorners finishes with one
	// corner before it asks for the next.
	FNimbraSh Corner{};
	const FNimbraSh Blended =
	    BlendCorners(Fraction, false,
	                 [&](int Bx, int By, int Bz) -> const FNimbraSh&
	                 {
		                 // On the last texel, Base + 1 points past the atlas, and the corner is
		                 // fetched even though its weight is zero.
		                 const int X = int(std::clamp(Base.x + float(Bx), 0.0f, float(Atlas.Size.x - 1)));
		                 const int Y = int(std::clamp(Base.y + float(By), 0.0f, float(Atlas.Size.y - 1)));
		                 const int Z = int(std::clamp(Base.z + float(Bz), 0.0f, float(Atlas.Size.z - 1)));
		                 const std::size_t Texel =
		                     (std::size_t(Z) * std::size_t(Atlas.Size.y) + std::size_t(Y)) * std::size_t(Atlas.Size.x) +
		                     std::size_t(X);
		                 for (std::size_t Index = 0; Index < 4; ++Index)
		                 {
			                 Corner[Index] = Atlas.Coefficients[Index][Texel];
		                 }
		                 return Corner;
	                 });
	return EvaluateNimbraSh(Blended, Normal) * Strength;
}
