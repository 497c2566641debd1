#pragma once

// Foliage copies as static upright capsules, binned by position into 4 m cells on the X-Z
// plane so the world turns only the copies near a body or a ray into capsules. A grid never
// changes after construction and is shared read-only.

#include "KorvoCore/Components.h"
#include "KorvoCore/Foliage.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <unordered_map>
#include <vector>

inline constexpr float FoliageCellSize = 4.0f;

struct FFoliageCapsule
{
	glm::vec3 Center = glm::vec3(0.0f);
	float HalfSegment = 0.0f;
	float Radius = 0.0f;
};

// Stands on the copy's position, at least as tall as it is wide; rotation plays no part.
FFoliageCapsule GetFoliageCapsule(const FFoliageComponent& Foliage, const FFoliageInstance& Instance);

// The cell of a coordinate, clamped to +-1000000; a NaN gives cell 0.
std::int32_t ToFoliageCell(float Value);

class FFoliageCollisionGrid
{
public:
	// Copies with a position that is not finite or a scale not above 0 are never binned.
	FFoliageCollisionGrid(FSharedFoliageInstances InInstances, const FFoliageComponent& Foliage);

	// The same list object (not equal contents) and the same collision sizes.
	bool Matches(const FSharedFoliageInstances& OtherInstances, const FFoliageComponent& Foliage) const;

	// Appends, sorted and without repeats after what Out held, the copies that may touch the
	// box (Y ignored) or the ray (sampled every 2 m up to 100 km). Bounds or rays that are
	// not numbers find nothing.
	void QueryBox(const glm::vec3& Min, const glm::vec3& Max, std::vector<std::uint32_t>& Out) const;
	void QueryRay(const glm::vec3& Origin, const glm::vec3& Direction, float MaxDistance,
	              std::vector<std::uint32_t>& Out) const;

	const FSharedFoliageInstances& GetInstances() const { return Instances; }

	// The X cell in the high 32 bits, the Z cell in the low 32 bits.
	static std::uint64_t MakeKey(std::int32_t X, std::int32_t Z);

private:
	void AppendCell(std::int32_t X, std::int32_t Z, std::vector<std::uint32_t>& Out) const;

	FSharedFoliageInstances Instances;
	float Radius = 0.0f;
	float Height = 0.0f;
	float MaxRadius = 0.0f;
	std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> Cells;
};
