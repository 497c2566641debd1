/*
 * Buckets foliage copies by the cell their position falls in on the X-Z plane, so a box or ray
 * query can look at nearby cells instead of every copy. The constructor fills the cell map once
 * and records the largest capsule radius. A copy is filed only under the cell of its position, so
 * the queries widen their search by that radius to catch copies that reach in from a neighbouring
 * cell. Results are appended as indices into the shared instance list, and they are candidates by
 * cell, not confirmed hits.
 */
#include "KorvoPhysics/FoliageCollisionGrid.h"

#include "PointCloud.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float MaxFoliageCell = 1000000.0f;
// Rays are sampled every half cell, no farther than this.
constexpr float FoliageRayStep = 2.0f;
constexpr float FoliageRayLimit = 100000.0f;
// Past this many cells each way a ray query takes every copy.
constexpr std::int32_t MaxRayReachCells = 8;

void SortUnique(std::vector<std::uint32_t>& Out, std::size_t Start)
{
	const auto Begin = Out.begin() + static_cast<std::ptrdiff_t>(Start);
	std::sort(Begin, Out.end());
	Out.erase(std::unique(Begin, Out.end()), Out.end());
}
} // namespace

FFoliageCapsule GetFoliageCapsule(const FFoliageComponent& Foliage, const FFoliageInstance& Instance)
{
	const float Radius = Foliage.CollisionRadius * Instance.Scale;
	// The height is raised to at least the diameter so HalfSegment can't go negative: radius 0.5
	// and height 0.6 become height 1, half segment 0, a plain sphere.
	const float Height = std::max(Foliage.CollisionHeight * Instance.Scale, 2.0f * Radius);
	FFoliageCapsule Capsule;
	Capsule.Radius = Radius;
	Capsule.HalfSegment = 0.5f * Height - Radius;
	// Instance.Position is the foot of the capsule. Radius 0.5 and height 3 at scale 2 give radius
	// 1, half segment 2 and a centre 3 above the position.
	Capsule.Center = Instance.Position + glm::vec3(0.0f, 0.5f * Height, 0.0f);
	return Capsule;
}

std::int32_t ToFoliageCell(float Value)
{
	const float Cell = std::floor(Value / FoliageCellSize);
	// NaN would pass through the clamp below, and converting it to an integer is undefined.
	if (std::isnan(Cell))
	{
		return 0;
	}
	// Clamping before the cast keeps infinities and huge positions inside the integer's range;
	// they share the outermost cells.
	return static_cast<std::int32_t>(std::clamp(Cell, -MaxFoliageCell, MaxFoliageCell));
}

std::uint64_t FFoliageCollisionGrid::MakeKey(std::int32_t X, std::int32_t Z)
{
	// Z goes through an unsigned 32-bit value first, otherwise a negative Z would sign-extend over
	// the X half. X 1 and Z -1 give 0x00000001FFFFFFFF.
	return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(X)) << 32) | static_cast<std::uint32_t>(Z);
}

FFoliageCollisionGrid::FFoliageCollisionGrid(FSharedFoliageInstances InInstances, const FFoliageComponent& Foliage)
    : Instances(std::move(InInstances)), Radius(Foliage.CollisionRadius), Height(Foliage.CollisionHeight)
{
	if (Instances == nullptr)
	{
		return;
	}
	for (std::size_t Index = 0; Index < Instances->size(); ++Index)
	{
		const FFoliageInstance& Instance = (*Instances)[Index];
		// The negated comparison also rejects a NaN scale. Skipped copies still use up an index,
		// so stored indices match the instance list.
		if (!IsFinite(Instance.Position) || !(Instance.Scale > 0.0f))
		{
			continue;
		}
		Cells[MakeKey(ToFoliageCell(Instance.Position.x), ToFoliageCell(Instance.Position.z))].push_back(
		    static_cast<std::uint32_t>(Index));
		MaxRadius = std::max(MaxRadius, GetFoliageCapsule(Foliage, Instance).Radius);
	}
}

bool FFoliageCollisionGrid::Matches(const FSharedFoliageInstances& OtherInstances,
                                    const FFoliageComponent& Foliage) const
{
	return OtherInstances == Instances && Foliage.CollisionRadius == Radius && Foliage.CollisionHeight == Height;
}

