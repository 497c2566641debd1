#pragma once

// The scene's baked reflection probes as the renderer keeps them: the requested probes, the
// identity of their files (a file is reloaded only when its identity changes) and the boxes of
// the probes bound in the cube array. Plain records and free functions; the GPU side lives in
// the model renderer.

#include <glm/glm.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

inline constexpr std::size_t MaxReflectionProbes = 8;

struct FReflectionProbeSource
{
	glm::vec3 Center{0.0f, 0.0f, 0.0f};
	glm::vec3 HalfSize{5.0f, 5.0f, 5.0f};
	float Intensity = 1.0f;
	std::string File; // relative to the Content folder
};

// Name, last-write time and size of a baked file.
struct FBakedFileIdentity
{
	std::string Name;
	std::filesystem::file_time_type WriteTime{};
	std::uint64_t FileSize = 0;

	bool operator==(const FBakedFileIdentity&) const = default;
};

struct FReflectionEntry
{
	glm::vec3 Center{0.0f};
	glm::vec3 Min{0.0f};
	glm::vec3 Max{0.0f};
	float Intensity = 1.0f;
};

// The box of a source; a negative or non-finite intensity becomes 0 or 1.
FReflectionEntry MakeReflectionEntry(const FReflectionProbeSource& Source);

// 0 when no box holds the position, else 1 + the index of the smallest box holding it (bounds
// included; the earlier entry wins on equal volume).
float FindReflectionProbeIndex(std::span<const FReflectionEntry> Entries, const glm::vec3& Position);

// True for a cube face size the probe array can take: a power of two of at least 4.
bool IsUsableReflectionFaceSize(std::uint32_t FaceSize);
