#pragma once

// The CPU ray scene of the light bake: world-space triangles of the visible model entities,
// each with one surface colour, a bounding-volume hierarchy over them and a 64-bit scene hash.
// Filled and built on one thread; after Build the queries are const, allocate nothing and may
// run on any number of threads while nothing changes the scene. An unbuilt scene hits nothing.

#include <glm/glm.hpp>

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

class FRegistry;

struct FNimbraHit
{
	float Distance = 0.0f;
	glm::vec3 Normal{0.0f, 1.0f, 0.0f}; // unit, turned towards the ray origin
	glm::vec3 Albedo{0.8f, 0.8f, 0.8f};
	glm::vec3 Emissive{0.0f, 0.0f, 0.0f};
};

struct FNimbraScene
{
	struct FTriangle
	{
		glm::vec3 V0{0.0f};
		glm::vec3 Edge1{0.0f}; // second vertex minus first
		glm::vec3 Edge2{0.0f}; // third vertex minus first
		std::uint32_t Surface = 0;
	};

	struct FSurface
	{
		glm::vec3 Albedo{0.8f};   // each channel 0..1
		glm::vec3 Emissive{0.0f}; // each channel >= 0
	};

	// Count > 0: a leaf over Triangles[Offset, Offset + Count). Count == 0: an inner node whose
	// first child follows it and whose second child is at Offset. Depth first.
	struct FNode
	{
		glm::vec3 Min{0.0f};
		glm::vec3 Max{0.0f};
		std::uint32_t Offset = 0;
		std::uint32_t Count = 0;
	};

	std::vector<FTriangle> Triangles; // in leaf order after Build
	std::vector<FSurface> Surfaces;
	std::vector<FNode> Nodes;
	std::uint64_t SceneHash = 0; // 0 until built and for a scene without triangles

	// Indices are taken three at a time; out-of-range, degenerate and non-finite triangles are
	// dropped. Always adds one surface. Clears the tree until the next Build.
	void AddMesh(std::span<const glm::vec3> Positions, std::span<const std::uint32_t> Indices,
	             const glm::mat4& Transform, const glm::vec3& Albedo, const glm::vec3& Emissive);
	void Build();

	// The root box; false when there is no tree.
	bool GetBounds(glm::vec3& OutMin, glm::vec3& OutMax) const;
	// Distances are in units of the direction's length. Out parameters are untouched without a
	// tree; otherwise OutDistance is the nearest hit, or MaxDistance when nothing was hit.
	bool Intersect(const glm::vec3& Origin, const glm::vec3& Direction, float MaxDistance, bool bAnyHit,
	               float& OutDistance, std::uint32_t& OutTriangle) const;
	// Nearest hit; the hit is untouched on a miss.
	bool Raycast(const glm::vec3& Origin, const glm::vec3& Direction, float MaxDistance, FNimbraHit& Hit) const;
	bool IsOccluded(const glm::vec3& Origin, const glm::vec3& Direction, float MaxDistance) const;
};

// Adds every visible Model + Transform entity in bind pose, loading each asset once. A model
// that fails to load is logged once and skipped; returns how many asset names failed.
int AddRegistryToNimbraScene(FRegistry& Registry, const std::filesystem::path& ContentRoot, FNimbraScene& Scene);