void FFoliageCollisionGrid::AppendCell(std::int32_t X, std::int32_t Z, std::vector<std::uint32_t>& Out) const
{
	const auto Found = Cells.find(MakeKey(X, Z));
	if (Found != Cells.end())
	{
		Out.insert(Out.end(), Found->second.begin(), Found->second.end());
	}
}

void FFoliageCollisionGrid::QueryBox(const glm::vec3& Min, const glm::vec3& Max, std::vector<std::uint32_t>& Out) const
{
	// ToFoliageCell maps NaN to cell 0, which would turn a broken box into a query around the
	// origin.
	if (Cells.empty() || std::isnan(Min.x) || std::isnan(Min.z) || std::isnan(Max.x) || std::isnan(Max.z))
	{
		return;
	}
	const std::size_t Start = Out.size();
	const std::int32_t X0 = ToFoliageCell(Min.x - MaxRadius);
	const std::int32_t X1 = ToFoliageCell(Max.x + MaxRadius);
	const std::int32_t Z0 = ToFoliageCell(Min.z - MaxRadius);
	const std::int32_t Z1 = ToFoliageCell(Max.z + MaxRadius);
	// Clamped cells can span about two million each way, so the product needs 64 bits.
	const std::int64_t Count = (std::int64_t{X1} - std::int64_t{X0} + 1) * (std::int64_t{Z1} - std::int64_t{Z0} + 1);
	// When the box covers more cells than are occupied, walking the map is cheaper and bounds the
	// work for huge boxes.
	if (Count > static_cast<std::int64_t>(Cells.size()))
	{
		for (const auto& [Key, Indices] : Cells)
		{
			const std::int32_t X = static_cast<std::int32_t>(static_cast<std::uint32_t>(Key >> 32));
			const std::int32_t Z = static_cast<std::int32_t>(static_cast<std::uint32_t>(Key));
			if (X >= X0 && X <= X1 && Z >= Z0 && Z <= Z1)
			{
				Out.insert(Out.end(), Indices.begin(), Indices.end());
			}
		}
	}
	else
	{
		for (std::int32_t Z = Z0; Z <= Z1; ++Z)
		{
			for (std::int32_t X = X0; X <= X1; ++X)
			{
				AppendCell(X, Z, Out);
			}
		}
	}
	SortUnique(Out, Start);
}

void FFoliageCollisionGrid::QueryRay(const glm::vec3& Origin, const glm::vec3& Direction, float MaxDistance,
                                     std::vector<std::uint32_t>& Out) const
{
	// A NaN limit would never be reached.
	if (Cells.empty() || std::isnan(MaxDistance) || !IsFinite(Origin) || !IsFinite(Direction))
	{
		return;
	}
	const std::size_t Start = Out.size();
	const float ReachCells = std::ceil(MaxRadius / FoliageCellSize);
	if (!(ReachCells <= static_cast<float>(MaxRayReachCells)))
	{
		for (const auto& [Key, Indices] : Cells)
		{
			Out.insert(Out.end(), Indices.begin(), Indices.end());
		}
	}
	else
	{
		const std::int32_t Reach = static_cast<std::int32_t>(ReachCells);
		const float Limit = std::min(MaxDistance, FoliageRayLimit);
		for (float T = 0.0f;; T += FoliageRayStep)
		{
			// The last sample is pulled back to the limit so the ray's end is covered: a limit of
			// 5 samples at 0, 2, 4 and 5. The spacing holds for a Direction of unit length; a
			// longer one spreads the samples out.
			const float S = std::min(T, Limit);
			const glm::vec3 Point = Origin + Direction * S;
			const std::int32_t CellX = ToFoliageCell(Point.x);
			const std::int32_t CellZ = ToFoliageCell(Point.z);
			for (std::int32_t Z = CellZ - Reach; Z <= CellZ + Reach; ++Z)
			{
				for (std::int32_t X = CellX - Reach; X <= CellX + Reach; ++X)
				{
					AppendCell(X, Z, Out);
				}
			}
			if (S >= Limit)
			{
				break;
			}
		}
	}
	// Neighbouring samples visit the same cells again, so repeats are normal here. Entries the
	// caller had before Start stay untouched.
	SortUnique(Out, Start);
}
